// Path data: every command, absolute and relative, implicit repeats, smooth curves,
// quadratics raised to cubics, arcs split into cubics of at most a quarter turn.
#include <cmath>
#include <numbers>
#include "geometry.h"
#include "text.h"

namespace front {

// Appends the arc from p0 to p1 as cubics. p0 itself is never written, so the caller must already
// have it as the current point. The work is done in the ellipse's own axes, with the origin midway
// between the endpoints, and each piece is rotated and moved back at the end. A zero radius gives
// a straight line.
void arc_to_cubics(Path &out, Point p0, double rx, double ry, double angle_deg, bool large, bool sweep, Point p1) {
  if (p0.x == p1.x && p0.y == p1.y) return;  // no arc at all
  rx = std::fabs(rx);
  ry = std::fabs(ry);
  if (rx == 0 || ry == 0) {
    out.push_back({Step::line, {p1}});
    return;
  }
  const double phi = angle_deg * std::numbers::pi / 180.0, cp = std::cos(phi), sp = std::sin(phi);
  // The centre, by the endpoint-to-centre conversion.
  const double dx = (p0.x - p1.x) / 2, dy = (p0.y - p1.y) / 2;
  const double x1 = cp * dx + sp * dy, y1 = -sp * dx + cp * dy;
  const double lambda = (x1 * x1) / (rx * rx) + (y1 * y1) / (ry * ry);
  // Radii too small to span the endpoints are scaled up until they just do. With both radii 1 from
  // (0,0) to (4,0), lambda is 4, the radii become 2 and the centre falls at (2,0).
  if (lambda > 1) {
    const double s = std::sqrt(lambda);
    rx *= s;
    ry *= s;
  }
  const double num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
  const double den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
  // After that scaling num should be 0 but may round slightly below it; fmax keeps the root from
  // becoming NaN.
  double k = den > 0 ? std::sqrt(std::fmax(0.0, num / den)) : 0;
  // Two ellipses pass through both endpoints; the sign of k picks the centre that suits the two
  // flags.
  if (large == sweep) k = -k;
  const double cx1 = k * rx * y1 / ry, cy1 = -k * ry * x1 / rx;
  const double cx = cp * cx1 - sp * cy1 + (p0.x + p1.x) / 2, cy = sp * cx1 + cp * cy1 + (p0.y + p1.y) / 2;
  // The signed angle from u to v, within half a turn either way.
  auto angle = [](double ux, double uy, double vx, double vy) { return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy); };
  const double theta = angle(1, 0, (x1 - cx1) / rx, (y1 - cy1) / ry);
  double delta = angle((x1 - cx1) / rx, (y1 - cy1) / ry, (-x1 - cx1) / rx, (-y1 - cy1) / ry);
  // The sign of delta must match the sweep: -90 degrees with sweep set becomes 270, the long way
  // round.
  if (!sweep && delta > 0) delta -= 2 * std::numbers::pi;
  if (sweep && delta < 0) delta += 2 * std::numbers::pi;
  // This must come before the segment count, because converting NaN to int is undefined.
  if (!std::isfinite(theta) || !std::isfinite(delta)) {
    out.push_back({Step::line, {p1}});
    return;
  }
  // The small subtraction keeps rounding from splitting an exact quarter turn in two, and the
  // minimum of 1 avoids dividing by zero below.
  const int segments = std::max(1, static_cast<int>(std::ceil(std::fabs(delta) / (std::numbers::pi / 2) - 1e-9)));
  // t is the handle length on the unit circle, about 0.5523 for a quarter turn. It takes the sign
  // of step, so the handles follow the direction of travel.
  const double step = delta / segments, t = 4.0 / 3.0 * std::tan(step / 4);
  // A point of the unit circle (or a tangent) on the ellipse, rotated, about the centre.
  auto at = [&](double ux, double uy) { return Point{cp * rx * ux - sp * ry * uy, sp * rx * ux + cp * ry * uy}; };
  double a0 = theta;
  for (int i = 0; i < segments; i++) {
    const double a1 = a0 + step;
    const double c0 = std::cos(a0), s0 = std::sin(a0), c1 = std::cos(a1), s1 = std::sin(a1);
    const Point e0 = at(c0, s0), e1 = at(c1, s1);
    const Point d0 = at(-s0, c0), d1 = at(-s1, c1);
    Step s{Step::curve, {{cx + e0.x + t * d0.x, cy + e0.y + t * d0.y}, {cx + e1.x - t * d1.x, cy + e1.y - t * d1.y}, {cx + e1.x, cy + e1.y}}};
    if (i == segments - 1) s.p[2] = p1;  // end exactly where the path says
    s.joined = i > 0;
    out.push_back(s);
    a0 = a1;
  }
}

// The first control point of a smooth curve: the last control point reflected about the
// current point when the command before was of the same kind, else the current point.
static Point smooth_control(bool follows, Point current, Point last_control) {
  return follows ? Point{2 * current.x - last_control.x, 2 * current.y - last_control.y} : current;
}

// Stops at the first error but keeps the steps before it and still returns true: "M0 0 L10 10 L5"
// yields the move and one line. Only a non-finite number returns false, with out empty.
bool parse_path_data(std::string_view d, Path &out) {
  out.clear();
  Scanner scan(d);
  Point current, start, last_control;
  char previous = 0;  // the previous command, upper case, for smooth curves
  char command = 0;
  scan.skip_space();
  while (!scan.at_end()) {
    const char c = scan.peek();
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
      command = c;
      scan.i++;
      scan.skip_space();
    } else if (command == 0 || command == 'z' || command == 'Z') {
      break;  // numbers with no command before them
    }
    const bool relative = command >= 'a';
    const char upper = static_cast<char>(relative ? command - 32 : command);
    if (out.empty() && upper != 'M') break;  // a path starts with a move
    // After a close, drawing on without a move starts again where the subpath started.
    if (upper != 'M' && upper != 'Z' && out.back().kind == Step::close) out.push_back({Step::move, {start}});
    // Absolute commands add the origin, so both forms share the same arithmetic.
    const Point base = relative ? current : Point{};
    double v[7];
    auto numbers = [&](int n) {
      for (int i = 0; i < n; i++) {
        if (!scan.number(v[i])) return false;
        scan.skip_separator();
      }
      return true;
    };
    bool ok = true;
    switch (upper) {
      case 'Z':
        // A repeated Z adds no second close.
        if (!out.empty() && out.back().kind != Step::close) out.push_back({Step::close, {}});
        current = start;
        break;
      case 'M':
        if ((ok = numbers(2))) {
          current = start = {base.x + v[0], base.y + v[1]};
          out.push_back({Step::move, {current}});
          // "m1 1 2 2" moves to (1,1), then draws a line to (3,3).
          command = relative ? 'l' : 'L';  // further pairs are lines
        }
        break;
      case 'L':
        if ((ok = numbers(2))) current = {base.x + v[0], base.y + v[1]}, out.push_back({Step::line, {current}});
        break;
      case 'H':
        if ((ok = numbers(1))) current = {base.x + v[0], current.y}, out.push_back({Step::line, {current}});
        break;
      case 'V':
        if ((ok = numbers(1))) current = {current.x, base.y + v[0]}, out.push_back({Step::line, {current}});
        break;
      case 'C':
      case 'S': {
        Point c1;
        const int n = upper == 'C' ? 6 : 4;
        if (!(ok = numbers(n))) break;
        const double *q = v;
        if (upper == 'C') {
          c1 = {base.x + q[0], base.y + q[1]};
          q += 2;
        } else {
          // last_control may be left from an older curve, so previous decides whether it counts.
          c1 = smooth_control(previous == 'C' || previous == 'S', current, last_control);
        }
        const Point c2 = {base.x + q[0], base.y + q[1]}, end = {base.x + q[2], base.y + q[3]};
        out.push_back({Step::curve, {c1, c2, end}});
        last_control = c2;
        current = end;
        break;
      }
      case 'Q':
      case 'T': {
        Point control;
        const int n = upper == 'Q' ? 4 : 2;
        if (!(ok = numbers(n))) break;
        const double *q = v;
        if (upper == 'Q') {
          control = {base.x + q[0], base.y + q[1]};
          q += 2;
        } else {
          control = smooth_control(previous == 'Q' || previous == 'T', current, last_control);
        }
        const Point end = {base.x + q[0], base.y + q[1]};
        // From (0,0) with control (3,3) to (6,0), the cubic's controls are (2,2) and (4,2).
        out.push_back({Step::curve,
                       {{current.x + 2.0 / 3 * (control.x - current.x), current.y + 2.0 / 3 * (control.y - current.y)},
                        {end.x + 2.0 / 3 * (control.x - end.x), end.y + 2.0 / 3 * (control.y - end.y)},
                        end}});
        // Keeps the quadratic's own control, not a raised one, since a following T reflects it.
        last_control = control;
        current = end;
        break;
      }
      case 'A': {
        bool large = false, sweep = false;
        ok = numbers(3) && scan.flag(large);
        if (ok) scan.skip_separator(), ok = scan.flag(sweep);
        if (ok) {
          scan.skip_separator();
          double xy[2];
          ok = scan.number(xy[0]);
          if (ok) scan.skip_separator(), ok = scan.number(xy[1]);
          if (ok) {
            scan.skip_separator();
            const Point end = {base.x + xy[0], base.y + xy[1]};
            // The arc starts at current, so current moves only afterwards.
            arc_to_cubics(out, current, v[0], v[1], v[2], large, sweep, end);
            current = end;
          }
        }
        break;
      }
      default: ok = false; break;
    }
    if (!ok) break;
    previous = upper;
  }
  // Checked after the loop so that it applies however the loop ended; even the good steps are
  // dropped.
  if (scan.nonfinite) {
    out.clear();
    return false;
  }
  return true;
}

}  // namespace front
