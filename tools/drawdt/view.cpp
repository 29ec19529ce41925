// drawdt view FILE: the drawing in a window.
#include "commands.h"
#include "drawing_object.h"
#ifdef DRAWDT_HAVE_VIEWER
#include "viewer.h"
#endif

int cmd_view(const Args &args) {
#ifdef DRAWDT_HAVE_VIEWER
  ViewerOptions opt;
  std::vector<std::string> files;
  for (size_t i = 0; i < args.size(); i++) {
    const std::string &a = args[i];
    const bool hasValue = i + 1 < args.size();
    if ((a == "-s" || a == "--size") && hasValue) {
      if (!parse_size(args[++i], opt.width, opt.height)) return fail("bad size '" + args[i] + "'");
    } else if (a == "--resize" && hasValue) {  // the options of scripted runs
      if (!parse_size(args[++i], opt.resizeWidth, opt.resizeHeight)) return fail("bad size '" + args[i] + "'");
    } else if (a == "--keys" && hasValue) {
      opt.keys = args[++i];
    } else if (a == "--screenshot" && hasValue) {
      opt.screenshot = args[++i];
    } else if (a == "--exit-after-draw") {
      opt.exitAfterDraw = true;
    } else if (a.size() > 1 && a[0] == '-') {
      return fail("unknown option " + a);
    } else {
      files.push_back(a);
    }
  }
  if (files.size() != 1) return usage_error("view");
  opt.file = files[0];
  return run_viewer(opt);
#else
  return fail("this drawdt was built without the viewer (SDL2 was not found)");
#endif
}
