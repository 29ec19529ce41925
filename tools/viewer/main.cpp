// drawdt-view: the viewer window of drawdt, a program of its own so that the command-line
// tool does not load the windowing libraries. drawdt view runs it with its arguments.
#include <cstdio>
#include <host/host.h>
#include "cleanup.h"
#include "drawing_object.h"
#include "viewer.h"

// Turns the command line into a ViewerOptions and hands it to run_viewer, whose result becomes the
// exit status. The arguments are read in one pass from left to right: --classic and --debug take
// effect at once through setters, while files, sizes, keys and the scripted steps are stored for
// the viewer. Help and errors end the program during that pass, so whichever comes first decides
// the outcome.
static int fail(const std::string &message) {
  std::fprintf(stderr, "drawdt: %s\n", message.c_str());
  return 1;
}

static const char kUsage[] = "usage: drawdt-view FILE... [--size WxH] [--classic]\n";

static void help() {
  // The text is a printf format, so a literal percent sign must be doubled. Its two %s take kUsage
  // and then viewer_keys(), which builds the list from the same table as the help in the window.
  std::printf(
      "%s\n"
      "Shows drawings (SVG, DR2D) in a window, in their own proportions, as large as the\n"
      "window allows; resizing the window lays the drawing out again. The window opens at\n"
      "the drawing's own size, no larger than the screen. With several files, the keys\n"
      "below page through them; with one, through the drawings beside it in its folder\n"
      "(names ending in .svg, .dr2d or .iff). A file that cannot be opened is reported and\n"
      "skipped. The window's title shows the drawing's name, its place among the drawings\n"
      "and the scale it is shown at (100%%: its own size).\n"
      "\n"
      "  -s, --size WxH          the window's first inner size\n"
      "      --classic           the platform's own drawing (no smoothing, one-pixel\n"
      "                          outlines)\n"
      "      --debug             show the system debug output on stderr\n"
      "  -?, --help              this help\n"
      "\n"
      "For scripts and tests, once the drawing is first shown:\n"
      "      --resize WxH        resize the window\n"
      "      --keys KEYS         type the keys: characters, and {Left} {Right} {Up} {Down}\n"
      "                          {F1} {WheelUp} {WheelDown} {Drag:DX,DY}\n"
      "      --report            print what the window shows\n"
      "      --screenshot OUT    write the window's pixels to OUT (a PNG)\n"
      "      --exit-after-draw   close the window when that is done\n"
      "\n"
      "Keys:\n%s"
      "\n"
      "Exit status: 0 done, 1 a file named could not be opened, 2 usage.\n",
      kUsage, viewer_keys().c_str());
}

int main(int argc, char **argv) {
  open_standard_descriptors();
  ViewerOptions opt;
  // Turned off by "--", after which each argument is a file: "-- -a.svg" opens -a.svg.
  bool options = true;
  for (int i = 1; i < argc; i++) {
    const std::string a = argv[i];
    // Only asks whether another argument follows, not what it looks like, so a value may begin
    // with a dash: "--keys -" types a minus, which zooms out.
    const bool hasValue = i + 1 < argc;
    // A lone "-" counts as a file, not as an option.
    if (!options || a == "-" || a.empty() || a[0] != '-') {
      opt.files.push_back(a);
    } else if (a == "--") {
      options = false;
    } else if (a == "--help" || a == "-?") {
      help();
      return 0;
    } else if (!hasValue && (a == "-s" || a == "--size" || a == "--resize" || a == "--keys" || a == "--screenshot")) {
      // Caught ahead of the branches that take a value; otherwise a known option at the end of the
      // line would be reported as unknown.
      std::fprintf(stderr, "drawdt: option %s needs a value\n%s", a.c_str(), kUsage);
      return 2;
    } else if ((a == "-s" || a == "--size") && hasValue) {
      // The ++i consumes the value, so the loop does not take it for a file, and argv[i] in the
      // message is then the value itself.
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
    } else {
      std::fprintf(stderr, "drawdt: unknown option %s\n%s", a.c_str(), kUsage);
      return 2;
    }
  }
  // Checked after the loop, so options may stand before or after the files.
  if (opt.files.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  return run_viewer(opt);
}
