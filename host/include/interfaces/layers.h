// layers.library's "main" interface.
#pragma once
#include <exec/interfaces.h>
#include <graphics/rastport.h>

struct LayersIFace {
  AMIGA_IFACE_BASE
  // A layer over the rectangle of a bitmap, with its own RastPort.
  AMIGA_IFACE_FN(struct Layer *, CreateLayer, (struct BitMap * bm, const struct Rectangle *bounds), (bm, bounds))
  AMIGA_IFACE_FN(void, DeleteLayer, (struct Layer * layer), (layer))
  AMIGA_IFACE_FN(struct Region *, InstallClipRegion, (struct Layer * layer, struct Region *region), (layer, region))
};
