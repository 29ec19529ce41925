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
// fill does, or nonzero when the RastPort says so (RPTAG_FillRule). Into a bitmap with
// BMF_ANTIALIAS the same polygons are filled with smooth edges (smooth.cpp), and outlines
// are smooth lines centred on the edges. Scanline fill with an edge table; crossings are
// computed exactly in integers, so an edge shared by two shapes yields the same pixel
// boundary in both.
//
// Float vertices (AreaMoveF, AreaDrawF) are kept apart from the AreaInfo's vector table, in
// growing storage of each thread, one list per AreaInfo gathering; AreaEnd fills them with
// the table's polygons, as further polygons of the same fill.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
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
  int dir;          // +1 when the polygon runs down it, -1 up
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

struct Crossing {
  int x;
  int dir;  // +1 for an edge going down, -1 going up
  bool operator<(const Crossing &o) const { return x < o.x; }
};

struct Scratch {
  std::vector<Edge> edges;
  std::vector<const Edge *> active;
  std::vector<Crossing> xs;
};

// The float polygons gathered for one AreaInfo: points, and where each polygon ends.
struct FloatArea {
  const AreaInfo *owner = nullptr;
  std::vector<PointF> points;
  std::vector<int> ends;  // one past the last point of each polygon but the one being gathered
};

// Every thread's float polygons, one entry per AreaInfo that has some pending (rarely more
// than one); an entry emptied by AreaEnd keeps its storage for the next shape.
thread_local std::vector<FloatArea> floatAreas;

// The entry last found, a plain pointer (reached without the vector's per-thread set-up): a
// shape's vertices come one by one for the same AreaInfo. Cleared when the vector grows.
thread_local FloatArea *lastFloatArea = nullptr;

FloatArea *FindFloatArea(const AreaInfo *ai) {
  if (lastFloatArea && lastFloatArea->owner == ai) return lastFloatArea;
  for (FloatArea &f : floatAreas)
    if (f.owner == ai) return lastFloatArea = &f;
  return nullptr;
}

// Drops what ai has pending; its storage stays with the thread for the next gathering.
void DropFloatArea(const AreaInfo *ai) {
  if (FloatArea *f = FindFloatArea(ai)) {
    f->owner = nullptr;
    f->points.clear();
    f->ends.clear();
  }
}

LONG AddFloatVertex(RastPort *rp, float x, float y, bool move) {
  AreaInfo *ai = rp ? rp->AreaInfo : nullptr;
  if (!ai) return -1;
  FloatArea *f = FindFloatArea(ai);
  try {
    if (!f) {
      f = FindFloatArea(nullptr);
      if (!f) {
        lastFloatArea = nullptr;  // the entries may move
        f = &floatAreas.emplace_back();
      }
      f->owner = ai;
    }
    const int count = int(f->points.size());
    const int start = f->ends.empty() ? 0 : f->ends.back();
    if (move && count > start) {
      if (count - start == 1) f->points.pop_back();  // a lone point fills nothing: replaced
      else f->ends.push_back(count);
    }
    f->points.push_back({x, y});
  } catch (const std::bad_alloc &) {
    return -1;
  }
  return 0;
}

// The smooth fill's points and ends of the AreaInfo's polygons, then those of the float list,
// all in bitmap coordinates.
void GatherSmooth(const Target &t, const AreaInfo *ai, const FloatArea *f, std::vector<PointF> &points,
                  std::vector<int> &ends) {
  points.clear();
  ends.clear();
  for (int i = 0; i < ai->Count; i++) {
    if (i > 0 && ai->FlagTbl[i] == kMoveFlag) ends.push_back(i);
    points.push_back({float(ai->VctrTbl[2 * i] + t.OffsetX()), float(ai->VctrTbl[2 * i + 1] + t.OffsetY())});
  }
  if (ai->Count > 0) ends.push_back(ai->Count);
  if (!f || f->points.empty()) return;
  const int base = int(points.size());
  const float dx = float(t.OffsetX()), dy = float(t.OffsetY());
  for (const PointF &p : f->points) points.push_back({p.x + dx, p.y + dy});
  for (int e : f->ends) ends.push_back(base + e);
  ends.push_back(int(points.size()));
}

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

// A float coordinate at the nearest pixel corner, within what the edge arithmetic takes.
int NearestCorner(float v) {
  if (!(v > -1e9f)) return v != v ? 0 : -1000000000;
  if (v > 1e9f) return 1000000000;
  return int(std::floor(v + 0.5f));
}

// Calls fn(from, to) for every edge of the float polygons, rounded to pixel corners.
template <class Fn> void ForEachFloatEdge(const FloatArea *f, int dx, int dy, Fn fn) {
  if (!f) return;
  const int n = int(f->points.size());
  for (size_t p = 0, start = 0; start < size_t(n); p++) {
    const size_t end = p < f->ends.size() ? size_t(f->ends[p]) : size_t(n);
    for (size_t i = start; i < end; i++) {
      const PointF a = f->points[i], b = f->points[i + 1 < end ? i + 1 : start];
      fn(NearestCorner(a.x) + dx, NearestCorner(a.y) + dy, NearestCorner(b.x) + dx, NearestCorner(b.y) + dy);
    }
    start = end;
  }
}

void Fill(const Target &t, const AreaInfo *ai, const FloatArea *f, ULONG pixel, bool nonzero) {
  thread_local Scratch s;
  s.edges.clear();
  auto addEdge = [](int x0, int y0, int x1, int y1) {
    int dir = 1;
    if (y0 == y1) return;  // horizontal edges cross no pixel centre row
    if (y0 > y1) {
      std::swap(x0, x1);
      std::swap(y0, y1);
      dir = -1;
    }
    s.edges.push_back({y0, y1, x0, y0, int64_t(x1) - x0, int64_t(y1) - y0, dir});
  };
  ForEachEdge(ai, t.OffsetX(), t.OffsetY(), addEdge);
  ForEachFloatEdge(f, t.OffsetX(), t.OffsetY(), addEdge);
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
    for (const Edge *e : s.active) s.xs.push_back({e->Crossing(y), e->dir});
    std::sort(s.xs.begin(), s.xs.end());
    // Pixels x with xs[i] <= x < xs[i+1] are inside where the winding left of xs[i + 1] is
    // odd (parity) or not zero.
    int winding = 0;
    for (size_t i = 0; i + 1 < s.xs.size(); i++) {
      winding += s.xs[i].dir;
      const bool inside = nonzero ? winding != 0 : (winding & 1) != 0;
      if (inside && s.xs[i].x < s.xs[i + 1].x) t.Span(y, s.xs[i].x, s.xs[i + 1].x - 1, pixel);
    }
  }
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
  DropFloatArea(ai);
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

LONG AreaMoveF(Interface *, RastPort *rp, float x, float y) { return AddFloatVertex(rp, x, y, true); }

LONG AreaDrawF(Interface *, RastPort *rp, float x, float y) { return AddFloatVertex(rp, x, y, false); }

// Fills what was gathered, outlines it when AREAOUTLINE is set, and empties the list
// (also when it fails for want of a TmpRas, so the next shape starts afresh).
LONG AreaEnd(Interface *, RastPort *rp) {
  AreaInfo *ai = rp ? rp->AreaInfo : nullptr;
  if (!ai) return -1;
  if (!rp->TmpRas) {
    ResetArea(ai);
    DropFloatArea(ai);
    return -1;
  }
  const Target t(rp);
  const FloatArea *f = FindFloatArea(ai);
  if (f && f->points.empty()) f = nullptr;
  const bool nonzero = rp->FillRule == RPFR_NONZERO;
  if (!t.Empty() && (ai->Count > 0 || f)) {
    const bool smooth = t.Smooth();
    if (smooth) {
      thread_local std::vector<PointF> points;
      thread_local std::vector<int> ends;
      GatherSmooth(t, ai, f, points, ends);
      FillSmooth(t, points.data(), ends.data(), int(ends.size()), SmoothColor(rp, rp->APenColor), nonzero);
      if (rp->Flags & AREAOUTLINE) {
        const ULONG outline = SmoothColor(rp, PixelColor(rp->OPenColor));
        for (size_t p = 0, start = 0; p < ends.size(); start = size_t(ends[p++]))
          for (size_t i = start; i < size_t(ends[p]); i++)
            LineSmooth(t, points[i], points[i + 1 < size_t(ends[p]) ? i + 1 : start], outline);
      }
    } else {
      Fill(t, ai, f, PixelColor(rp->APenColor), nonzero);
      if (rp->Flags & AREAOUTLINE) {
        const ULONG outline = PixelColor(rp->OPenColor);
        auto line = [&](int x0, int y0, int x1, int y1) { Line(t, x0, y0, x1, y1, outline); };
        ForEachEdge(ai, t.OffsetX(), t.OffsetY(), line);
        ForEachFloatEdge(f, t.OffsetX(), t.OffsetY(), line);
      }
    }
  }
  ResetArea(ai);
  DropFloatArea(ai);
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
