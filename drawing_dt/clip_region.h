// Clip paths for files that hold no layers (DR2D): the area a clip lets through as outlines
// filled by parity, and shapes cut to it, through Clipper.
#pragma once
#include <vector>
#include "nonzero_union.h"

// A shape of a clip: its closed polygons and the rule that fills them.
struct ClipShape {
  std::vector<Outline> polygons;
  bool nonzero;
};

// Fills out with what the shapes fill together (each by its own rule), cut to within
// (when within is given: the clip around this one); false when it cannot be worked out
// (a point that is not finite, or memory runs out).
bool clip_area(const std::vector<ClipShape> &shapes, const std::vector<Outline> *within, std::vector<Outline> &out);
// Fills out with the shape (closed polygons filled by its rule) cut to the area; false
// when it cannot be worked out.
bool clip_to_area(const ClipShape &shape, const std::vector<Outline> &area, std::vector<Outline> &out);
