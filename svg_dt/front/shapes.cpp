// The basic shapes as paths: rect (rounded by rx/ry), circle, ellipse, line, polyline,
// polygon; and path itself.
#include <algorithm>
#include <cmath>
#include "geometry.h"
#include "text.h"

namespace front {
namespace {

// Bézier handle length of a quarter circle of radius 1.
constexpr double kKappa = 0.5522847498307936;

// A missing attribute and one that cannot be parsed end the same way: fallback is returned and
// present, when given, is cleared. The fallback is already in user units and is not scaled. base
// matters only for percentages, so the caller picks the side that fits: "50%" with a base of 200
// gives 100.
double length_attr(const Document &doc, uint32_t e, Name name, double base, double fallback = 0, bool *present = nullptr) {
  Length l;
  if (!parse_length(doc.attr(e, name), l)) {
    if (present) *present = false;
    return fallback;
  }
  if (present) *present = true;
  return user_units(l, base);
}

// Four curves run from the rightmost point towards larger y and round again, the last ending on
// the very point the first began at. Each handle is the radius times kKappa, so a radius of 10
// puts the control points about 5.52 along the tangent. Both radii are expected to be positive;
// shape_path checks that first.
void ellipse(Path &out, double cx, double cy, double rx, double ry) {
  const double kx = rx * kKappa, ky = ry * kKappa;
  out.push_back({Step::move, {{cx + rx, cy}}});
  out.push_back({Step::curve, {{cx + rx, cy + ky}, {cx + kx, cy + ry}, {cx, cy + ry}}});
  out.push_back({Step::curve, {{cx - kx, cy + ry}, {cx - rx, cy + ky}, {cx - rx, cy}}});
  out.push_back({Step::curve, {{cx - rx, cy - ky}, {cx - kx, cy - ry}, {cx, cy - ry}}});
  out.push_back({Step::curve, {{cx + kx, cy - ry}, {cx + rx, cy - ky}, {cx + rx, cy}}});
  out.push_back({Step::close, {}});
}

// Relies on shape_path having clamped rx to w / 2 and ry to h / 2; with larger radii the straight
// edges would run backwards. One radius of zero is enough for square corners.
void rect(Path &out, double x, double y, double w, double h, double rx, double ry) {
  if (rx <= 0 || ry <= 0) {
    out.push_back({Step::move, {{x, y}}});
    out.push_back({Step::line, {{x + w, y}}});
    out.push_back({Step::line, {{x + w, y + h}}});
    out.push_back({Step::line, {{x, y + h}}});
    out.push_back({Step::close, {}});
    return;
  }
  const double kx = rx * kKappa, ky = ry * kKappa, r = x + w, b = y + h;
  out.push_back({Step::move, {{x + rx, y}}});
  out.push_back({Step::line, {{r - rx, y}}});
  // The handle is measured from the end of the straight edge towards the corner: with r = 100 and
  // rx = 10 the edge stops at 90 and the control point lies near 95.52. The other three corners
  // mirror this.
  out.push_back({Step::curve, {{r - rx + kx, y}, {r, y + ry - ky}, {r, y + ry}}});
  out.push_back({Step::line, {{r, b - ry}}});
  out.push_back({Step::curve, {{r, b - ry + ky}, {r - rx + kx, b}, {r - rx, b}}});
  out.push_back({Step::line, {{x + rx, b}}});
  out.push_back({Step::curve, {{x + rx - kx, b}, {x, b - ry + ky}, {x, b - ry}}});
  out.push_back({Step::line, {{x, y + ry}}});
  out.push_back({Step::curve, {{x, y + ry - ky}, {x + rx - kx, y}, {x + rx, y}}});
  out.push_back({Step::close, {}});
}

// points="x,y x,y ...": an odd last number is left out.
void points(Path &out, std::string_view text, bool close) {
  Scanner scan(text);
  scan.skip_space();
  double x, y;
  // Reading stops at the first thing that is no number and keeps the points before it: "0,0 10,0
  // 5" gives a move to 0,0 and a line to 10,0. No error is reported to the caller.
  while (scan.number(x)) {
    scan.skip_separator();
    if (!scan.number(y)) break;
    scan.skip_separator();
    // The first point becomes the move because out is still empty, which holds since shape_path
    // clears it beforehand.
    out.push_back({out.empty() ? Step::move : Step::line, {{x, y}}});
  }
  if (close && !out.empty()) out.push_back({Step::close, {}});
}

}  // namespace

// The root of the mean square of the sides, so a square viewport gives its own side and one of 300
// by 400 gives about 353.6.
double Viewport::diagonal() const { return std::sqrt((width * width + height * height) / 2); }

// True only when out holds something to draw. False with bad unset means an empty shape, and only
// path data can set bad. Out may still hold steps on false, such as the lone move of a polyline
// with one point, so callers must go by the result.
bool shape_path(const Document &doc, uint32_t e, const Viewport &vp, Path &out, bool &bad) {
  out.clear();
  bad = false;
  const double w = vp.width, h = vp.height, diag = vp.diagonal();
  switch (doc.nodes[e].kind) {
    case Elem::path: bad = !parse_path_data(doc.attr(e, Name::d), out); break;
    case Elem::rect: {
      const double x = length_attr(doc, e, Name::x, w), y = length_attr(doc, e, Name::y, h);
      const double width = length_attr(doc, e, Name::width, w), height = length_attr(doc, e, Name::height, h);
      if (!(width > 0 && height > 0)) return false;
      // A missing or negative radius takes the other one; both are clamped to half the side.
      bool has_rx, has_ry;
      double rx = length_attr(doc, e, Name::rx, w, 0, &has_rx), ry = length_attr(doc, e, Name::ry, h, 0, &has_ry);
      // The flags now mean "usable", and the two lines below read them without changing them, so
      // with neither radius usable both become 0. The copied radius is already in user units and
      // is clamped separately: rx = 10 alone on a rect 100 wide and 12 high gives rx 10 and ry 6.
      has_rx = has_rx && rx >= 0;
      has_ry = has_ry && ry >= 0;
      if (!has_rx) rx = has_ry ? ry : 0;
      if (!has_ry) ry = has_rx ? rx : 0;
      rect(out, x, y, width, height, std::min(rx, width / 2), std::min(ry, height / 2));
      break;
    }
    case Elem::circle: {
      const double r = length_attr(doc, e, Name::r, diag);
      if (!(r > 0)) return false;
      ellipse(out, length_attr(doc, e, Name::cx, w), length_attr(doc, e, Name::cy, h), r, r);
      break;
    }
    case Elem::ellipse: {
      bool has_rx, has_ry;
      // Unlike in rect, a negative radius stays present here and is not replaced by the other, so
      // the check below drops the ellipse. With both missing, both are 0 and nothing is drawn
      // either.
      double rx = length_attr(doc, e, Name::rx, w, 0, &has_rx), ry = length_attr(doc, e, Name::ry, h, 0, &has_ry);
      if (!has_rx) rx = ry;  // auto: the other radius
      if (!has_ry) ry = rx;
      if (!(rx > 0 && ry > 0)) return false;
      ellipse(out, length_attr(doc, e, Name::cx, w), length_attr(doc, e, Name::cy, h), rx, ry);
      break;
    }
    case Elem::line:
      out.push_back({Step::move, {{length_attr(doc, e, Name::x1, w), length_attr(doc, e, Name::y1, h)}}});
      out.push_back({Step::line, {{length_attr(doc, e, Name::x2, w), length_attr(doc, e, Name::y2, h)}}});
      break;
    case Elem::polyline: points(out, doc.attr(e, Name::points), false); break;
    case Elem::polygon: points(out, doc.attr(e, Name::points), true); break;
    default: return false;
  }
  // Moves and closes alone draw nothing (there are no caps to show a point yet).
  const bool segment = std::any_of(out.begin(), out.end(), [](const Step &s) { return s.kind == Step::line || s.kind == Step::curve; });
  return !bad && segment;
}

}  // namespace front
