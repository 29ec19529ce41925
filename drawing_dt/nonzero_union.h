// A shape filled by the nonzero rule, as outlines that the parity rule fills the same: the
// union of its subpaths, through Clipper. DR2D readers fill by parity only.
#pragma once
#include <vector>
#include "geometry.h"

using Outline = std::vector<FPoint>;

// Fills out with the union of the closed polygons (each closed implicitly) under the nonzero
// rule, and returns true, when the parity rule would fill less of them; returns false, and
// leaves out empty, when both rules fill the same (so the shape may be saved as it is) or
// when the polygons cannot be joined (a point that is not finite, or memory runs out).
bool nonzero_union(const std::vector<Outline> &polygons, std::vector<Outline> &out);
