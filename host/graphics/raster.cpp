// Clipping and the pixel writers under every drawing call.
#include "raster.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <graphics/regions.h>

namespace host::gfx {

Target::Target(const RastPort *rp) {
  if (!rp || !rp->BitMap || !rp->BitMap->Pixels) return;
  bm_ = rp->BitMap;
  if ((bm_->Flags & BMF_ALPHA) && (bm_->Flags & BMF_ANTIALIAS)) alpha_ = bm_->Alpha;
  paint_ = rp->Paint;
  const Box bitmap{0, int(bm_->TopRow), int(bm_->Width) - 1, int(bm_->TopRow) + int(bm_->Height) - 1};
  const Layer *layer = rp->Layer;
  if (!layer) {
    Add(bitmap);
    return;
  }
  dx_ = layer->bounds.MinX;
  dy_ = layer->bounds.MinY;
  Box visible;
  const Box lb{layer->bounds.MinX, layer->bounds.MinY, layer->bounds.MaxX, layer->bounds.MaxY};
  if (!Intersect(lb, bitmap, &visible)) return;
  if (!layer->ClipRegion) {
    Add(visible);
    return;
  }
  // Region rectangles are disjoint (OrRectRegion keeps them so), hence so are these.
  for (const RegionRectangle *rr = layer->ClipRegion->RegionRectangle; rr; rr = rr->Next) {
    const Box r{rr->bounds.MinX + dx_, rr->bounds.MinY + dy_, rr->bounds.MaxX + dx_, rr->bounds.MaxY + dy_};
    Box c;
    if (Intersect(r, visible, &c)) Add(c);
  }
}

void Target::Add(const Box &b) {
  if (count_ == 0) {
    bounds_ = b;
  } else {
    bounds_ = {std::min(bounds_.x0, b.x0), std::min(bounds_.y0, b.y0), std::max(bounds_.x1, b.x1),
               std::max(bounds_.y1, b.y1)};
  }
  if (count_ < kInline) {
    inline_[count_++] = b;
    return;
  }
  if (spill_.empty()) spill_.assign(inline_, inline_ + kInline);
  spill_.push_back(b);
  rects_ = spill_.data();
  count_++;
}

void Target::Span(int y, int x0, int x1, ULONG pixel, UBYTE alpha) const {
  if (y < bounds_.y0 || y > bounds_.y1 || x1 < bounds_.x0 || x0 > bounds_.x1) return;
  ULONG *row = Row(y);
  UBYTE *alphaRow = AlphaRow(y);
  for (int i = 0; i < count_; i++) {
    const Box &r = rects_[i];
    if (y < r.y0 || y > r.y1) continue;
    const int a = std::max(x0, r.x0), b = std::min(x1, r.x1);
    if (a > b) continue;
    std::fill(row + a, row + b + 1, pixel);
    if (alphaRow) std::memset(alphaRow + a, alpha, size_t(b - a + 1));
  }
}

bool Target::Plot(int x, int y, ULONG pixel) const {
  for (int i = 0; i < count_; i++) {
    const Box &r = rects_[i];
    if (x >= r.x0 && x <= r.x1 && y >= r.y0 && y <= r.y1) {
      Row(y)[x] = pixel;
      if (UBYTE *alphaRow = AlphaRow(y)) alphaRow[x] = 255;
      return true;
    }
  }
  return false;
}

// Both end points set. Step i along the major axis puts the minor coordinate at
// round(i * dminor / dmajor), halves towards the end point; only the steps whose major
// coordinate lies in the clip bounds are walked, so lines far outside cost nothing.
void Line(const Target &t, int x0, int y0, int x1, int y1, ULONG pixel) {
  const Box &b = t.Bounds();
  if (t.Empty() || std::max(x0, x1) < b.x0 || std::min(x0, x1) > b.x1 || std::max(y0, y1) < b.y0 ||
      std::min(y0, y1) > b.y1)
    return;
  if (y0 == y1) {  // the common horizontal case as one span
    t.Span(y0, std::min(x0, x1), std::max(x0, x1), pixel);
    return;
  }
  const bool xMajor = std::abs(x1 - x0) >= std::abs(y1 - y0);
  const int m0 = xMajor ? x0 : y0, m1 = xMajor ? x1 : y1;
  const int n0 = xMajor ? y0 : x0, n1 = xMajor ? y1 : x1;
  const int lo = xMajor ? b.x0 : b.y0, hi = xMajor ? b.x1 : b.y1;
  const int sm = m1 > m0 ? 1 : -1, sn = n1 > n0 ? 1 : -1;
  const int64_t steps = std::abs(m1 - m0), dminor = std::abs(n1 - n0);
  const int64_t first = std::max<int64_t>(0, sm > 0 ? lo - m0 : m0 - hi);
  const int64_t last = std::min<int64_t>(steps, sm > 0 ? hi - m0 : m0 - lo);
  if (first > last) return;
  // minor offset q = floor((2 i dminor + steps) / (2 steps)), remainder r, stepped exactly.
  const int64_t den = 2 * steps;
  int64_t q = (2 * first * dminor + steps) / den, r = (2 * first * dminor + steps) % den;
  for (int64_t i = first; i <= last; i++) {
    const int m = m0 + sm * int(i), n = n0 + sn * int(q);
    if (xMajor) t.Plot(m, n, pixel);
    else t.Plot(n, m, pixel);
    r += 2 * dminor;
    if (r >= den) {
      r -= den;
      q++;
    }
  }
}

}  // namespace host::gfx
