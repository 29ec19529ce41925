// The nonzero fill of a shape as outlines for the parity rule, through Clipper's union.
#include "nonzero_union.h"
#include <algorithm>
#include <cmath>
#include <new>
#include <clipper.hpp>

namespace {

using ClipperLib::cInt;
using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;

// The signed area of all the polygons together (holes count against their outers).
double area(const Paths &paths) {
  double sum = 0.0;
  for (const Path &p : paths) sum += ClipperLib::Area(p);
  return sum;
}

}  // namespace

bool nonzero_union(const std::vector<Outline> &polygons, std::vector<Outline> &out) {
  out.clear();
  // Clipper works in integers: the coordinates are scaled by a power of two that puts the
  // largest of them near 2^30, where its arithmetic is exact and fast.
  float largest = 0.0f;
  for (const Outline &o : polygons)
    for (const FPoint &p : o) {
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
      largest = std::max({largest, std::fabs(p.x), std::fabs(p.y)});
    }
  if (!(largest > 0.0f)) return false;
  int exponent;
  std::frexp(largest, &exponent);
  const double to_int = std::ldexp(1.0, 30 - exponent), to_float = 1.0 / to_int;
  try {
    Paths in;
    for (const Outline &o : polygons) {
      if (o.size() < 3) continue;
      Path &path = in.emplace_back();
      for (const FPoint &p : o) path.emplace_back(cInt(std::llround(p.x * to_int)), cInt(std::llround(p.y * to_int)));
    }
    ClipperLib::Clipper clipper;
    clipper.AddPaths(in, ClipperLib::ptSubject, true);
    Paths nonzero, parity;
    if (!clipper.Execute(ClipperLib::ctUnion, nonzero, ClipperLib::pftNonZero, ClipperLib::pftNonZero) ||
        !clipper.Execute(ClipperLib::ctUnion, parity, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd))
      return false;
    // Parity fills part of what nonzero fills, so the same area means the same fill.
    const double a = std::fabs(area(nonzero)), b = std::fabs(area(parity));
    if (a - b <= 1e-9 * a) return false;
    for (const Path &path : nonzero) {
      Outline &o = out.emplace_back();
      o.reserve(path.size());
      for (const IntPoint &p : path) o.push_back({float(double(p.X) * to_float), float(double(p.Y) * to_float)});
    }
  } catch (...) {  // out of memory, or coordinates out of Clipper's range
    out.clear();
    return false;
  }
  return true;
}
