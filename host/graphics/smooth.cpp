// Smooth edges: coverage anti-aliasing for bitmaps with BMF_ANTIALIAS.
//
// Coverage. Each pixel row is filled from the exact area that the polygon edges leave
// to their right within each pixel: every edge adds, row by row, its share of the
// pixels it passes (signed by its direction), and a running sum along the row gives the
// winding of each pixel, fractional where an edge passes. The even-odd rule folds that
// winding (1 inside, 0 or 2 outside); the nonzero rule covers min(1, |winding|) of the pixel,
// so the overlapping pieces of one outline fill as one shape. The cost grows with the
// length of the edges (each adds to the cells of the rows it crosses) plus the pixels
// painted, whatever the edges' number or overlap. Two shapes that share an edge add the same amounts
// for it and so cover complementary shares of its pixels.
//
// A translucent shape (the top byte of its colour below 0xFF) blends each pixel's share
// by its opacity as well.
//
// Blending without seams. Blending each shape's share over what is there lets the paper
// show through where two shapes meet (two halves leave a quarter of it). So the top byte
// of a pixel keeps the share of it that shapes have covered since it was last covered
// whole (0xFF: covered whole, as by the paper). A shape then blends with its share of
// what is still uncovered: a pixel covered half by one shape and half by the next holds
// no paper at all, and one colour meeting itself gives that colour exactly.
//
// A bitmap with an alpha plane (BMF_ALPHA) gets every pixel's alpha blended by the same
// weight as its colour, towards opaque: what the drawing covers, over a transparent ground.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

#include "raster.h"
#include "smooth_paint.h"

namespace host::gfx {

namespace {

struct EdgeF {
  float yTop, yBot;  // the edge spans yTop <= y < yBot
  float x0;          // its upper end lies at (x0, yTop)
  float dxdy;
  float dir;         // +1 going down, -1 going up
};

struct Scratch {
  std::vector<EdgeF> edges, unsorted;
  std::vector<unsigned> rowStart;  // per row of the clip: where its edges begin in edges
  std::vector<EdgeF> active;  // copies, walked row by row
  std::vector<float> area;  // per pixel of the row (and one beyond): winding added there
};

// The winding that a segment within one pixel row adds to the pixels from its x range on:
// the part of each pixel right of the segment, times d, its signed height. Columns lie
// between lo and hi + 1 (cells 0 .. hi + 1 - lo); x0 <= x1.
inline void AddSegment(float *cell, float x0, float x1, float d, int &minx, int &maxx) {
  const int x0i = int(x0);
  const int x1i = int(x1) + (float(int(x1)) < x1);  // ceil(x1), x1 >= 0
  if (x1 - x0 < 1e-6f || x1i <= x0i + 1) {
    const float mid = 0.5f * (x0 + x1) - float(x0i);
    cell[x0i] += d * (1.0f - mid);
    cell[x0i + 1] += d * mid;
    minx = std::min(minx, x0i);
    maxx = std::max(maxx, x0i + 1);
    return;
  }
  const float s = 1.0f / (x1 - x0);
  const float x0f = x0 - float(x0i), x1f = x1 - float(x1i) + 1.0f;
  const float a0 = 0.5f * s * (1.0f - x0f) * (1.0f - x0f);
  const float am = 0.5f * s * x1f * x1f;
  cell[x0i] += d * a0;
  if (x1i == x0i + 2) {
    cell[x0i + 1] += d * (1.0f - a0 - am);
  } else {
    const float a1 = s * (1.5f - x0f);
    cell[x0i + 1] += d * (a1 - a0);
    for (int xi = x0i + 2; xi < x1i - 1; xi++) cell[xi] += d * s;
    const float a2 = a1 + float(x1i - x0i - 3) * s;
    cell[x1i - 1] += d * (1.0f - a2 - am);
  }
  cell[x1i] += d * am;
  minx = std::min(minx, x0i);
  maxx = std::max(maxx, x1i);
}

// The same for a segment anywhere: what lies left of column lo counts as lying on its
// left edge (it still winds the pixels right of it), what lies right of hi + 1 adds
// nothing visible. Coordinates relative to lo; right = hi + 1 - lo.
void AddClipped(float *cell, float xa, float ya, float xb, float yb, float dir, float right, int &minx, int &maxx) {
  // The edge's signed height within the row, whichever way it leans.
  float d = dir * std::fabs(yb - ya);
  if (xa > xb) std::swap(xa, xb);
  if (xa >= right) {  // the pixels up to the right end still lie left of it
    maxx = std::max(maxx, int(right));
    return;
  }
  if (xb <= 0.0f) {
    AddSegment(cell, 0.0f, 0.0f, d, minx, maxx);
    return;
  }
  if (xa < 0.0f) {  // split where it enters
    const float left = d * (0.0f - xa) / (xb - xa);
    AddSegment(cell, 0.0f, 0.0f, left, minx, maxx);
    d -= left;
    xa = 0.0f;
  }
  if (xb > right) {  // and where it leaves
    d = d * (right - xa) / (xb - xa);
    xb = right;
  }
  AddSegment(cell, xa, xb, d, minx, maxx);
}

// The first cell from i up to last that is not zero; last + 1 if none.
inline int NextNonZero(const float *cell, int i, int last) {
#if defined(__SSE2__)
  const __m128 zero = _mm_setzero_ps();
  for (; i + 3 <= last; i += 4) {
    const int nonzero = _mm_movemask_ps(_mm_cmpneq_ps(_mm_loadu_ps(cell + i), zero));
    if (nonzero) return i + __builtin_ctz(unsigned(nonzero));
  }
#endif
  while (i <= last && cell[i] == 0.0f) i++;
  return i;
}

// x / 255 rounded, for x up to 255 * 255.
inline unsigned Div255(unsigned x) {
  x += 128;
  return (x + (x >> 8)) >> 8;
}

// (n + d / 2) / d, rounded, for n up to 255 * 255 and d from 1 to 255: a multiplication by
// 2^32 / d (rounded up) in place of a division, exact for numbers this small.
struct Reciprocals {
  uint64_t of[256] = {};
  constexpr Reciprocals() {
    for (uint64_t d = 1; d < 256; d++) of[d] = (uint64_t(1) << 32) / d + 1;
  }
};
constexpr Reciprocals kReciprocals;

constexpr unsigned DivideRounded(unsigned n, unsigned d) {
  return unsigned((n + d / 2) * kReciprocals.of[d] >> 32);
}

// Exact: with m = (2^32 + e) / d, N m / 2^32 = N / d + N e / (d 2^32), which keeps the
// whole part of N / d (whose fraction is at most (d - 1) / d) while N e < 2^32.
constexpr bool DividesExactly() {
  constexpr uint64_t largest = 255 * 255 + 127;  // n + d / 2
  for (uint64_t d = 1; d < 256; d++)
    if (largest * (kReciprocals.of[d] * d - (uint64_t(1) << 32)) >= (uint64_t(1) << 32)) return false;
  return true;
}
static_assert(DividesExactly());

// Each channel of under and colour mixed as (under * (255 - a) + colour * a) / 255, rounded;
// red and blue side by side in one word (each sum stays below 65536), green alone.
inline ULONG Mix(ULONG under, ULONG colour, unsigned a) {
  const unsigned b = 255 - a;
  uint32_t rb = (under & 0x00FF00FFu) * b + (colour & 0x00FF00FFu) * a + 0x00800080u;
  rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
  const unsigned g = Div255(((under >> 8) & 0xFF) * b + ((colour >> 8) & 0xFF) * a);
  return rb | g << 8;
}

// The weight (0..255) by which a share a (1..254 of 255) of a pixel takes a colour of the
// given opacity (255: opaque), where the top byte of the pixel says how much of it earlier
// shares covered; share gets that byte's new value.
inline unsigned CoverWeight(ULONG pixel, unsigned a, unsigned opacity, unsigned &share) {
  const unsigned covered = pixel >> 24;
  if (covered == 255) {
    share = a;
    return opacity == 255 ? a : Div255(a * opacity);
  }
  // What lies under the earlier shares shows in the rest of the pixel only: the new share
  // takes its part of that rest.
  const unsigned rest = 255 - covered;
  share = covered + a >= 255 ? 255 : covered + a;
  // A translucent share lets what is under it show anyway: it is blended by its own share,
  // which keeps the seam between two translucent shapes within the square of the opacity.
  if (opacity != 255) return Div255(a * opacity);
  return a >= rest ? 255 : DivideRounded(a * 255, rest);
}

// The alpha of a pixel after a colour is laid over it by weight w: "over" blending, the
// same mix as the colour's with an opaque one.
inline UBYTE Over(UBYTE alpha, unsigned w) { return UBYTE(alpha + Div255((255u - alpha) * w)); }

// Covers a share a (1..254 of 255) of the pixel with colour (0x00RRGGBB), blended by its
// opacity (255: opaque), and its alpha (when alpha is not null) by the same weight.
inline ULONG Cover(ULONG pixel, ULONG colour, unsigned a, unsigned opacity, UBYTE *alpha) {
  unsigned share;
  const unsigned w = CoverWeight(pixel, a, opacity, share);
  if (alpha) *alpha = Over(*alpha, w);
  return ULONG(share) << 24 | Mix(pixel, colour, w);
}

// Pixels a to b of a row painted by a gradient (RPTAG_Paint) instead of one colour: each
// pixel's colour from the paint, its share alpha and the pen's opacity as for a colour.
void PaintPart(const Target &t, const SmoothPaint &paint, ULONG *row, UBYTE *alphaRow, int y, int a, int b,
               unsigned alpha, unsigned opacity) {
  if (paint.none) return;
  thread_local std::vector<ULONG> colours;
  colours.resize(size_t(b - a + 1));
  paint.colours.Row(y - t.OffsetY(), a - t.OffsetX(), b - t.OffsetX(), colours.data());
  for (int i = a; i <= b; i++) {
    const ULONG c = colours[size_t(i - a)];
    const unsigned o = Div255(opacity * (c >> 24));
    if (o == 0) continue;
    if (alpha >= 255) {
      row[i] = 0xFF000000u | (o == 255 ? c : Mix(row[i], c, o));
      if (alphaRow) alphaRow[i] = Over(alphaRow[i], o);
    } else {
      row[i] = Cover(row[i], c & 0x00FFFFFFu, alpha, o, alphaRow ? alphaRow + i : nullptr);
    }
  }
}

// Pixels a..b of a row (within the clip) covered by the share alpha (1..255) of the shape:
// its colour (0x00RRGGBB) blended over what is there by that share times its opacity (the
// top byte of pixel, 255: opaque), or by the paint where there is one. Where a span's
// coverage becomes pixels.
inline void PaintRun(const Target &t, const SmoothPaint *paint, ULONG *row, UBYTE *alphaRow, int y, int a, int b,
                     unsigned alpha, ULONG pixel) {
  const ULONG colour = pixel & 0x00FFFFFFu;
  const unsigned opacity = pixel >> 24;
  if (paint) {
    PaintPart(t, *paint, row, alphaRow, y, a, b, alpha, opacity);
  } else if (alpha >= 255 && opacity == 255) {
    std::fill(row + a, row + b + 1, colour | 0xFF000000u);
    if (alphaRow) std::memset(alphaRow + a, 255, size_t(b - a + 1));
  } else if (alpha >= 255) {
    for (int i = a; i <= b; i++) row[i] = 0xFF000000u | Mix(row[i], colour, opacity);
    if (alphaRow)
      for (int i = a; i <= b; i++) alphaRow[i] = Over(alphaRow[i], opacity);
  } else if (alphaRow) {
    for (int i = a; i <= b; i++) row[i] = Cover(row[i], colour, alpha, opacity, alphaRow + i);
  } else {
    for (int i = a; i <= b; i++) row[i] = Cover(row[i], colour, alpha, opacity, nullptr);
  }
}

// The same for pixels x0..x1 of row y anywhere: each part within the clip.
void PaintSpan(const Target &t, int y, int x0, int x1, unsigned alpha, ULONG pixel) {
  UBYTE *alphaRow = t.AlphaRow(y);
  t.ForEachPart(y, x0, x1,
                [&](ULONG *row, int a, int b) { PaintRun(t, t.Paint(), row, alphaRow, y, a, b, alpha, pixel); });
}

}  // namespace

void FillSmooth(const Target &t, const PointF *points, const int *ends, int polygons, ULONG pixel, bool nonzero) {
  if (t.Empty()) return;
  thread_local Scratch s;
  s.unsorted.clear();
  // Only edges that reach the clip's rows add anything to them (a band of a picture gets
  // the few shapes that cross it).
  const Box &clip = t.Bounds();
  const float clipTop = float(clip.y0), clipEnd = float(clip.y1) + 1.0f;
  for (int p = 0, start = 0; p < polygons; start = ends[p++]) {
    for (int i = start; i < ends[p]; i++) {
      PointF a = points[i], b = points[i + 1 < ends[p] ? i + 1 : start];
      if (a.y == b.y || !std::isfinite(a.x + a.y + b.x + b.y)) continue;
      float dir = 1.0f;
      if (a.y > b.y) {
        std::swap(a, b);
        dir = -1.0f;
      }
      if (b.y <= clipTop || a.y >= clipEnd) continue;
      s.unsorted.push_back({a.y, b.y, a.x, (b.x - a.x) / (b.y - a.y), dir});
    }
  }
  if (s.unsorted.empty()) return;
  // The edges in the order of the rows they begin in (those above the clip in its first), by
  // counting: a pass to count each row's edges, one to place them.
  const size_t rows = size_t(clip.y1 - clip.y0) + 1;
  s.rowStart.assign(rows + 1, 0);
  auto rowOf = [&](const EdgeF &e) {
    return e.yTop <= clipTop ? size_t(0) : std::min(size_t(e.yTop - clipTop), rows - 1);
  };
  float bottom = s.unsorted.front().yBot;
  for (const EdgeF &e : s.unsorted) {
    s.rowStart[rowOf(e) + 1]++;
    bottom = std::max(bottom, e.yBot);
  }
  for (size_t r = 1; r <= rows; r++) s.rowStart[r] += s.rowStart[r - 1];
  s.edges.resize(s.unsorted.size());
  for (const EdgeF &e : s.unsorted) s.edges[s.rowStart[rowOf(e)]++] = e;

  const int lo = clip.x0, hi = clip.x1;
  const size_t width = size_t(hi - lo + 2);
  if (s.area.size() < width + 1) s.area.assign(width + 1, 0.0f);
  float *cell = s.area.data();
  const float right = float(hi + 1 - lo);
  const int yLast = std::min(int(std::ceil(bottom)) - 1, clip.y1);
  int y = std::max(int(std::floor(s.edges.front().yTop)), clip.y0);
  if ((pixel >> 24) == 0) return;  // the top byte: how opaque the shape is

  // Where the clip is one rectangle, every span lies within it (the cells cover its columns,
  // the rows its rows): the pixels are painted straight into the row.
  const bool whole = t.OneRectangle();
  const SmoothPaint *paint = t.Paint();
  s.active.clear();
  size_t next = 0;
  for (; y <= yLast; y++) {
    const float top = float(y), end = float(y + 1);
    while (next < s.edges.size() && s.edges[next].yTop < end) {
      if (s.edges[next].yBot > top) s.active.push_back(s.edges[next]);
      next++;
    }
    // Every active edge adds to the row; those that end within it leave, in the same pass.
    int minx = int(width), maxx = -1;
    size_t kept = 0;
    for (size_t i = 0, n = s.active.size(); i < n; i++) {
      const EdgeF &e = s.active[i];
      const float ya = std::max(e.yTop, top), yb = std::min(e.yBot, end);
      if (yb > ya) {
        const float xa = e.x0 + (ya - e.yTop) * e.dxdy - float(lo), xb = e.x0 + (yb - e.yTop) * e.dxdy - float(lo);
        AddClipped(cell, xa, ya, xb, yb, e.dir, right, minx, maxx);
      }
      if (e.yBot > end) {
        if (kept != i) s.active[kept] = e;
        kept++;
      }
    }
    s.active.resize(kept);
    if (minx <= maxx) {
      // The winding along the row, folded by parity into coverage; it changes only at the
      // cells an edge reached, so the pixels between are painted as one span.
      const int last = std::min(maxx, hi - lo);
      ULONG *row = whole ? t.RowPixels(y) : nullptr;
      UBYTE *alphaRow = whole ? t.AlphaRow(y) : nullptr;
      float winding = 0.0f;
      for (int x = minx; x <= last;) {
        winding += cell[x];
        cell[x] = 0.0f;
        const int run = NextNonZero(cell, x + 1, last) - 1;
        float c = std::fabs(winding);
        if (nonzero) {
          c = std::min(c, 1.0f);
        } else if (c > 1.0f) {
          c = std::fmod(c, 2.0f);
          if (c > 1.0f) c = 2.0f - c;
        }
        const unsigned alpha = unsigned(c * 255.0f + 0.5f);
        if (alpha && whole) PaintRun(t, paint, row, alphaRow, y, x + lo, run + lo, alpha, pixel);
        else if (alpha) PaintSpan(t, y, x + lo, run + lo, alpha, pixel);
        x = run + 1;
      }
      for (int x = last + 1; x <= maxx; x++) cell[x] = 0.0f;
    }
    if (s.active.empty()) {
      if (next == s.edges.size()) break;
      y = std::max(y, int(std::floor(s.edges[next].yTop)) - 1);  // skip rows without edges
    }
  }
}

void LineSmooth(const Target &t, int x0, int y0, int x1, int y1, ULONG pixel) {
  LineSmooth(t, PointF{float(x0), float(y0)}, PointF{float(x1), float(y1)}, pixel);
}

void LineSmooth(const Target &t, PointF from, PointF to, ULONG pixel) {
  // The line reaches less than a pixel beyond its ends' rows: one wholly above or below
  // the clip (in another band of the picture, say) has nothing to draw.
  const Box &clip = t.Bounds();
  if (t.Empty() || std::max(from.y, to.y) + 1 < float(clip.y0) || std::min(from.y, to.y) - 1 > float(clip.y1)) return;
  const float x0 = from.x, y0 = from.y, x1 = to.x, y1 = to.y;
  const float dx = x1 - x0, dy = y1 - y0;
  const float len = std::sqrt(dx * dx + dy * dy);
  // Half a pixel along the line and across it; a point gets a pixel-sized square.
  const float ux = len > 0 ? 0.5f * dx / len : 0.5f, uy = len > 0 ? 0.5f * dy / len : 0.0f;
  const PointF quad[4] = {{x0 - ux - uy, y0 - uy + ux},
                          {x1 + ux - uy, y1 + uy + ux},
                          {x1 + ux + uy, y1 + uy - ux},
                          {x0 - ux + uy, y0 - uy - ux}};
  const int ends[1] = {4};
  FillSmooth(t, quad, ends, 1, pixel);
}

}  // namespace host::gfx
