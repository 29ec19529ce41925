// The viewer window of drawdt: a drawing shown as a datatypes viewer shows it, laid out
// in its own proportions into the window and laid out again when the window changes
// size, zoomed or moved; several drawings paged through one after another.
#pragma once
#include <string>
#include <vector>

struct ViewerOptions {
  // The drawings to page through ("-": standard input). A single file brings the
  // drawings beside it in its folder.
  std::vector<std::string> files;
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

// The keys of the window, one a line, as --help and the window's help show them.
std::string viewer_keys();

// The drawings a single FILE pages through: FILE and the drawings beside it in its folder
// (names ending in .svg, .dr2d or .iff, whatever the case, not hidden), in the order of
// their names; index is FILE's place among them. Standard input and a file that cannot be
// listed give FILE alone.
std::vector<std::string> drawings_beside(const std::string &file, size_t &index);

// Runs the window until it is closed; the exit status. A file that cannot be opened is
// reported as on the command line ("drawdt: FILE: reason"); when no file given can be
// opened, the status is 1 before any window. One that cannot be opened when paging is
// reported the same way and skipped; the status is then 1 if it was named on the command line.
int run_viewer(const ViewerOptions &opt);
