// drawdt convert and drawdt render: one drawing to -o, or many to --outdir (batch.cpp).
// convert takes the kind of output from the output's name or --format; render is its
// short form for PNG.
#include <cstdio>
#include "batch.h"
#include "commands.h"
#include "inputs.h"
#include "messages.h"
#include "produce.h"
#include "streams.h"

namespace {

int run(const char *command, const Args &args, OutputKind batchKind) {
  Options opt;
  std::string error;
  if (!parse_options(args, kProduceOptions, opt, error)) {
    fail(error);  // a usage error: nothing is read or written
    return 2;
  }
  const bool render = std::string(command) == "render";
  if ((opt.recursive || !opt.filesFrom.empty()) && opt.outdir.empty()) {
    fail(std::string(opt.recursive ? "-r" : "--files-from") + " goes with --outdir DIR");
    return 2;
  }
  if (!opt.outdir.empty()) {
    if (!opt.output.empty()) {
      fail("give either -o or --outdir");
      return 2;
    }
    if (opt.inputs.empty() && opt.filesFrom.empty()) return usage_error(command);
    // Names from a list come after those of the command line; folders give their drawings.
    if (!opt.filesFrom.empty() && !read_name_list(opt.filesFrom, opt.nulSeparated, opt.inputs, error)) return fail(error);
    if (opt.recursive) {
      std::vector<std::string> files;
      if (!expand_folders(opt.inputs, opt.outdir, files, error)) return fail(error);
      opt.inputs = std::move(files);
    }
    OutputKind kind;
    if (!choose_batch_kind(opt.format, batchKind, kind, error)) return fail(error);
    return run_batch(opt, kind);
  }
  if (opt.inputs.size() != 1 || opt.output.empty()) return usage_error(command);

  // render writes PNG; convert writes the kind that --format or the output's name says,
  // DR2D on standard output. An unknown kind is a usage error, before anything is read.
  OutputKind kind = render ? OutputKind::Png : OutputKind::Dr2d;
  const bool chosen = opt.format.empty() && (render || opt.output == "-")
                          ? choose_batch_kind("", kind, kind, error)
                          : choose_output_kind(opt.format, opt.output, kind, error);
  if (!chosen) {
    fail(error);
    return 2;
  }
  // render makes pictures: an output whose name says another kind is refused, not written
  // as a PNG under that name (a name of no known kind still gets a PNG).
  OutputKind named;
  std::string ignored;
  if (render && opt.format.empty() && opt.output != "-" && choose_output_kind("", opt.output, named, ignored) &&
      named != kind) {
    fail(shown(opt.output) + ": render makes PNG pictures; name it .png, or use drawdt convert for this kind");
    return 2;
  }
  if (refuse_replacing_inputs(opt.inputs, {opt.output})) return 2;

  Session s;
  if (!s.open(error)) return fail(error);
  Input in;
  Output out(opt.output);
  Produced made;
  if (!in.open(opt.inputs[0], error) || !out.create(error, kind_is_binary(kind))) return fail(error);
  if (!produce(s, in, opt, kind, out.temp_path(), out.label(), made, error) || !out.commit(error)) return fail(error);
  int status = 0;
  for (const Note &note : produced_notes(in.label(), made, opt)) {
    if (note.fails) status = 1;
    if (note.fails || !opt.quiet) warn(note.line);
  }
  if (opt.verbose) std::fprintf(stderr, "%s -> %s (%s)\n", in.label().c_str(), out.label().c_str(), describe(made).c_str());
  return status;
}

}  // namespace

int cmd_render(const Args &args) { return run("render", args, OutputKind::Png); }

int cmd_convert(const Args &args) { return run("convert", args, OutputKind::Dr2d); }
