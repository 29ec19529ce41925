// drawdt-view: the viewer window of drawdt, a program of its own so that the command-line
// tool does not load the windowing libraries. drawdt view runs it with its arguments.
#include <cstdio>
#include <host/host.h>
#include "cleanup.h"
#include "drawing_object.h"
#include "viewer.h"

static int fail(const std::string &message) {
  std::fprintf(stderr, "drawdt: %s\n", message.c_str());
  return 1;
}

int main(int argc, char **argv) {
  open_standard_descriptors();
  ViewerOptions opt;
  std::vector<std::string> files;
  for (int i = 1; i < argc; i++) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    if ((a == "-s" || a == "--size") && hasValue) {
      if (!parse_size(argv[++i], opt.width, opt.height)) return fail("bad size '" + std::string(argv[i]) + "'");
    } else if (a == "--resize" && hasValue) {  // the options of scripted runs
      if (!parse_size(argv[++i], opt.resizeWidth, opt.resizeHeight))
        return fail("bad size '" + std::string(argv[i]) + "'");
    } else if (a == "--keys" && hasValue) {
      opt.keys = argv[++i];
    } else if (a == "--screenshot" && hasValue) {
      opt.screenshot = argv[++i];
    } else if (a == "--report") {
      opt.report = true;
    } else if (a == "--exit-after-draw") {
      opt.exitAfterDraw = true;
    } else if (a == "--classic") {
      set_classic(true);
    } else if (a == "--debug") {
      host::SetDebugMode(host::DebugMode::Stderr);
    } else if (a.size() > 1 && a[0] == '-') {
      return fail("unknown option " + a);
    } else {
      files.push_back(a);
    }
  }
  if (files.size() != 1) {
    std::fputs("usage: drawdt view FILE [--size WxH] [--classic]\n", stderr);
    return 2;
  }
  opt.file = files[0];
  return run_viewer(opt);
}
