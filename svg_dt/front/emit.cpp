// Records to the sink.
#include "emit.h"
#include <cmath>
#include <algorithm>
#include <cstring>

namespace front {

void Emitter::size(double width, double height) {
  sink_.size({DDTM_SETSIZE, 0.0f, static_cast<float>(width), 0.0f, static_cast<float>(height)});
}

namespace {
ULONG bits(float v) {
  ULONG b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}
}  // namespace

// A gradient's records: its head, its values two by two, its stops.
void Emitter::gradient(const GradientRecords &g, bool outline) {
  sink_.attr({DDTM_ADDATTR, DDTAT_GRADIENT, g.head | (outline ? ULONG{DDTGF_OUTLINE} : 0), ULONG(g.stops.size())});
  for (size_t i = 0; i + 1 < g.values.size(); i += 2)
    sink_.attr({DDTM_ADDATTR, DDTAT_GRADIENTGEOMETRY, bits(g.values[i]), bits(g.values[i + 1])});
  for (const GradientRecords::Stop &s : g.stops) sink_.attr({DDTM_ADDATTR, DDTAT_GRADIENTSTOP, bits(s.offset), s.argb});
}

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

void Emitter::end_mask_shapes() { record(ddtAttr{DDTM_ADDATTR, DDTAT_MASKEND, 0, 0}); }
void Emitter::end_clip_shapes() { record(ddtAttr{DDTM_ADDATTR, DDTAT_CLIPPATHEND, 0, 0}); }

// A record of the innermost group begun: kept with it while it is not sent, sent otherwise.
void Emitter::record(const ddtAttr &a) {
  if (measuring_) return;
  if (!pending_groups_.empty()) pending_groups_.back().push_back({false, a, {}});
  else sink_.attr(a);
}
void Emitter::record(const ddtPolygon &p) {
  if (measuring_) return;
  if (!pending_groups_.empty()) pending_groups_.back().push_back({true, {}, p});
  else sink_.poly(p);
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

void Emitter::send_pending() {
  for (const std::vector<Record> &group : pending_groups_)
    for (const Record &r : group) {
      if (r.poly) sink_.poly(r.step);
      else sink_.attr(r.attr);
    }
  open_groups_ += pending_groups_.size();
  pending_groups_.clear();
}

void Emitter::end_group() {
  if (!pending_groups_.empty()) {
    pending_groups_.pop_back();
  } else if (open_groups_) {
    open_groups_--;
    sink_.attr({DDTM_ADDATTR, DDTAT_GROUPEND, 0, 0});
  }
}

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
      for (const double dx : {-reach, reach})
        for (const double dy : {-reach, reach}) add(points_[i] + dx, points_[i + 1] + dy);
    }
    return true;
  }
  send_pending();
  if (style.stroke != DRAWING_NOCOLOUR && style.width != width_) {
    width_ = style.width;
    ddtAttr a = {DDTM_ADDATTR, DDTAT_LINEWIDTH, 0, 0};
    std::memcpy(&a.ddta_Data, &width_, sizeof width_);
    sink_.attr(a);
  }
  if (style.stroke != DRAWING_NOCOLOUR) {
    const ULONG cap = style.cap == Style::round_cap ? DDTLC_ROUND : style.cap == Style::square ? DDTLC_SQUARE : DDTLC_BUTT;
    const ULONG join = style.join == Style::round_join ? DDTLJ_ROUND : style.join == Style::bevel ? DDTLJ_BEVEL : DDTLJ_MITRE;
    const ULONG line_style = DDTL_STYLE(cap, join);
    if (line_style != line_style_ || style.miterlimit != miterlimit_) {
      line_style_ = line_style;
      miterlimit_ = style.miterlimit;
      ddtAttr a = {DDTM_ADDATTR, DDTAT_LINESTYLE, line_style, 0};
      std::memcpy(&a.ddta_Data2, &miterlimit_, sizeof miterlimit_);
      sink_.attr(a);
    }
  }
  // The opacity of a part that is not drawn stays as it is, saving a record.
  const uint32_t stroke_alpha = style.stroke != DRAWING_NOCOLOUR ? style.stroke_alpha : stroke_alpha_;
  const uint32_t fill_alpha = style.fill != DRAWING_NOCOLOUR ? style.fill_alpha : fill_alpha_;
  if (stroke_alpha != stroke_alpha_ || fill_alpha != fill_alpha_) {
    stroke_alpha_ = stroke_alpha;
    fill_alpha_ = fill_alpha;
    sink_.attr({DDTM_ADDATTR, DDTAT_OPACITY, stroke_alpha, fill_alpha});
  }
  if (style.fill != DRAWING_NOCOLOUR && style.nonzero != nonzero_) {
    nonzero_ = style.nonzero;
    sink_.attr({DDTM_ADDATTR, DDTAT_FILLRULE, nonzero_ ? ULONG{DDTFR_NONZERO} : ULONG{DDTFR_EVENODD}, 0});
  }
  sink_.attr({DDTM_ADDATTR, DDTAT_COLOURS, style.stroke, style.fill});
  if (style.fill_gradient && style.fill != DRAWING_NOCOLOUR) gradient(*style.fill_gradient, false);
  if (style.stroke_gradient && style.stroke != DRAWING_NOCOLOUR) gradient(*style.stroke_gradient, true);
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
    for (int i = 0; i < 2 * n; i++) *fields[i] = points_[k++];
    sink_.poly(step);
  }
  step.ddtp_Type = DDTP_END;
  sink_.poly(step);
  return true;
}

}  // namespace front
