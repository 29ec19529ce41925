// Clip areas and shapes cut to them, through Clipper's boolean operations.
#include "clip_region.h"
#include <algorithm>
#include <cmath>
#include <clipper.hpp>

namespace {

using ClipperLib::cInt;
using ClipperLib::IntPoint;
using ClipperLib::Paths;

// Clipper works in integers: coordinates are scaled by a power of two that puts the largest
// of them near 2^30, where its arithmetic is exact.
struct Grid {
  // The order of calls matters: see takes in every set of polygons, fix settles the scale, and
  // only then may paths and outlines convert. Sets that are cut against each other must share one
  // Grid, or their integers would not line up.
  double to_int = 1.0, to_float = 1.0;
  float largest = 0.0f;
  bool finite = true;

  void see(const std::vector<Outline> &polygons) {
    for (const Outline &o : polygons)
      for (const FPoint &p : o) {
        // Such a point stays out of largest and marks the whole grid, so callers must check finite
        // before they call fix.
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) finite = false;
        else largest = std::max({largest, std::fabs(p.x), std::fabs(p.y)});
      }
  }
  void fix() {
    int exponent = 0;
    // For largest 300, frexp gives exponent 9, so to_int is 2^21 and 300 becomes 629145600, below
    // 2^30. When all points are zero the exponent stays 0.
    if (largest > 0.0f) std::frexp(largest, &exponent);
    to_int = std::ldexp(1.0, 30 - exponent);
    to_float = 1.0 / to_int;
  }
  Paths paths(const std::vector<Outline> &polygons) const {
    Paths out;
    for (const Outline &o : polygons) {
      // Fewer than three points enclose no area, so the result can be empty although polygons is
      // not.
      if (o.size() < 3) continue;
      auto &path = out.emplace_back();
      for (const FPoint &p : o) path.emplace_back(cInt(std::llround(p.x * to_int)), cInt(std::llround(p.y * to_int)));
    }
    return out;
  }
  void outlines(const Paths &paths, std::vector<Outline> &out) const {
    out.clear();
    for (const auto &path : paths) {
      Outline &o = out.emplace_back();
      o.reserve(path.size());
      for (const IntPoint &p : path) o.push_back({float(double(p.X) * to_float), float(double(p.Y) * to_float)});
    }
  }
};

ClipperLib::PolyFillType rule(bool nonzero) { return nonzero ? ClipperLib::pftNonZero : ClipperLib::pftEvenOdd; }

}  // namespace

bool clip_area(const std::vector<ClipShape> &shapes, const std::vector<Outline> *within, std::vector<Outline> &out) {
  out.clear();
  Grid grid;
  for (const ClipShape &s : shapes) grid.see(s.polygons);
  if (within) grid.see(*within);
  if (!grid.finite) return false;
  grid.fix();
  try {
    // Clipper refuses to work on nothing: what has no polygons fills nothing.
    Paths joined;
    for (const ClipShape &s : shapes) {
      const Paths paths = grid.paths(s.polygons);
      if (paths.empty()) continue;
      // One Execute takes a single rule for all its subjects, so each shape is first resolved
      // alone under its own rule before they are joined.
      ClipperLib::Clipper one;
      one.AddPaths(paths, ClipperLib::ptSubject, true);
      Paths filled;
      if (!one.Execute(ClipperLib::ctUnion, filled, rule(s.nonzero), rule(s.nonzero))) return false;
      joined.insert(joined.end(), filled.begin(), filled.end());
    }
    if (joined.empty()) return true;
    ClipperLib::Clipper all;
    // Clipper winds holes against their outer paths, so under the nonzero rule a hole still counts
    // 0, while the overlap of two shapes counts 2 and stays filled. Parity would cut that overlap
    // out.
    all.AddPaths(joined, ClipperLib::ptSubject, true);
    Paths result;
    if (within) {
      all.AddPaths(grid.paths(*within), ClipperLib::ptClip, true);
      if (!all.Execute(ClipperLib::ctIntersection, result, ClipperLib::pftNonZero, ClipperLib::pftEvenOdd)) return false;
    } else if (!all.Execute(ClipperLib::ctUnion, result, ClipperLib::pftNonZero, ClipperLib::pftNonZero)) {
      return false;
    }
    grid.outlines(result, out);
  } catch (...) {  // out of memory, or coordinates out of Clipper's range
    // The failure may come while outlines is filling out, so a partial result is dropped.
    out.clear();
    return false;
  }
  return true;
}

bool clip_to_area(const ClipShape &shape, const std::vector<Outline> &area, std::vector<Outline> &out) {
  // Cleared before the inputs are read, so out must not be the same vector as area or
  // shape.polygons.
  out.clear();
  Grid grid;
  grid.see(shape.polygons);
  grid.see(area);
  if (!grid.finite) return false;
  grid.fix();
  try {
    const Paths subject = grid.paths(shape.polygons), clip = grid.paths(area);
    // An empty out with true means the shape is wholly cut away, unlike false, where no answer was
    // found.
    if (subject.empty() || clip.empty()) return true;  // nothing is left
    ClipperLib::Clipper clipper;
    clipper.AddPaths(subject, ClipperLib::ptSubject, true);
    clipper.AddPaths(clip, ClipperLib::ptClip, true);
    Paths result;
    // The area is read by parity, the form in which clip_area leaves its outlines, whatever rule
    // the shape has.
    if (!clipper.Execute(ClipperLib::ctIntersection, result, rule(shape.nonzero), ClipperLib::pftEvenOdd)) return false;
    grid.outlines(result, out);
  } catch (...) {
    out.clear();
    return false;
  }
  return true;
}
