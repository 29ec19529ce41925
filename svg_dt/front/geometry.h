// Geometry in user units: affine matrices, paths of moves, lines, cubics and closes, and
// the readers of transform lists, path data, basic shapes and viewports.
#pragma once
#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>
#include "document.h"

namespace front {

// x' = a x + c y + e, y' = b x + d y + f
struct Matrix {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
  // This matrix applied after m: (this * m)(p) = this(m(p)).
  Matrix operator*(const Matrix &m) const {
    return {a * m.a + c * m.b, b * m.a + d * m.b, a * m.c + c * m.d, b * m.c + d * m.d, a * m.e + c * m.f + e,
            b * m.e + d * m.f + f};
  }
  static Matrix translate(double x, double y) { return {1, 0, 0, 1, x, y}; }
  static Matrix scale(double x, double y) { return {x, 0, 0, y, 0, 0}; }
};

struct Point {
  double x = 0, y = 0;
};
inline Point apply(const Matrix &m, Point p) { return {m.a * p.x + m.c * p.y + m.e, m.b * p.x + m.d * p.y + m.f}; }
// Whether m's linear part scales every direction alike (a uniform scale with a turn or a
// mirror), to a millionth of its size: a circle stays a circle.
inline bool similarity(const Matrix &m) {
  const double size = std::fmax(std::fmax(std::fabs(m.a), std::fabs(m.b)), std::fmax(std::fabs(m.c), std::fabs(m.d)));
  const double tolerance = size * 1e-6;
  return (std::fabs(m.a - m.d) <= tolerance && std::fabs(m.b + m.c) <= tolerance) ||
         (std::fabs(m.a + m.d) <= tolerance && std::fabs(m.b - m.c) <= tolerance);
}

// The matrix that undoes m; all zeros when m cannot be undone (it folds the plane).
inline Matrix inverse_of(const Matrix &m) {
  const double det = m.a * m.d - m.b * m.c;
  if (!(det != 0) || !std::isfinite(1 / det)) return {0, 0, 0, 0, 0, 0};
  const double a = m.d / det, b = -m.b / det, c = -m.c / det, d = m.a / det;
  return {a, b, c, d, -(a * m.e + c * m.f), -(b * m.e + d * m.f)};
}

struct Step {
  enum Kind : uint8_t { move, line, curve, close };
  Kind kind;
  Point p[3];  // move/line: p[0]; curve: control points p[0], p[1], end p[2]
  // The step goes on with the segment before it (the second and later cubics of an arc): no
  // vertex lies between them, for markers.
  bool joined = false;
};
using Path = std::vector<Step>;

// A transform list ("translate(10) rotate(45 5 5) matrix(...)"); false, leaving out as it
// was, when the list cannot be read: a faulty transform attribute is ignored as a whole.
bool parse_transform(std::string_view text, Matrix &out);

// Path data by the full grammar, into moves, lines, cubics and closes (quadratics and arcs
// become cubics). Reading stops at the first error, keeping what came before it. False
// when a number was not finite: such a path is not drawn at all.
bool parse_path_data(std::string_view d, Path &out);

// Appends an elliptical arc from `from` to `to` as cubics.
void arc_to_cubics(Path &out, Point from, double rx, double ry, double angle_deg, bool large, bool sweep, Point to);

// The viewport that percentages refer to.
struct Viewport {
  double width = 0, height = 0;
  double diagonal() const;  // sqrt((w² + h²) / 2)
};

// The path of a basic shape element (rect, circle, ellipse, line, polyline, polygon, path);
// false when the shape draws nothing (a zero size, a missing attribute, a bad path, a path
// of moves alone).
bool shape_path(const Document &doc, uint32_t e, const Viewport &vp, Path &out, bool &bad);

// The matrix that maps a viewBox into a box of width by height at (x, y) under a
// preserveAspectRatio value; false when there is no usable viewBox.
bool parse_view_box(std::string_view text, double box[4]);
// A viewBox of four numbers whose width or height is not above zero: its viewport draws nothing.
bool view_box_empty(std::string_view text);
Matrix view_box_transform(const double view_box[4], std::string_view preserve_aspect_ratio, double x, double y,
                          double width, double height);

// Dashes: the lengths of a stroke-dasharray value in user units (percentages of base), an
// odd list repeated to make it even; false when the outline is solid ("none", a negative or
// unreadable length, or no length above zero).
bool parse_dash_array(std::string_view text, double percent_base, std::vector<double> &out);
// The length of a path (of a closed subpath, its closing line included).
double path_length(const Path &path);
// The dashes of a path as open subpaths: the pattern starts afresh at each subpath, offset
// into it by offset (which may be negative); a dash that runs over the start of a closed
// subpath is one with the dash that begins it. False, with out unchanged, when there would be
// more than max_dashes dashes: such an outline is drawn solid.
bool dash_path(const Path &in, const std::vector<double> &dashes, double offset, size_t max_dashes, Path &out);

// A vertex of a path where markers are drawn: the point, the directions of the segments
// into and out of it (zero when there is none), and which marker it takes.
struct Vertex {
  enum Kind : uint8_t { start, mid, end };
  Point at;
  Point in, out;
  Kind kind;
};
// The marker vertices of a path, in order: the first is the start, the last the end, every
// other vertex mid (the start of each later subpath and the end of each earlier one too).
void marker_vertices(const Path &path, std::vector<Vertex> &out);
// The angle (degrees) of a marker with orient="auto" at a vertex: the bisector of the
// directions in and out, or whichever of them there is.
double auto_angle(const Vertex &v);

// The part of a path (mapped by m) inside a convex polygon, as closed polygons of lines in
// the polygon's coordinates, curves cut into straight pieces: how a filled shape is clipped
// to a viewport that may be turned. Empty when nothing is inside.
void clip_to_convex(const Path &path, const Matrix &m, const std::vector<Point> &clip, Path &out);
// Whether every point of the path mapped by m (control points included, so that curves are
// inside too) lies within the convex polygon.
bool inside_convex(const Path &path, const Matrix &m, const std::vector<Point> &clip);

}  // namespace front
