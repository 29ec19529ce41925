// The host's side of RPTAG_Paint and RPTAG_BeginLayer: a gradient or image made ready for
// drawing (a gradient's colours looked up in a table, the matrix inverted), and the layers
// of a RastPort.
#pragma once
#include <graphics/filter.h>
#include <graphics/paint.h>
#include <graphics/rastport.h>

namespace host::gfx {

class Target;

// Colours of a gradient along a row of pixels.
class GradientColours {
 public:
  // False when the paint cannot be drawn (a matrix that flattens everything to a line, or
  // values that are no numbers): the fill then paints nothing.
  bool Prepare(const GradientPaint &paint);
  // The colours (0xAARRGGBB) of pixels x0 to x1 of row y, in RastPort coordinates.
  void Row(int y, int x0, int x1, ULONG *out) const;

  static constexpr int kTable = 1024;

 private:
  ULONG At(float gx, float gy) const;
  ULONG Lookup(float t) const;  // after the spread

  ULONG kind_ = GPK_LINEAR, spread_ = GPS_PAD;
  float inverse_[6] = {1, 0, 0, 1, 0, 0};  // RastPort to gradient space
  // Linear: t = dx * gx + dy * gy + d0. Radial: the two circles.
  float dx_ = 0, dy_ = 0, d0_ = 0;
  float cx_ = 0, cy_ = 0, r_ = 0, fx_ = 0, fy_ = 0, fr_ = 0;
  bool single_ = false;  // a linear gradient of two equal points: the last colour
  ULONG table_[kTable] = {};
};

// Colours of an image paint along a row of pixels.
class ImageColours {
 public:
  // False when the paint cannot be drawn (no pixels, a size out of range, a matrix that
  // flattens everything to a line or values that are no numbers): nothing is painted.
  bool Prepare(const ImagePaint &paint);
  // The colours (0xAARRGGBB, not premultiplied) of pixels x0 to x1 of row y, in RastPort
  // coordinates.
  void Row(int y, int x0, int x1, ULONG *out) const;

 private:
  ULONG Smooth(float u, float v) const;
  ULONG Nearest(float u, float v) const;
  // The premultiplied pixel (i, j), after wrapping or clamping into the image.
  ULONG Pixel(int i, int j) const { return pixels_[size_t(j) * modulo_ + size_t(i)]; }

  const ULONG *pixels_ = nullptr;
  int width_ = 0, height_ = 0;
  size_t modulo_ = 0;
  bool repeat_ = false, pixelated_ = false;
  float inverse_[6] = {1, 0, 0, 1, 0, 0};  // RastPort to image space
};

// The paint of a RastPort, whichever kind it is.
class PaintColours {
 public:
  bool Prepare(const GradientPaint &paint) {
    image_ = false;
    return gradient_.Prepare(paint);
  }
  bool Prepare(const ImagePaint &paint) {
    image_ = true;
    return picture_.Prepare(paint);
  }
  void Row(int y, int x0, int x1, ULONG *out) const {
    if (image_) picture_.Row(y, x0, x1, out);
    else gradient_.Row(y, x0, x1, out);
  }

 private:
  bool image_ = false;
  GradientColours gradient_;
  ImageColours picture_;
};

}  // namespace host::gfx

struct amiga::SmoothPaint {
  host::gfx::PaintColours colours;
  bool none = false;  // a paint that paints nothing (see GradientColours::Prepare)
};

namespace host::gfx {

// RPTAG_Paint, RPTAG_BeginLayer, RPTAG_EndLayer, RPTAG_LayerBounds, RPTAG_BeginMask and
// RPTAG_EndMask.
void SetPaint(RastPort *rp, const void *paint);  // a GradientPaint or an ImagePaint
void BeginLayer(RastPort *rp, ULONG opacity);
void EndLayer(RastPort *rp);
void SetLayerBounds(RastPort *rp, const Rectangle *bounds);
void BeginMask(RastPort *rp);
void EndMask(RastPort *rp);
// RPTAG_BeginFilter, RPTAG_FilterPass and RPTAG_EndFilter (filter.cpp).
void BeginFilter(RastPort *rp, const FilterProgram *program);
void FilterPass(RastPort *rp);
ULONG FilterPasses(const RastPort *rp);
void EndFilter(RastPort *rp);

}  // namespace host::gfx
