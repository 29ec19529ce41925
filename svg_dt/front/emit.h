// The drawing's records: one size record, then per shape its attribute records (sent when
// they differ from those in force) and its steps ending with DDTP_END.
#pragma once
#include <cstdint>
#include "front.h"
#include "geometry.h"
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
  void begin_group(uint32_t opacity);
  void end_group();
  // A clip group: its shapes (each a path mapped by m, filled by its rule), then its content
  // up to end_group. Sent, like a group, with the first shape inside it; a clip without
  // shapes lets nothing through, and is sent so.
  void begin_clip();
  void clip_shape(const Path &path, const Matrix &m, bool nonzero);
  void end_clip_shapes();
  // A mask group: the mask's shapes (sent through shape() between these two calls), then
  // its content up to end_group.
  void begin_mask();
  void end_mask_shapes();
  // While measuring (box not null), shapes are not sent: their points, mapped by m and then
  // by to_box, widen *box (and, with outlines, as far as their outlines may reach beyond
  // them); groups, clips and masks begun and ended send nothing.
  void measure(Box *box, const Matrix &to_box, bool outlines = false) {
    measuring_ = box;
    to_box_ = to_box;
    outlines_ = outlines;
    measured_ = false;
  }
  bool measuring() const { return measuring_ != nullptr; }
  bool measured() const { return measured_; }  // a point was measured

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
  // Groups begun and not sent yet, each as the records that begin it.
  struct Record {
    bool poly;
    ddtAttr attr;
    ddtPolygon step;
  };
  std::vector<std::vector<Record>> pending_groups_;
  size_t open_groups_ = 0;  // sent, and not ended yet
  void send_pending();
  void record(const ddtAttr &a);
  void record(const ddtPolygon &p);
  Box *measuring_ = nullptr;
  Matrix to_box_;
  bool measured_ = false;  // measuring_ holds a point
  bool outlines_ = false;
};

}  // namespace front
