// What the drawing calls share: the pixels a RastPort reaches and the rectangles that
// drawing through it may touch, both in bitmap coordinates.
#pragma once
#include <algorithm>
#include <vector>
#include <graphics/clip.h>
#include <graphics/rastport.h>

namespace host::gfx {

// Inclusive rectangle in bitmap coordinates; wider than WORD so that a layer offset
// added to a RastPort coordinate cannot wrap.
struct Box {
  int x0, y0, x1, y1;
};

// The overlap of a and b in *out; false when they do not overlap.
inline bool Intersect(const Box &a, const Box &b, Box *out) {
  *out = {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
  return out->x0 <= out->x1 && out->y0 <= out->y1;
}

// A colour as it is stored in a pixel: red, green and blue of the pen, always opaque.
inline ULONG PixelColor(ULONG argb) { return 0xFF000000u | (argb & 0x00FFFFFFu); }
// A pen colour for the smooth fills: its top byte is the RastPort's pen opacity.
inline ULONG SmoothColor(const RastPort *rp, ULONG argb) {
  return ULONG(255u - rp->PenClear) << 24 | (argb & 0x00FFFFFFu);
}

// The drawing target of one call: bitmap, RastPort-to-bitmap offset and the disjoint
// rectangles drawing is clipped to (the bitmap; within a layer, its bounds and the
// rectangles of its clip region).
class Target {
 public:
  explicit Target(const RastPort *rp);
  Target(const Target &) = delete;  // rects_ may point into the object itself
  Target &operator=(const Target &) = delete;

  bool Empty() const { return count_ == 0; }
  bool Smooth() const { return bm_ && (bm_->Flags & BMF_ANTIALIAS); }
  const Box &Bounds() const { return bounds_; }  // encloses all clip rectangles
  bool OneRectangle() const { return count_ == 1; }  // the clip is its bounds
  // The RastPort's paint (RPTAG_Paint), or NULL for its pen colour.
  const SmoothPaint *Paint() const { return paint_; }
  int OffsetX() const { return dx_; }
  int OffsetY() const { return dy_; }

  // Fills pixels x0..x1 (inclusive, bitmap coordinates) of row y, clipped, and sets their
  // alpha (when the bitmap has an alpha plane).
  void Span(int y, int x0, int x1, ULONG pixel, UBYTE alpha = 255) const;
  // Sets one pixel (bitmap coordinates), opaque, if it is inside the clip; false otherwise.
  bool Plot(int x, int y, ULONG pixel) const;
  // The pixels of row y (bitmap coordinates), for drawing within the clip.
  ULONG *RowPixels(int y) const { return Row(y); }
  // The alpha plane's bytes of row y (bitmap coordinates), or NULL when the bitmap has none.
  UBYTE *AlphaRow(int y) const {
    return alpha_ ? alpha_ + size_t(y - bm_->TopRow) * (bm_->BytesPerRow / 4) : nullptr;
  }
  // Calls fn(row, a, b) for each clipped part a..b (inclusive) of x0..x1 on row y, row
  // pointing at the pixels of row y.
  template <class Fn> void ForEachPart(int y, int x0, int x1, Fn fn) const {
    if (y < bounds_.y0 || y > bounds_.y1 || x1 < bounds_.x0 || x0 > bounds_.x1) return;
    ULONG *row = Row(y);
    for (int i = 0; i < count_; i++) {
      const Box &r = rects_[i];
      if (y < r.y0 || y > r.y1) continue;
      const int a = x0 > r.x0 ? x0 : r.x0, b = x1 < r.x1 ? x1 : r.x1;
      if (a <= b) fn(row, a, b);
    }
  }

 private:
  void Add(const Box &b);
  ULONG *Row(int y) const { return bm_->Pixels + size_t(y - bm_->TopRow) * (bm_->BytesPerRow / 4); }

  BitMap *bm_ = nullptr;
  UBYTE *alpha_ = nullptr;  // the bitmap's alpha plane, if it has one
  const SmoothPaint *paint_ = nullptr;
  int dx_ = 0, dy_ = 0;
  Box bounds_{0, 0, -1, -1};
  // Most drawing has one or a few rectangles: keep those inline, spill beyond.
  static constexpr int kInline = 8;
  Box inline_[kInline];
  std::vector<Box> spill_;
  const Box *rects_ = inline_;
  int count_ = 0;
};

// A line in bitmap coordinates, both end points drawn.
void Line(const Target &t, int x0, int y0, int x1, int y1, ULONG pixel);

// Smooth edges (smooth.cpp), for bitmaps with BMF_ANTIALIAS.
struct PointF {
  float x, y;
};
// Fills the polygons (each closed; ends[i] is one past the last point of polygon i) by the
// even-odd rule (or the nonzero rule), every pixel blended by the share of it that lies
// inside, times the opacity in the top byte of pixel (0xFF: opaque).
void FillSmooth(const Target &t, const PointF *points, const int *ends, int polygons, ULONG pixel,
                bool nonzero = false);
// A line one pixel wide centred on the segment between the two pixel corners, its ends
// reaching half a pixel beyond them so that lines joined end to end leave no notch.
void LineSmooth(const Target &t, int x0, int y0, int x1, int y1, ULONG pixel);
void LineSmooth(const Target &t, PointF from, PointF to, ULONG pixel);

}  // namespace host::gfx
