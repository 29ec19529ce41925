// drawdt convert: drawings saved as IFF DR2D after a layout of W x H, one file to -o or
// many to --outdir (batch.cpp).
#include "convert.h"
#include "commands.h"
#include "drawing_object.h"
#include "streams.h"

bool convert_drawing(Session &s, const Input &in, const OutputOptions &opt, const std::string &path,
                     std::string &error) {
  Object *o = open_drawing(s, in, error);
  if (!o) return false;
  long nominalW, nominalH, width, height;
  nominal_size(s, o, nominalW, nominalH);
  bool ok = output_size(opt, nominalW, nominalH, width, height);
  if (!ok) {
    error = in.label() + ": the drawing has no usable size; give one with --size WxH";
  } else {
    layout_drawing(s, o, width, height, nullptr);
    ok = save_dr2d(s, o, path);
    if (!ok) error = in.label() + ": cannot save the drawing";
  }
  s.IDataTypes->DisposeDTObject(o);
  return ok;
}

int cmd_convert(const Args &args) {
  OutputOptions opt;
  std::string error;
  if (!parse_output_options(args, opt, error)) return fail(error);
  if (!opt.sized && (opt.width || opt.height)) return fail("convert takes --size WxH, not --width or --height");
  if (!opt.outdir.empty()) {
    if (!opt.output.empty()) return fail("give either -o or --outdir");
    if (opt.inputs.empty()) return usage_error("convert");
    return convert_batch(opt);
  }
  if (opt.inputs.size() != 1 || opt.output.empty()) return usage_error("convert");

  Session s;
  if (!s.open(error)) return fail(error);
  Input in;
  Output out(opt.output);
  if (!in.open(opt.inputs[0], error) || !out.create(error)) return fail(error);
  if (!convert_drawing(s, in, opt, out.temp_path(), error) || !out.commit(error)) return fail(error);
  return 0;
}
