// Area fill: vertices gathered with AreaMove/AreaDraw, filled by AreaEnd.
//
// Pixel rule. Vertices lie on integer pixel coordinates, i.e. on pixel corners; a pixel
// is filled when its centre (x + 0.5, y + 0.5) lies inside the area, with an edge
// counting as inside on its left and top sides and outside on its right and bottom
// sides (half-open in x and y). So a square with corners (0,0) and (10,10) covers the
// 10 x 10 pixels 0..9, and shapes that share an edge meet with neither gap nor overlap.
// A one-pixel outline (Draw, AREAOUTLINE) goes through the vertex pixels: it lies on the
// shape's first row and column and just beyond its last row and column.
//
// Fill rule: even-odd over all polygons gathered since the last AreaEnd, as a parity
// fill does. Into a bitmap with BMF_ANTIALIAS the same polygons are filled with smooth
// edges (smooth.cpp), and outlines are smooth lines centred on the edges. Scanline fill with an edge table; crossings are computed exactly in
// integers, so an edge shared by two shapes yields the same pixel boundary in both.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "calls.h"
#include "raster.h"

namespace host::gfx {

namespace {

constexpr BYTE kMoveFlag = 1;  // flag byte of a vertex that starts a polygon

struct Edge {
  int yTop, yBot;   // scanlines yTop .. yBot-1
  int64_t x0, y0;   // upper end point
  int64_t dx, dy;   // towards the lower end point, dy > 0
  // First pixel column whose centre lies at or right of the edge on scanline y:
  // ceil(x0 + (y + 0.5 - y0) * dx / dy - 0.5), in integers.
  int Crossing(int y) const {
    const int64_t den = 2 * dy;
    const int64_t num = 2 * x0 * dy + (2 * (y - y0) + 1) * dx - dy;
    int64_t q = num / den;
    if (num % den > 0) q++;
    return int(q);
  }
};

struct Scratch {
  std::vector<Edge> edges;
  std::vector<const Edge *> active;
  std::vector<int> xs;
};

void ResetArea(AreaInfo *ai) {
  ai->VctrPtr = ai->VctrTbl;
  ai->FlagPtr = ai->FlagTbl;
  ai->Count = 0;
}

LONG AddVertex(AreaInfo *ai, WORD x, WORD y, BYTE flag) {
  if (ai->Count >= ai->MaxCount) return -1;
  *ai->VctrPtr++ = x;
  *ai->VctrPtr++ = y;
  *ai->FlagPtr++ = flag;
  ai->Count++;
  return 0;
}

// Calls fn(from, to) for every edge of every polygon in the list, each closed.
template <class Fn> void ForEachEdge(const AreaInfo *ai, int dx, int dy, Fn fn) {
  const WORD *v = ai->VctrTbl;
  const int n = ai->Count;
  for (int start = 0; start < n;) {
    int end = start + 1;
    while (end < n && ai->FlagTbl[end] != kMoveFlag) end++;
    for (int i = start; i < end; i++) {
      const int j = i + 1 < end ? i + 1 : start;
      fn(v[2 * i] + dx, v[2 * i + 1] + dy, v[2 * j] + dx, v[2 * j + 1] + dy);
    }
    start = end;
  }
}

void Fill(const Target &t, const AreaInfo *ai, ULONG pixel) {
  thread_local Scratch s;
  s.edges.clear();
  ForEachEdge(ai, t.OffsetX(), t.OffsetY(), [](int x0, int y0, int x1, int y1) {
    if (y0 == y1) return;  // horizontal edges cross no pixel centre row
    if (y0 > y1) {
      std::swap(x0, x1);
      std::swap(y0, y1);
    }
    s.edges.push_back({y0, y1, x0, y0, int64_t(x1) - x0, int64_t(y1) - y0});
  });
  if (s.edges.empty()) return;
  std::sort(s.edges.begin(), s.edges.end(), [](const Edge &a, const Edge &b) { return a.yTop < b.yTop; });
  int yBottom = s.edges.front().yBot;
  for (const Edge &e : s.edges) yBottom = std::max(yBottom, e.yBot);
  const Box &clip = t.Bounds();
  const int yFirst = std::max(s.edges.front().yTop, clip.y0);
  const int yLast = std::min(yBottom - 1, clip.y1);

  s.active.clear();
  size_t next = 0;
  for (int y = yFirst; y <= yLast; y++) {
    while (next < s.edges.size() && s.edges[next].yTop <= y) {
      if (s.edges[next].yBot > y) s.active.push_back(&s.edges[next]);
      next++;
    }
    std::erase_if(s.active, [y](const Edge *e) { return e->yBot <= y; });
    s.xs.clear();
    for (const Edge *e : s.active) s.xs.push_back(e->Crossing(y));
    std::sort(s.xs.begin(), s.xs.end());
    // Pixels x with xs[i] <= x < xs[i+1] for even i are inside (parity).
    for (size_t i = 0; i + 1 < s.xs.size(); i += 2)
      if (s.xs[i] < s.xs[i + 1]) t.Span(y, s.xs[i], s.xs[i + 1] - 1, pixel);
  }
}

// The gathered polygons with smooth edges, in the A-pen colour.
void FillSmooth(const Target &t, const AreaInfo *ai, ULONG pixel) {
  thread_local std::vector<PointF> points;
  thread_local std::vector<int> ends;
  points.clear();
  ends.clear();
  for (int i = 0; i < ai->Count; i++) {
    if (i > 0 && ai->FlagTbl[i] == kMoveFlag) ends.push_back(i);
    points.push_back({float(ai->VctrTbl[2 * i] + t.OffsetX()), float(ai->VctrTbl[2 * i + 1] + t.OffsetY())});
  }
  ends.push_back(ai->Count);
  FillSmooth(t, points.data(), ends.data(), int(ends.size()), pixel);
}

}  // namespace

// The buffer holds maxvectors vertices of two WORDs, then one flag byte per vertex.
void InitArea(Interface *, AreaInfo *ai, APTR buffer, WORD maxvectors) {
  if (!ai) return;
  ai->VctrTbl = static_cast<WORD *>(buffer);
  ai->FlagTbl = reinterpret_cast<BYTE *>(static_cast<UBYTE *>(buffer) + 4 * size_t(std::max<WORD>(maxvectors, 0)));
  ai->MaxCount = buffer ? std::max<WORD>(maxvectors, 0) : 0;
  ai->FirstX = ai->FirstY = 0;
  ResetArea(ai);
}

// Starts a new polygon; the one before is closed implicitly.
LONG AreaMove(Interface *, RastPort *rp, WORD x, WORD y) {
  AreaInfo *ai = rp ? rp->AreaInfo : nullptr;
  if (!ai) return -1;
  if (ai->Count > 0 && ai->FlagPtr[-1] == kMoveFlag) {
    // Two moves in a row: the second replaces the first, a lone point fills nothing.
    ai->VctrPtr -= 2;
    ai->FlagPtr--;
    ai->Count--;
  }
  if (AddVertex(ai, x, y, kMoveFlag) < 0) return -1;
  ai->FirstX = x;
  ai->FirstY = y;
  return 0;
}

// -1 when the vector list is full. A first vertex without AreaMove starts a polygon.
LONG AreaDraw(Interface *, RastPort *rp, WORD x, WORD y) {
  AreaInfo *ai = rp ? rp->AreaInfo : nullptr;
  if (!ai) return -1;
  return AddVertex(ai, x, y, ai->Count == 0 ? kMoveFlag : 0);
}

// Fills what was gathered, outlines it when AREAOUTLINE is set, and empties the list
// (also when it fails for want of a TmpRas, so the next shape starts afresh).
LONG AreaEnd(Interface *, RastPort *rp) {
  AreaInfo *ai = rp ? rp->AreaInfo : nullptr;
  if (!ai) return -1;
  if (!rp->TmpRas) {
    ResetArea(ai);
    return -1;
  }
  const Target t(rp);
  if (!t.Empty() && ai->Count > 0) {
    const bool smooth = t.Smooth();
    if (smooth) FillSmooth(t, ai, SmoothColor(rp, rp->APenColor));
    else Fill(t, ai, PixelColor(rp->APenColor));
    if (rp->Flags & AREAOUTLINE) {
      const ULONG outline = PixelColor(rp->OPenColor);
      ForEachEdge(ai, t.OffsetX(), t.OffsetY(), [&](int x0, int y0, int x1, int y1) {
        if (smooth) LineSmooth(t, x0, y0, x1, y1, SmoothColor(rp, outline));
        else Line(t, x0, y0, x1, y1, outline);
      });
    }
  }
  ResetArea(ai);
  return 0;
}

// The fill works in scanlines of its own; the raster only has to be there.
TmpRas *InitTmpRas(Interface *, TmpRas *tr, APTR buffer, LONG size) {
  if (!tr) return nullptr;
  tr->RasPtr = static_cast<BYTE *>(buffer);
  tr->Size = size;
  return tr;
}

}  // namespace host::gfx
