// The drawing's records: one size record, then per shape its attribute records (sent when
// they differ from those in force) and its steps ending with DDTP_END.
#pragma once
#include <cstdint>
#include "front.h"
#include "geometry.h"
#include "image.h"
#include "paint.h"
#include "style.h"

namespace front {

// How one shape is drawn, in document units and record values.
struct ShapeStyle {
  uint32_t stroke = DRAWING_NOCOLOUR, fill = DRAWING_NOCOLOUR;
  uint32_t stroke_alpha = 255, fill_alpha = 255;  // 0 to 255
  float width = 1.0f;
  bool nonzero = true;
  // Gradients that paint the fill or the outline in place of its colour (which stands for
  // them where gradients are not drawn); their opacity is their stops', times the alpha above.
  const GradientRecords *fill_gradient = nullptr, *stroke_gradient = nullptr;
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
  // A group drawn as one picture and blended by its opacity (0 to 255), and its end. A
  // group is sent with the first shape inside it: one without shapes sends nothing.
  void begin_group(uint32_t opacity) { pending_groups_.push_back(opacity); }
  void end_group();
  // An image: its pixel (x, y) at m(x, y) in document units, the part of it from (part[0],
  // part[1]) to (part[2], part[3]), in its pixels, drawn, opacity 0 to 255. False, sending
  // nothing, when the placement is no finite floats.
  bool image(const Pixels &pixels, const Matrix &m, const double part[4], bool pixelated, uint32_t opacity);

 private:
  Sink &sink_;
  // What a walk of the records starts with, and then what the last records set.
  float width_ = 1.0f;
  uint32_t stroke_alpha_ = 255, fill_alpha_ = 255;
  bool nonzero_ = false;
  ULONG line_style_ = DDTL_STYLE(DDTLC_BUTT, DDTLJ_MITRE);
  float miterlimit_ = 4.0f;
  std::vector<float> points_;
  void gradient(const GradientRecords &g, bool outline);
  void open_groups();
  std::vector<uint32_t> pending_groups_;  // begun, and not sent yet
  size_t open_groups_ = 0;                // sent, and not ended yet
};

}  // namespace front
