// stroke-dasharray and stroke-dashoffset as geometry: a path cut into its dashes, curves
// cut into shorter curves, so that every target (drawn, DR2D, SVG) gets the dashes as they are.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include "geometry.h"
#include "text.h"

namespace front {
namespace {

// Samples along a cubic for its length and for the parameter at a distance along it.
constexpr int kCurveSamples = 24;
constexpr size_t kNoEnd = SIZE_MAX;

Point lerp(Point a, Point b, double t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }
double distance(Point a, Point b) { return std::hypot(b.x - a.x, b.y - a.y); }

// One segment of a subpath: a line (p[0] to p[3]) or a cubic (p[0] to p[3]).
struct Segment {
  bool curve;
  Point p[4];
  double length = 0;
  double table[kCurveSamples + 1] = {};  // curves: length up to each sample

  Point at(double t) const {
    if (!curve) return lerp(p[0], p[3], t);
    const Point a = lerp(p[0], p[1], t), b = lerp(p[1], p[2], t), c = lerp(p[2], p[3], t);
    const Point d = lerp(a, b, t), e = lerp(b, c, t);
    return lerp(d, e, t);
  }
  void measure() {
    if (!curve) {
      length = distance(p[0], p[3]);
      return;
    }
    Point prev = p[0];
    for (int i = 1; i <= kCurveSamples; i++) {
      const Point q = at(double(i) / kCurveSamples);
      table[i] = table[i - 1] + distance(prev, q);
      prev = q;
    }
    length = table[kCurveSamples];
  }
  // The parameter at a distance along the segment.
  double param(double d) const {
    if (!(length > 0)) return 0;
    if (!curve) return std::clamp(d / length, 0.0, 1.0);
    const double *hi = std::lower_bound(table, table + kCurveSamples + 1, d);
    if (hi == table) return 0;
    if (hi == table + kCurveSamples + 1) return 1;
    const int i = int(hi - table);
    const double span = table[i] - table[i - 1];
    const double f = span > 0 ? (d - table[i - 1]) / span : 0;
    return (i - 1 + f) / kCurveSamples;
  }
  // The part from t0 to t1 as a step from the point at t0.
  Step part(double t0, double t1) const {
    if (!curve) return {Step::line, {at(t1)}};
    // The curve from t0 on, then its part up to t1 rescaled.
    auto split_after = [](const Point q[4], double t, Point r[4]) {
      const Point a = lerp(q[0], q[1], t), b = lerp(q[1], q[2], t), c = lerp(q[2], q[3], t);
      const Point d = lerp(a, b, t), e = lerp(b, c, t), m = lerp(d, e, t);
      r[0] = m, r[1] = e, r[2] = c, r[3] = q[3];
    };
    auto split_before = [](const Point q[4], double t, Point r[4]) {
      const Point a = lerp(q[0], q[1], t), b = lerp(q[1], q[2], t), c = lerp(q[2], q[3], t);
      const Point d = lerp(a, b, t), e = lerp(b, c, t), m = lerp(d, e, t);
      r[0] = q[0], r[1] = a, r[2] = d, r[3] = m;
    };
    Point tail[4], piece[4];
    split_after(p, t0, tail);
    split_before(tail, t0 < 1 ? (t1 - t0) / (1 - t0) : 0, piece);
    return {Step::curve, {piece[1], piece[2], piece[3]}};
  }
};

// The subpaths of a path as segments, each with whether it was closed.
struct Subpath {
  std::vector<Segment> segments;
  bool closed = false;
};

std::vector<Subpath> subpaths(const Path &path) {
  std::vector<Subpath> out;
  Point current, start;
  bool open = false;
  for (const Step &s : path) {
    if (s.kind == Step::move) {
      current = start = s.p[0];
      out.emplace_back();
      open = true;
      continue;
    }
    if (!open) {  // a step after a close starts a subpath at the pen
      out.emplace_back();
      start = current;
      open = true;
    }
    Segment g{};
    if (s.kind == Step::line || s.kind == Step::close) {
      g.curve = false;
      g.p[0] = current;
      g.p[3] = s.kind == Step::close ? start : s.p[0];
    } else {
      g.curve = true;
      g.p[0] = current, g.p[1] = s.p[0], g.p[2] = s.p[1], g.p[3] = s.p[2];
    }
    g.measure();
    out.back().segments.push_back(g);
    current = g.p[3];
    if (s.kind == Step::close) {
      out.back().closed = true;
      open = false;
    }
  }
  return out;
}

}  // namespace

bool parse_dash_array(std::string_view text, double percent_base, std::vector<double> &out) {
  out.clear();
  text = trim(text);
  if (text.empty() || text == "none") return false;
  // Lengths separated by commas and/or spaces.
  size_t i = 0;
  double sum = 0;
  while (i < text.size()) {
    while (i < text.size() && (is_space(text[i]) || text[i] == ',')) i++;
    if (i >= text.size()) break;
    size_t j = i;
    while (j < text.size() && !is_space(text[j]) && text[j] != ',') j++;
    Length l;
    if (!parse_length(text.substr(i, j - i), l)) return false;
    const double v = user_units(l, percent_base);
    if (!(v >= 0) || !std::isfinite(v)) return false;
    out.push_back(v);
    sum += v;
    i = j;
  }
  if (out.empty() || !(sum > 0) || !std::isfinite(sum)) return false;
  if (out.size() % 2) {
    const size_t n = out.size();
    for (size_t k = 0; k < n; k++) out.push_back(out[k]);
  }
  return true;
}

double path_length(const Path &path) {
  double total = 0;
  for (const Subpath &sp : subpaths(path))
    for (const Segment &g : sp.segments) total += g.length;
  return total;
}

bool dash_path(const Path &in, const std::vector<double> &dashes, double offset, size_t max_dashes, Path &out) {
  double period = 0;
  for (double d : dashes) period += d;
  if (dashes.empty() || !(period > 0) || !std::isfinite(offset)) return false;
  const std::vector<Subpath> parts = subpaths(in);
  // Bounded before any work: dashes over the whole length.
  double total = 0;
  for (const Subpath &sp : parts)
    for (const Segment &g : sp.segments) total += g.length;
  if (!std::isfinite(total) || total / period * double(dashes.size()) + double(parts.size()) * dashes.size() > double(max_dashes))
    return false;

  // Where the pattern stands at the start of a subpath: the element and what is left of it.
  offset = std::fmod(offset, period);
  if (offset < 0) offset += period;
  size_t first = 0;
  double first_left = dashes[0];
  for (double o = offset; o > 0;) {
    if (o < first_left) {
      first_left -= o;
      break;
    }
    o -= first_left;
    first = (first + 1) % dashes.size();
    first_left = dashes[first];
  }

  Path result;
  for (const Subpath &sp : parts) {
    if (sp.segments.empty()) continue;
    size_t k = first;
    double left = first_left;
    bool drawing = false;          // a dash is open in result
    const size_t begin = result.size();
    size_t first_dash_end = kNoEnd; // where the dash that begins the subpath ends in result
    const bool starts_on = k % 2 == 0;
    for (const Segment &g : sp.segments) {
      double pos = 0;
      for (;;) {
        const double take = std::min(left, g.length - pos);
        if (k % 2 == 0) {
          const double t0 = g.param(pos), t1 = g.param(pos + take);
          if (!drawing) {
            result.push_back({Step::move, {g.at(t0)}});
            drawing = true;
          }
          if (take > 0 || left == 0) result.push_back(g.part(t0, t1));
        }
        pos += take;
        left -= take;
        if (left > 0) break;  // the segment ended within the element
        // The element ends here: a dash closes, a gap opens, or the other way.
        if (k % 2 == 0) {
          drawing = false;
          if (first_dash_end == kNoEnd) first_dash_end = result.size();
        }
        k = (k + 1) % dashes.size();
        left = dashes[k];
        if (pos >= g.length && left > 0) break;
      }
    }
    if (first_dash_end == kNoEnd) first_dash_end = result.size();
    // A closed subpath whose pattern is in a dash at both ends: the last dash goes on into
    // the first, as one dash round the start.
    if (sp.closed && drawing && starts_on && first_dash_end < result.size() && first_dash_end > begin) {
      Path joined(result.begin() + begin, result.begin() + first_dash_end);
      result.erase(result.begin() + begin, result.begin() + first_dash_end);
      result.insert(result.end(), joined.begin() + 1, joined.end());
    }
  }
  out = std::move(result);
  return true;
}

}  // namespace front
