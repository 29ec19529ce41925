// Regions: unions of rectangles, kept as a list of disjoint rectangles so that a clip
// to a region touches every pixel once.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "calls.h"

namespace host::gfx {

namespace {

bool Valid(const Rectangle &r) { return r.MinX <= r.MaxX && r.MinY <= r.MaxY; }

bool Overlaps(const Rectangle &a, const Rectangle &b) {
  return a.MinX <= b.MaxX && b.MinX <= a.MaxX && a.MinY <= b.MaxY && b.MinY <= a.MaxY;
}

// Appends to out the parts of r outside cut (at most four: above, below, left, right).
void Subtract(const Rectangle &r, const Rectangle &cut, std::vector<Rectangle> &out) {
  if (!Overlaps(r, cut)) {
    out.push_back(r);
    return;
  }
  const WORD top = std::max(r.MinY, cut.MinY), bottom = std::min(r.MaxY, cut.MaxY);
  if (r.MinY < cut.MinY) out.push_back({r.MinX, r.MinY, r.MaxX, WORD(cut.MinY - 1)});
  if (r.MaxY > cut.MaxY) out.push_back({r.MinX, WORD(cut.MaxY + 1), r.MaxX, r.MaxY});
  if (r.MinX < cut.MinX) out.push_back({r.MinX, top, WORD(cut.MinX - 1), bottom});
  if (r.MaxX > cut.MaxX) out.push_back({WORD(cut.MaxX + 1), top, r.MaxX, bottom});
}

}  // namespace

Region *NewRegion(Interface *) { return static_cast<Region *>(std::calloc(1, sizeof(Region))); }

// Adds the part of rect that the region does not cover yet. FALSE when out of memory
// (the region is then unchanged).
BOOL OrRectRegion(Interface *, Region *region, const Rectangle *rect) {
  if (!region || !rect) return FALSE;
  if (!Valid(*rect)) return TRUE;
  const bool wasEmpty = !region->RegionRectangle;
  std::vector<Rectangle> pieces{*rect}, rest;
  for (const RegionRectangle *rr = region->RegionRectangle; rr && !pieces.empty(); rr = rr->Next) {
    rest.clear();
    for (const Rectangle &p : pieces) Subtract(p, rr->bounds, rest);
    pieces.swap(rest);
  }
  std::vector<RegionRectangle *> nodes;
  for (size_t i = 0; i < pieces.size(); i++) {
    auto *n = static_cast<RegionRectangle *>(std::calloc(1, sizeof(RegionRectangle)));
    if (!n) {
      for (RegionRectangle *m : nodes) std::free(m);
      return FALSE;
    }
    n->bounds = pieces[i];
    nodes.push_back(n);
  }
  for (RegionRectangle *n : nodes) {  // push at the head
    n->Next = region->RegionRectangle;
    if (n->Next) n->Next->Prev = n;
    region->RegionRectangle = n;
  }
  Rectangle &b = region->bounds;
  if (wasEmpty) {
    b = *rect;
  } else {
    b = {std::min(b.MinX, rect->MinX), std::min(b.MinY, rect->MinY), std::max(b.MaxX, rect->MaxX),
         std::max(b.MaxY, rect->MaxY)};
  }
  return TRUE;
}

void ClearRegion(Interface *, Region *region) {
  if (!region) return;
  for (RegionRectangle *rr = region->RegionRectangle; rr;) {
    RegionRectangle *next = rr->Next;
    std::free(rr);
    rr = next;
  }
  region->RegionRectangle = nullptr;
  region->bounds = {0, 0, 0, 0};
}

void DisposeRegion(Interface *self, Region *region) {
  ClearRegion(self, region);
  std::free(region);
}

}  // namespace host::gfx
