// Patterns through their href chains: x, y, width, height, patternUnits (the bounding box's
// by default), patternContentUnits, viewBox, preserveAspectRatio and patternTransform each
// from the first pattern of the chain that has it, the children from the first that has any.
#include "pattern.h"
#include "limits.h"
#include "text.h"

namespace front {

namespace {

bool is_pattern(const Document &doc, uint32_t e) { return e != kNone && doc.nodes[e].kind == Elem::pattern; }

// The attribute from the first pattern of the chain that has it (null data: none has).
std::string_view inherited(const Document &doc, uint32_t pattern, Name name) {
  uint32_t p = pattern;
  for (int hops = 0; is_pattern(doc, p) && hops < limits::kHrefChain; hops++) {
    const std::string_view v = doc.attr(p, name);
    if (v.data()) return v;
    p = doc.reference(doc.attr(p, Name::href));
  }
  return {};
}

}  // namespace

uint32_t pattern_content(const Document &doc, uint32_t pattern) {
  uint32_t p = pattern;
  for (int hops = 0; is_pattern(doc, p) && hops < limits::kHrefChain; hops++) {
    for (uint32_t c = doc.nodes[p].first_child; c != kNone; c = doc.nodes[c].next_sibling) {
      const Elem k = doc.nodes[c].kind;
      if (k != Elem::characters && k != Elem::style && k != Elem::defs) return p;
    }
    p = doc.reference(doc.attr(p, Name::href));
  }
  return kNone;
}

bool pattern_tile(const Document &doc, uint32_t pattern, const Matrix &m, const Box &box, const Viewport &vp,
                  PatternTile &out) {
  out.content = pattern_content(doc, pattern);
  if (out.content == kNone) return false;
  const bool user_space = inherited(doc, pattern, Name::patternUnits) == "userSpaceOnUse";
  const bool content_box = inherited(doc, pattern, Name::patternContentUnits) == "objectBoundingBox";
  const double bw = box.x1 - box.x0, bh = box.y1 - box.y0;
  // A length of the tile: a fraction (or percentage) of the bounding box, or in user units
  // one of the viewport's width or height.
  auto length = [&](Name name, double base_user, double base_box, double origin) {
    Length l;
    if (!parse_length(inherited(doc, pattern, name), l)) return user_space ? 0.0 : origin;
    if (user_space) return user_units(l, base_user);
    return origin + (l.unit == Length::percent ? l.value / 100 : l.value) * base_box;
  };
  out.x = length(Name::x, vp.width, bw, box.x0);
  out.y = length(Name::y, vp.height, bh, box.y0);
  out.width = length(Name::width, vp.width, bw, 0);
  out.height = length(Name::height, vp.height, bh, 0);
  if (!(out.width > 0 && out.height > 0)) return false;
  // The content's origin is the tile's corner.
  double vb[4];
  const std::string_view view_box = inherited(doc, pattern, Name::viewBox);
  if (view_box_empty(view_box)) return false;
  if (parse_view_box(view_box, vb)) {
    out.content_matrix =
        view_box_transform(vb, inherited(doc, pattern, Name::preserveAspectRatio), out.x, out.y, out.width, out.height);
    out.content_viewport = {vb[2], vb[3]};
  } else {
    out.content_matrix = Matrix::translate(out.x, out.y);
    if (content_box) out.content_matrix = out.content_matrix * Matrix::scale(bw, bh);
    out.content_viewport = vp;
  }
  Matrix transform;
  const std::string_view t = inherited(doc, pattern, Name::patternTransform);
  if (t.data() && !parse_transform(t, transform)) transform = Matrix();
  out.to_drawing = m * transform;
  return true;
}

}  // namespace front
