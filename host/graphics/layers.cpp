// Layers of a RastPort (RPTAG_BeginLayer, RPTAG_EndLayer): a group of shapes drawn into a
// picture of its own and blended over what lay under it once; and their masks
// (RPTAG_BeginMask, RPTAG_EndMask): a picture whose luminance says, pixel by pixel, how much
// of the layer shows.
//
// A layer starts as a copy of what lies under it, and the shapes are drawn over that copy
// as they would be over the picture itself. Ending the layer mixes the two by the layer's
// opacity o and its mask's factor m at each pixel: under (1 - m o) + drawn m o. For shapes
// blended over what lies under them (all the host draws) that is exactly the group drawn
// alone on a clear picture and then blended by m o, and it keeps the pixels' shares of edge
// coverage (their top byte) working as they do elsewhere. Only the rows and columns the
// RastPort may draw into are copied, within the bounds given for the layer
// (RPTAG_LayerBounds) and within the layer around it: a band of a taller picture makes a
// layer of that band, a small clipped shape a layer of its own box.
//
// A mask is drawn over opaque black, so that its pixels hold its colours already multiplied
// by its coverage and opacity; their luminance is then the mask's factor.
//
// A bitmap with an alpha plane (BMF_ALPHA) keeps it through its layers: a layer copies the
// plane with the pixels and mixes it back by the same factor. A mask's picture has none.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "raster.h"
#include "smooth_paint.h"

struct amiga::LayerStack {
  struct Entry {
    BitMap *under;   // what the RastPort drew into before
    BitMap layer;    // its copy (or, for a mask, black), drawn into
    host::gfx::Box box;
    ULONG opacity;
    UBYTE *factor;   // a layer's mask, one byte per pixel of box; nullptr: 255 everywhere
  };
  // What each begin did, innermost last.
  enum Kind : UBYTE { LAYER, STRAIGHT, DISCARDED_LAYER, MASK, DISCARDED_MASK };
  struct Op {
    Kind kind;
    BitMap *under;  // a discarded one's: the bitmap to go back to
  };
  std::vector<Entry> entries;  // room for kMaxDepth: the RastPort's bitmap points into it
  std::vector<Op> ops;
  // Where discarded drawing goes: a bitmap of no pixels.
  ULONG nothing = 0;
  BitMap discard{0, 0, 0, &nothing, 0, 0};
  bool bounded = false;  // RPTAG_LayerBounds given for the next layer
  host::gfx::Box bounds{0, 0, -1, -1};
};

namespace host::gfx {

namespace {

constexpr size_t kMaxDepth = 32;

// x / 255 rounded, for x up to 255 * 255.
inline unsigned Div255(unsigned x) {
  x += 128;
  return (x + (x >> 8)) >> 8;
}

bool Meet(Box &a, const Box &b) {
  a = {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
  return a.x0 <= a.x1 && a.y0 <= a.y1;
}

LayerStack *Stack(RastPort *rp) {
  if (!rp->Layers) {
    auto *made = new (std::nothrow) LayerStack;
    if (made) {
      try {
        made->entries.reserve(kMaxDepth);
        made->ops.reserve(kMaxDepth);
      } catch (const std::bad_alloc &) {
        delete made;
        made = nullptr;
      }
    }
    rp->Layers = made;
  }
  return rp->Layers;
}

void DropIfIdle(RastPort *rp) {
  LayerStack *stack = rp->Layers;
  if (stack && stack->ops.empty() && !stack->bounded) {
    delete stack;
    rp->Layers = nullptr;
  }
}

// False when the op could not be recorded (no memory): the caller then does nothing.
bool Push(LayerStack *stack, LayerStack::Kind kind, BitMap *under) {
  try {
    stack->ops.push_back({kind, under});
    return true;
  } catch (const std::bad_alloc &) {
    return false;
  }
}

// A picture of the box's rows and columns 0 to the box's right edge (drawing left of the
// box lands in memory that is never read back).
// With alpha, the picture has an alpha plane of its own when like has one.
bool MakePicture(BitMap &bm, const BitMap &like, const Box &b, bool alpha) {
  bm = like;
  bm.Width = ULONG(b.x1 + 1);
  bm.BytesPerRow = bm.Width * 4;
  bm.TopRow = b.y0;
  bm.Height = ULONG(b.y1 - b.y0 + 1);
  bm.Alpha = nullptr;
  if (!(alpha && like.Alpha && (like.Flags & BMF_ALPHA))) bm.Flags &= ~ULONG{BMF_ALPHA};
  bm.Pixels = static_cast<ULONG *>(std::malloc(size_t(bm.Width) * bm.Height * 4));
  if (!bm.Pixels) return false;
  if (bm.Flags & BMF_ALPHA) {
    bm.Alpha = static_cast<UBYTE *>(std::malloc(size_t(bm.Width) * bm.Height));
    if (!bm.Alpha) {
      std::free(bm.Pixels);
      bm.Pixels = nullptr;
      return false;
    }
  }
  return true;
}

void FreePicture(BitMap &bm) {
  std::free(bm.Pixels);
  std::free(bm.Alpha);
  bm.Pixels = nullptr;
  bm.Alpha = nullptr;
}

UBYTE *AlphaOf(const BitMap *bm, int y) { return bm->Alpha + size_t(y - bm->TopRow) * (bm->BytesPerRow / 4); }

ULONG *RowOf(const BitMap *bm, int y) { return bm->Pixels + size_t(y - bm->TopRow) * (bm->BytesPerRow / 4); }

void EndMaskOp(RastPort *rp, LayerStack *stack) {
  const LayerStack::Op op = stack->ops.back();
  stack->ops.pop_back();
  if (op.kind == LayerStack::DISCARDED_MASK) {
    rp->BitMap = op.under;
    return;
  }
  LayerStack::Entry m = stack->entries.back();
  stack->entries.pop_back();
  LayerStack::Entry &e = stack->entries.back();
  const Box &b = e.box;
  const size_t w = size_t(b.x1 - b.x0 + 1);
  if (!e.factor) {
    e.factor = static_cast<UBYTE *>(std::malloc(w * size_t(b.y1 - b.y0 + 1)));
    if (e.factor) std::memset(e.factor, 255, w * size_t(b.y1 - b.y0 + 1));
  }
  if (e.factor) {
    for (int y = b.y0; y <= b.y1; y++) {
      const ULONG *row = RowOf(&m.layer, y);
      UBYTE *f = e.factor + size_t(y - b.y0) * w;
      for (int x = b.x0; x <= b.x1; x++, f++) {
        const ULONG p = row[x];
        // Luminance by the weights of sRGB's primaries, in 16.16 fixed point.
        const unsigned lum = (13926u * ((p >> 16) & 0xFF) + 46884u * ((p >> 8) & 0xFF) + 4725u * (p & 0xFF) + 32768u) >> 16;
        *f = UBYTE(Div255(*f * std::min(lum, 255u)));
      }
    }
  }
  FreePicture(m.layer);
  rp->BitMap = &e.layer;
}

}  // namespace

void SetLayerBounds(RastPort *rp, const Rectangle *r) {
  if (!rp) return;
  if (!r) {
    if (rp->Layers) {
      rp->Layers->bounded = false;
      DropIfIdle(rp);
    }
    return;
  }
  LayerStack *stack = Stack(rp);
  if (!stack) return;
  const Target t(rp);
  stack->bounded = true;
  stack->bounds = {r->MinX + t.OffsetX(), r->MinY + t.OffsetY(), r->MaxX + t.OffsetX(), r->MaxY + t.OffsetY()};
}

void BeginLayer(RastPort *rp, ULONG opacity) {
  if (!rp) return;
  LayerStack *stack = Stack(rp);
  if (!stack) return;
  const bool bounded = stack->bounded;
  stack->bounded = false;
  const Target t(rp);
  BitMap *under = rp->BitMap;
  if (under == &stack->discard || stack->entries.size() >= kMaxDepth || t.Empty()) {
    // Past the depth limit: drawn straight into the picture under it, as opaque.
    if (!Push(stack, LayerStack::STRAIGHT, under)) DropIfIdle(rp);
    return;
  }
  Box b = t.Bounds();
  bool visible = b.x0 <= b.x1 && b.y0 <= b.y1;
  if (bounded) visible = Meet(b, stack->bounds) && visible;
  if (!stack->entries.empty()) visible = Meet(b, stack->entries.back().box) && visible;
  if (!visible) {
    // Nothing of it can show: what is drawn inside goes nowhere.
    if (Push(stack, LayerStack::DISCARDED_LAYER, under)) rp->BitMap = &stack->discard;
    else DropIfIdle(rp);
    return;
  }
  LayerStack::Entry e{under, {}, b, std::min<ULONG>(opacity, 255), nullptr};
  if (!MakePicture(e.layer, *under, b, true) || !Push(stack, LayerStack::LAYER, under)) {
    FreePicture(e.layer);
    if (!Push(stack, LayerStack::STRAIGHT, under)) DropIfIdle(rp);
    return;
  }
  for (int y = b.y0; y <= b.y1; y++) {
    std::memcpy(RowOf(&e.layer, y) + b.x0, RowOf(under, y) + b.x0, size_t(b.x1 - b.x0 + 1) * 4);
    if (e.layer.Alpha) std::memcpy(AlphaOf(&e.layer, y) + b.x0, AlphaOf(under, y) + b.x0, size_t(b.x1 - b.x0 + 1));
  }
  stack->entries.push_back(e);
  rp->BitMap = &stack->entries.back().layer;
}

void BeginMask(RastPort *rp) {
  if (!rp) return;
  LayerStack *stack = Stack(rp);
  if (!stack) return;
  BitMap *under = rp->BitMap;
  const bool layer = !stack->ops.empty() && stack->ops.back().kind == LayerStack::LAYER;
  LayerStack::Entry m{under, {}, {0, 0, -1, -1}, 255, nullptr};
  if (layer && stack->entries.size() < kMaxDepth) {
    m.box = stack->entries.back().box;
    if (MakePicture(m.layer, *under, m.box, false)) {
      if (Push(stack, LayerStack::MASK, under)) {
        for (int y = m.box.y0; y <= m.box.y1; y++) {
          ULONG *row = RowOf(&m.layer, y);
          std::fill(row + m.box.x0, row + m.box.x1 + 1, 0xFF000000u);
        }
        stack->entries.push_back(m);
        rp->BitMap = &stack->entries.back().layer;
        return;
      }
      FreePicture(m.layer);
    }
  }
  // A layer drawn straight (or none, or no memory): the mask's content is not drawn at all.
  if (Push(stack, LayerStack::DISCARDED_MASK, under)) rp->BitMap = &stack->discard;
  else DropIfIdle(rp);
}

void EndMask(RastPort *rp) {
  if (!rp || !rp->Layers) return;
  LayerStack *stack = rp->Layers;
  if (stack->ops.empty()) return;
  const LayerStack::Kind kind = stack->ops.back().kind;
  if (kind == LayerStack::MASK || kind == LayerStack::DISCARDED_MASK) EndMaskOp(rp, stack);
  DropIfIdle(rp);
}

void EndLayer(RastPort *rp) {
  if (!rp || !rp->Layers) return;
  LayerStack *stack = rp->Layers;
  // A mask never ended ends with its layer.
  while (!stack->ops.empty() && (stack->ops.back().kind == LayerStack::MASK ||
                                 stack->ops.back().kind == LayerStack::DISCARDED_MASK))
    EndMaskOp(rp, stack);
  if (stack->ops.empty()) {
    DropIfIdle(rp);
    return;
  }
  const LayerStack::Op op = stack->ops.back();
  stack->ops.pop_back();
  if (op.kind == LayerStack::DISCARDED_LAYER) {
    rp->BitMap = op.under;
  } else if (op.kind == LayerStack::LAYER) {
    LayerStack::Entry e = stack->entries.back();
    stack->entries.pop_back();
    BitMap *under = e.under;
    const Box &b = e.box;
    const size_t w = size_t(b.x1 - b.x0 + 1);
    for (int y = b.y0; y <= b.y1; y++) {
      ULONG *row = RowOf(under, y);
      const ULONG *drawn = RowOf(&e.layer, y);
      const UBYTE *f = e.factor ? e.factor + size_t(y - b.y0) * w : nullptr;
      for (int x = b.x0; x <= b.x1; x++) {
        const ULONG u = row[x], d = drawn[x];
        if (u == d) continue;
        const unsigned o = f ? Div255(e.opacity * f[x - b.x0]) : e.opacity, keep = 255 - o;
        if (!o) continue;
        auto ch = [&](int shift) { return Div255(((u >> shift) & 0xFF) * keep + ((d >> shift) & 0xFF) * o); };
        row[x] = (d & 0xFF000000u) | ch(16) << 16 | ch(8) << 8 | ch(0);
      }
      if (e.layer.Alpha) {  // the alpha mixed as the colours are (also where they are alike)
        UBYTE *alpha = AlphaOf(under, y);
        const UBYTE *drawnAlpha = AlphaOf(&e.layer, y);
        for (int x = b.x0; x <= b.x1; x++) {
          if (alpha[x] == drawnAlpha[x]) continue;
          const unsigned o = f ? Div255(e.opacity * f[x - b.x0]) : e.opacity;
          alpha[x] = UBYTE(Div255(alpha[x] * (255 - o) + drawnAlpha[x] * o));
        }
      }
    }
    FreePicture(e.layer);
    std::free(e.factor);
    rp->BitMap = under;
  }
  DropIfIdle(rp);
}

}  // namespace host::gfx
