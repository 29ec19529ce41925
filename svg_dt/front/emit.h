// The drawing's records: one size record, then per shape its attribute records (sent when
// they differ from those in force) and its steps ending with DDTP_END.
#pragma once
#include <cstdint>
#include "front.h"
#include "geometry.h"
#include "style.h"

namespace front {

// How one shape is drawn, in document units and record values.
struct ShapeStyle {
  uint32_t stroke = DRAWING_NOCOLOUR, fill = DRAWING_NOCOLOUR;
  uint32_t stroke_alpha = 255, fill_alpha = 255;  // 0 to 255
  float width = 1.0f;
  bool nonzero = true;
  Style::Cap cap = Style::butt;
  Style::Join join = Style::miter;
  float miterlimit = 4.0f;
};

class Emitter {
 public:
  explicit Emitter(Sink &sink) : sink_(sink) {}
  void size(double width, double height);
  // Sends the shape with its points mapped by m; false, sending nothing, when a mapped
  // point is not a finite float.
  bool shape(const Path &path, const Matrix &m, const ShapeStyle &style);

 private:
  Sink &sink_;
  // What a walk of the records starts with, and then what the last records set.
  float width_ = 1.0f;
  uint32_t stroke_alpha_ = 255, fill_alpha_ = 255;
  bool nonzero_ = false;
  ULONG line_style_ = DDTL_STYLE(DDTLC_BUTT, DDTLJ_MITRE);
  float miterlimit_ = 4.0f;
  std::vector<float> points_;
};

}  // namespace front
