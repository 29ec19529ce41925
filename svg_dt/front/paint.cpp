// Paint: colours, currentColor, fallbacks, and gradients averaged to one colour.
#include "paint.h"
#include <cmath>
#include <vector>
#include "limits.h"

namespace front {

Style style_at(const Document &doc, uint32_t element) {
  std::vector<uint32_t> chain;
  for (uint32_t e = element; e != kNone; e = doc.nodes[e].parent) chain.push_back(e);
  Style s;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) s = compute_style(doc, *it, s);
  return s;
}

SolidPaint PaintServers::gradient(uint32_t element) {
  auto cached = gradients_.find(element);
  if (cached != gradients_.end()) return cached->second;
  // The stops are the gradient's own, or those of the first gradient down its href chain
  // that has any.
  uint32_t g = element;
  for (int hops = 0; g != kNone && hops < limits::kHrefChain; hops++) {
    bool has_stops = false;
    for (uint32_t c = doc_.nodes[g].first_child; c != kNone && !has_stops; c = doc_.nodes[c].next_sibling)
      has_stops = doc_.nodes[c].kind == Elem::stop;
    if (has_stops) break;
    const uint32_t next = doc_.reference(doc_.attr(g, Name::href));
    g = next != kNone && (doc_.nodes[next].kind == Elem::linearGradient || doc_.nodes[next].kind == Elem::radialGradient)
            ? next
            : kNone;
  }
  SolidPaint result;
  if (g != kNone) {
    const Style gradient_style = style_at(doc_, g);
    double r = 0, gr = 0, b = 0, a = 0;
    int n = 0;
    for (uint32_t c = doc_.nodes[g].first_child; c != kNone; c = doc_.nodes[c].next_sibling) {
      if (doc_.nodes[c].kind != Elem::stop) continue;
      const Style s = compute_style(doc_, c, gradient_style);
      const uint32_t rgb = s.stop_color.current ? s.color : s.stop_color.rgb;
      r += (rgb >> 16) & 0xff;
      gr += (rgb >> 8) & 0xff;
      b += rgb & 0xff;
      a += s.stop_opacity * s.stop_color.alpha;
      n++;
    }
    if (n > 0) {  // a gradient without stops paints nothing
      auto channel = [n](double v) { return static_cast<uint32_t>(std::lround(v / n)); };
      result.rgb = channel(r) << 16 | channel(gr) << 8 | channel(b);
      result.alpha = static_cast<float>(a / n);
    }
  }
  gradients_.emplace(element, result);
  return result;
}

SolidPaint PaintServers::resolve(const Paint &paint, const Style &style) {
  Paint::Kind kind = paint.kind;
  uint32_t rgb = paint.rgb;
  float alpha = paint.alpha;
  if (kind == Paint::server) {
    const Elem server = doc_.nodes[paint.server_element].kind;
    if (server == Elem::linearGradient || server == Elem::radialGradient) {
      sink_.diagnostic(Diagnostic::gradient, "a gradient is painted as the average of its stops");
      return gradient(paint.server_element);
    }
    if (server == Elem::pattern) sink_.diagnostic(Diagnostic::pattern, "a pattern is painted as its fallback");
    kind = paint.fallback;
    rgb = paint.fallback_rgb;
    alpha = 1.0f;
  }
  if (kind == Paint::current_colour) return {style.color, alpha};
  if (kind == Paint::colour) return {rgb, alpha};
  return {};
}

}  // namespace front
