// The viewer window of drawdt: a drawing shown as a datatypes viewer shows it, laid out
// in its own proportions into the window and laid out again when the window changes
// size, zoomed or moved.
#pragma once
#include <string>

struct ViewerOptions {
  std::string file;            // "-": standard input
  long width = 0, height = 0;  // the first inner size; 0: from the drawing's own size
  // For scripted runs: once the drawing is first shown, resize the window to
  // resizeWidth x resizeHeight, then type keys; when all that is drawn and done, print
  // the view (report), write the window's pixels to screenshot (a PNG) and close if
  // exitAfterDraw. keys holds characters and names in braces: {Left} {Right} {Up}
  // {Down} {F1} {WheelUp} {WheelDown} {Drag:DX,DY}.
  long resizeWidth = 0, resizeHeight = 0;
  std::string keys;
  std::string screenshot;
  bool report = false;
  bool exitAfterDraw = false;
};

// Runs the window until it is closed; the exit status. A file that cannot be opened is
// reported as on the command line ("drawdt: FILE: reason", status 1) before any window.
int run_viewer(const ViewerOptions &opt);
