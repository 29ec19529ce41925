// layers.library's "main" interface.
#pragma once
#include <exec/interfaces.h>
#include <graphics/rastport.h>

namespace amiga {

struct LayersIFace {
  AMIGA_IFACE_BASE
  // A layer over the rectangle of a bitmap, with its own RastPort.
  AMIGA_IFACE_FN(struct Layer *, CreateLayer, (struct BitMap * bm, const struct Rectangle *bounds), (bm, bounds))
  // Deletes a layer (not its bitmap).
  AMIGA_IFACE_FN(void, DeleteLayer, (struct Layer * layer), (layer))
  // Limits drawing through the layer's RastPort to a region (NULL: none); returns the region installed before.
  AMIGA_IFACE_FN(struct Region *, InstallClipRegion, (struct Layer * layer, struct Region *region), (layer, region))
};

}  // namespace amiga
