// Transform lists: matrix, translate, scale, rotate, skewX, skewY, in any number.
#include <cmath>
#include <numbers>
#include "geometry.h"
#include "text.h"

namespace front {

// Functions multiply from left to right, so the last one written acts on a point first:
// translate(10) scale(2) takes x = 3 to 6 and then to 16. One unknown name or wrong count of
// numbers fails the whole list, and out is written only on success.
bool parse_transform(std::string_view text, Matrix &out) {
  Scanner scan(text);
  Matrix m;
  scan.skip_space();
  while (!scan.at_end()) {
    const size_t start = scan.i;
    while (!scan.at_end() && ((scan.peek() >= 'a' && scan.peek() <= 'z') || (scan.peek() >= 'A' && scan.peek() <= 'Z')))
      scan.i++;
    const std::string_view name = text.substr(start, scan.i - start);
    scan.skip_space();
    if (scan.peek() != '(') return false;
    scan.i++;
    double v[6];
    int n = 0;
    scan.skip_space();
    while (scan.peek() != ')') {
      // The count is tested before the store, so a seventh number is refused rather than written
      // past v.
      if (n == 6 || !scan.number(v[n++])) return false;
      scan.skip_separator();
    }
    scan.i++;
    Matrix t;
    const double rad = std::numbers::pi / 180.0;
    if (name == "matrix" && n == 6) {
      t = {v[0], v[1], v[2], v[3], v[4], v[5]};
    } else if (name == "translate" && (n == 1 || n == 2)) {
      t = Matrix::translate(v[0], n == 2 ? v[1] : 0);
    } else if (name == "scale" && (n == 1 || n == 2)) {
      t = Matrix::scale(v[0], n == 2 ? v[1] : v[0]);
    } else if (name == "rotate" && (n == 1 || n == 3)) {
      const double c = std::cos(v[0] * rad), s = std::sin(v[0] * rad);
      t = {c, s, -s, c, 0, 0};
      // Read from the right: the centre goes to the origin, the turn is made, the centre goes
      // back.
      if (n == 3) t = Matrix::translate(v[1], v[2]) * t * Matrix::translate(-v[1], -v[2]);
    } else if (name == "skewX" && n == 1) {
      t = {1, 0, std::tan(v[0] * rad), 1, 0, 0};
    } else if (name == "skewY" && n == 1) {
      t = {1, std::tan(v[0] * rad), 0, 1, 0, 0};
    } else {
      return false;
    }
    m = m * t;
    scan.skip_separator();
  }
  // Large arguments can overflow in the products.
  for (double x : {m.a, m.b, m.c, m.d, m.e, m.f})
    if (!std::isfinite(x)) return false;
  out = m;
  return true;
}

}  // namespace front
