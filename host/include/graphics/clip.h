#pragma once
#include <graphics/regions.h>

namespace amiga {

struct RastPort;

// A layer: a rectangle of a bitmap that its RastPort draws into, with an optional clip
// region (in the layer's own coordinates) that limits all drawing through that RastPort.
struct Layer {
  struct Layer *front, *back;
  struct Rectangle bounds;  // where the layer lies in the bitmap
  struct RastPort *rp;
  struct Region *ClipRegion;
  APTR Window;
};

}  // namespace amiga
