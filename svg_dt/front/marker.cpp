// Where markers go on a path: its vertices and the directions into and out of each.
#include <algorithm>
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

namespace {

// Twice the signed area of a polygon: its sense of turning.
double turning(const std::vector<Point> &poly) {
  double a = 0;
  for (size_t i = 0; i < poly.size(); i++) {
    const Point &u = poly[i], &v = poly[(i + 1) % poly.size()];
    a += u.x * v.y - v.x * u.y;
  }
  return a;
}

// Which side of the edge a to b a point lies on, as the polygon's inside is positive.
double side(Point a, Point b, Point p, double sense) { return ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x)) * sense; }

// Straight pieces per cubic when a filled shape is clipped.
constexpr int kClipCurvePieces = 16;

}  // namespace

bool inside_convex(const Path &path, const Matrix &m, const std::vector<Point> &clip) {
  const double sense = turning(clip) < 0 ? -1 : 1;
  for (const Step &s : path) {
    const int n = s.kind == Step::curve ? 3 : s.kind == Step::close ? 0 : 1;
    for (int k = 0; k < n; k++) {
      const Point p = apply(m, s.p[k]);
      for (size_t i = 0; i < clip.size(); i++)
        if (side(clip[i], clip[(i + 1) % clip.size()], p, sense) < 0) return false;
    }
  }
  return true;
}

void clip_to_convex(const Path &path, const Matrix &m, const std::vector<Point> &clip, Path &out) {
  out.clear();
  // The subpaths as polygons (every subpath of a fill is closed).
  std::vector<std::vector<Point>> polygons;
  Point current, start;
  for (const Step &s : path) {
    switch (s.kind) {
      case Step::move:
        current = start = s.p[0];
        polygons.push_back({apply(m, current)});
        break;
      case Step::line:
        if (polygons.empty()) polygons.push_back({apply(m, current)});
        current = s.p[0];
        polygons.back().push_back(apply(m, current));
        break;
      case Step::curve: {
        if (polygons.empty()) polygons.push_back({apply(m, current)});
        const Point p0 = current;
        for (int i = 1; i <= kClipCurvePieces; i++) {
          const double t = double(i) / kClipCurvePieces, u = 1 - t;
          const Point q = {u * u * u * p0.x + 3 * u * u * t * s.p[0].x + 3 * u * t * t * s.p[1].x + t * t * t * s.p[2].x,
                           u * u * u * p0.y + 3 * u * u * t * s.p[0].y + 3 * u * t * t * s.p[1].y + t * t * t * s.p[2].y};
          polygons.back().push_back(apply(m, q));
        }
        current = s.p[2];
        break;
      }
      case Step::close:
        current = start;
        polygons.push_back({apply(m, current)});
        break;
    }
  }
  const double sense = turning(clip) < 0 ? -1 : 1;
  std::vector<Point> next;
  for (std::vector<Point> poly : polygons) {
    // Sutherland and Hodgman: the polygon cut by each edge of the clip in turn.
    for (size_t i = 0; i < clip.size() && poly.size() > 2; i++) {
      const Point a = clip[i], b = clip[(i + 1) % clip.size()];
      next.clear();
      for (size_t j = 0; j < poly.size(); j++) {
        const Point p = poly[j], q = poly[(j + 1) % poly.size()];
        const double sp = side(a, b, p, sense), sq = side(a, b, q, sense);
        if (sp >= 0) next.push_back(p);
        if ((sp >= 0) != (sq >= 0)) {
          const double t = sp / (sp - sq);
          next.push_back({p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t});
        }
      }
      poly.swap(next);
    }
    // A corner of the clip on the polygon's edge comes out twice: once is enough.
    poly.erase(std::unique(poly.begin(), poly.end(), [](Point a, Point b) { return a.x == b.x && a.y == b.y; }),
               poly.end());
    if (poly.size() < 3) continue;
    out.push_back({Step::move, {poly[0]}});
    for (size_t j = 1; j < poly.size(); j++) out.push_back({Step::line, {poly[j]}});
    out.push_back({Step::close, {}});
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
