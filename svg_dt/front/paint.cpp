// Paint: colours, currentColor, fallbacks, and gradients resolved through their href chains:
// every attribute from the first gradient of the chain that has it, the stops from the first
// that has any, both units, gradientTransform, spreadMethod and the focal circle.
#include "paint.h"
#include <algorithm>
#include <cmath>
#include "limits.h"
#include "pattern.h"

namespace front {

Style style_at(const Document &doc, uint32_t element) {
  std::vector<uint32_t> chain;
  for (uint32_t e = element; e != kNone; e = doc.nodes[e].parent) chain.push_back(e);
  Style s;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) s = compute_style(doc, *it, s);
  return s;
}

namespace {

bool is_gradient(const Document &doc, uint32_t e) {
  return e != kNone && (doc.nodes[e].kind == Elem::linearGradient || doc.nodes[e].kind == Elem::radialGradient);
}

uint32_t argb(uint32_t rgb, double alpha) {
  const double a = std::clamp(alpha, 0.0, 1.0);
  return static_cast<uint32_t>(std::lround(a * 255.0)) << 24 | (rgb & 0xFFFFFF);
}

// The extremes of one coordinate of a cubic from a to d (control points b, c) into lo, hi.
void cubic_extremes(double a, double b, double c, double d, double &lo, double &hi) {
  // B'(t)/3 = (b - a)(1 - t)^2 + 2 (c - b) t (1 - t) + (d - c) t^2 = p t^2 + q t + r.
  const double p = (b - a) - 2 * (c - b) + (d - c), q = 2 * ((c - b) - (b - a)), r = b - a;
  double roots[2];
  int n = 0;
  if (std::fabs(p) < 1e-12) {
    if (std::fabs(q) > 1e-12) roots[n++] = -r / q;
  } else {
    const double disc = q * q - 4 * p * r;
    if (disc >= 0) {
      roots[n++] = (-q + std::sqrt(disc)) / (2 * p);
      roots[n++] = (-q - std::sqrt(disc)) / (2 * p);
    }
  }
  for (int i = 0; i < n; i++) {
    const double t = roots[i];
    if (!(t > 0 && t < 1)) continue;
    const double u = 1 - t;
    const double v = u * u * u * a + 3 * u * u * t * b + 3 * u * t * t * c + t * t * t * d;
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
}

}  // namespace

Box path_bounds(const Path &path) {
  Box b{INFINITY, INFINITY, -INFINITY, -INFINITY};
  Point current;
  auto add = [&](Point p) {
    b.x0 = std::min(b.x0, p.x), b.y0 = std::min(b.y0, p.y), b.x1 = std::max(b.x1, p.x), b.y1 = std::max(b.y1, p.y);
  };
  for (const Step &s : path) {
    switch (s.kind) {
      case Step::move:
      case Step::line: add(s.p[0]), current = s.p[0]; break;
      case Step::curve:
        add(s.p[2]);
        cubic_extremes(current.x, s.p[0].x, s.p[1].x, s.p[2].x, b.x0, b.x1);
        cubic_extremes(current.y, s.p[0].y, s.p[1].y, s.p[2].y, b.y0, b.y1);
        current = s.p[2];
        break;
      case Step::close: break;
    }
  }
  if (!(b.x0 <= b.x1)) return {};
  return b;
}

const PaintServers::Resolved &PaintServers::resolved(uint32_t element) {
  auto cached = gradients_.find(element);
  if (cached != gradients_.end()) return cached->second;
  Resolved r;
  r.radial = doc_.nodes[element].kind == Elem::radialGradient;
  static const Name LINEAR[6] = {Name::x1, Name::y1, Name::x2, Name::y2, Name::unknown, Name::unknown};
  static const Name RADIAL[6] = {Name::cx, Name::cy, Name::r, Name::fx, Name::fy, Name::fr};
  const Name *names = r.radial ? RADIAL : LINEAR;
  bool units = false, transform = false, spread = false, stops = false;
  // Down the chain: each attribute from the first gradient that has it (geometry only from
  // gradients of the same kind), the stops from the first that has any.
  uint32_t g = element;
  for (int hops = 0; is_gradient(doc_, g) && hops < limits::kHrefChain; hops++) {
    const bool same_kind = doc_.nodes[g].kind == doc_.nodes[element].kind;
    for (int i = 0; i < 6 && same_kind; i++)
      if (names[i] != Name::unknown && r.geometry[i].data() == nullptr && doc_.attr(g, names[i]).data())
        r.geometry[i] = doc_.attr(g, names[i]);
    if (!units && doc_.attr(g, Name::gradientUnits).data()) {
      units = true;
      r.user_space = doc_.attr(g, Name::gradientUnits) == "userSpaceOnUse";
    }
    if (!transform && doc_.attr(g, Name::gradientTransform).data()) {
      Matrix t;
      transform = true;
      if (parse_transform(doc_.attr(g, Name::gradientTransform), t)) r.transform = t;
    }
    if (!spread && doc_.attr(g, Name::spreadMethod).data()) {
      spread = true;
      const std::string_view v = doc_.attr(g, Name::spreadMethod);
      r.spread = v == "reflect" ? DDTGS_REFLECT : v == "repeat" ? DDTGS_REPEAT : DDTGS_PAD;
    }
    if (!stops) {
      const Style gradient_style = style_at(doc_, g);
      for (uint32_t c = doc_.nodes[g].first_child; c != kNone; c = doc_.nodes[c].next_sibling) {
        if (doc_.nodes[c].kind != Elem::stop) continue;
        stops = true;
        const Style s = compute_style(doc_, c, gradient_style);
        const uint32_t rgb = s.stop_color.current ? s.color : s.stop_color.rgb;
        Length offset;
        double o = 0;
        if (parse_length(doc_.attr(c, Name::offset), offset))
          o = offset.unit == Length::percent ? offset.value / 100 : offset.value;
        r.stops.push_back({static_cast<float>(std::clamp(o, 0.0, 1.0)), argb(rgb, s.stop_opacity * s.stop_color.alpha)});
      }
    }
    g = doc_.reference(doc_.attr(g, Name::href));
  }
  if (!r.stops.empty()) {  // a gradient without stops paints nothing
    double sum[4] = {};
    for (const GradientRecords::Stop &s : r.stops)
      for (int c = 0; c < 4; c++) sum[c] += (s.argb >> (8 * c)) & 0xFF;
    const double n = static_cast<double>(r.stops.size());
    auto channel = [n](double v) { return static_cast<uint32_t>(std::lround(v / n)); };
    r.average.rgb = channel(sum[2]) << 16 | channel(sum[1]) << 8 | channel(sum[0]);
    r.average.alpha = static_cast<float>(sum[3] / n / 255.0);
  }
  return gradients_.emplace(element, std::move(r)).first->second;
}

bool PaintServers::records(uint32_t gradient, const Matrix &m, const Box &box, const Viewport &vp,
                           GradientRecords &out) {
  const Resolved &r = resolved(gradient);
  const double width = box.x1 - box.x0, height = box.y1 - box.y0;
  if (!r.user_space && !(width > 0 && height > 0)) return false;
  // A length of the gradient: in bounding box units a fraction (or percentage) of the box,
  // in user space one of the viewport's width, height or diagonal.
  auto length = [&](std::string_view text, const char *fallback, double base) {
    Length l;
    if (!parse_length(text, l)) parse_length(fallback, l);
    if (!r.user_space) return l.unit == Length::percent ? l.value / 100 : l.value;
    return user_units(l, base);
  };
  const double w = vp.width, h = vp.height, diagonal = vp.diagonal();
  out.values.clear();
  if (!r.radial) {
    out.head = DDTGK_LINEAR;
    out.values = {float(length(r.geometry[0], "0%", w)), float(length(r.geometry[1], "0%", h)),
                  float(length(r.geometry[2], "100%", w)), float(length(r.geometry[3], "0%", h))};
  } else {
    out.head = DDTGK_RADIAL;
    const double cx = length(r.geometry[0], "50%", w), cy = length(r.geometry[1], "50%", h);
    const double radius = length(r.geometry[2], "50%", diagonal);
    double fx = r.geometry[3].data() ? length(r.geometry[3], "50%", w) : cx;
    double fy = r.geometry[4].data() ? length(r.geometry[4], "50%", h) : cy;
    const double fr = length(r.geometry[5], "0%", diagonal);
    // A focus outside the circle is moved onto it, as SVG 1.1 readers draw it.
    const double dx = fx - cx, dy = fy - cy, d = std::sqrt(dx * dx + dy * dy);
    if (d > radius && d > 0) fx = cx + dx * radius / d, fy = cy + dy * radius / d;
    if (!(radius >= 0) || !(fr >= 0)) return false;
    out.values = {float(cx), float(cy), float(fx), float(fy), float(radius), float(fr)};
  }
  out.head |= r.spread << 8;
  const Matrix units = r.user_space ? Matrix() : Matrix{width, 0, 0, height, box.x0, box.y0};
  const Matrix to_drawing = m * units * r.transform;
  for (double v : {to_drawing.a, to_drawing.b, to_drawing.c, to_drawing.d, to_drawing.e, to_drawing.f})
    out.values.push_back(float(v));
  for (float v : out.values)
    if (!std::isfinite(v)) return false;
  out.stops = r.stops;
  return true;
}

ShapePaint PaintServers::resolve(const Paint &paint, const Style &style) {
  Paint::Kind kind = paint.kind;
  uint32_t rgb = paint.rgb;
  float alpha = paint.alpha;
  if (kind == Paint::server) {
    const uint32_t server = paint.server_element;
    if (is_gradient(doc_, server)) {
      const Resolved &r = resolved(server);
      return {r.average, r.stops.empty() ? kNone : server};
    }
    // A pattern with something to draw paints unless its tile turns out empty for the
    // shape; then, as a pattern without content, it paints its fallback.
    const bool is_pattern = doc_.nodes[server].kind == Elem::pattern;
    const bool drawn = is_pattern && pattern_content(doc_, server) != kNone;
    if (is_pattern && !drawn) sink_.diagnostic(Diagnostic::pattern, "a pattern is painted as its fallback");
    kind = paint.fallback;
    rgb = paint.fallback_rgb;
    alpha = 1.0f;
    if (drawn) {
      ShapePaint out;
      if (kind == Paint::current_colour) out.solid = {style.color, alpha};
      if (kind == Paint::colour) out.solid = {rgb, alpha};
      out.pattern = server;
      return out;
    }
  }
  if (kind == Paint::current_colour) return {{style.color, alpha}};
  if (kind == Paint::colour) return {{rgb, alpha}};
  return {};
}

}  // namespace front
