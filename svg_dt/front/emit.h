// The drawing's records: one size record, then per shape its attribute records (sent when
// they differ from those in force) and its steps ending with DDTP_END.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>
#include "front.h"
#include "geometry.h"
#include "image.h"
#include "paint.h"
#include "style.h"

namespace front {

// One record as the front end sent it.
struct Record {
  bool poly = false;
  ddtAttr attr{};
  ddtPolygon step{};
};

// A pattern as the drawing's records hold it: the tile and the transform (drawing units),
// then its content's records.
struct PatternRecords {
  std::vector<float> values;  // x, y, width, height, then the matrix a, b, c, d, e, f
  std::vector<Record> content;
};

// How one shape is drawn, in document units and record values.
struct ShapeStyle {
  uint32_t stroke = DRAWING_NOCOLOUR, fill = DRAWING_NOCOLOUR;
  uint32_t stroke_alpha = 255, fill_alpha = 255;  // 0 to 255
  float width = 1.0f;
  bool nonzero = true;
  // Gradients that paint the fill or the outline in place of its colour (which stands for
  // them where gradients are not drawn); their opacity is their stops', times the alpha above.
  const GradientRecords *fill_gradient = nullptr, *stroke_gradient = nullptr;
  // Patterns that paint them likewise.
  const PatternRecords *fill_pattern = nullptr, *stroke_pattern = nullptr;
  Style::Cap cap = Style::butt;
  Style::Join join = Style::miter;
  float miterlimit = 4.0f;
  // The pen's map (a, b, c, d) for an outline stroked in a space stretched one way more than
  // another: the linear part of the transform over the square root of its area scale.
  float pen[4] = {1.0f, 0.0f, 0.0f, 1.0f};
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
  // Records sent from here to end_capture() go into into instead of the sink, as if a walk of
  // the records began there; what is in force for the records sent before is kept apart and
  // in force again after. Captures nest.
  void capture(std::vector<Record> *into);
  void end_capture();

  // What the last records sent set, which later records need not repeat; a walk of the
  // records starts with the defaults here. A capture and a hold each keep a copy, to put
  // back in force when they end (a capture always, a hold when its records are dropped).
  struct State {
    float width = 1.0f;
    uint32_t stroke_alpha = 255, fill_alpha = 255;
    bool nonzero = false;
    ULONG line_style = DDTL_STYLE(DDTLC_BUTT, DDTLJ_MITRE);
    float miterlimit = 4.0f;
    float pen[4] = {1.0f, 0.0f, 0.0f, 1.0f};
  };

  // Records gathered instead of sent, with the bounding box of their points in the units
  // that to_user maps drawing units to (a filter's content, whose records wait for its
  // region). Holds nest.
  struct Held {
    std::vector<ddtAttr> attrs;
    std::vector<ddtPolygon> polys;
    std::vector<bool> is_poly;  // the records in order: attrs and polys interleaved
    Matrix to_user;
    Box bbox;
    bool any = false;  // a point was sent
    std::vector<std::vector<Record>> outer_groups;  // groups begun before, not yet sent
    State in_force;  // what was in force when the hold began
  };
  void begin_hold(const Matrix &to_user);
  Held end_hold();
  // The gathered records sent inside a filtered group begun by head (and ended here), or,
  // with head empty, dropped as if never drawn.
  void release(Held &&held, const std::vector<ddtAttr> &head);
  void release(Held &&held, const std::vector<Record> &head);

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
  // An image: its pixel (x, y) at m(x, y) in document units, the part of it from (part[0],
  // part[1]) to (part[2], part[3]), in its pixels, drawn, opacity 0 to 255. False, sending
  // nothing, when the placement is no finite floats. box, when given, is what counts for
  // bounding boxes in place of the part (x0, y0, x1, y1 in its pixels).
  bool image(const Pixels &pixels, const Matrix &m, const double part[4], bool pixelated, uint32_t opacity,
             const double *box = nullptr);

 private:
  void attr(const ddtAttr &a);
  void poly(const ddtPolygon &p);
  void note_point(Point drawing);  // a point sent, for the holds' bounding boxes
  std::vector<Held> holds_;
  // Sends to the sink, or to the capture open.
  struct Capture : Sink {
    Sink &sink;
    std::vector<Record> *into;
    Capture(Sink &s, std::vector<Record> *records) : sink(s), into(records) {}
    void size(const ddtSize &) override {}
    void attr(const ddtAttr &record) override { into->push_back({false, record, {}}); }
    void poly(const ddtPolygon &record) override { into->push_back({true, {}, record}); }
    void diagnostic(Diagnostic kind, const char *detail) override { sink.diagnostic(kind, detail); }
  };
  struct InForce {
    State in_force;
    std::vector<std::vector<Record>> pending_groups;
    size_t open_groups;
    Sink *out;
    std::vector<Held> holds;
  };
  void pattern(const PatternRecords &p, bool outline);
  Sink &sink_;
  Sink *out_ = &sink_;
  std::vector<InForce> saved_;
  std::vector<std::unique_ptr<Capture>> captures_;
  State in_force_;
  std::vector<float> points_;
  void gradient(const GradientRecords &g, bool outline);
  // Groups begun and not sent yet, each as the records that begin it.
  std::vector<std::vector<Record>> pending_groups_;
  size_t open_groups_ = 0;  // sent, and not ended yet
  void send_pending();
  void record(const ddtAttr &a);
  void record(const ddtPolygon &p);
  Box *measuring_ = nullptr;
  Matrix to_box_;
  bool measured_ = false;  // measuring_ holds a point
  bool outlines_ = false;
  void measure_points(double reach);
};

}  // namespace front
