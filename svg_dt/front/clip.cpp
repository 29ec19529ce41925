// Clip paths and masks: units, regions, and the shapes of a <clipPath>.
#include "clip.h"
#include <cmath>
#include "style.h"

namespace front {

// Works out the geometry of clip paths and masks, mapping their contents to the matrix or user
// units the caller works in. clip_shapes builds a matrix for each usable child, from the caller's
// matrix inward to the shape's own transform, and clip_child sends the outline or glyphs to the
// Emitter. For masks only a region and a content matrix are computed. Both kinds may be measured
// on a bounding box, passed as a pointer that may be null; a missing or flat box then yields no
// shapes or a false return.
bool invert(const Matrix &m, Matrix &out) {
  const double det = m.a * m.d - m.b * m.c;
  // Written as a negated comparison so that a NaN determinant is refused along with zero.
  if (!(std::fabs(det) > 0) || !std::isfinite(det)) return false;
  // The translation is the old one put through the inverted linear part and negated: for scale 2
  // and e = 10, det is 4 and the new e is -20 / 4 = -5, so 12 maps back to 12 / 2 - 5 = 1.
  out = {m.d / det, -m.b / det, -m.c / det, m.a / det, (m.c * m.f - m.d * m.e) / det, (m.b * m.e - m.a * m.f) / det};
  return true;
}

bool bounding_box_units(const Box &box, Matrix &out) {
  const double w = box.x1 - box.x0, h = box.y1 - box.y0;
  if (!(w > 0 && h > 0)) return false;
  // Scaling comes first, then the move: on a box from (10, 20) to (30, 60), (0.5, 0.5) lands on
  // (20, 40).
  out = Matrix::translate(box.x0, box.y0) * Matrix::scale(w, h);
  return true;
}

bool clip_on_bounding_box(const Document &doc, uint32_t clip) {
  return trim(doc.attr(clip, Name::clipPathUnits)) == "objectBoundingBox";
}

namespace {

bool content_on_bounding_box(const Document &doc, uint32_t mask) {
  return trim(doc.attr(mask, Name::maskContentUnits)) == "objectBoundingBox";
}
// maskUnits: objectBoundingBox unless it says userSpaceOnUse.
bool region_on_bounding_box(const Document &doc, uint32_t mask) {
  return trim(doc.attr(mask, Name::maskUnits)) != "userSpaceOnUse";
}

bool is_shape(Elem kind) {
  switch (kind) {
    case Elem::path: case Elem::rect: case Elem::circle: case Elem::ellipse: case Elem::line:
    case Elem::polyline: case Elem::polygon:
      return true;
    default:
      return false;
  }
}

// One child of a clip path (or what its <use> names): its outline, or its text's glyphs.
void clip_child(const Document &doc, uint32_t e, const Style &s, const Matrix &m, const Viewport &vp, Emitter &emit,
                TextCounts &text) {
  const Elem kind = doc.nodes[e].kind;
  // Text goes before the visibility test below because visibility is judged for each painted path
  // by its own style, not once for the whole element.
  if (kind == Elem::text) {
    struct Glyphs : TextPainter {
      Emitter &emit;
      const Matrix &m;
      Glyphs(Emitter &e, const Matrix &matrix) : emit(e), m(matrix) {}
      void paint(const Path &path, const Style &style) override {
        if (!style.hidden) emit.clip_shape(path, m, style.clip_nonzero);
      }
    } glyphs(emit, m);
    draw_text(doc, e, s, vp, glyphs, text);
    return;
  }
  if (s.hidden) return;
  Path path;
  bool bad = false;
  if (shape_path(doc, e, vp, path, bad)) emit.clip_shape(path, m, s.clip_nonzero);
}

}  // namespace

bool mask_on_bounding_box(const Document &doc, uint32_t mask) {
  return region_on_bounding_box(doc, mask) || content_on_bounding_box(doc, mask);
}

void clip_shapes(const Document &doc, uint32_t clip, const Matrix &m, const Box *bbox, const Viewport &vp,
                 Emitter &emit, Sink &sink, TextCounts &text) {
  // Factors are appended on the right, so the last one is applied to the shape first: bounding box
  // units lie inside the clip path's own transform.
  Matrix units = m;
  Matrix t;
  if (parse_transform(doc.attr(clip, Name::transform), t)) units = units * t;
  if (clip_on_bounding_box(doc, clip)) {
    Matrix box;
    if (!bbox || !bounding_box_units(*bbox, box)) return;  // lets nothing through
    units = units * box;
  }
  const Style clip_style = style_at(doc, clip);
  for (uint32_t c = doc.nodes[clip].first_child; c != kNone; c = doc.nodes[c].next_sibling) {
    const Elem kind = doc.nodes[c].kind;
    // Other elements, groups included, are passed over together with their contents.
    if (!is_shape(kind) && kind != Elem::text && kind != Elem::use) continue;
    const Style s = compute_style(doc, c, clip_style);
    if (s.display_none) continue;
    if (s.clip_element != kNone) sink.diagnostic(Diagnostic::clip_path, "a clip path's child is not clipped by its own clip-path");
    Matrix mc = units;
    if (parse_transform(doc.attr(c, Name::transform), t)) mc = mc * t;
    if (kind != Elem::use) {
      clip_child(doc, c, s, mc, vp, emit, text);
      continue;
    }
    // A <use> in a clip path names a shape or text directly.
    const uint32_t target = doc.reference(trim(doc.attr(c, Name::href)));
    // A target that is itself a <use> is refused, so references are followed one step only and
    // cannot loop.
    if (target == kNone || (!is_shape(doc.nodes[target].kind) && doc.nodes[target].kind != Elem::text)) continue;
    // The target inherits from the <use>, not from where it stands in the document.
    const Style ts = compute_style(doc, target, s);
    if (ts.display_none) continue;
    Length x, y;
    // x and y move the target inside the <use>'s transform: with scale(2), x="5" shifts by 10 in
    // the units outside it.
    mc = mc * Matrix::translate(parse_length(doc.attr(c, Name::x), x) ? user_units(x, vp.width) : 0,
                                parse_length(doc.attr(c, Name::y), y) ? user_units(y, vp.height) : 0);
    if (parse_transform(doc.attr(target, Name::transform), t)) mc = mc * t;
    clip_child(doc, target, ts, mc, vp, emit, text);
  }
}

bool mask_region(const Document &doc, uint32_t mask, const Box *bbox, const Viewport &vp, Box &out) {
  const bool on_box = region_on_bounding_box(doc, mask);
  // In bounding box units a number is a share of the box, a percentage a hundredth of one.
  auto value = [&](Name name, double fallback, double base) {
    Length l;
    // An absent or unreadable length takes the fallback, which is a share of the box or already in
    // user units, matching the branch that asked.
    if (!parse_length(doc.attr(mask, name), l)) return fallback;
    if (on_box) return l.unit == Length::percent ? l.value / 100 : l.value;
    return user_units(l, base);
  };
  double x, y, w, h;
  if (on_box) {
    if (!bbox) return false;
    const double bw = bbox->x1 - bbox->x0, bh = bbox->y1 - bbox->y0;
    if (!(bw > 0 && bh > 0)) return false;
    // With the defaults, a box from 100 to 300 gives x = 100 - 0.1 * 200 = 80 and a width of 240,
    // so the region reaches 320.
    x = bbox->x0 + value(Name::x, -0.1, 0) * bw;
    y = bbox->y0 + value(Name::y, -0.1, 0) * bh;
    w = value(Name::width, 1.2, 0) * bw;
    h = value(Name::height, 1.2, 0) * bh;
  } else {
    x = value(Name::x, -0.1 * vp.width, vp.width);
    y = value(Name::y, -0.1 * vp.height, vp.height);
    w = value(Name::width, 1.2 * vp.width, vp.width);
    h = value(Name::height, 1.2 * vp.height, vp.height);
  }
  // One infinite or NaN term makes the sum non-finite, so a single test covers all four.
  if (!(w > 0 && h > 0) || !std::isfinite(x + y + w + h)) return false;
  out = {x, y, x + w, y + h};
  return true;
}

bool mask_content_units(const Document &doc, uint32_t mask, const Box *bbox, Matrix &out) {
  out = Matrix();
  if (!content_on_bounding_box(doc, mask)) return true;
  return bbox && bounding_box_units(*bbox, out);
}

}  // namespace front
