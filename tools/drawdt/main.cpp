// drawdt: view, convert and inspect vector drawings through the drawing datatypes.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <host/host.h>
#include "cleanup.h"
#include "commands.h"
#include "drawing_object.h"
#include "heap.h"
#include "messages.h"
#include "options.h"
#include "streams.h"

namespace {

// One row of the command table. Dispatch, the command list, the help and the usage errors all read
// it, so a new command needs only its row and its function. The function gets the words after the
// command's name and returns the exit status.
struct Command {
  const char *name;
  int (*run)(const Args &);
  const char *summary;
  const char *usage;  // what follows "drawdt NAME"
  const char *details;
};

const char kOrder[] = "Options and file names may come in any order; -- ends the options.\n";

// Runs while the globals are being initialised, before main, so the option rows that options_help
// reads have to be constants that need no initialisation at run time.
std::string produce_help(const char *what) { return std::string(what) + "\n\n" + options_help(kProduceOptions) + kOrder; }

// The table below keeps c_str() pointers into these strings. They must be defined above it, as
// globals of one file are initialised in order, and must never change afterwards.
const std::string kRenderHelp = produce_help(
    "Draws each FILE into a PNG picture with an alpha channel, on a transparent background\n"
    "unless -b gives one (--classic: on white, as the platform draws).");
const std::string kConvertHelp = produce_help(
    "Saves each FILE as the kind of file the output's name says, or --format says: .dr2d\n"
    "or .iff (IFF DR2D, laid out at the size), .svg (an SVG document, of the drawing's own\n"
    "size: the size options do not apply) or .png (a picture, as drawdt render makes).");
const std::string kInfoHelp = std::string(
    "Describes each FILE on standard output. A file cut short (it ends before its drawing\n"
    "does) is said so there and on standard error, and makes the status 1:\n"
    "drawdt info *.dr2d > /dev/null lists the damaged files.\n\n") + options_help(kReadOptions | kJsonOptions);
const std::string kRecordsHelp = options_help(kReadOptions) +
    "\nlines (numbers as exact decimals, colours as 0xRRGGBB words):\n"
    "  nominal W H              the drawing's own size\n"
    "  header L T R B           its bounds: left, top, right, bottom\n"
    "  attr TYPE DATA DATA2     an attribute record: type 0 colours (outline, fill; 0x01000000\n"
    "                           is none), 1 line width (the bits of a float), 2 opacity\n"
    "                           (outline, fill, 0 to 255), 3 fill rule (0 even-odd, 1 nonzero)\n"
    "  move X Y | line X Y      a path step\n"
    "  curve X1 Y1 X2 Y2 X Y    a cubic curve: two control points and its end\n"
    "  close | end              the subpath closed; the shape ended\n"
    "  step TYPE                a step of a type the class does not know\n";

// A usage text may hold several forms, one a line. The first line has to make sense alone, as
// usage_error prints nothing more of it; later lines bring their own "drawdt NAME" and
// indentation.
const Command commands[] = {
    {"view", cmd_view, "show drawings in a window, paging through them", "FILE... [--size WxH]",
     "Opens a window (the program drawdt-view) that shows the drawing in its own proportions,\n"
     "as large as the window allows; resizing the window lays the drawing out again. The\n"
     "window opens at the drawing's own size, no larger than the screen. With several\n"
     "FILEs the keys page through them; with one, through the drawings beside it in its\n"
     "folder (.svg, .dr2d, .iff). The title shows the drawing's name, its place among them\n"
     "and the scale it is shown at.\n"
     "\n"
     "  -s, --size WxH          the window's first inner size\n"
     "\n"
     "Keys:\n"
     "  + and -, mouse wheel    zoom in, out\n"
     "  0                       fit the drawing to the window again\n"
     "  arrow keys, dragging    move the drawing\n"
     "  Page Down, Space        the next drawing\n"
     "  Page Up, Backspace      the drawing before\n"
     "  Home, End               the first, the last drawing\n"
     "  S                       save the drawing as DR2D beside its file under a free name\n"
     "                          (NAME.dr2d, NAME-1.dr2d, ...)\n"
     "  H or F1                 show or hide the keys over the drawing\n"
     "  Q or Escape             close\n"
     "drawdt-view --help lists the options of the viewer program itself.\n"},
    {"render", cmd_render, "draw drawings into PNG pictures",
     "FILE -o OUT.png [options]\n       drawdt render FILE... --outdir DIR [-r] [--files-from LIST] [options]",
     kRenderHelp.c_str()},
    {"convert", cmd_convert, "save drawings as DR2D, SVG or PNG, by the output's name",
     "FILE -o OUT.dr2d|OUT.svg|OUT.png [options]\n"
     "       drawdt convert FILE... --outdir DIR [--format dr2d|svg|png] [-r] [--files-from LIST] [options]",
     kConvertHelp.c_str()},
    {"info", cmd_info, "describe drawings: class, sizes, records, colours, damage", "FILE... [--json] [--partial]",
     kInfoHelp.c_str()},
    {"records", cmd_records, "print the drawing's records, one a line", "FILE [--partial]", kRecordsHelp.c_str()},
};

// The match is exact and case matters. The pointer leads into the static table and stays valid for
// the whole run; an unknown name gives null.
const Command *find_command(const std::string &name) {
  for (const Command &c : commands)
    if (name == c.name) return &c;
  return nullptr;
}

// The caller picks the stream: standard output when help was asked for, standard error when no
// command was given.
void print_usage(FILE *out) {
  std::fputs("usage: drawdt [--debug] [--classic] COMMAND [ARGS]\n"
             "       drawdt --version | --help | COMMAND --help\n\ncommands:\n",
             out);
  for (const Command &c : commands) std::fprintf(out, "  %-9s %s\n", c.name, c.summary);
  std::fputs("\nA FILE of - is read from standard input. Options of every command:\n"
             "  --debug     show the system debug output on stderr\n"
             "  --classic   draw and save as the platform's own classes do: every closed\n"
             "              subpath filled on its own, 1-pixel outlines, no smoothing, the\n"
             "              picture's last column and row left white, pictures on white\n"
             "              (default: holes, line widths, smooth edges, edge to edge,\n"
             "              transparent)\n"
             "  --version   print the version of drawdt and of the class libraries\n"
             "  -?, --help  this help; drawdt COMMAND --help: the command's\n"
             "\nExit status: 0 done, 1 a file failed, 2 usage (nothing read or written),\n"
             "128 + N ended by signal N.\n",
             out);
}

void print_command_usage(const Command &c, FILE *out) {
  std::fprintf(out, "usage: drawdt %s %s\n", c.name, c.usage);
  // A command with empty details gets only its usage line.
  if (*c.details) std::fprintf(out, "\n%s", c.details);
}

// Help is --help or -? (-h is the height within a command, as in rsvg-convert).
bool is_help(const std::string &a) { return a == "--help" || a == "-?"; }

}  // namespace

// Always returns 1, the status of a failed file, so a caller can report and leave in one
// statement. The message goes to standard error, away from any picture or JSON on standard output.
int fail(const std::string &message) {
  std::fprintf(stderr, "drawdt: %s\n", message.c_str());
  return 1;
}

// Prints as fail does but leaves the status to the caller.
void warn(const std::string &message) { std::fprintf(stderr, "drawdt: %s\n", message.c_str()); }

// True means stop. It has to be called before the first output is opened, since the message it
// prints promises that nothing was written. Every clash is listed, not just the first.
bool refuse_replacing_inputs(const Args &inputs, const Args &outputs) {
  const std::vector<std::string> clashes = outputs_replacing_inputs(inputs, outputs);
  for (const std::string &clash : clashes) std::fprintf(stderr, "drawdt: %s; nothing was written\n", clash.c_str());
  return !clashes.empty();
}

// Wrong arguments to a command: one line that shows its usage and where the help is.
int usage_error(const std::string &command) {
  if (const Command *c = find_command(command)) {
    // Cuts the usage at its first line break; for render that leaves "FILE -o OUT.png [options]".
    const std::string usage(c->usage, std::strcspn(c->usage, "\n"));
    std::fprintf(stderr, "drawdt: usage: drawdt %s %s (see drawdt %s --help)\n", c->name, usage.c_str(), c->name);
  }
  // The status is 2 even when the name is not in the table and nothing was printed.
  return 2;
}

namespace {

int run(Args all) {
  // --debug and --classic may stand anywhere on the command line before "--".
  // --classic: the platform's own drawing, records and DR2D bytes, unsmoothed.
  auto take = [&all](const char *flag) {
    // The search for "--" is repeated on each call, because the erase below invalidates iterators
    // and moves the words.
    const auto end = std::find(all.begin(), all.end(), std::string("--"));
    const auto it = std::remove(all.begin(), end, std::string(flag));
    if (it == end) return false;
    // std::remove has moved the kept words forward; this closes the gap it left just before "--".
    // From "--debug view -- --debug" remains "view -- --debug", where the last word is a file
    // name.
    all.erase(it, end);
    return true;
  };
  if (take("--debug")) host::SetDebugMode(host::DebugMode::Stderr);
  // Set before any command runs, since sizes and backgrounds are worked out differently in classic
  // mode.
  if (take("--classic")) set_classic(true);
  // Tested after the flags are taken out, so "drawdt --debug" alone counts as no command too.
  if (all.empty()) {
    print_usage(stderr);
    return 2;
  }
  const std::string &first = all[0];
  // -h means help only here, in the command's place; after a command it is the height.
  if (is_help(first) || first == "-h" || first == "help") {
    print_usage(stdout);
    return 0;
  }
  if (first == "--version") return print_version();
  const Command *c = find_command(first);
  if (!c) {
    std::fprintf(stderr, "drawdt: unknown command '%s' (see drawdt --help)\n", shown(first).c_str());
    return 2;
  }
  Args args(all.begin() + 1, all.end());
  // Help is looked for before the command parses anything, so it is shown even when other
  // arguments are wrong. After "--" the word --help is a file name.
  if (std::any_of(args.begin(), std::find(args.begin(), args.end(), std::string("--")), is_help)) {
    print_command_usage(*c, stdout);
    return 0;
  }
  return c->run(args);
}

}  // namespace

int main(int argc, char **argv) {
  // Before anything is opened: nothing may become standard input or output by chance.
  open_standard_descriptors();
  reserve_huge_heap();
  install_interrupt_handlers();
  int status = run(Args(argv + 1, argv + argc));
  // Whatever went to standard output must have arrived there.
  errno = 0;
  // Output may sit in the buffer until now, so a full disk may only show in this flush; ferror
  // catches a write that failed earlier. errno was cleared so that an old error is not reported,
  // and EIO stands in when no cause is known.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    fail("stdout: " + reason(errno ? errno : EIO));
    // Only success is turned into failure; a status of 1 or 2 from the command is kept.
    if (status == 0) status = 1;
  }
  return status;
}
