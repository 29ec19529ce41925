// The host's side of RPTAG_Paint and RPTAG_BeginLayer: a gradient made ready for drawing
// (its colours looked up in a table, its matrix inverted), and the layers of a RastPort.
#pragma once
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

}  // namespace host::gfx

struct SmoothPaint {
  host::gfx::GradientColours colours;
  bool none = false;  // a paint that paints nothing (see GradientColours::Prepare)
};

namespace host::gfx {

// RPTAG_Paint, RPTAG_BeginLayer, RPTAG_EndLayer, RPTAG_LayerBounds, RPTAG_BeginMask and
// RPTAG_EndMask.
void SetPaint(RastPort *rp, const GradientPaint *paint);
void BeginLayer(RastPort *rp, ULONG opacity);
void EndLayer(RastPort *rp);
void SetLayerBounds(RastPort *rp, const Rectangle *bounds);
void BeginMask(RastPort *rp);
void EndMask(RastPort *rp);

}  // namespace host::gfx
