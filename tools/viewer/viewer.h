// The viewer window of drawdt: a drawing shown as a datatypes viewer shows it, laid out
// to the window's inner size and laid out again when the window changes size.
#pragma once
#include <string>

struct ViewerOptions {
  std::string file;        // "-": standard input
  long width = 0, height = 0;  // the first inner size; 0: from the drawing's own size
  // For scripted runs: once the drawing is first shown, resize the window to
  // resizeWidth x resizeHeight, then type keys (e.g. "s"); when all that is drawn and
  // done, write the window's pixels to screenshot (a PNG) and close if exitAfterDraw.
  long resizeWidth = 0, resizeHeight = 0;
  std::string keys;
  std::string screenshot;
  bool exitAfterDraw = false;
};

// Runs the window until it is closed; the exit status. A file that cannot be opened is
// reported as on the command line ("drawdt: FILE: reason", status 1) before any window.
int run_viewer(const ViewerOptions &opt);
