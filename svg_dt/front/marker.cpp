// Where markers go on a path: its vertices and the directions into and out of each.
#include <cmath>
#include <numbers>
#include "geometry.h"

namespace front {
namespace {

Point minus(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
bool zero(Point d) { return d.x == 0 && d.y == 0; }

// The direction a cubic from p0 leaves at its start, and the one it arrives with at its end:
// toward the first control point that differs from the end point.
Point leaving(Point p0, const Step &s) {
  for (int i = 0; i < 3; i++)
    if (!zero(minus(s.p[i], p0))) return minus(s.p[i], p0);
  return {};
}
Point arriving(Point p0, const Step &s) {
  const Point end = s.p[2];
  for (const Point &q : {s.p[1], s.p[0], p0})
    if (!zero(minus(end, q))) return minus(end, q);
  return {};
}

}  // namespace

void marker_vertices(const Path &path, std::vector<Vertex> &out) {
  out.clear();
  Point current, start;
  size_t subpath_first = 0;     // the vertex that starts the subpath in hand
  bool open = false;
  for (const Step &s : path) {
    if (s.kind == Step::move) {
      current = start = s.p[0];
      subpath_first = out.size();
      out.push_back({current, {}, {}, Vertex::mid});
      open = true;
      continue;
    }
    if (!open) {  // a segment after a close starts at the subpath's start, a vertex again
      subpath_first = out.size();
      out.push_back({current, {}, {}, Vertex::mid});
      open = true;
    }
    Point end, in, leave;
    if (s.kind == Step::curve) {
      end = s.p[2];
      leave = leaving(current, s);
      in = arriving(current, s);
    } else {
      end = s.kind == Step::close ? start : s.p[0];
      in = leave = minus(end, current);
    }
    if (s.joined && out.size() > subpath_first + 1) {
      out.pop_back();  // the end of the piece before is no vertex
    } else if (!out.empty()) {
      out.back().out = leave;
    }
    out.push_back({end, in, {}, Vertex::mid});
    current = end;
    if (s.kind == Step::close) {
      // The start and the closing vertex are the same corner: each takes the other's side.
      Vertex &first = out[subpath_first];
      Vertex &last = out.back();
      first.in = last.in;
      last.out = first.out;
      open = false;
    }
  }
  if (!out.empty()) {
    out.front().kind = Vertex::start;
    if (out.size() > 1) out.back().kind = Vertex::end;
  }
}

double auto_angle(const Vertex &v) {
  const double in = zero(v.in) ? NAN : std::atan2(v.in.y, v.in.x);
  const double out = zero(v.out) ? NAN : std::atan2(v.out.y, v.out.x);
  double a = 0;
  if (std::isnan(in) && std::isnan(out)) a = 0;
  else if (std::isnan(in)) a = out;
  else if (std::isnan(out)) a = in;
  else {
    // The mean of the two directions, the short way round.
    double d = out - in;
    while (d > std::numbers::pi) d -= 2 * std::numbers::pi;
    while (d < -std::numbers::pi) d += 2 * std::numbers::pi;
    a = in + d / 2;
  }
  return a * 180 / std::numbers::pi;
}

}  // namespace front
