// Layers of a RastPort (RPTAG_BeginLayer, RPTAG_EndLayer): a group of shapes drawn into a
// picture of its own and blended over what lay under it once.
//
// A layer starts as a copy of what lies under it, and the shapes are drawn over that copy
// as they would be over the picture itself. Ending the layer mixes the two by the layer's
// opacity o: under (1 - o) + drawn o. For shapes blended over what lies under them (all the
// host draws) that is exactly the group drawn alone on a clear picture and then blended by
// o, and it keeps the pixels' shares of edge coverage (their top byte) working as they do
// elsewhere. Only the rows and columns the RastPort may draw into are copied: a band of a
// taller picture makes a layer of that band.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "raster.h"
#include "smooth_paint.h"

struct amiga::LayerStack {
  struct Entry {
    BitMap *under;   // what the RastPort drew into before; nullptr: no layer was made
    BitMap layer;    // its copy, drawn into
    host::gfx::Box box;
    ULONG opacity;
  };
  std::vector<Entry> entries;
  int skipped = 0;  // layers begun past the depth limit or the memory, drawn straight
};

namespace host::gfx {

namespace {

constexpr size_t kMaxDepth = 32;

// x / 255 rounded, for x up to 255 * 255.
inline unsigned Div255(unsigned x) {
  x += 128;
  return (x + (x >> 8)) >> 8;
}

}  // namespace

void BeginLayer(RastPort *rp, ULONG opacity) {
  if (!rp) return;
  if (!rp->Layers) {
    // Room for every entry at once: the RastPort's bitmap points into the stack.
    auto *made = new (std::nothrow) LayerStack;
    if (made) {
      try {
        made->entries.reserve(kMaxDepth);
      } catch (const std::bad_alloc &) {
        delete made;
        made = nullptr;
      }
    }
    rp->Layers = made;
  }
  LayerStack *stack = rp->Layers;
  if (!stack) return;
  const Target t(rp);
  if (stack->skipped || stack->entries.size() >= kMaxDepth || t.Empty()) {
    stack->skipped++;
    return;
  }
  BitMap *under = rp->BitMap;
  const Box b = t.Bounds();
  LayerStack::Entry e{under, *under, b, std::min<ULONG>(opacity, 255)};
  // Columns 0 to the last one drawn, rows of the box only.
  e.layer.Width = ULONG(b.x1 + 1);
  e.layer.BytesPerRow = e.layer.Width * 4;
  e.layer.TopRow = b.y0;
  e.layer.Height = ULONG(b.y1 - b.y0 + 1);
  e.layer.Pixels = static_cast<ULONG *>(std::malloc(size_t(e.layer.Width) * e.layer.Height * 4));
  // An alpha plane is kept through the layer: a copy of it too.
  e.layer.Alpha = under->Alpha ? static_cast<UBYTE *>(std::malloc(size_t(e.layer.Width) * e.layer.Height)) : nullptr;
  if (!e.layer.Pixels || (under->Alpha && !e.layer.Alpha)) {
    std::free(e.layer.Pixels);
    std::free(e.layer.Alpha);
    stack->skipped++;
    return;
  }
  for (int y = b.y0; y <= b.y1; y++) {
    const size_t from = size_t(y - under->TopRow) * (under->BytesPerRow / 4), to = size_t(y - b.y0) * e.layer.Width;
    std::memcpy(e.layer.Pixels + to + b.x0, under->Pixels + from + b.x0, size_t(b.x1 - b.x0 + 1) * 4);
    if (e.layer.Alpha) std::memcpy(e.layer.Alpha + to + b.x0, under->Alpha + from + b.x0, size_t(b.x1 - b.x0 + 1));
  }
  stack->entries.push_back(e);
  rp->BitMap = &stack->entries.back().layer;
}

void EndLayer(RastPort *rp) {
  if (!rp || !rp->Layers) return;
  LayerStack *stack = rp->Layers;
  if (stack->skipped) {
    stack->skipped--;
  } else if (!stack->entries.empty()) {
    LayerStack::Entry e = stack->entries.back();
    stack->entries.pop_back();
    BitMap *under = e.under;
    const Box &b = e.box;
    const unsigned o = e.opacity, keep = 255 - o;
    for (int y = b.y0; y <= b.y1; y++) {
      const size_t at = size_t(y - under->TopRow) * (under->BytesPerRow / 4);
      ULONG *row = under->Pixels + at;
      const ULONG *drawn = e.layer.Pixels + size_t(y - b.y0) * e.layer.Width;
      for (int x = b.x0; x <= b.x1; x++) {
        const ULONG u = row[x], d = drawn[x];
        if (u == d) continue;
        auto ch = [&](int shift) { return Div255(((u >> shift) & 0xFF) * keep + ((d >> shift) & 0xFF) * o); };
        row[x] = (d & 0xFF000000u) | ch(16) << 16 | ch(8) << 8 | ch(0);
      }
      if (e.layer.Alpha) {  // the alpha mixed as the colours are
        UBYTE *alpha = under->Alpha + at;
        const UBYTE *drawnAlpha = e.layer.Alpha + size_t(y - b.y0) * e.layer.Width;
        for (int x = b.x0; x <= b.x1; x++)
          if (alpha[x] != drawnAlpha[x]) alpha[x] = UBYTE(Div255(alpha[x] * keep + drawnAlpha[x] * o));
      }
    }
    std::free(e.layer.Pixels);
    std::free(e.layer.Alpha);
    rp->BitMap = under;
  }
  if (stack->entries.empty() && !stack->skipped) {
    delete stack;
    rp->Layers = nullptr;
  }
}

}  // namespace host::gfx
