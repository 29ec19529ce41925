// Gradients cut into bands of colour.
#include "bands.h"
#include <algorithm>
#include <cmath>
#include <clipper.hpp>

namespace {

using ClipperLib::cInt;
using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;

// Bands past this many, or shapes whose points times bands pass the second bound, are too
// costly to cut: the shape is saved in one colour.
constexpr int MAX_BANDS = 512;
constexpr double MAX_WORK = 4e6;
constexpr int CIRCLE_POINTS = 64;

struct Affine {
  double a, b, c, d, e, f;
  FPoint operator()(double x, double y) const { return {float(a * x + c * y + e), float(b * x + d * y + f)}; }
};

// The offset of the point (x, y) of the gradient's space, as the host draws it; NaN where
// no circle of a radial gradient passes.
double offset_at(const Gradient &g, double x, double y) {
  auto v = [&](ULONG i) { return i < g.num_values ? double(g.values[i]) : 0.0; };
  if (g.kind != DDTGK_RADIAL) {
    const double vx = v(2) - v(0), vy = v(3) - v(1), len2 = vx * vx + vy * vy;
    return len2 > 0 ? ((x - v(0)) * vx + (y - v(1)) * vy) / len2 : 1.0;
  }
  const double cx = v(0), cy = v(1), fx = v(2), fy = v(3), r = v(4), fr = v(5);
  const double cdx = cx - fx, cdy = cy - fy, dr = r - fr, px = x - fx, py = y - fy;
  const double a = cdx * cdx + cdy * cdy - dr * dr, b = px * cdx + py * cdy + fr * dr, c = px * px + py * py - fr * fr;
  if (std::fabs(a) < 1e-12) return b != 0 ? c / (2 * b) : NAN;
  const double disc = b * b - a * c;
  if (disc < 0) return NAN;
  const double t1 = (b + std::sqrt(disc)) / a, t2 = (b - std::sqrt(disc)) / a;
  return fr + std::max(t1, t2) * dr >= 0 ? std::max(t1, t2) : std::min(t1, t2);
}

}  // namespace

int bands_per_unit(const Gradient &g) {
  // A band for every eight steps of the channel that changes most, 2 to 32 of them.
  int range = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    int lo = 255, hi = 0;
    for (ULONG k = 0; k < g.num_stops; k++) {
      const int c = int((g.stops[k].gs_Colour >> shift) & 0xFF);
      lo = std::min(lo, c), hi = std::max(hi, c);
    }
    range = std::max(range, hi - lo);
  }
  return std::clamp((range + 7) / 8, 2, 32);
}

bool gradient_bands(const std::vector<Outline> &shape, bool nonzero, const Gradient &g, std::vector<Band> &out) {
  out.clear();
  if (!g.num_stops) return false;
  float m[6];
  g.matrix(m);
  const Affine to_drawing{m[0], m[1], m[2], m[3], m[4], m[5]};
  const double det = double(m[0]) * m[3] - double(m[1]) * m[2];
  if (!(std::fabs(det) > 1e-20)) return false;
  const Affine to_gradient{m[3] / det, -m[1] / det, -m[2] / det, m[0] / det,
                           (double(m[2]) * m[5] - double(m[3]) * m[4]) / det,
                           (double(m[1]) * m[4] - double(m[0]) * m[5]) / det};
  // The shape's box, in the gradient's space, and the offsets over it.
  double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  size_t points = 0;
  for (const Outline &o : shape)
    for (const FPoint &p : o) {
      const FPoint q = to_gradient(p.x, p.y);
      x0 = std::min(x0, double(q.x)), y0 = std::min(y0, double(q.y));
      x1 = std::max(x1, double(q.x)), y1 = std::max(y1, double(q.y));
      points++;
    }
  if (!(x0 <= x1 && y0 <= y1) || !std::isfinite(x1 - x0 + y1 - y0)) return false;
  double tmin = INFINITY, tmax = -INFINITY;
  for (double x : {x0, x1})
    for (double y : {y0, y1}) {
      const double t = offset_at(g, x, y);
      if (std::isfinite(t)) tmin = std::min(tmin, t), tmax = std::max(tmax, t);
    }
  if (g.kind == DDTGK_RADIAL) tmin = 0;  // offsets grow from the focus outward
  if (!(tmin <= tmax)) return false;
  const int n = bands_per_unit(g);
  const long first = long(std::floor(tmin * n)), last = std::max(first + 1, long(std::ceil(tmax * n)));
  if (last - first > MAX_BANDS || double(points) * double(last - first) > MAX_WORK) return false;

  // Each band in the gradient's space, mapped to drawing units.
  auto v = [&](ULONG i) { return i < g.num_values ? double(g.values[i]) : 0.0; };
  const double reach = std::hypot(x1 - x0, y1 - y0) + std::hypot(x0 - v(0), y0 - v(1)) + std::hypot(x1 - v(0), y1 - v(1)) + 1;
  auto band_region = [&](long k, std::vector<Outline> &region) {
    region.clear();
    const double t0 = double(k) / n, t1 = double(k + 1) / n;
    if (g.kind != DDTGK_RADIAL) {
      const double vx = v(2) - v(0), vy = v(3) - v(1), len = std::hypot(vx, vy);
      if (!(len > 0)) return;
      const double nx = -vy / len * reach, ny = vx / len * reach;
      // The first and last bands reach on past the box.
      const double a = k == first ? t0 - reach / len : t0, b = k == last - 1 ? t1 + reach / len : t1;
      const double ax = v(0) + vx * a, ay = v(1) + vy * a, bx = v(0) + vx * b, by = v(1) + vy * b;
      region.push_back({to_drawing(ax - nx, ay - ny), to_drawing(bx - nx, by - ny), to_drawing(bx + nx, by + ny),
                        to_drawing(ax + nx, ay + ny)});
      return;
    }
    auto circle = [&](double t) {
      Outline o;
      const double cx = v(2) + t * (v(0) - v(2)), cy = v(3) + t * (v(1) - v(3)), r = v(5) + t * (v(4) - v(5));
      if (!(r > 0)) return o;
      for (int i = 0; i < CIRCLE_POINTS; i++) {
        const double angle = 2 * M_PI * i / CIRCLE_POINTS;
        // Polygons outside their circles, so that rings leave no gaps between them.
        const double rr = r / std::cos(M_PI / CIRCLE_POINTS);
        o.push_back(to_drawing(cx + rr * std::cos(angle), cy + rr * std::sin(angle)));
      }
      return o;
    };
    if (k == last - 1) {  // the last band: all that lies beyond the ring before it
      region.push_back({to_drawing(x0 - 1, y0 - 1), to_drawing(x1 + 1, y0 - 1), to_drawing(x1 + 1, y1 + 1),
                        to_drawing(x0 - 1, y1 + 1)});
    } else {
      region.push_back(circle(t1));
    }
    if (k > first) region.push_back(circle(t0));
  };

  // Clipper works in integers: scaled so that the largest coordinate lies near 2^30.
  std::vector<std::vector<Outline>> regions(size_t(last - first));
  float largest = 0;
  for (long k = first; k < last; k++) band_region(k, regions[size_t(k - first)]);
  for (const auto *set : {&shape})
    for (const Outline &o : *set)
      for (const FPoint &p : o) largest = std::max({largest, std::fabs(p.x), std::fabs(p.y)});
  for (const auto &region : regions)
    for (const Outline &o : region)
      for (const FPoint &p : o) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
        largest = std::max({largest, std::fabs(p.x), std::fabs(p.y)});
      }
  if (!(largest > 0) || !std::isfinite(largest)) return false;
  int exponent;
  std::frexp(largest, &exponent);
  const double to_int = std::ldexp(1.0, 30 - exponent), to_float = 1.0 / to_int;
  auto paths_of = [&](const std::vector<Outline> &outlines) {
    Paths paths;
    for (const Outline &o : outlines) {
      if (o.size() < 3) continue;
      Path &path = paths.emplace_back();
      for (const FPoint &p : o) path.emplace_back(cInt(std::llround(p.x * to_int)), cInt(std::llround(p.y * to_int)));
    }
    return paths;
  };
  try {
    const Paths subject = paths_of(shape);
    const ClipperLib::PolyFillType rule = nonzero ? ClipperLib::pftNonZero : ClipperLib::pftEvenOdd;
    for (long k = first; k < last; k++) {
      ClipperLib::Clipper clipper;
      clipper.AddPaths(subject, ClipperLib::ptSubject, true);
      clipper.AddPaths(paths_of(regions[size_t(k - first)]), ClipperLib::ptClip, true);
      Paths cut;
      if (!clipper.Execute(ClipperLib::ctIntersection, cut, rule, ClipperLib::pftEvenOdd)) return false;
      if (cut.empty()) continue;
      const float middle = (float(k) + 0.5f) / float(n);
      const float t = g.spread == DDTGS_PAD ? std::clamp(middle, 0.0f, 1.0f) : middle;
      // The bands past the ends of a padded gradient take the end colours.
      Band &band = out.emplace_back();
      band.argb = g.colour_at(k < 0 && g.spread == DDTGS_PAD ? 0.0f : k >= n && g.spread == DDTGS_PAD ? 1.0f : t);
      for (const Path &path : cut) {
        Outline &o = band.outlines.emplace_back();
        for (const IntPoint &p : path) o.push_back({float(double(p.X) * to_float), float(double(p.Y) * to_float)});
      }
    }
  } catch (...) {  // out of memory, or coordinates out of Clipper's range
    out.clear();
    return false;
  }
  return true;
}
