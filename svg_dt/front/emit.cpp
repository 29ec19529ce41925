// Records to the sink.
#include "emit.h"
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
  sink_.attr({DDTM_ADDATTR, DDTAT_GRADIENT, g.head | (outline ? ULONG{DDTGF_OUTLINE} : 0), ULONG(g.stops.size())});
  for (size_t i = 0; i + 1 < g.values.size(); i += 2)
    sink_.attr({DDTM_ADDATTR, DDTAT_GRADIENTGEOMETRY, bits(g.values[i]), bits(g.values[i + 1])});
  for (const GradientRecords::Stop &s : g.stops) sink_.attr({DDTM_ADDATTR, DDTAT_GRADIENTSTOP, bits(s.offset), s.argb});
}

void Emitter::end_group() {
  if (!pending_groups_.empty()) {
    pending_groups_.pop_back();
  } else if (open_groups_) {
    open_groups_--;
    sink_.attr({DDTM_ADDATTR, DDTAT_GROUPEND, 0, 0});
  }
}

// The groups begun and waiting for something inside them.
void Emitter::open_groups() {
  for (uint32_t opacity : pending_groups_) sink_.attr({DDTM_ADDATTR, DDTAT_GROUP, opacity, 0});
  open_groups_ += pending_groups_.size();
  pending_groups_.clear();
}

bool Emitter::image(const Pixels &pixels, const Matrix &m, const double part[4], bool pixelated, uint32_t opacity) {
  const double values[10] = {m.a, m.b, m.c, m.d, m.e, m.f, part[0], part[1], part[2], part[3]};
  float geometry[10];
  for (int i = 0; i < 10; i++) {
    geometry[i] = static_cast<float>(values[i]);
    if (!std::isfinite(geometry[i])) return false;
  }
  open_groups();
  // The fill opacity in force is the image's; the outline's stays as it is.
  if (opacity != fill_alpha_) {
    fill_alpha_ = opacity;
    sink_.attr({DDTM_ADDATTR, DDTAT_OPACITY, stroke_alpha_, fill_alpha_});
  }
  sink_.attr({DDTM_ADDATTR, DDTAT_IMAGE, pixels.width | (pixelated ? ULONG{DDTIF_PIXELATED} : 0), pixels.height});
  for (int i = 0; i < 10; i += 2)
    sink_.attr({DDTM_ADDATTR, DDTAT_IMAGEGEOMETRY, bits(geometry[i]), bits(geometry[i + 1])});
  const std::vector<uint32_t> &argb = pixels.argb;
  for (size_t i = 0; i < argb.size(); i += 2)
    sink_.attr({DDTM_ADDATTR, DDTAT_IMAGEPIXELS, argb[i], i + 1 < argb.size() ? argb[i + 1] : 0});
  return true;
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
  open_groups();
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
