// Gradient records (DDTAT_GRADIENT, DDTAT_GRADIENTGEOMETRY, DDTAT_GRADIENTSTOP) read into
// gradients, for every walk of the records: drawing, and saving as DR2D and as SVG.
#pragma once
#include <datatypes/drawingclass.h>
#include <graphics/paint.h>
#include "geometry.h"

// A gradient as its records give it.
struct Gradient {
  enum : ULONG { MAX_STOPS = 256, MAX_VALUES = 12 };
  ULONG kind = DDTGK_LINEAR, spread = DDTGS_PAD;
  // Linear: x1, y1, x2, y2; radial: cx, cy, fx, fy, r, fr; then the matrix a, b, c, d, e, f.
  float values[MAX_VALUES] = {};
  ULONG num_values = 0;
  GradientStop stops[MAX_STOPS] = {};
  ULONG num_stops = 0;

  ULONG points() const { return kind == DDTGK_RADIAL ? 6 : 4; }
  // The transform from the gradient to drawing units; the identity where no record said.
  void matrix(float m[6]) const;
  // The colour (0xAARRGGBB) at offset t, after the spread; 0 when there are no stops.
  ULONG colour_at(float t) const;
  // The stops' colours averaged (0xAARRGGBB), as a stand-in for the whole gradient.
  ULONG average() const;
  // For the host: the gradient mapped by the matrix pre (drawing units to where it is drawn).
  GradientPaint host_paint(const float pre[6]) const;
};

// The gradients in force for fills and outlines, fed every attribute record in order.
class PaintRecords {
 public:
  // Takes an attribute record: true when it was a gradient record (types 8 to 10). A colour
  // record ends both gradients; any record other than a gradient's own ends the one being
  // read.
  bool take(const ddtAttr &a);
  const Gradient *fill() const { return fill_on_ ? &slots_[0] : nullptr; }
  const Gradient *outline() const { return outline_on_ ? &slots_[1] : nullptr; }
  // The fill's gradient no longer in force (the outline's stays).
  void drop_fill() { fill_on_ = false; }

 private:
  Gradient slots_[2];  // fill, outline
  int reading_ = -1;   // the slot whose records are being read, or -1
  bool fill_on_ = false, outline_on_ = false;
};

// The ARGB colour of a gradient split into a drawing's colour value and an opacity (0-255).
inline ULONG rgb_of(ULONG argb) { return argb & 0xFFFFFFu; }
inline ULONG opacity_of(ULONG argb) { return argb >> 24; }
