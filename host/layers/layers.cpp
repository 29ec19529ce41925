// layers.library's "main" interface on this host: a layer is a rectangle of a bitmap
// with its own RastPort and an optional clip region; the graphics calls do the clipping.
#include <cstdlib>

#include <graphics/clip.h>
#include <host/host.h>
#include <interfaces/layers.h>

#include "exec/builtin.h"

namespace {


// The RastPort comes in the same block as the layer, so they live and die together.
struct LayerBlock {
  Layer layer;
  RastPort rp;
};

Layer *CreateLayer(Interface *, BitMap *bm, const Rectangle *bounds) {
  if (!bm || !bounds || bounds->MaxX < bounds->MinX || bounds->MaxY < bounds->MinY) return nullptr;
  auto *block = static_cast<LayerBlock *>(std::calloc(1, sizeof(LayerBlock)));
  if (!block) return nullptr;
  Layer *layer = &block->layer;
  layer->bounds = *bounds;
  layer->rp = &block->rp;
  // As InitRastPort leaves it: opaque black pens.
  block->rp.APenColor = block->rp.BPenColor = block->rp.OPenColor = 0xFF000000u;
  block->rp.Layer = layer;
  block->rp.BitMap = bm;
  return layer;
}

// The clip region still installed belongs to the caller and is not freed.
void DeleteLayer(Interface *, Layer *layer) {
  if (layer) std::free(reinterpret_cast<LayerBlock *>(layer));
}

Region *InstallClipRegion(Interface *, Layer *layer, Region *region) {
  if (!layer) return nullptr;
  Region *previous = layer->ClipRegion;
  layer->ClipRegion = region;
  return previous;
}

}  // namespace

namespace host {

Interface *MakeLayersMain(Library *base) {
  auto *i = detail::NewInterface<LayersIFace>(base);
  i->v_CreateLayer = CreateLayer;
  i->v_DeleteLayer = DeleteLayer;
  i->v_InstallClipRegion = InstallClipRegion;
  return reinterpret_cast<Interface *>(i);
}

}  // namespace host
