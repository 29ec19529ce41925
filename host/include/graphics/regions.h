#pragma once
#include <graphics/gfx.h>

namespace amiga {

struct RegionRectangle {
  struct RegionRectangle *Next;
  struct RegionRectangle *Prev;
  struct Rectangle bounds;  // absolute coordinates on this host
};

// The union of its rectangles; bounds encloses them all.
struct Region {
  struct Rectangle bounds;
  struct RegionRectangle *RegionRectangle;
};

}  // namespace amiga
