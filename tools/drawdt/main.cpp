// drawdt: view, convert and inspect vector drawings through the drawing datatypes.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <host/host.h>
#include "cleanup.h"
#include "commands.h"
#include "drawing_object.h"
#include "messages.h"
#include "streams.h"

namespace {

struct Command {
  const char *name;
  int (*run)(const Args &);
  const char *summary;
  const char *usage;  // what follows "drawdt NAME"
  const char *details;
};

const char kSizeHelp[] =
    "  -s, --size WxH         the output's size (default: the drawing's own size); Wx or xH\n"
    "                         gives one side, the other in the drawing's proportions\n"
    "  -w, --width W          the width; the height keeps the drawing's proportions\n"
    "  -h, -H, --height H     the height; the width keeps the drawing's proportions\n"
    "  -z, --zoom Z           the drawing's own size times Z (e.g. 2 or 0.5)\n"
    "  -a, --keep-aspect      with --size: keep the drawing's proportions, centred on white\n";
const char kBatchHelp[] =
    "      --outdir DIR       make DIR/NAME.EXT for every FILE; a file that fails is reported\n"
    "                         and the others go on\n"
    "  -j, --jobs N           files at a time, each in a process of its own (default: the\n"
    "                         number of processors)\n"
    "      --timeout S        a file that takes longer than S seconds fails (default 60)\n"
    "      --memory-limit MB  a file that needs more memory fails (default 4096; 0: none)\n"
    "  -q, --quiet            no progress, only errors\n"
    "  -v, --verbose          a line for every file with its size and record count\n"
    "      --partial          a file cut short (drawn as far as it goes, with a warning)\n"
    "                         succeeds; without it, it fails with status 1\n"
    "Options and file names may come in any order; -- ends the options.\n";

std::string render_help() { return std::string("  -o, --output OUT.png   the picture to write; - writes it to standard output\n") + kSizeHelp + kBatchHelp; }
std::string convert_help() {
  return std::string(
             "  -o, --output OUT       the file to write, of the kind its name ends in: .png, .dr2d\n"
             "                         or .iff; - writes DR2D to standard output\n"
             "  -f, --format KIND      png, dr2d or svg: the kind of the output whatever its name,\n"
             "                         and of a batch's outputs (default dr2d)\n") +
         kSizeHelp + kBatchHelp;
}

const std::string kRenderHelp = render_help(), kConvertHelp = convert_help();

const Command commands[] = {
    {"view", cmd_view, "show the drawing in a window", "FILE [--size WxH]",
     "Opens a window that shows the drawing in its own proportions, as large as the window\n"
     "allows; resizing the window lays the drawing out again. The window opens at the\n"
     "drawing's own size, no larger than the screen.\n"
     "Keys: + and - (or the mouse wheel) zoom, 0 fits the drawing to the window again,\n"
     "the arrow keys (or dragging with the mouse) move it, H or F1 shows the keys,\n"
     "S saves the drawing as DR2D beside FILE under a free name (NAME.dr2d, NAME-1.dr2d,\n"
     "...), Q or Escape closes the window.\n"
     "  -s, --size WxH   the window's first inner size\n"},
    {"render", cmd_render, "draw the drawing into a PNG picture",
     "FILE -o OUT.png [options]\n       drawdt render FILE... --outdir DIR [options]", kRenderHelp.c_str()},
    {"convert", cmd_convert, "save drawings as DR2D or PNG, by the output's name",
     "FILE -o OUT.dr2d|OUT.png [options]\n       drawdt convert FILE... --outdir DIR [--format png|dr2d] [options]",
     kConvertHelp.c_str()},
    {"info", cmd_info, "describe drawings: class, sizes, records, colours, damage", "FILE... [--partial]",
     "Describes each FILE on standard output. A file cut short (it ends before its drawing\n"
     "does) is said so there and on standard error, and makes the status 1:\n"
     "drawdt info *.dr2d > /dev/null lists the damaged files.\n"
     "      --partial   a file cut short does not change the status\n"},
    {"records", cmd_records, "print the drawing's records, one a line", "FILE [--partial]",
     "      --partial   a file cut short (said on standard error) does not make the status 1\n"
     "\nlines (numbers as exact decimals, colours as 0xRRGGBB words):\n"
     "  nominal W H              the drawing's own size\n"
     "  header L T R B           its bounds: left, top, right, bottom\n"
     "  attr TYPE DATA DATA2     an attribute record: type 0 colours (outline, fill; 0x01000000\n"
     "                           is none), 1 line width (the bits of a float), 2 opacity\n"
     "                           (outline, fill, 0 to 255), 3 fill rule (0 even-odd, 1 nonzero)\n"
     "  move X Y | line X Y      a path step\n"
     "  curve X1 Y1 X2 Y2 X Y    a cubic curve: two control points and its end\n"
     "  close | end              the subpath closed; the shape ended\n"
     "  step TYPE                a step of a type the class does not know\n"},
};

const Command *find_command(const std::string &name) {
  for (const Command &c : commands)
    if (name == c.name) return &c;
  return nullptr;
}

void print_usage(FILE *out) {
  std::fputs("usage: drawdt [--debug] [--classic] COMMAND [ARGS]\n"
             "       drawdt --version | --help | COMMAND --help\n\ncommands:\n",
             out);
  for (const Command &c : commands) std::fprintf(out, "  %-9s %s\n", c.name, c.summary);
  std::fputs("\nA FILE of - is read from standard input.\n"
             "  --debug    show the system debug output on stderr\n"
             "  --classic  draw and save as the platform's own classes do: every closed\n"
             "             subpath filled on its own, 1-pixel outlines, no smoothing, the\n"
             "             picture's last column and row left white (default: holes, line\n"
             "             widths, smooth edges, edge to edge)\n"
             "  --version  print the version of drawdt and of the class libraries\n",
             out);
}

void print_command_usage(const Command &c, FILE *out) {
  std::fprintf(out, "usage: drawdt %s %s\n", c.name, c.usage);
  if (*c.details) std::fprintf(out, "\n%s", c.details);
}

// Help is --help or -? (-h is the height within a command, as in rsvg-convert).
bool is_help(const std::string &a) { return a == "--help" || a == "-?"; }

}  // namespace

int fail(const std::string &message) {
  std::fprintf(stderr, "drawdt: %s\n", message.c_str());
  return 1;
}

void warn(const std::string &message) { std::fprintf(stderr, "drawdt: %s\n", message.c_str()); }

bool refuse_replacing_inputs(const Args &inputs, const Args &outputs) {
  const std::vector<std::string> clashes = outputs_replacing_inputs(inputs, outputs);
  for (const std::string &clash : clashes) std::fprintf(stderr, "drawdt: %s; nothing was written\n", clash.c_str());
  return !clashes.empty();
}

// Wrong arguments to a command: one line that shows its usage and where the help is.
int usage_error(const std::string &command) {
  if (const Command *c = find_command(command)) {
    const std::string usage(c->usage, std::strcspn(c->usage, "\n"));
    std::fprintf(stderr, "drawdt: usage: drawdt %s %s (see drawdt %s --help)\n", c->name, usage.c_str(), c->name);
  }
  return 2;
}

namespace {

int run(Args all) {
  // --debug and --classic may stand anywhere on the command line before "--".
  // --classic: the platform's own drawing, records and DR2D bytes, unsmoothed.
  auto take = [&all](const char *flag) {
    const auto end = std::find(all.begin(), all.end(), std::string("--"));
    const auto it = std::remove(all.begin(), end, std::string(flag));
    if (it == end) return false;
    all.erase(it, end);
    return true;
  };
  if (take("--debug")) host::SetDebugMode(host::DebugMode::Stderr);
  if (take("--classic")) set_classic(true);
  if (all.empty()) {
    print_usage(stderr);
    return 2;
  }
  const std::string &first = all[0];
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
  install_interrupt_handlers();
  int status = run(Args(argv + 1, argv + argc));
  // Whatever went to standard output must have arrived there.
  errno = 0;
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    fail("stdout: " + reason(errno ? errno : EIO));
    if (status == 0) status = 1;
  }
  return status;
}
