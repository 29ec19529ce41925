// A shape filled by a gradient, cut into bands of one colour each, for files that hold no
// gradients (DR2D): the shape intersected with strips (linear) or rings (radial) of the
// gradient, through Clipper.
#pragma once
#include <vector>
#include "nonzero_union.h"
#include "paint.h"

struct Band {
  ULONG argb;  // the gradient's colour in the middle of the band
  std::vector<Outline> outlines;  // filled by parity
};

// Bands of a gradient per unit of its offset: more where its colours differ more.
int bands_per_unit(const Gradient &g);
// Calls fn with each colour a band of the gradient can take.
template <class Fn> void band_colours(const Gradient &g, Fn fn) {
  const int n = bands_per_unit(g);
  fn(g.colour_at(0.0f));
  for (int k = 0; k < n; k++) fn(g.colour_at((float(k) + 0.5f) / float(n)));
  fn(g.colour_at(1.0f));
}
// Fills out with the bands of the shape (closed polygons in drawing units, filled by the
// nonzero or the parity rule) under the gradient, in order, leaving out bands that miss
// the shape; false when the cut would cost too much or cannot be made (the caller then
// saves the shape in one colour).
bool gradient_bands(const std::vector<Outline> &shape, bool nonzero, const Gradient &g, std::vector<Band> &out);
