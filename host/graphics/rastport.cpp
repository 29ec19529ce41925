// Bitmaps, RastPorts and their pens, and the pen-and-pixel drawing calls.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cstdint>
#include <sys/mman.h>

#include "calls.h"
#include "raster.h"
#include "smooth_paint.h"

namespace host::gfx {

void InitRastPort(Interface *, RastPort *rp) {
  if (!rp) return;
  std::memset(rp, 0, sizeof *rp);
  rp->APenColor = PixelColor(0);
  rp->BPenColor = PixelColor(0);
  rp->OPenColor = PixelColor(0);
}

// A bitmap's pages are made present at once: one call instead of a page fault for every
// 4 KB when it is first drawn into, which costs more than the drawing on a busy or virtual
// machine. Only up to a size that is drawn whole (a band of a picture, a window): a bigger
// one takes memory as it is touched. Whatever the system says, the bitmap works as it is.
static void MakePresent(void *memory, size_t bytes) {
#ifdef MADV_POPULATE_WRITE
  constexpr uintptr_t kPage = 4096;
  constexpr size_t kMost = size_t(64) << 20;
  if (bytes > kMost) return;
  const uintptr_t first = (uintptr_t(memory) + kPage - 1) & ~(kPage - 1);
  const uintptr_t end = (uintptr_t(memory) + bytes) & ~(kPage - 1);
  if (end > first) madvise(reinterpret_cast<void *>(first), end - first, MADV_POPULATE_WRITE);
#else
  (void)memory;
  (void)bytes;
#endif
}

// Memory of a bitmap's pixels or alpha plane, cleared. From half a megabyte up it is mapped
// on its own in whole huge pages (2 MB), where the system gives them on request: a picture
// is then a few pages to make present rather than a thousand, which on a virtual machine
// is the difference between half a millisecond and ten. mapped gets the mapping's length,
// 0 for memory of calloc's (smaller, or when no mapping could be had).
static void *AllocPlane(size_t bytes, ULONG &mapped) {
  mapped = 0;
#ifdef MADV_HUGEPAGE
  constexpr size_t kHuge = size_t(2) << 20, kFrom = size_t(512) << 10, kMost = size_t(1) << 30;
  if (bytes >= kFrom && bytes <= kMost) {
    const size_t length = (bytes + kHuge - 1) & ~(kHuge - 1);
    // A mapping a huge page longer than needed holds one that starts on a boundary; the
    // rest of it is given back at once.
    void *raw = mmap(nullptr, length + kHuge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw != MAP_FAILED) {
      const uintptr_t start = (uintptr_t(raw) + kHuge - 1) & ~uintptr_t(kHuge - 1);
      if (start > uintptr_t(raw)) munmap(raw, start - uintptr_t(raw));
      const uintptr_t end = uintptr_t(raw) + length + kHuge;
      if (end > start + length) munmap(reinterpret_cast<void *>(start + length), end - (start + length));
      void *memory = reinterpret_cast<void *>(start);
      madvise(memory, length, MADV_HUGEPAGE);
      MakePresent(memory, bytes);
      mapped = ULONG(length);
      return memory;
    }
  }
#endif
  void *memory = std::calloc(bytes, 1);
  if (memory) MakePresent(memory, bytes);
  return memory;
}

static void FreePlane(void *memory, ULONG mapped) {
  if (mapped) munmap(memory, mapped);
  else std::free(memory);
}

// A new bitmap is cleared: every pixel 0.
BitMap *AllocBitMap(Interface *, ULONG width, ULONG height) {
  auto *bm = static_cast<BitMap *>(std::calloc(1, sizeof(BitMap)));
  if (!bm) return nullptr;
  bm->Width = width;
  bm->Height = height;
  bm->BytesPerRow = width * 4;
  if (width && height) {
    bm->Pixels = static_cast<ULONG *>(AllocPlane(size_t(width) * height * sizeof(ULONG), bm->PixelsMapped));
    if (!bm->Pixels) {
      std::free(bm);
      return nullptr;
    }
  }
  return bm;
}

BOOL AddAlphaPlane(Interface *, BitMap *bm) {
  if (!bm) return FALSE;
  if (!bm->Alpha && bm->Width && bm->Height) {
    bm->Alpha = static_cast<UBYTE *>(AllocPlane(size_t(bm->Width) * bm->Height, bm->AlphaMapped));
    if (!bm->Alpha) return FALSE;
  }
  bm->Flags |= BMF_ANTIALIAS | BMF_ALPHA;
  return TRUE;
}

void FreeBitMap(Interface *, BitMap *bm) {
  if (!bm) return;
  FreePlane(bm->Alpha, bm->AlphaMapped);
  FreePlane(bm->Pixels, bm->PixelsMapped);
  std::free(bm);
}

// The next tag of a list, following TAG_MORE and passing TAG_IGNORE and TAG_SKIP.
static const TagItem *NextTag(const TagItem **cursor) {
  while (*cursor) {
    const TagItem *t = (*cursor)++;
    switch (t->ti_Tag) {
      case TAG_DONE: *cursor = nullptr; return nullptr;
      case TAG_IGNORE: break;
      case TAG_MORE: *cursor = reinterpret_cast<const TagItem *>(t->ti_Data); break;
      case TAG_SKIP: *cursor += t->ti_Data; break;
      default: return t;
    }
  }
  return nullptr;
}

void SetRPAttrsA(Interface *, RastPort *rp, const TagItem *tags) {
  if (!rp) return;
  const TagItem *cursor = tags;
  while (const TagItem *t = NextTag(&cursor)) {
    switch (t->ti_Tag) {
      case RPTAG_APenColor: rp->APenColor = PixelColor(ULONG(t->ti_Data)); break;
      case RPTAG_BPenColor: rp->BPenColor = PixelColor(ULONG(t->ti_Data)); break;
      case RPTAG_OPenColor:
        // An outline colour asks for outlined area fills.
        rp->OPenColor = PixelColor(ULONG(t->ti_Data));
        rp->Flags |= AREAOUTLINE;
        break;
      case RPTAG_PenOpacity: rp->PenClear = UBYTE(255 - std::min<ULONG>(ULONG(t->ti_Data), 255)); break;
      case RPTAG_FillRule: rp->FillRule = ULONG(t->ti_Data) == RPFR_NONZERO ? RPFR_NONZERO : RPFR_EVENODD; break;
      case RPTAG_Paint: SetPaint(rp, reinterpret_cast<const void *>(t->ti_Data)); break;
      case RPTAG_BeginLayer: BeginLayer(rp, ULONG(t->ti_Data)); break;
      case RPTAG_EndLayer: EndLayer(rp); break;
      case RPTAG_BeginFilter: BeginFilter(rp, reinterpret_cast<const FilterProgram *>(t->ti_Data)); break;
      case RPTAG_FilterPass: FilterPass(rp); break;
      case RPTAG_EndFilter: EndFilter(rp); break;
      case RPTAG_LayerBounds: SetLayerBounds(rp, reinterpret_cast<const Rectangle *>(t->ti_Data)); break;
      case RPTAG_BeginMask: BeginMask(rp); break;
      case RPTAG_EndMask: EndMask(rp); break;
      default: break;  // pens by number and draw modes: no palette, one mode here
    }
  }
}

// What drawing through rp can reach, in its own coordinates.
static Rectangle DrawBounds(const RastPort *rp) {
  const Target t(rp);
  if (t.Empty()) return {0, 0, -1, -1};
  const Box &b = t.Bounds();
  auto word = [](int v) { return WORD(std::clamp(v, -32768, 32767)); };
  return {word(b.x0 - t.OffsetX()), word(b.y0 - t.OffsetY()), word(b.x1 - t.OffsetX()), word(b.y1 - t.OffsetY())};
}

void GetRPAttrsA(Interface *, RastPort *rp, const TagItem *tags) {
  if (!rp) return;
  const TagItem *cursor = tags;
  while (const TagItem *t = NextTag(&cursor)) {
    auto *out = reinterpret_cast<ULONG *>(t->ti_Data);
    if (!out) continue;
    switch (t->ti_Tag) {
      case RPTAG_APenColor: *out = rp->APenColor; break;
      case RPTAG_BPenColor: *out = rp->BPenColor; break;
      case RPTAG_OPenColor: *out = rp->OPenColor; break;
      case RPTAG_PenOpacity: *out = 255u - rp->PenClear; break;
      case RPTAG_FillRule: *out = rp->FillRule; break;
      case RPTAG_DrawBounds: *reinterpret_cast<Rectangle *>(t->ti_Data) = DrawBounds(rp); break;
      case RPTAG_FilterPass: *out = FilterPasses(rp); break;
      default: break;
    }
  }
}

void Move(Interface *, RastPort *rp, WORD x, WORD y) {
  if (!rp) return;
  rp->cp_x = x;
  rp->cp_y = y;
}

void Draw(Interface *, RastPort *rp, WORD x, WORD y) {
  if (!rp) return;
  const Target t(rp);
  if (t.Smooth())
    LineSmooth(t, rp->cp_x + t.OffsetX(), rp->cp_y + t.OffsetY(), x + t.OffsetX(), y + t.OffsetY(),
               SmoothColor(rp, rp->APenColor));
  else
    Line(t, rp->cp_x + t.OffsetX(), rp->cp_y + t.OffsetY(), x + t.OffsetX(), y + t.OffsetY(),
         PixelColor(rp->APenColor));
  rp->cp_x = x;
  rp->cp_y = y;
}

void RectFill(Interface *, RastPort *rp, WORD xmin, WORD ymin, WORD xmax, WORD ymax) {
  if (!rp || xmax < xmin || ymax < ymin) return;
  const Target t(rp);
  if (t.Empty()) return;
  const Box &b = t.Bounds();
  const int x0 = xmin + t.OffsetX(), x1 = xmax + t.OffsetX();
  const int y0 = std::max(ymin + t.OffsetY(), b.y0), y1 = std::min(ymax + t.OffsetY(), b.y1);
  const ULONG pixel = PixelColor(rp->APenColor);
  // On a bitmap with an alpha plane, a filled rectangle is the ground: transparent.
  for (int y = y0; y <= y1; y++) t.Span(y, x0, x1, pixel, 0);
}

// 0 when the pixel was set, -1 when it lies outside what the RastPort may draw.
LONG WritePixel(Interface *, RastPort *rp, WORD x, WORD y) {
  if (!rp) return -1;
  const Target t(rp);
  return t.Plot(x + t.OffsetX(), y + t.OffsetY(), PixelColor(rp->APenColor)) ? 0 : -1;
}

// The stored pixel (clip regions do not hide pixels from reading); 0 outside the bitmap
// (for a band, outside its rows).
ULONG ReadPixelColor(Interface *, RastPort *rp, WORD x, WORD y) {
  if (!rp || !rp->BitMap || !rp->BitMap->Pixels) return 0;
  const BitMap *bm = rp->BitMap;
  long bx = x, by = y;
  if (rp->Layer) {
    bx += rp->Layer->bounds.MinX;
    by += rp->Layer->bounds.MinY;
  }
  by -= bm->TopRow;
  if (bx < 0 || by < 0 || bx >= long(bm->Width) || by >= long(bm->Height)) return 0;
  const ULONG pixel = bm->Pixels[size_t(by) * (bm->BytesPerRow / 4) + size_t(bx)];
  // A smooth bitmap keeps coverage in the top byte; what is seen is opaque.
  return (bm->Flags & BMF_ANTIALIAS) ? (pixel | 0xFF000000u) : pixel;
}

}  // namespace host::gfx
