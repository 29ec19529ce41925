// Filters of a RastPort (RPTAG_BeginFilter, RPTAG_FilterPass, RPTAG_EndFilter): what is
// drawn between the begin and the end is taken as a picture of its own, run through the
// program's primitives (filter_ops.cpp) and blended over what lay under it.
//
// The host's bitmaps hold opaque colours, so a picture "of its own" with its opacity is
// recovered from two drawings of it: over black, which gives its colour premultiplied by its
// opacity, and over white, which gives the opacity as 1 - (white - black). The caller draws
// the content twice; nothing else needs to know.
//
// The picture covers the program's region within what the RastPort may draw into, widened
// by the primitives' reach (a blur's spread, an offset), so that a band of a taller
// picture is filtered from the same pixels as the whole picture would be; only the band's
// own rows are blended back.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include <graphics/filter.h>
#include "filter_ops.h"
#include "raster.h"
#include "smooth_paint.h"

struct amiga::FilterStack {
  struct Entry {
    bool made = false;
    BitMap *under = nullptr;  // what the RastPort drew into before
    BitMap black{}, white{};  // the content over black, then over white
    host::gfx::Box box{0, 0, -1, -1};      // the filter's picture, bitmap coordinates
    host::gfx::Box visible{0, 0, -1, -1};  // what the RastPort reached: blended back
    host::gfx::FilterChain chain;
    bool opacity_only = false;  // the result's colours are blended over as black
  };
  std::vector<std::unique_ptr<Entry>> entries;
};

namespace host::gfx {

namespace {

constexpr size_t kMaxDepth = 8;

// The pixels a rectangle of the program's units covers (rounded out), in bitmap
// coordinates; empty when it is not a rectangle of numbers.
Box PixelBox(const float m[4], const float r[4], int dx, int dy) {
  const double x0 = double(m[0]) * r[0] + m[2] + dx, x1 = double(m[0]) * r[2] + m[2] + dx;
  const double y0 = double(m[1]) * r[1] + m[3] + dy, y1 = double(m[1]) * r[3] + m[3] + dy;
  const double lx = std::min(x0, x1), hx = std::max(x0, x1), ly = std::min(y0, y1), hy = std::max(y0, y1);
  constexpr double kFar = 1 << 28;
  if (!(lx >= -kFar && hx <= kFar && ly >= -kFar && hy <= kFar)) return {0, 0, -1, -1};
  // A tiny slack keeps an edge that lies on a pixel's border, give or take rounding, there.
  return {int(std::floor(lx + 1e-3)), int(std::floor(ly + 1e-3)), int(std::ceil(hx - 1e-3)) - 1,
          int(std::ceil(hy - 1e-3)) - 1};
}

bool MakeBitMap(BitMap &bm, const BitMap &like, const Box &box, ULONG fill) {
  bm = like;
  // The content is seen over black and over white: those pictures keep no alpha plane of
  // their own, and must not draw into the one of the picture under them.
  bm.Alpha = nullptr;
  bm.Flags &= ~ULONG{BMF_ALPHA};
  bm.Width = ULONG(box.x1 + 1);
  bm.BytesPerRow = bm.Width * 4;
  bm.TopRow = box.y0;
  bm.Height = ULONG(box.y1 - box.y0 + 1);
  bm.Pixels = static_cast<ULONG *>(std::malloc(size_t(bm.Width) * bm.Height * 4));
  if (!bm.Pixels) return false;
  std::fill(bm.Pixels, bm.Pixels + size_t(bm.Width) * bm.Height, fill);
  return true;
}

ULONG *RowOf(const BitMap &bm, int y) { return bm.Pixels + size_t(y - bm.TopRow) * (bm.BytesPerRow / 4); }

// The content with its opacity, premultiplied, from its drawings over black and white.
void Recover(const FilterStack::Entry &e, Image &source) {
  const Box &b = e.box;
  for (int y = b.y0; y <= b.y1; y++) {
    const ULONG *k = RowOf(e.black, y), *w = RowOf(e.white, y);
    uint8_t *out = source.At(b.x0, y);
    for (int x = b.x0; x <= b.x1; x++, out += 4) {
      const ULONG pk = k[x], pw = w[x];
      int sum = 0;
      for (int shift = 0; shift <= 16; shift += 8) sum += int((pw >> shift) & 0xFF) - int((pk >> shift) & 0xFF);
      const int alpha = std::clamp(255 - (sum + 1) / 3, 0, 255);
      out[0] = uint8_t(std::min<int>((pk >> 16) & 0xFF, alpha));
      out[1] = uint8_t(std::min<int>((pk >> 8) & 0xFF, alpha));
      out[2] = uint8_t(std::min<int>(pk & 0xFF, alpha));
      out[3] = uint8_t(alpha);
    }
  }
}

// What lies under the filter's picture, premultiplied: opaque colours, or, where the bitmap
// keeps an alpha plane, their opacity there and their colours less the white they were
// drawn over. Rows the bitmap does not hold now are clear.
void Background(const FilterStack::Entry &e, Image &out) {
  const Box &b = e.box;
  const BitMap &u = *e.under;
  const bool alpha_plane = (u.Flags & BMF_ALPHA) && u.Alpha;
  const int top = int(u.TopRow), bottom = int(u.TopRow) + int(u.Height) - 1;
  for (int y = std::max(b.y0, top); y <= std::min(b.y1, bottom); y++) {
    const ULONG *row = RowOf(u, y);
    const UBYTE *alpha = alpha_plane ? u.Alpha + size_t(y - u.TopRow) * (u.BytesPerRow / 4) : nullptr;
    uint8_t *to = out.At(b.x0, y);
    for (int x = b.x0; x <= std::min(b.x1, int(u.Width) - 1); x++, to += 4) {
      const int a = alpha ? alpha[x] : 255;
      for (int c = 0; c < 3; c++) {
        const int v = int((row[x] >> (16 - 8 * c)) & 0xFF) - (255 - a);
        to[c] = uint8_t(std::clamp(v, 0, a));
      }
      to[3] = uint8_t(a);
    }
  }
}

// The result over what lay under it, in the rows the RastPort reached.
void BlendBack(const FilterStack::Entry &e, const Image &result) {
  Box b;
  if (!Intersect(e.box, e.visible, &b)) return;
  const bool alpha_plane = (e.under->Flags & BMF_ALPHA) && e.under->Alpha;
  for (int y = b.y0; y <= b.y1; y++) {
    ULONG *row = RowOf(*e.under, y);
    // The picture's alpha plane takes the result "over" it as the colours do.
    UBYTE *alpha = alpha_plane ? e.under->Alpha + size_t(y - e.under->TopRow) * (e.under->BytesPerRow / 4) : nullptr;
    const uint8_t *in = result.At(b.x0, y);
    for (int x = b.x0; x <= b.x1; x++, in += 4) {
      const unsigned a = in[3];
      if (a == 0) continue;
      if (alpha) alpha[x] = UBYTE(alpha[x] + (((255u - alpha[x]) * a + 127) / 255));
      const ULONG u = row[x];
      const unsigned keep = 255 - a;
      auto ch = [&](int shift, unsigned c) {
        const unsigned v = (((u >> shift) & 0xFF) * keep + 127) / 255 + c;
        return std::min(v, 255u);
      };
      if (e.opacity_only) row[x] = 0xFF000000u | ch(16, 0) << 16 | ch(8, 0) << 8 | ch(0, 0);
      else row[x] = 0xFF000000u | ch(16, in[0]) << 16 | ch(8, in[1]) << 8 | ch(0, in[2]);
    }
  }
}

void Free(FilterStack::Entry &e) {
  std::free(e.black.Pixels);
  std::free(e.white.Pixels);
  e.black.Pixels = e.white.Pixels = nullptr;
}

// Makes the filter's pictures and points the RastPort at the first; false, drawing
// straight, when it cannot or need not be made.
bool Make(RastPort *rp, FilterStack::Entry &e, const FilterProgram &program) {
  const Target t(rp);
  if (t.Empty() || !t.Smooth() || !e.chain.Read(program)) return false;
  const Box region = PixelBox(program.fpg_Matrix, program.fpg_Region, t.OffsetX(), t.OffsetY());
  e.visible = t.Bounds();
  // What the picture may reach: the layer's bounds (the whole picture), whatever rows of
  // it the bitmap holds now.
  Box whole = e.visible;
  if (rp->Layer) {
    whole = {rp->Layer->bounds.MinX, rp->Layer->bounds.MinY, rp->Layer->bounds.MaxX, rp->Layer->bounds.MaxY};
  }
  const int rx = e.chain.ReachX(), ry = e.chain.ReachY();
  const Box wanted{e.visible.x0 - rx, e.visible.y0 - ry, e.visible.x1 + rx, e.visible.y1 + ry};
  Box box;
  if (!Intersect(region, wanted, &box) || !Intersect(box, whole, &box) || box.x0 < 0) return false;
  const double pixels = double(box.x1 + 1) * double(box.y1 - box.y0 + 1);
  if (pixels > double(kFilterPixels)) return false;
  e.box = box;
  e.opacity_only = (program.fpg_Flags & FPGF_OPACITYONLY) != 0;
  e.chain.Place(box, t.OffsetX(), t.OffsetY());
  e.under = rp->BitMap;
  if (!MakeBitMap(e.black, *rp->BitMap, box, 0xFF000000u) || !MakeBitMap(e.white, *rp->BitMap, box, 0xFFFFFFFFu)) {
    Free(e);
    return false;
  }
  rp->BitMap = &e.black;
  return true;
}

}  // namespace

void BeginFilter(RastPort *rp, const FilterProgram *program) {
  if (!rp) return;
  if (!rp->Filters) rp->Filters = new (std::nothrow) FilterStack;
  FilterStack *stack = rp->Filters;
  if (!stack) return;
  auto e = std::unique_ptr<FilterStack::Entry>(new (std::nothrow) FilterStack::Entry);
  if (!e) return;
  try {
    e->made = program && stack->entries.size() < kMaxDepth && Make(rp, *e, *program);
    stack->entries.push_back(std::move(e));
  } catch (const std::bad_alloc &) {
    if (e && e->made) {
      rp->BitMap = e->under;
      Free(*e);
    }
  }
}

ULONG FilterPasses(const RastPort *rp) {
  if (!rp || !rp->Filters || rp->Filters->entries.empty()) return 1;
  return rp->Filters->entries.back()->made ? 2 : 1;
}

void FilterPass(RastPort *rp) {
  if (!rp || !rp->Filters || rp->Filters->entries.empty()) return;
  FilterStack::Entry &e = *rp->Filters->entries.back();
  if (e.made && rp->BitMap == &e.black) rp->BitMap = &e.white;
}

void EndFilter(RastPort *rp) {
  if (!rp || !rp->Filters) return;
  FilterStack *stack = rp->Filters;
  if (!stack->entries.empty()) {
    std::unique_ptr<FilterStack::Entry> e = std::move(stack->entries.back());
    stack->entries.pop_back();
    if (e->made) {
      rp->BitMap = e->under;
      try {
        Image source(e->box);
        Recover(*e, source);
        Free(*e);
        if (e->chain.UsesBackground()) {
          Image background(e->box);
          Background(*e, background);
          e->chain.Background(std::move(background));
        }
        Image result;
        if (e->chain.Run(std::move(source), result)) BlendBack(*e, result);
      } catch (const std::bad_alloc &) {
        // Not enough memory to filter: the content is left out, as a filter that fails.
      }
      Free(*e);
    }
  }
  if (stack->entries.empty()) {
    delete stack;
    rp->Filters = nullptr;
  }
}

}  // namespace host::gfx
