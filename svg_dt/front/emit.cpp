// Records to the sink.
#include "emit.h"
#include <algorithm>
#include <cmath>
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
  attr({DDTM_ADDATTR, DDTAT_GRADIENT, g.head | (outline ? ULONG{DDTGF_OUTLINE} : 0), ULONG(g.stops.size())});
  for (size_t i = 0; i + 1 < g.values.size(); i += 2)
    attr({DDTM_ADDATTR, DDTAT_GRADIENTGEOMETRY, bits(g.values[i]), bits(g.values[i + 1])});
  for (const GradientRecords::Stop &s : g.stops) attr({DDTM_ADDATTR, DDTAT_GRADIENTSTOP, bits(s.offset), s.argb});
}

void Emitter::attr(const ddtAttr &a) {
  if (captures_.empty()) return sink_.attr(a);
  captures_.back().attrs.push_back(a);
  captures_.back().is_poly.push_back(false);
}

void Emitter::poly(const ddtPolygon &p) {
  if (captures_.empty()) return sink_.poly(p);
  captures_.back().polys.push_back(p);
  captures_.back().is_poly.push_back(true);
}

void Emitter::note_point(Point drawing) {
  for (Capture &c : captures_) {
    const Point q = apply(c.to_user, drawing);
    if (!c.any) c.bbox = {q.x, q.y, q.x, q.y};
    c.bbox = {std::min(c.bbox.x0, q.x), std::min(c.bbox.y0, q.y), std::max(c.bbox.x1, q.x), std::max(c.bbox.y1, q.y)};
    c.any = true;
  }
}

void Emitter::send_groups() {
  for (uint32_t opacity : pending_groups_) attr({DDTM_ADDATTR, DDTAT_GROUP, opacity, 0});
  open_groups_ += pending_groups_.size();
  pending_groups_.clear();
}

void Emitter::begin_capture(const Matrix &to_user) {
  Capture c;
  c.to_user = to_user;
  c.outer_groups.swap(pending_groups_);
  c.width = width_;
  c.stroke_alpha = stroke_alpha_;
  c.fill_alpha = fill_alpha_;
  c.nonzero = nonzero_;
  c.line_style = line_style_;
  c.miterlimit = miterlimit_;
  captures_.push_back(std::move(c));
}

Emitter::Capture Emitter::end_capture() {
  Capture c = std::move(captures_.back());
  captures_.pop_back();
  pending_groups_ = c.outer_groups;
  return c;
}

void Emitter::release(Capture &&c, const std::vector<ddtAttr> &head) {
  if (head.empty()) {  // nothing was sent: what is in force is what was before
    width_ = c.width;
    stroke_alpha_ = c.stroke_alpha;
    fill_alpha_ = c.fill_alpha;
    nonzero_ = c.nonzero;
    line_style_ = c.line_style;
    miterlimit_ = c.miterlimit;
    return;
  }
  send_groups();
  for (const ddtAttr &a : head) attr(a);
  size_t a = 0, p = 0;
  for (bool is_poly : c.is_poly) {
    if (is_poly) poly(c.polys[p++]);
    else attr(c.attrs[a++]);
  }
  attr({DDTM_ADDATTR, DDTAT_GROUPEND, 0, 0});
}

void Emitter::end_group() {
  if (!pending_groups_.empty()) {
    pending_groups_.pop_back();
  } else if (open_groups_) {
    open_groups_--;
    attr({DDTM_ADDATTR, DDTAT_GROUPEND, 0, 0});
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
  send_groups();
  for (size_t i = 0; i + 1 < points_.size(); i += 2) note_point({points_[i], points_[i + 1]});
  if (style.stroke != DRAWING_NOCOLOUR && style.width != width_) {
    width_ = style.width;
    ddtAttr a = {DDTM_ADDATTR, DDTAT_LINEWIDTH, 0, 0};
    std::memcpy(&a.ddta_Data, &width_, sizeof width_);
    attr(a);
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
      attr(a);
    }
  }
  // The opacity of a part that is not drawn stays as it is, saving a record.
  const uint32_t stroke_alpha = style.stroke != DRAWING_NOCOLOUR ? style.stroke_alpha : stroke_alpha_;
  const uint32_t fill_alpha = style.fill != DRAWING_NOCOLOUR ? style.fill_alpha : fill_alpha_;
  if (stroke_alpha != stroke_alpha_ || fill_alpha != fill_alpha_) {
    stroke_alpha_ = stroke_alpha;
    fill_alpha_ = fill_alpha;
    attr({DDTM_ADDATTR, DDTAT_OPACITY, stroke_alpha, fill_alpha});
  }
  if (style.fill != DRAWING_NOCOLOUR && style.nonzero != nonzero_) {
    nonzero_ = style.nonzero;
    attr({DDTM_ADDATTR, DDTAT_FILLRULE, nonzero_ ? ULONG{DDTFR_NONZERO} : ULONG{DDTFR_EVENODD}, 0});
  }
  attr({DDTM_ADDATTR, DDTAT_COLOURS, style.stroke, style.fill});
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
    poly(step);
  }
  step.ddtp_Type = DDTP_END;
  poly(step);
  return true;
}

}  // namespace front
