// drawdt: view, convert and inspect vector drawings through the drawing datatypes.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <host/host.h>
#include "commands.h"
#include "drawing_object.h"

namespace {

struct Command {
  const char *name;
  int (*run)(const Args &);
  const char *summary;
  const char *usage;  // what follows "drawdt NAME"
  const char *details;
};

const Command commands[] = {
    {"view", cmd_view, "show the drawing in a window", "FILE [--size WxH]",
     "Opens a window that shows the drawing scaled to the window; resizing the window lays\n"
     "the drawing out again. Keys: S saves the drawing as DR2D beside FILE under a free\n"
     "name (NAME.dr2d, NAME-1.dr2d, ...), Q or Escape closes the window.\n"
     "  --size WxH   the window's first inner size (default: the drawing's own size)\n"},
    {"render", cmd_render, "draw the drawing into a PNG picture",
     "FILE -o OUT.png [--size WxH | --width W | --height H]",
     "  -o, --output OUT.png   the picture to write; - writes it to standard output\n"
     "  -s, --size WxH         the picture's size (default: the drawing's own size)\n"
     "  -w, --width W          the width; the height keeps the drawing's proportions\n"
     "      --height H         the height; the width keeps the drawing's proportions\n"},
    {"convert", cmd_convert, "save drawings as IFF DR2D",
     "FILE -o OUT.dr2d [--size WxH]\n       drawdt convert FILE... --outdir DIR [--size WxH] [-j N]",
     "  -o, --output OUT.dr2d  the file to write; - writes it to standard output\n"
     "      --outdir DIR       convert every FILE to DIR/NAME.dr2d; a file that fails is\n"
     "                         reported and the others go on\n"
     "  -s, --size WxH         the size the drawing is laid out at, which the DR2D header\n"
     "                         records (default: the drawing's own size)\n"
     "  -j, --jobs N           conversions at a time (default: the number of processors)\n"},
    {"info", cmd_info, "describe the drawing: class, sizes, records, colours", "FILE", ""},
    {"records", cmd_records, "print the drawing's records, one a line", "FILE", ""},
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

bool is_help(const std::string &a) { return a == "--help" || a == "-h"; }

}  // namespace

int fail(const std::string &message) {
  std::fprintf(stderr, "drawdt: %s\n", message.c_str());
  return 1;
}

// Wrong arguments to a command: one line that shows its usage and where the help is.
int usage_error(const std::string &command) {
  if (const Command *c = find_command(command)) {
    const std::string usage(c->usage, std::strcspn(c->usage, "\n"));
    std::fprintf(stderr, "drawdt: usage: drawdt %s %s (see drawdt %s --help)\n", c->name, usage.c_str(), c->name);
  }
  return 2;
}

int main(int argc, char **argv) {
  Args all(argv + 1, argv + argc);
  // --debug may stand anywhere on the command line.
  if (auto it = std::remove(all.begin(), all.end(), std::string("--debug")); it != all.end()) {
    all.erase(it, all.end());
    host::SetDebugMode(host::DebugMode::Stderr);
  }
  // So may --classic: the platform's own drawing, records and DR2D bytes, unsmoothed.
  if (auto it = std::remove(all.begin(), all.end(), std::string("--classic")); it != all.end()) {
    all.erase(it, all.end());
    set_classic(true);
  }
  if (all.empty()) {
    print_usage(stderr);
    return 2;
  }
  const std::string &first = all[0];
  if (is_help(first) || first == "help") {
    print_usage(stdout);
    return 0;
  }
  if (first == "--version") return print_version();
  const Command *c = find_command(first);
  if (!c) {
    std::fprintf(stderr, "drawdt: unknown command '%s' (see drawdt --help)\n", first.c_str());
    return 2;
  }
  Args args(all.begin() + 1, all.end());
  if (std::any_of(args.begin(), args.end(), is_help)) {
    print_command_usage(*c, stdout);
    return 0;
  }
  return c->run(args);
}
