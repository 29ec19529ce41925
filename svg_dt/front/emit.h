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
  void begin_group(uint32_t opacity) { pending_groups_.push_back(opacity); }
  void end_group();

  // Records gathered instead of sent, with the bounding box of their points in the units
  // that to_user maps drawing units to (a filter's content, whose records wait for its
  // region). Captures nest.
  struct Capture {
    std::vector<ddtAttr> attrs;
    std::vector<ddtPolygon> polys;
    std::vector<bool> is_poly;  // the records in order: attrs and polys interleaved
    Matrix to_user;
    Box bbox;
    bool any = false;  // a point was sent
    std::vector<uint32_t> outer_groups;  // groups begun before, not yet sent
    // What was in force when the capture began.
    float width;
    uint32_t stroke_alpha, fill_alpha;
    bool nonzero;
    ULONG line_style;
    float miterlimit;
  };
  void begin_capture(const Matrix &to_user);
  Capture end_capture();
  // The gathered records sent inside a filtered group begun by head (and ended here), or,
  // with head empty, dropped as if never drawn.
  void release(Capture &&capture, const std::vector<ddtAttr> &head);

 private:
  void attr(const ddtAttr &a);
  void poly(const ddtPolygon &p);
  void send_groups();
  void note_point(Point drawing);  // a point sent, for the captures' bounding boxes
  Sink &sink_;
  std::vector<Capture> captures_;
  // What a walk of the records starts with, and then what the last records set.
  float width_ = 1.0f;
  uint32_t stroke_alpha_ = 255, fill_alpha_ = 255;
  bool nonzero_ = false;
  ULONG line_style_ = DDTL_STYLE(DDTLC_BUTT, DDTLJ_MITRE);
  float miterlimit_ = 4.0f;
  std::vector<float> points_;
  void gradient(const GradientRecords &g, bool outline);
  std::vector<uint32_t> pending_groups_;  // begun, and not sent yet
  size_t open_groups_ = 0;                // sent, and not ended yet
};

}  // namespace front
