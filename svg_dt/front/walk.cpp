// The resolving walk: a computed style, a matrix and a viewport passed down by value.
#include "walk.h"
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>
#include "clip.h"
#include "emit.h"
#include "filter.h"
#include "geometry.h"
#include "image.h"
#include "limits.h"
#include "paint.h"
#include "pattern.h"
#include "style.h"
#include "switch.h"
#include "text_layout.h"

namespace front {
namespace {

uint32_t alpha_byte(double a) {
  if (!(a > 0)) return 0;
  if (!(a < 1)) return 255;
  return static_cast<uint32_t>(a * 255.0 + 0.5);
}

double parse_angle(std::string_view text);

double length_or(const Document &doc, uint32_t e, Name name, double base, double fallback) {
  Length l;
  return parse_length(doc.attr(e, name), l) ? user_units(l, base) : fallback;
}

// Hands records and diagnostics on, diagnostics only while not quiet (a walk that only
// measures what an element draws says nothing).
struct Relay : Sink {
  explicit Relay(Sink &sink) : to(sink) {}
  Sink &to;
  bool quiet = false;
  void size(const ddtSize &r) override { to.size(r); }
  void attr(const ddtAttr &r) override { to.attr(r); }
  void poly(const ddtPolygon &r) override { to.poly(r); }
  void diagnostic(Diagnostic kind, const char *detail) override {
    if (!quiet) to.diagnostic(kind, detail);
  }
  void text_drawn(size_t elements, size_t glyphs) override { to.text_drawn(elements, glyphs); }
};

class Walker {
 public:
  Walker(const Document &doc, const Options &options, Sink &sink)
      : relay_(sink), doc_(doc), options_(options), sink_(relay_), own_emit_(relay_), emit_(own_emit_),
        paints_(doc, relay_), budget_(&own_budget_) {}
  // The walk of an SVG image's document, sending its records on through the emitter of the
  // document that draws it, within that document's budget for images.
  Walker(const Document &doc, const Options &options, Sink &sink, Emitter &emit, ImageBudget &budget)
      : relay_(sink), doc_(doc), options_(options), sink_(relay_), own_emit_(relay_), emit_(emit),
        paints_(doc, relay_), budget_(&budget) {}

  void run() {
    double width, height;
    root_size(doc_, options_, width, height);
    emit_.size(width, height);
    draw_root(Matrix(), width, height, std::vector<Point>());
    if (text_.no_font) sink_.diagnostic(Diagnostic::text, "text is not drawn: there is no font");
    if (text_.past_limit) sink_.diagnostic(Diagnostic::text, "text past the limit of characters (or of what <tref> elements look through) is not drawn");
    if (text_.elements) sink_.text_drawn(text_.elements, text_.glyphs);
  }

  // The root element drawn into a box of width by height placed by m (in the drawing's
  // units), its fills cut to the convex polygon clip (none when empty).
  void draw_root(Matrix m, double width, double height, const std::vector<Point> &clip) {
    clip_ = clip;
    clip_image_ = !clip.empty();
    if (view_box_empty(doc_.attr(0, Name::viewBox))) return;  // a viewBox of no size disables drawing
    double vb[4];
    Viewport vp{width, height};
    const bool has_view_box = parse_view_box(doc_.attr(0, Name::viewBox), vb);
    // A document of no size shows nothing, but without a viewBox its shapes are sent as they
    // are: a drawing of no extent is written as such a document, and reads back whole.
    if (!(width > 0 && height > 0) && (has_view_box || !(width >= 0 && height >= 0))) return;
    if (has_view_box) {
      m = m * view_box_transform(vb, doc_.attr(0, Name::preserveAspectRatio), 0, 0, width, height);
      vp = {vb[2], vb[3]};
    }
    const Style s = compute_style(doc_, 0, Style());
    if (s.display_none) return;
    Matrix t;
    if (parse_transform(doc_.attr(0, Name::transform), t)) m = m * t;
    if (s.opacity < 1) emit_.begin_group(alpha_byte(s.opacity));
    const int effects = begin_effects(0, Elem::svg, s, m, m, vp, 1.0);
    if (effects >= 0) {
      uint32_t filter = kNone;
      const FilterUse filtered = begin_filter(0, s, m, filter);
      if (filtered != FilterUse::hide) children(0, s, m, vp, 1.0);
      end_filter(filtered, filter, s, m, vp);
    }
    for (int i = 0; i < effects; i++) emit_.end_group();
    if (s.opacity < 1) emit_.end_group();
  }

 private:
  void children(uint32_t e, const Style &s, const Matrix &m, const Viewport &vp, double opacity) {
    for (uint32_t c = doc_.nodes[e].first_child; c != kNone && !stopped_; c = doc_.nodes[c].next_sibling)
      element(c, s, m, vp, opacity);
  }

  // A diagnostic about an element, which it names as the document does: <rect id="a">.
  void note(Diagnostic kind, uint32_t e) {
    std::string what = "<" + std::string(element_name(doc_.nodes[e].kind));
    const std::string_view id = doc_.attr(e, Name::id);
    if (!id.empty()) what += " id=\"" + std::string(id.substr(0, 100)) + "\"";
    sink_.diagnostic(kind, (what + ">").c_str());
  }

  // The same, with the reason it is not drawn.
  void note(Diagnostic kind, uint32_t e, const std::string &why) {
    std::string what = "<" + std::string(element_name(doc_.nodes[e].kind));
    const std::string_view id = doc_.attr(e, Name::id);
    if (!id.empty()) what += " id=\"" + std::string(id.substr(0, 100)) + "\"";
    sink_.diagnostic(kind, (what + ">: " + why).c_str());
  }

  // An element's filter: its content gathered to be sent inside the filter's records once
  // its bounding box is known; a filter that is not built is said, its content drawn as it is.
  FilterUse begin_filter(uint32_t e, const Style &s, const Matrix &m, uint32_t &filter) {
    std::string what;
    FilterUse use = filter_use(doc_, s, filter, what);
    // Measuring a box: the content's points as they are, nothing sent and nothing said.
    if (emit_.measuring()) return use == FilterUse::hide ? use : FilterUse::none;
    if (use == FilterUse::unbuilt) {
      std::string detail = "<" + std::string(element_name(doc_.nodes[e].kind));
      const std::string_view id = doc_.attr(e, Name::id);
      if (!id.empty()) detail += " id=\"" + std::string(id.substr(0, 100)) + "\"";
      sink_.diagnostic(Diagnostic::filter, (detail + "> " + what).c_str());
    }
    if (use == FilterUse::apply) emit_.begin_hold(inverse_of(m));
    return use;
  }

  void end_filter(FilterUse use, uint32_t filter, const Style &s, const Matrix &m, const Viewport &vp) {
    if (use != FilterUse::apply) return;
    Emitter::Held content = emit_.end_hold();
    std::vector<Record> head;
    const FilterPicture picture = [&](uint32_t fe, const double sub[4], std::vector<Record> &out) {
      filter_picture(fe, sub, m, vp, out);
    };
    filter_records(doc_, filter, m, content.bbox, content.any, vp, picture, head, &s);
    emit_.release(std::move(content), head);
  }

  // An <feImage>'s picture, as records into out: the image its href names placed in its
  // subregion sub (x, y, width, height in the user units m maps) by its
  // preserveAspectRatio, or the element that its href names, drawn in those user units
  // with its own transform (its style inherited from the <feImage>, as <use> does).
  void filter_picture(uint32_t fe, const double sub[4], const Matrix &m, const Viewport &vp, std::vector<Record> &out) {
    const std::string_view href = trim(doc_.attr(fe, Name::href));
    const Style style = style_at(doc_, fe);
    if (href.empty() || href[0] != '#') {
      emit_.capture(&out);
      place_image(fe, style, m, vp, 1.0, sub);
      emit_.end_capture();
      return;
    }
    const uint32_t target = doc_.reference(href);
    if (target == kNone) return;
    bool cycle = false;
    for (uint32_t open : use_stack_) cycle = cycle || open == target;
    if (cycle || use_stack_.size() >= static_cast<size_t>(limits::kUseDepth)) {
      note(Diagnostic::use_cycle, fe);
      return;
    }
    use_stack_.push_back(target);
    emit_.capture(&out);
    element(target, style, m, vp, 1.0);
    emit_.end_capture();
    use_stack_.pop_back();
  }

  // The bounding box, in the user units that me maps to the drawing, of the geometry that
  // element e draws (outlines left out), found by walking it without sending anything;
  // false when it draws nothing.
  bool bounding_box(uint32_t e, Elem kind, const Style &s, const Matrix &m, const Matrix &me, const Viewport &vp,
                    Box &out) {
    if (measured_ > limits::kMeasuredElements) {
      sink_.diagnostic(Diagnostic::clip_path, "bounding boxes past the limit of elements measured let nothing through");
      return false;
    }
    return measure(me, false, out, [&] {
      if (kind == Elem::svg && e == 0) children(e, s, m, vp, 1.0);
      else draw(e, kind, s, m, vp, 1.0);
    });
  }

  // Walks what fn draws without sending it: the box of its points in the user units that me
  // maps to the drawing (with outlines: as far as they may reach); false when it draws
  // nothing (or me has no inverse).
  template <class Fn> bool measure(const Matrix &me, bool outlines, Box &out, Fn fn) {
    Matrix to_box;
    if (!invert(me, to_box)) return false;
    const TextCounts text = text_;
    const size_t dashes = dash_count_, instanced = instanced_;
    const bool stopped = stopped_, quiet = relay_.quiet;
    const Path path = path_;
    relay_.quiet = true;
    emit_.measure(&out, to_box, outlines);
    fn();
    const bool found = emit_.measured();
    emit_.measure(nullptr, Matrix());
    relay_.quiet = quiet;
    text_ = text;
    dash_count_ = dashes;
    instanced_ = instanced;
    stopped_ = stopped;
    path_ = path;
    return found;
  }

  // The groups of an element's mask and clip-path, begun (mask outside, clip inside): how
  // many to end after its content, or -1 when the element draws nothing (a mask of no
  // region). m maps the element's parent's user units, me the element's own.
  int begin_effects(uint32_t e, Elem kind, const Style &s, const Matrix &m, const Matrix &me, const Viewport &vp,
                    double opacity) {
    if (emit_.measuring() || (s.clip_element == kNone && s.mask_element == kNone)) return 0;
    Box bbox;
    bool box_known = false, box_found = false;
    auto box = [&]() -> const Box * {
      if (!box_known) box_found = bounding_box(e, kind, s, m, me, vp, bbox);
      box_known = true;
      return box_found ? &bbox : nullptr;
    };
    int groups = 0;
    if (s.mask_element != kNone) {
      const uint32_t mask = s.mask_element;
      bool cycle = false;
      for (uint32_t open : use_stack_) cycle = cycle || open == mask;
      if (cycle || use_stack_.size() >= static_cast<size_t>(limits::kUseDepth)) {
        note(Diagnostic::use_cycle, e);
        return -1;
      }
      const Box *b = mask_on_bounding_box(doc_, mask) ? box() : nullptr;
      Box region;
      Matrix content;
      if (!mask_region(doc_, mask, b, vp, region) || !mask_content_units(doc_, mask, b, content)) return -1;
      // The region clips: a clip group of its rectangle, then the mask's group.
      emit_.begin_clip();
      const Path rect = {{Step::move, {{region.x0, region.y0}}}, {Step::line, {{region.x1, region.y0}}},
                         {Step::line, {{region.x1, region.y1}}}, {Step::line, {{region.x0, region.y1}}},
                         {Step::close, {}}};
      emit_.clip_shape(rect, me, true);
      emit_.end_clip_shapes();
      emit_.begin_mask();
      groups += 2;
      use_stack_.push_back(mask);
      const Style mask_style = style_at(doc_, mask);
      children(mask, mask_style, me * content, vp, 1.0);
      use_stack_.pop_back();
      emit_.end_mask_shapes();
    }
    if (s.clip_element != kNone) groups += begin_clip(s.clip_element, e, me, vp, box, 0);
    (void)opacity;
    return groups;
  }

  // A clip group of <clipPath> clip, inside the groups of the clip-path it has itself: the
  // number of groups begun.
  template <class BoxFn> int begin_clip(uint32_t clip, uint32_t e, const Matrix &me, const Viewport &vp, BoxFn &box,
                                        int chain) {
    if (chain >= limits::kClipChain) {
      note(Diagnostic::clip_path, e);
      return 0;
    }
    int groups = 0;
    const Style clip_style = style_at(doc_, clip);
    if (clip_style.clip_element != kNone && clip_style.clip_element != clip)
      groups += begin_clip(clip_style.clip_element, e, me, vp, box, chain + 1);
    emit_.begin_clip();
    clip_shapes(doc_, clip, me, clip_on_bounding_box(doc_, clip) ? box() : nullptr, vp, emit_, sink_, text_);
    emit_.end_clip_shapes();
    return groups + 1;
  }

  void element(uint32_t e, const Style &parent, const Matrix &m, const Viewport &vp, double opacity) {
    const Elem kind = doc_.nodes[e].kind;
    if (!renders(kind)) return;
    if (emit_.measuring() && ++measured_ > limits::kMeasuredElements) return;
    if (!use_stack_.empty() && ++instanced_ > limits::kInstancedElements) {
      sink_.diagnostic(Diagnostic::element_budget, "references expand to too many elements");
      stopped_ = true;
      return;
    }
    if (depth_ >= limits::kWalkDepth) {
      sink_.diagnostic(Diagnostic::use_depth, "elements nested too deeply through <use>");
      return;
    }
    depth_++;
    const Style s = compute_style(doc_, e, parent);
    // An element with children is drawn as a group when it is translucent, so that its
    // children do not show through each other; a shape folds its opacity into its paint.
    const bool container = kind == Elem::g || kind == Elem::a || kind == Elem::svg || kind == Elem::switch_ ||
                           kind == Elem::use;
    // A filtered shape too: its opacity applies to what the filter makes of it.
    const bool group = (container || s.filter) && s.opacity < 1 && !s.display_none;
    if (group) emit_.begin_group(alpha_byte(s.opacity));
    if (!s.display_none) {
      Matrix me = m, t;
      if (parse_transform(doc_.attr(e, Name::transform), t)) me = m * t;
      const int effects = begin_effects(e, kind, s, m, me, vp, opacity);
      if (effects >= 0) draw(e, kind, s, m, vp, group ? opacity : opacity * s.opacity);
      for (int i = 0; i < effects; i++) emit_.end_group();
    }
    if (group) emit_.end_group();
    depth_--;
  }

  static bool renders(Elem kind) {
    switch (kind) {
      case Elem::g: case Elem::a: case Elem::svg: case Elem::switch_: case Elem::use:
      case Elem::path: case Elem::rect: case Elem::circle: case Elem::ellipse: case Elem::line:
      case Elem::polyline: case Elem::polygon: case Elem::text: case Elem::image:
        return true;
      default:
        return false;  // definitions, resources and what is not ours are drawn only by reference
    }
  }

  void draw(uint32_t e, Elem kind, const Style &s, Matrix m, Viewport vp, double opacity) {
    Matrix t;
    if (parse_transform(doc_.attr(e, Name::transform), t)) m = m * t;
    uint32_t filter = kNone;
    const FilterUse filtered = begin_filter(e, s, m, filter);
    if (filtered == FilterUse::hide) return;
    switch (kind) {
      case Elem::g:
      case Elem::a: children(e, s, m, vp, opacity); break;
      case Elem::svg: viewport(e, s, m, vp, opacity, kNone); break;
      case Elem::switch_:
        for (uint32_t c = doc_.nodes[e].first_child; c != kNone; c = doc_.nodes[c].next_sibling)
          if (renders(doc_.nodes[c].kind) && conditions_pass(doc_, c, options_.language)) {
            element(c, s, m, vp, opacity);
            break;
          }
        break;
      case Elem::use: use(e, s, m, vp, opacity); break;
      case Elem::text: text(e, s, m, vp, opacity); break;
      case Elem::image: image(e, s, m, vp, opacity); break;
      default: shape(e, kind, s, m, vp, opacity); break;
    }
    end_filter(filtered, filter, s, m, vp);
  }

  // A nested <svg>, or a <symbol> or <svg> drawn by a <use> (whose width and height win),
  // clipped to its viewport unless its overflow is visible.
  void viewport(uint32_t e, const Style &s, Matrix m, const Viewport &vp, double opacity, uint32_t use) {
    const double x = use == kNone ? length_or(doc_, e, Name::x, vp.width, 0) : 0;
    const double y = use == kNone ? length_or(doc_, e, Name::y, vp.height, 0) : 0;
    double width = length_or(doc_, e, Name::width, vp.width, vp.width);
    double height = length_or(doc_, e, Name::height, vp.height, vp.height);
    if (use != kNone) {
      width = length_or(doc_, use, Name::width, vp.width, width);
      height = length_or(doc_, use, Name::height, vp.height, height);
    }
    if (!(width > 0 && height > 0) || view_box_empty(doc_.attr(e, Name::viewBox))) return;
    Viewport inner{width, height};
    double vb[4];
    Matrix content = m * Matrix::translate(x, y);
    if (parse_view_box(doc_.attr(e, Name::viewBox), vb)) {
      content = m * view_box_transform(vb, doc_.attr(e, Name::preserveAspectRatio), x, y, width, height);
      inner = {vb[2], vb[3]};
    }
    // Unless its overflow is visible, what reaches beyond the viewport is clipped (what lies
    // within it needs no clip; past the limit of elements measured, it is clipped anyway).
    bool clip = !s.overflow_visible && !emit_.measuring();
    if (clip && measured_ <= limits::kMeasuredElements) {
      Box reach;
      const bool found = measure(m, true, reach, [&] { children(e, s, content, inner, opacity); });
      clip = found && (reach.x0 < x || reach.y0 < y || reach.x1 > x + width || reach.y1 > y + height);
    }
    if (clip) {
      emit_.begin_clip();
      const Path rect = {{Step::move, {{x, y}}}, {Step::line, {{x + width, y}}}, {Step::line, {{x + width, y + height}}},
                         {Step::line, {{x, y + height}}}, {Step::close, {}}};
      emit_.clip_shape(rect, m, true);
      emit_.end_clip_shapes();
    }
    children(e, s, content, inner, opacity);
    if (clip) emit_.end_group();
  }

  void use(uint32_t e, const Style &s, Matrix m, const Viewport &vp, double opacity) {
    const std::string_view href = trim(doc_.attr(e, Name::href));
    const uint32_t target = doc_.reference(href);
    if (target == kNone) {
      // Another file's element: never read (a document reads nothing but itself), but said.
      if (!href.empty() && href.front() != '#') note(Diagnostic::external, e);
      return;
    }
    bool cycle = false;
    for (uint32_t open : use_stack_) cycle = cycle || open == target;
    for (uint32_t p = e; p != kNone && !cycle; p = doc_.nodes[p].parent) cycle = p == target;
    if (cycle) {
      note(Diagnostic::use_cycle, e);
      return;
    }
    if (use_stack_.size() >= static_cast<size_t>(limits::kUseDepth)) {
      sink_.diagnostic(Diagnostic::use_depth, "<use> nested too deeply");
      return;
    }
    m = m * Matrix::translate(length_or(doc_, e, Name::x, vp.width, 0), length_or(doc_, e, Name::y, vp.height, 0));
    use_stack_.push_back(target);
    const Elem kind = doc_.nodes[target].kind;
    if (kind == Elem::symbol || kind == Elem::svg) {
      if (depth_ < limits::kWalkDepth) {
        depth_++;
        const Style symbol_style = compute_style(doc_, target, s);
        if (!symbol_style.display_none) {
          Matrix t;
          if (kind == Elem::svg && parse_transform(doc_.attr(target, Name::transform), t)) m = m * t;
          if (kind == Elem::svg) m = m * Matrix::translate(length_or(doc_, target, Name::x, vp.width, 0),
                                                           length_or(doc_, target, Name::y, vp.height, 0));
          const bool group = symbol_style.opacity < 1;
          if (group) emit_.begin_group(alpha_byte(symbol_style.opacity));
          viewport(target, symbol_style, m, vp, group ? opacity : opacity * symbol_style.opacity, e);
          if (group) emit_.end_group();
        }
        depth_--;
      }
    } else {
      element(target, s, m, vp, opacity);
    }
    use_stack_.pop_back();
  }

  void shape(uint32_t e, Elem kind, const Style &s, const Matrix &m, const Viewport &vp, double opacity) {
    if (s.hidden) return;
    bool bad = false;
    if (!shape_path(doc_, e, vp, path_, bad)) {
      if (bad) note(Diagnostic::bad_path, e);
      return;
    }
    paint(e, kind, s, m, vp, opacity);
  }

  // Glyph outlines, painted as shapes are (the element's clip, dashes and all); glyphs
  // are drawn nonzero.
  void text(uint32_t e, const Style &s, const Matrix &m, const Viewport &vp, double opacity) {
    struct Painter : TextPainter {
      Walker &w;
      uint32_t e;
      const Matrix &m;
      const Viewport &vp;
      double opacity;
      Painter(Walker &walker, uint32_t element, const Matrix &matrix, const Viewport &viewport, double o)
          : w(walker), e(element), m(matrix), vp(viewport), opacity(o) {}
      void paint(const Path &path, const Style &style) override {
        Style glyphs = style;
        glyphs.nonzero = true;
        w.path_ = path;
        w.paint(e, Elem::text, glyphs, m, vp, opacity);
      }
      void external(uint32_t element) override { w.note(Diagnostic::external, element); }
    } painter(*this, e, m, vp, opacity);
    draw_text(doc_, e, s, vp, painter, text_);
  }

  // Paints the shape whose path is path_.
  void paint(uint32_t e, Elem kind, const Style &s, const Matrix &m, const Viewport &vp, double opacity) {
    ShapeStyle out;
    out.nonzero = s.nonzero;
    ShapePaint fill = paints_.resolve(s.fill, s), stroke = paints_.resolve(s.stroke, s);
    // A gradient's records, with its stand-in colour; its stops carry their own opacity.
    const bool servers = fill.gradient != kNone || stroke.gradient != kNone || fill.pattern != kNone ||
                         stroke.pattern != kNone;
    const Box box = servers ? path_bounds(path_) : Box();
    // A pattern's records, its content drawn first (which changes path_); the average colour
    // of its content stands for it.
    PatternRecords fill_pattern, stroke_pattern;
    if (fill.pattern != kNone && pattern_records(fill.pattern, m, box, vp, fill_pattern, fill.solid))
      out.fill_pattern = &fill_pattern;
    if (stroke.pattern != kNone && pattern_records(stroke.pattern, m, box, vp, stroke_pattern, stroke.solid))
      out.stroke_pattern = &stroke_pattern;
    bool fill_painted = fill.solid.rgb != DRAWING_NOCOLOUR, stroke_painted = stroke.solid.rgb != DRAWING_NOCOLOUR;
    if (fill.gradient != kNone) {
      fill_painted = paints_.records(fill.gradient, m, box, vp, fill_gradient_);
      if (fill_painted) out.fill_gradient = &fill_gradient_;
    }
    if (stroke.gradient != kNone) {
      stroke_painted = paints_.records(stroke.gradient, m, box, vp, stroke_gradient_);
      if (stroke_painted) out.stroke_gradient = &stroke_gradient_;
    }
    // Fill and outline both translucent through the shape's opacity: the outline would show
    // the fill through it, so the shape is a group of its own.
    const bool group = opacity < 1 && fill_painted && stroke_painted;
    if (group) {
      emit_.begin_group(alpha_byte(opacity));
      opacity = 1;
    }
    out.fill_alpha = alpha_byte((out.fill_gradient ? 1.0f : fill.solid.alpha) * s.fill_opacity * opacity);
    out.stroke_alpha = alpha_byte((out.stroke_gradient ? 1.0f : stroke.solid.alpha) * s.stroke_opacity * opacity);
    if (fill_painted && fill.solid.alpha > 0 && out.fill_alpha > 0) out.fill = fill.solid.rgb;
    // An outline as wide as its width in user units after the transform: scaled by the
    // square root of the area scale, and drawn with a pen of the transform's shape when it
    // stretches one way more than another; a non-scaling stroke keeps its width in the
    // drawing's units, round.
    const double user_width = user_units(s.stroke_width, vp.diagonal());
    const double area_scale = std::sqrt(std::fabs(m.a * m.d - m.b * m.c));
    const double width = user_width * (s.non_scaling_stroke ? 1.0 : area_scale);
    out.width = static_cast<float>(width);
    if (!s.non_scaling_stroke && area_scale > 0 && std::isfinite(area_scale) && !similarity(m)) {
      const double pen[4] = {m.a / area_scale, m.b / area_scale, m.c / area_scale, m.d / area_scale};
      for (int i = 0; i < 4; i++) out.pen[i] = static_cast<float>(pen[i]);
    }
    if (stroke_painted && stroke.solid.alpha > 0 && out.stroke_alpha > 0 && width > 0 && std::isfinite(out.width))
      out.stroke = stroke.solid.rgb;
    out.cap = s.cap;
    out.join = s.join;
    out.miterlimit = s.miterlimit;
    if ((out.fill != DRAWING_NOCOLOUR || out.stroke != DRAWING_NOCOLOUR) && !clip_.empty() &&
        !inside_convex(path_, m, clip_)) {
      clipped(e, s, m, vp, out);
    } else if (out.fill != DRAWING_NOCOLOUR || out.stroke != DRAWING_NOCOLOUR) {
      if (out.stroke != DRAWING_NOCOLOUR && dashed(e, s, vp)) {
        // The fill takes the whole path, the outline its dashes.
        ShapeStyle fill_only = out, stroke_only = out;
        fill_only.stroke = DRAWING_NOCOLOUR;
        stroke_only.fill = DRAWING_NOCOLOUR;
        bool ok = fill_only.fill == DRAWING_NOCOLOUR || emit_.shape(path_, m, fill_only);
        ok = (dashes_.empty() || emit_.shape(dashes_, m, stroke_only)) && ok;
        if (!ok) sink_.diagnostic(Diagnostic::bad_path, "a shape with a point out of range is not drawn");
      } else if (!emit_.shape(path_, m, out)) {
        sink_.diagnostic(Diagnostic::bad_path, "a shape with a point out of range is not drawn");
      }
    }
    if (s.markers && (kind == Elem::path || kind == Elem::line || kind == Elem::polyline || kind == Elem::polygon))
      markers(s, m, opacity, user_width);
    if (group) emit_.end_group();
  }

  // The records of a pattern for a shape of bounds box, whose user units map to drawing units
  // by m: the tile, and the content drawn into records of its own; solid gets the average
  // colour of the content's fills and outlines, opaque. False, leaving solid as it is (the
  // fallback), when the tile is empty; false with no colour when the pattern cannot be drawn
  // (a cycle, nesting past the bound) or its content draws nothing.
  bool pattern_records(uint32_t pattern, const Matrix &m, const Box &box, const Viewport &vp, PatternRecords &out,
                       SolidPaint &solid) {
    PatternTile tile;
    if (!pattern_tile(doc_, pattern, m, box, vp, tile)) return false;
    solid = {};
    size_t open = 0;
    for (uint32_t p : use_stack_) open += doc_.nodes[p].kind == Elem::pattern;
    for (uint32_t p : use_stack_)
      if (p == tile.content) {
        sink_.diagnostic(Diagnostic::use_cycle, "a pattern paints itself");
        return false;
      }
    if (open >= static_cast<size_t>(limits::kPatternDepth) || use_stack_.size() >= static_cast<size_t>(limits::kUseDepth)) {
      sink_.diagnostic(Diagnostic::use_depth, "patterns nested too deeply");
      return false;
    }
    const Matrix &t = tile.to_drawing;
    out.values.clear();
    for (double v : {tile.x, tile.y, tile.width, tile.height, t.a, t.b, t.c, t.d, t.e, t.f}) {
      out.values.push_back(static_cast<float>(v));
      if (!std::isfinite(out.values.back())) return false;
    }
    // The content in the pattern's space, where a marker's viewport does not reach.
    const Path saved_path = path_;
    const std::vector<Point> saved_clip = std::move(clip_);
    clip_.clear();
    out.content.clear();
    emit_.capture(&out.content);
    use_stack_.push_back(tile.content);
    children(tile.content, style_at(doc_, tile.content), tile.content_matrix, tile.content_viewport, 1.0);
    use_stack_.pop_back();
    emit_.end_capture();
    path_ = saved_path;
    clip_ = saved_clip;
    // The average of the colours the content is drawn in; nothing drawn, nothing painted.
    double sum[3] = {};
    size_t n = 0, steps = 0;
    for (const Record &r : out.content) {
      steps += r.poly;
      if (r.poly || r.attr.ddta_Type != DDTAT_COLOURS) continue;
      for (ULONG c : {r.attr.ddta_Data, r.attr.ddta_Data2}) {
        if (c == DRAWING_NOCOLOUR) continue;
        for (int k = 0; k < 3; k++) sum[k] += (c >> (8 * (2 - k))) & 0xFF;
        n++;
      }
    }
    if (!steps || !n) return false;
    auto channel = [&](int k) { return static_cast<uint32_t>(std::lround(sum[k] / double(n))); };
    solid = {channel(0) << 16 | channel(1) << 8 | channel(2), 1.0f};
    return true;
  }

  // An <image>: its pixels placed in its viewport (x, y, width, height; a missing width or
  // height is the image's own) by preserveAspectRatio, cut to the viewport when it is
  // sliced; an SVG image is its document drawn there, its fills cut to the viewport.
  void image(uint32_t e, const Style &s, const Matrix &m, const Viewport &vp, double opacity) {
    if (s.hidden) return;
    place_image(e, s, m, vp, opacity, nullptr);
  }

  // The image that e's href names placed by its preserveAspectRatio in the viewport
  // (x, y, width, height) of user units that m maps: the one given, or e's own attributes.
  void place_image(uint32_t e, const Style &s, const Matrix &m, const Viewport &vp, double opacity,
                   const double *given) {
    LoadedImage loaded;
    std::string why;
    if (!load_image(doc_.attr(e, Name::href), options_, *budget_, loaded, why)) {
      note(Diagnostic::image, e, why);
      return;
    }
    std::unique_ptr<Document> inner;
    double own_width = loaded.pixels.width, own_height = loaded.pixels.height;
    if (loaded.kind == ImageKind::svg) {
      if (budget_->nesting >= limits::kImageNesting) {
        note(Diagnostic::image, e, "SVG images nested too deeply");
        return;
      }
      inner = std::make_unique<Document>();
      if (!parse(loaded.svg.data(), loaded.svg.size(), *inner).ok()) {
        note(Diagnostic::image, e, "an SVG image that cannot be read");
        return;
      }
      cascade(*inner);
      root_size(*inner, options_, own_width, own_height);
    }
    const double x = given ? given[0] : length_or(doc_, e, Name::x, vp.width, 0);
    const double y = given ? given[1] : length_or(doc_, e, Name::y, vp.height, 0);
    const double width = given ? given[2] : length_or(doc_, e, Name::width, vp.width, own_width);
    const double height = given ? given[3] : length_or(doc_, e, Name::height, vp.height, own_height);
    if (!(width > 0 && height > 0 && own_width > 0 && own_height > 0)) return;  // a size of 0 draws nothing
    const double box[4] = {0, 0, own_width, own_height};
    const Matrix place = view_box_transform(box, doc_.attr(e, Name::preserveAspectRatio), x, y, width, height);
    if (loaded.kind == ImageKind::svg) {
      const std::vector<Point> viewport = {apply(m, {x, y}), apply(m, {x + width, y}), apply(m, {x + width, y + height}),
                                           apply(m, {x, y + height})};
      // Its shapes are drawn as one picture when it is translucent, as a group is.
      const bool group = opacity < 1;
      if (group) emit_.begin_group(alpha_byte(opacity));
      Options nested = options_;
      nested.files = nullptr;  // an image's document reads no files of its own
      budget_->nesting++;
      Walker(*inner, nested, sink_, emit_, *budget_).draw_root(m * place, own_width, own_height, viewport);
      budget_->nesting--;
      if (group) emit_.end_group();
      return;
    }
    // The part of the image inside its viewport, in its pixels: all of it unless sliced.
    const double part[4] = {std::max(0.0, (x - place.e) / place.a), std::max(0.0, (y - place.f) / place.d),
                            std::min(own_width, (x + width - place.e) / place.a),
                            std::min(own_height, (y + height - place.f) / place.d)};
    if (!(part[0] < part[2] && part[1] < part[3])) return;
    // An <image>'s bounding box is its viewport, whatever part of it the image covers.
    const double viewport[4] = {(x - place.e) / place.a, (y - place.f) / place.d, (x + width - place.e) / place.a,
                                (y + height - place.f) / place.d};
    if (!emit_.image(loaded.pixels, m * place, part, s.pixelated, alpha_byte(opacity), given ? nullptr : viewport))
      sink_.diagnostic(Diagnostic::bad_path, "an image placed out of range is not drawn");
  }

  // A shape of a marker that reaches past the marker's viewport: its fill cut to the viewport;
  // its outline, which a cut would change, drawn whole and said to be.
  void clipped(uint32_t e, const Style &s, const Matrix &m, const Viewport &vp, const ShapeStyle &out) {
    if (out.fill != DRAWING_NOCOLOUR) {
      Path inside;
      clip_to_convex(path_, m, clip_, inside);
      ShapeStyle fill_only = out;
      fill_only.stroke = DRAWING_NOCOLOUR;
      if (!inside.empty() && !emit_.shape(inside, Matrix(), fill_only))
        sink_.diagnostic(Diagnostic::bad_path, "a shape with a point out of range is not drawn");
    }
    if (out.stroke == DRAWING_NOCOLOUR) return;
    if (clip_image_) sink_.diagnostic(Diagnostic::image, "an SVG image's outline is not clipped to its viewport");
    else sink_.diagnostic(Diagnostic::marker, "a marker's outline is not clipped to its viewport");
    ShapeStyle stroke_only = out;
    stroke_only.fill = DRAWING_NOCOLOUR;
    const Path &outline = dashed(e, s, vp) ? dashes_ : path_;
    if (!outline.empty() && !emit_.shape(outline, m, stroke_only))
      sink_.diagnostic(Diagnostic::bad_path, "a shape with a point out of range is not drawn");
  }

  // The dashes of the shape's path into dashes_; false when its outline is solid. Lengths
  // are scaled by pathLength where the element gives one.
  bool dashed(uint32_t e, const Style &s, const Viewport &vp) {
    if (!parse_dash_array(s.dasharray, vp.diagonal(), dash_lengths_)) return false;
    double offset = user_units(s.dashoffset, vp.diagonal());
    double path_length_attr;
    if (parse_number(doc_.attr(e, Name::pathLength), path_length_attr) && path_length_attr > 0) {
      const double ratio = path_length(path_) / path_length_attr;
      if (!(ratio > 0) || !std::isfinite(ratio)) return false;
      for (double &d : dash_lengths_) d *= ratio;
      offset *= ratio;
    }
    if (!dash_path(path_, dash_lengths_, offset, dash_count_ < limits::kDashes ? limits::kDashes - dash_count_ : 0, dashes_)) return false;
    for (const Step &step : dashes_) dash_count_ += step.kind == Step::move;
    return true;
  }

  // The markers of the shape whose path is path_: each marker's content drawn at its vertices.
  void markers(const Style &s, const Matrix &m, double opacity, double stroke_width) {
    std::vector<Vertex> vertices;
    marker_vertices(path_, vertices);
    for (size_t i = 0; i < vertices.size() && !stopped_; i++) {
      const Vertex &v = vertices[i];
      const uint32_t marker = v.kind == Vertex::start ? s.marker_start : v.kind == Vertex::end ? s.marker_end : s.marker_mid;
      if (marker != kNone) draw_marker(marker, v, m, opacity, stroke_width);
    }
  }

  void draw_marker(uint32_t marker, const Vertex &v, const Matrix &m, double opacity, double stroke_width) {
    bool cycle = false;
    for (uint32_t open : use_stack_) cycle = cycle || open == marker;
    if (cycle) {
      sink_.diagnostic(Diagnostic::use_cycle, "a marker draws itself");
      return;
    }
    if (use_stack_.size() >= static_cast<size_t>(limits::kUseDepth)) {
      sink_.diagnostic(Diagnostic::use_depth, "markers nested too deeply");
      return;
    }
    // The marker's viewport, in its own units (a share of the stroke width, or user units).
    const double width = length_or(doc_, marker, Name::markerWidth, 0, 3);
    const double height = length_or(doc_, marker, Name::markerHeight, 0, 3);
    if (!(width > 0 && height > 0) || view_box_empty(doc_.attr(marker, Name::viewBox))) return;
    const bool user_space = doc_.attr(marker, Name::markerUnits) == "userSpaceOnUse";
    const std::string_view orient = trim(doc_.attr(marker, Name::orient));
    double angle = 0;
    if (orient == "auto") angle = auto_angle(v);
    else if (orient == "auto-start-reverse") angle = auto_angle(v) + (v.kind == Vertex::start ? 180 : 0);
    else angle = parse_angle(orient);
    Matrix inner;
    Viewport content{width, height};
    double vb[4];
    if (parse_view_box(doc_.attr(marker, Name::viewBox), vb)) {
      inner = view_box_transform(vb, doc_.attr(marker, Name::preserveAspectRatio), 0, 0, width, height);
      content = {vb[2], vb[3]};
    }
    const Point ref = apply(inner, {length_or(doc_, marker, Name::refX, content.width, 0),
                                    length_or(doc_, marker, Name::refY, content.height, 0)});
    const double radians = angle * std::numbers::pi / 180;
    const double scale = user_space ? 1.0 : stroke_width;
    Matrix place = m * Matrix::translate(v.at.x, v.at.y) *
                   Matrix{std::cos(radians), std::sin(radians), -std::sin(radians), std::cos(radians), 0, 0} *
                   Matrix::scale(scale, scale) * Matrix::translate(-ref.x, -ref.y) * inner;
    const Style marker_style = style_at(doc_, marker);
    // Unless its overflow is visible, the marker is clipped to its viewport, which may be
    // turned: a convex quadrilateral in the drawing's units.
    const std::vector<Point> saved_clip = clip_;
    if (!marker_style.overflow_visible) {
      const Matrix viewport = m * Matrix::translate(v.at.x, v.at.y) *
                              Matrix{std::cos(radians), std::sin(radians), -std::sin(radians), std::cos(radians), 0, 0} *
                              Matrix::scale(scale, scale) * Matrix::translate(-ref.x, -ref.y);
      clip_ = {apply(viewport, {0, 0}), apply(viewport, {width, 0}), apply(viewport, {width, height}),
               apply(viewport, {0, height})};
    }
    use_stack_.push_back(marker);
    const Path saved = path_;
    children(marker, marker_style, place, content, opacity);
    path_ = saved;
    use_stack_.pop_back();
    clip_ = saved_clip;
  }

  Relay relay_;
  const Document &doc_;
  const Options &options_;
  Sink &sink_;
  Emitter own_emit_;
  Emitter &emit_;
  PaintServers paints_;
  ImageBudget own_budget_;
  ImageBudget *budget_;
  bool clip_image_ = false;  // clip_ is an SVG image's viewport, not a marker's
  std::vector<uint32_t> use_stack_;
  size_t instanced_ = 0;
  size_t measured_ = 0;  // elements walked to measure bounding boxes
  int depth_ = 0;
  bool stopped_ = false;
  Path path_;
  GradientRecords fill_gradient_, stroke_gradient_;
  TextCounts text_;
  Path dashes_;
  std::vector<double> dash_lengths_;
  size_t dash_count_ = 0;  // dashes sent so far
  std::vector<Point> clip_;  // a marker's viewport, in the drawing's units; empty: none
};

// An angle in degrees (deg, grad, rad and turn read too); 0 when it cannot be read.
double parse_angle(std::string_view text) {
  text = trim(text);
  struct Unit {
    std::string_view name;
    double degrees;
  };
  for (const Unit &u : {Unit{"deg", 1}, Unit{"grad", 0.9}, Unit{"rad", 180 / std::numbers::pi}, Unit{"turn", 360}}) {
    if (text.ends_with(u.name)) {
      double v;
      return parse_number(text.substr(0, text.size() - u.name.size()), v) ? v * u.degrees : 0;
    }
  }
  double v;
  return parse_number(text, v) ? v : 0;
}

}  // namespace

void root_size(const Document &doc, const Options &options, double &width, double &height) {
  double vb[4];
  const bool has_vb = parse_view_box(doc.attr(0, Name::viewBox), vb);
  Length w, h;
  const bool has_w = parse_length(doc.attr(0, Name::width), w) && w.unit != Length::percent;
  const bool has_h = parse_length(doc.attr(0, Name::height), h) && h.unit != Length::percent;
  if (has_vb) {
    width = has_w ? user_units(w, 0) : vb[2];
    height = has_h ? user_units(h, 0) : vb[3];
    // One side given: the other in the viewBox's proportions.
    if (has_w && !has_h) height = width * vb[3] / vb[2];
    if (has_h && !has_w) width = height * vb[2] / vb[3];
    return;
  }
  width = has_w ? user_units(w, 0) : user_units(parse_length(doc.attr(0, Name::width), w) ? w : Length{100, Length::percent},
                                                options.viewport_width);
  height = has_h ? user_units(h, 0) : user_units(parse_length(doc.attr(0, Name::height), h) ? h : Length{100, Length::percent},
                                                 options.viewport_height);
}

void walk(const Document &doc, const Options &options, Sink &sink) { Walker(doc, options, sink).run(); }

}  // namespace front
