// drawdt: view, convert and inspect vector drawings through the drawing datatypes.
#include <cstdio>
#include <cstring>
#include "commands.h"

int fail(const std::string &message) {
  std::fprintf(stderr, "drawdt: %s\n", message.c_str());
  return 1;
}

static const char usage[] =
    "usage: drawdt COMMAND [ARGS]\n"
    "\n"
    "commands:\n"
    "  records FILE                          print the drawing's records\n"
    "  render FILE -o OUT.png [--size WxH | --width W | --height H]\n"
    "                                        draw the drawing into a PNG picture\n"
    "  convert FILE -o OUT.dr2d [--size WxH] save the drawing as IFF DR2D\n";

int main(int argc, char **argv) {
  if (argc < 2) {
    std::fputs(usage, stderr);
    return 2;
  }
  const std::string command = argv[1];
  Args args(argv + 2, argv + argc);
  if (command == "--help" || command == "-h" || command == "help") {
    std::fputs(usage, stdout);
    return 0;
  }
  if (command == "records") return cmd_records(args);
  if (command == "render") return cmd_render(args);
  if (command == "convert") return cmd_convert(args);
  std::fprintf(stderr, "drawdt: unknown command '%s'\n\n%s", command.c_str(), usage);
  return 2;
}
