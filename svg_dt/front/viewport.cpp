// viewBox and preserveAspectRatio: the nine alignments, meet, slice and none.
#include <algorithm>
#include "geometry.h"
#include "text.h"

namespace front {

// box can be partly overwritten when this returns false.
bool parse_view_box(std::string_view text, double box[4]) {
  Scanner scan(text);
  scan.skip_space();
  for (int i = 0; i < 4; i++) {
    if (!scan.number(box[i])) return false;
    scan.skip_separator();
  }
  return scan.at_end() && box[2] > 0 && box[3] > 0;
}

// Tells a viewBox of no size, such as 0 0 0 10, from one that is missing or malformed: only the
// first gives true.
bool view_box_empty(std::string_view text) {
  Scanner scan(text);
  scan.skip_space();
  double box[4];
  for (int i = 0; i < 4; i++) {
    if (!scan.number(box[i])) return false;
    scan.skip_separator();
  }
  return scan.at_end() && !(box[2] > 0 && box[3] > 0);
}

// vb needs a positive width and height, as both are divisors.
Matrix view_box_transform(const double vb[4], std::string_view par, double x, double y, double width, double height) {
  Scanner scan(par);
  scan.skip_space();
  auto word = [&] {
    const size_t start = scan.i;
    while (!scan.at_end() && !is_space(scan.peek())) scan.i++;
    std::string_view w = scan.s.substr(start, scan.i - start);
    scan.skip_space();
    return w;
  };
  std::string_view align = word();
  if (align == "defer") align = word();
  std::string_view mode = word();
  double sx = width / vb[2], sy = height / vb[3];
  if (align == "none") return Matrix::translate(x, y) * Matrix::scale(sx, sy) * Matrix::translate(-vb[0], -vb[1]);
  // xMidYMid unless another of the nine is named.
  int ax = 1, ay = 1;
  if (align.size() == 8 && align[0] == 'x' && align[4] == 'Y') {
    const std::string_view xs = align.substr(1, 3), ys = align.substr(5, 3);
    ax = xs == "Min" ? 0 : xs == "Max" ? 2 : 1;
    ay = ys == "Min" ? 0 : ys == "Max" ? 2 : 1;
  }
  const double s = mode == "slice" ? std::max(sx, sy) : std::min(sx, sy);
  // ax and ay count halves of the spare room. A 100 by 50 box in 200 by 200 has sx = 2 and sy = 4:
  // meet takes 2 and leaves 100 of the height, so in the middle ty moves by 50; slice takes 4, is
  // 200 too wide, and tx moves by -100.
  const double tx = x + (width - vb[2] * s) * ax / 2, ty = y + (height - vb[3] * s) * ay / 2;
  return Matrix::translate(tx, ty) * Matrix::scale(s, s) * Matrix::translate(-vb[0], -vb[1]);
}

}  // namespace front
