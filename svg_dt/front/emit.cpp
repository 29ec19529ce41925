// Records to the sink.
#include "emit.h"
#include <algorithm>
#include <cmath>
#include <algorithm>
#include <cstring>

namespace front {

// Goes straight to sink_, past any hold or capture, so it is neither kept back nor dropped with a
// group.
void Emitter::size(double width, double height) {
  sink_.size({DDTM_SETSIZE, 0.0f, static_cast<float>(width), 0.0f, static_cast<float>(height)});
}

namespace {
// The float's bit pattern as an integer, for records whose data fields are integers: 1.0f becomes
// 0x3F800000, not 1. The copy avoids reading a float through a pointer of another type.
ULONG bits(float v) {
  ULONG b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}
}  // namespace

// A gradient's records: its head, its values two by two, its stops.
void Emitter::gradient(const GradientRecords &g, bool outline) {
  attr({DDTM_ADDATTR, DDTAT_GRADIENT, g.head | (outline ? ULONG{DDTGF_OUTLINE} : 0), ULONG(g.stops.size())});
  // Six values make three records. The bound i + 1 keeps the pair inside the vector, so an odd
  // last value would not be sent.
  for (size_t i = 0; i + 1 < g.values.size(); i += 2)
    attr({DDTM_ADDATTR, DDTAT_GRADIENTGEOMETRY, bits(g.values[i]), bits(g.values[i + 1])});
  for (const GradientRecords::Stop &s : g.stops) attr({DDTM_ADDATTR, DDTAT_GRADIENTSTOP, bits(s.offset), s.argb});
}

// A pattern's records: its head, its values two by two, its content, its end.
void Emitter::pattern(const PatternRecords &p, bool outline) {
  attr({DDTM_ADDATTR, DDTAT_PATTERN, outline ? ULONG{DDTGF_OUTLINE} : 0, 0});
  for (size_t i = 0; i + 1 < p.values.size(); i += 2)
    attr({DDTM_ADDATTR, DDTAT_PATTERNGEOMETRY, bits(p.values[i]), bits(p.values[i + 1])});
  // Replayed through poly and attr, so the content lands in the innermost hold when there is one,
  // in order with the records around it.
  for (const Record &r : p.content) {
    if (r.poly) poly(r.step);
    else attr(r.attr);
  }
  attr({DDTM_ADDATTR, DDTAT_PATTERNEND, 0, 0});
}

// Redirects output into a vector until end_capture. The content starts from a default State and
// with no groups, so its records do not rely on what was in force outside. Captures may nest, each
// saving the state of the one around it; into must outlive the capture.
void Emitter::capture(std::vector<Record> *into) {
  // A pattern's content goes to its capture, not to the holds begun outside it.
  saved_.push_back({in_force_, pending_groups_, open_groups_, out_, std::move(holds_)});
  // A moved-from vector has no guaranteed content, so it is emptied explicitly.
  holds_.clear();
  // Held by pointer so that out_ stays valid when a nested capture makes captures_ grow.
  captures_.push_back(std::make_unique<Capture>(sink_, into));
  out_ = captures_.back().get();
  in_force_ = State{};
  pending_groups_.clear();
  open_groups_ = 0;
}

void Emitter::end_capture() {
  if (saved_.empty()) return;
  // Groups left open are closed before out_ is put back, so that their end records belong to the
  // captured content.
  while (open_groups_) {
    open_groups_--;
    attr({DDTM_ADDATTR, DDTAT_GROUPEND, 0, 0});
  }
  InForce &s = saved_.back();
  in_force_ = s.in_force;
  holds_ = std::move(s.holds);
  pending_groups_ = std::move(s.pending_groups);
  open_groups_ = s.open_groups;
  out_ = s.out;
  saved_.pop_back();
  // Last, when out_ no longer points at this capture.
  captures_.pop_back();
}

// The single way out for attributes: into the innermost hold, or to out_ when none is begun.
// is_poly remembers how attributes and polygons alternate, since they are kept in two separate
// vectors.
void Emitter::attr(const ddtAttr &a) {
  if (holds_.empty()) return out_->attr(a);
  holds_.back().attrs.push_back(a);
  holds_.back().is_poly.push_back(false);
}

void Emitter::poly(const ddtPolygon &p) {
  if (holds_.empty()) return out_->poly(p);
  holds_.back().polys.push_back(p);
  holds_.back().is_poly.push_back(true);
}

// Widens the box of every hold in progress, not just the innermost, as a point inside an inner
// hold is inside the outer ones too. Each box is in the space its own to_user leads to.
void Emitter::note_point(Point drawing) {
  for (Held &c : holds_) {
    const Point q = apply(c.to_user, drawing);
    // The first point makes the box, so the default corners never count towards it.
    if (!c.any) c.bbox = {q.x, q.y, q.x, q.y};
    c.bbox = {std::min(c.bbox.x0, q.x), std::min(c.bbox.y0, q.y), std::max(c.bbox.x1, q.x), std::max(c.bbox.y1, q.y)};
    c.any = true;
  }
}

// Starts keeping records back until their extent is known. Groups pending outside are set aside,
// so a shape inside sends only groups begun within the hold; in_force_ is remembered in case the
// content is dropped.
void Emitter::begin_hold(const Matrix &to_user) {
  Held c;
  c.to_user = to_user;
  c.outer_groups.swap(pending_groups_);
  c.in_force = in_force_;
  holds_.push_back(std::move(c));
}

// Needs a hold in progress. It sends nothing: the caller reads the box and passes the result to
// release, which settles what is in force.
Emitter::Held Emitter::end_hold() {
  Held c = std::move(holds_.back());
  holds_.pop_back();
  pending_groups_ = c.outer_groups;
  return c;
}

void Emitter::release(Held &&c, const std::vector<ddtAttr> &head) {
  std::vector<Record> records;
  for (const ddtAttr &a : head) records.push_back({false, a, {}});
  release(std::move(c), records);
}

// Call it after end_hold, so that the records go to the next hold outwards or to out_. As one
// group end is always added, a head that is not empty has to open exactly one group.
void Emitter::release(Held &&c, const std::vector<Record> &head) {
  if (head.empty()) {  // nothing was sent: what is in force is what was before
    in_force_ = c.in_force;
    return;
  }
  // The groups around the hold must open before its head.
  send_pending();
  for (const Record &r : head) {
    if (r.poly) poly(r.step);
    else attr(r.attr);
  }
  // Merges the two vectors back into the order of arrival: for false, true, true, false it sends
  // attrs[0], polys[0], polys[1], attrs[1].
  size_t a = 0, p = 0;
  for (bool is_poly : c.is_poly) {
    if (is_poly) poly(c.polys[p++]);
    else attr(c.attrs[a++]);
  }
  attr({DDTM_ADDATTR, DDTAT_GROUPEND, 0, 0});
}

// Nothing is sent yet: the group waits in pending_groups_ until something is drawn in it, and an
// empty one vanishes in end_group. While measuring, the entry is still added, though without a
// record, so that end_group has one to remove.
void Emitter::begin_group(uint32_t opacity) {
  pending_groups_.emplace_back();
  record(ddtAttr{DDTM_ADDATTR, DDTAT_GROUP, opacity, 0});
}

void Emitter::begin_clip() {
  pending_groups_.emplace_back();
  record(ddtAttr{DDTM_ADDATTR, DDTAT_CLIPPATH, 0, 0});
}

void Emitter::begin_mask() {
  pending_groups_.emplace_back();
  record(ddtAttr{DDTM_ADDATTR, DDTAT_MASK, 0, 0});
}

// If a shape of the mask was drawn, the group has already been sent and this record follows it;
// with none, it waits with the group.
void Emitter::end_mask_shapes() { record(ddtAttr{DDTM_ADDATTR, DDTAT_MASKEND, 0, 0}); }
void Emitter::end_clip_shapes() { record(ddtAttr{DDTM_ADDATTR, DDTAT_CLIPPATHEND, 0, 0}); }

// A record of the innermost group begun: kept with it while it is not sent, sent otherwise.
void Emitter::record(const ddtAttr &a) {
  if (measuring_) return;
  // Clip shapes take this path, so a clip does not by itself cause its group to be sent.
  if (!pending_groups_.empty()) pending_groups_.back().push_back({false, a, {}});
  else attr(a);
}
void Emitter::record(const ddtPolygon &p) {
  if (measuring_) return;
  if (!pending_groups_.empty()) pending_groups_.back().push_back({true, {}, p});
  else poly(p);
}

void Emitter::clip_shape(const Path &path, const Matrix &m, bool nonzero) {
  if (measuring_) return;
  // Every point mapped first: a shape is sent whole or not at all.
  points_.clear();
  for (const Step &s : path) {
    const int n = s.kind == Step::curve ? 3 : s.kind == Step::close ? 0 : 1;
    for (int i = 0; i < n; i++) {
      const Point p = apply(m, s.p[i]);
      const float x = static_cast<float>(p.x), y = static_cast<float>(p.y);
      // Tested after narrowing, since a finite double can be too large for a float. Nothing has
      // been recorded yet, so returning drops the shape whole.
      if (!std::isfinite(x) || !std::isfinite(y)) return;
      points_.push_back(x);
      points_.push_back(y);
    }
  }
  record(ddtAttr{DDTM_ADDATTR, DDTAT_FILLRULE, nonzero ? ULONG{DDTFR_NONZERO} : ULONG{DDTFR_EVENODD}, 0});
  // In no colour, like any shape that paints nothing: the platform's drawing, which passes
  // the clip records over, draws nothing of it.
  record(ddtAttr{DDTM_ADDATTR, DDTAT_COLOURS, DRAWING_NOCOLOUR, DRAWING_NOCOLOUR});
  ddtPolygon step = {DDTM_ADDPOLY, 0, 0, 0, 0, 0, 0, 0};
  // The coordinate fields in the order of points_, so a curve fills all six and a move or line the
  // first two.
  float *const fields[6] = {&step.ddtp_PosX,  &step.ddtp_PosY,  &step.ddtp_PosX2,
                            &step.ddtp_PosY2, &step.ddtp_PosX3, &step.ddtp_PosY3};
  size_t k = 0;
  for (const Step &s : path) {
    step.ddtp_Type = s.kind == Step::move ? DDTP_MOVE : s.kind == Step::line ? DDTP_LINE
                   : s.kind == Step::curve ? DDTP_CURVE : DDTP_CLOSE;
    const int n = s.kind == Step::curve ? 3 : s.kind == Step::close ? 0 : 1;
    for (int i = 0; i < 2 * n; i++) *fields[i] = points_[k++];
    record(step);
  }
  step.ddtp_Type = DDTP_END;
  record(step);
}

// Sends the waiting groups outermost first. Afterwards each owes a group end, hence the count in
// open_groups_. As all are sent together, a pending group always lies inside the open ones.
void Emitter::send_pending() {
  for (const std::vector<Record> &group : pending_groups_)
    for (const Record &r : group) {
      if (r.poly) poly(r.step);
      else attr(r.attr);
    }
  open_groups_ += pending_groups_.size();
  pending_groups_.clear();
}

void Emitter::end_group() {
  // Pending groups are the inner ones, so they end first, leaving no trace in the output. A call
  // with no group begun does nothing.
  if (!pending_groups_.empty()) {
    pending_groups_.pop_back();
  } else if (open_groups_) {
    open_groups_--;
    attr({DDTM_ADDATTR, DDTAT_GROUPEND, 0, 0});
  }
}

// The groups begun and waiting for something inside them.
bool Emitter::image(const Pixels &pixels, const Matrix &m, const double part[4], bool pixelated, uint32_t opacity,
                    const double *box) {
  const double values[10] = {m.a, m.b, m.c, m.d, m.e, m.f, part[0], part[1], part[2], part[3]};
  float geometry[10];
  // Checked before any record goes out, so a false return leaves the output and the pending groups
  // untouched.
  for (int i = 0; i < 10; i++) {
    geometry[i] = static_cast<float>(values[i]);
    if (!std::isfinite(geometry[i])) return false;
  }
  // Its corners: the part drawn (or the box given), placed.
  points_.clear();
  const double *corners = box ? box : part;
  // Pairs both x values with both y values: {10, 20, 110, 70} gives (10,20), (10,70), (110,20),
  // (110,70). All four are needed because a rotation or skew can make any of them the extreme one.
  for (const double *corner : {corners, corners + 2})
    for (const double y : {corners[1], corners[3]}) {
      const Point p = apply(m, {corner[0], y});
      points_.push_back(static_cast<float>(p.x));
      points_.push_back(static_cast<float>(p.y));
    }
  if (measuring_) {
    measure_points(0);
    return true;
  }
  send_pending();
  for (size_t i = 0; i + 1 < points_.size(); i += 2) note_point({points_[i], points_[i + 1]});
  // The fill opacity in force is the image's; the outline's stays as it is.
  if (opacity != in_force_.fill_alpha) {
    in_force_.fill_alpha = opacity;
    attr({DDTM_ADDATTR, DDTAT_OPACITY, in_force_.stroke_alpha, in_force_.fill_alpha});
  }
  attr({DDTM_ADDATTR, DDTAT_IMAGE, pixels.width | (pixelated ? ULONG{DDTIF_PIXELATED} : 0), pixels.height});
  for (int i = 0; i < 10; i += 2)
    attr({DDTM_ADDATTR, DDTAT_IMAGEGEOMETRY, bits(geometry[i]), bits(geometry[i + 1])});
  const std::vector<uint32_t> &argb = pixels.argb;
  // Two pixels to a record, the last filled up with 0 when the count is odd: three pixels make two
  // records.
  for (size_t i = 0; i < argb.size(); i += 2)
    attr({DDTM_ADDATTR, DDTAT_IMAGEPIXELS, argb[i], i + 1 < argb.size() ? argb[i + 1] : 0});
  return true;
}

// While measuring: the points in points_ (drawing units), each as far as reach beyond it
// either way, widen the box.
void Emitter::measure_points(double reach) {
  // The reach is added in drawing units, before to_box_ maps the point, so it is scaled and turned
  // along with it.
  auto add = [&](double x, double y) {
    const Point p = apply(to_box_, {x, y});
    if (!measured_) *measuring_ = {p.x, p.y, p.x, p.y};
    measuring_->x0 = std::min(measuring_->x0, p.x);
    measuring_->y0 = std::min(measuring_->y0, p.y);
    measuring_->x1 = std::max(measuring_->x1, p.x);
    measuring_->y1 = std::max(measuring_->y1, p.y);
    measured_ = true;
  };
  for (size_t i = 0; i + 1 < points_.size(); i += 2) {
    // The corners of a square round the point: (10,5) with a reach of 2 gives (8,3), (8,7),
    // (12,3), (12,7). A reach of 0 gives the point itself four times.
    for (const double dx : {-reach, reach})
      for (const double dy : {-reach, reach}) add(points_[i] + dx, points_[i + 1] + dy);
  }
}

// Sends a path with just those style records that differ from in_force_, which must be updated
// with each one sent or later shapes would leave out records they need. Returns false, with
// nothing sent, when a mapped coordinate does not fit a float.
bool Emitter::shape(const Path &path, const Matrix &m, const ShapeStyle &style) {
  // Every point mapped first: a shape is sent whole or not at all.
  points_.clear();
  for (const Step &s : path) {
    const int n = s.kind == Step::curve ? 3 : s.kind == Step::close ? 0 : 1;
    for (int i = 0; i < n; i++) {
      const Point p = apply(m, s.p[i]);
      const float x = static_cast<float>(p.x), y = static_cast<float>(p.y);
      if (!std::isfinite(x) || !std::isfinite(y)) return false;
      points_.push_back(x);
      points_.push_back(y);
    }
  }
  if (measuring_) {
    // With outlines: as far as a mitre or a square cap can reach past the points.
    double reach = 0;
    if (outlines_ && style.stroke != DRAWING_NOCOLOUR)
      reach = style.width / 2 * std::max(style.join == Style::miter ? double(style.miterlimit) : 1.0, 1.5);
    // For a width of 4, a mitre join with limit 4 reaches 2 * 4 = 8 and a round join 2 * 1.5 = 3.
    // The 1.5 covers the corner of a square cap, about 1.41 half widths away. Control points are
    // measured too: a cubic stays within their hull, so the box may be larger than the curve but
    // not smaller.
    measure_points(reach);
    return true;
  }
  // Before the style records, so that they fall inside the groups.
  send_pending();
  for (size_t i = 0; i + 1 < points_.size(); i += 2) note_point({points_[i], points_[i + 1]});
  // A shape without an outline leaves the width as it was, so the next outlined shape compares
  // with what was really sent.
  if (style.stroke != DRAWING_NOCOLOUR && style.width != in_force_.width) {
    in_force_.width = style.width;
    ddtAttr a = {DDTM_ADDATTR, DDTAT_LINEWIDTH, 0, 0};
    std::memcpy(&a.ddta_Data, &in_force_.width, sizeof in_force_.width);
    attr(a);
  }
  if (style.stroke != DRAWING_NOCOLOUR) {
    const ULONG cap = style.cap == Style::round_cap ? DDTLC_ROUND : style.cap == Style::square ? DDTLC_SQUARE : DDTLC_BUTT;
    const ULONG join = style.join == Style::round_join ? DDTLJ_ROUND : style.join == Style::bevel ? DDTLJ_BEVEL : DDTLJ_MITRE;
    const ULONG line_style = DDTL_STYLE(cap, join);
    // Compared byte by byte: 0.0 and -0.0 count as different, which costs two records at most.
    if (std::memcmp(style.pen, in_force_.pen, sizeof in_force_.pen) != 0) {
      std::memcpy(in_force_.pen, style.pen, sizeof in_force_.pen);
      attr({DDTM_ADDATTR, DDTAT_PEN, bits(in_force_.pen[0]), bits(in_force_.pen[1])});
      attr({DDTM_ADDATTR, DDTAT_PEN, bits(in_force_.pen[2]), bits(in_force_.pen[3])});
    }
    // Style and mitre limit share a record, so a change in either sends both.
    if (line_style != in_force_.line_style || style.miterlimit != in_force_.miterlimit) {
      in_force_.line_style = line_style;
      in_force_.miterlimit = style.miterlimit;
      ddtAttr a = {DDTM_ADDATTR, DDTAT_LINESTYLE, line_style, 0};
      std::memcpy(&a.ddta_Data2, &in_force_.miterlimit, sizeof in_force_.miterlimit);
      attr(a);
    }
  }
  // The opacity of a part that is not drawn stays as it is, saving a record.
  const uint32_t stroke_alpha = style.stroke != DRAWING_NOCOLOUR ? style.stroke_alpha : in_force_.stroke_alpha;
  const uint32_t fill_alpha = style.fill != DRAWING_NOCOLOUR ? style.fill_alpha : in_force_.fill_alpha;
  if (stroke_alpha != in_force_.stroke_alpha || fill_alpha != in_force_.fill_alpha) {
    in_force_.stroke_alpha = stroke_alpha;
    in_force_.fill_alpha = fill_alpha;
    attr({DDTM_ADDATTR, DDTAT_OPACITY, stroke_alpha, fill_alpha});
  }
  if (style.fill != DRAWING_NOCOLOUR && style.nonzero != in_force_.nonzero) {
    in_force_.nonzero = style.nonzero;
    attr({DDTM_ADDATTR, DDTAT_FILLRULE, in_force_.nonzero ? ULONG{DDTFR_NONZERO} : ULONG{DDTFR_EVENODD}, 0});
  }
  // Sent for every shape, even when the colours have not changed; gradients and patterns follow
  // it.
  attr({DDTM_ADDATTR, DDTAT_COLOURS, style.stroke, style.fill});
  // A gradient or pattern counts only if its part also has a colour: with DRAWING_NOCOLOUR the
  // part is not drawn and its records are left out.
  if (style.fill_gradient && style.fill != DRAWING_NOCOLOUR) gradient(*style.fill_gradient, false);
  if (style.stroke_gradient && style.stroke != DRAWING_NOCOLOUR) gradient(*style.stroke_gradient, true);
  if (style.fill_pattern && style.fill != DRAWING_NOCOLOUR) pattern(*style.fill_pattern, false);
  if (style.stroke_pattern && style.stroke != DRAWING_NOCOLOUR) pattern(*style.stroke_pattern, true);
  ddtPolygon step = {DDTM_ADDPOLY, 0, 0, 0, 0, 0, 0, 0};
  float *const fields[6] = {&step.ddtp_PosX,  &step.ddtp_PosY,  &step.ddtp_PosX2,
                            &step.ddtp_PosY2, &step.ddtp_PosX3, &step.ddtp_PosY3};
  size_t k = 0;
  for (const Step &s : path) {
    switch (s.kind) {
      case Step::move: step.ddtp_Type = DDTP_MOVE; break;
      case Step::line: step.ddtp_Type = DDTP_LINE; break;
      case Step::curve: step.ddtp_Type = DDTP_CURVE; break;
      case Step::close: step.ddtp_Type = DDTP_CLOSE; break;
    }
    const int n = s.kind == Step::curve ? 3 : s.kind == Step::close ? 0 : 1;
    // k runs through points_ in the order the first loop filled it, so n has to be worked out the
    // same way in both loops.
    for (int i = 0; i < 2 * n; i++) *fields[i] = points_[k++];
    poly(step);
  }
  step.ddtp_Type = DDTP_END;
  poly(step);
  return true;
}

}  // namespace front
