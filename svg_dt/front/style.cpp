// Property values into the computed style: inheritance, "inherit", and the value syntax
// of each property. A value that cannot be read leaves the property as it was.
#include "style.h"
#include <algorithm>
#include "text.h"

namespace front {
namespace {

// Leaves out untouched on failure, which lets compute_style ignore the result and keep the earlier
// value. Results are clamped: "50%" gives 0.5 and "1.7" gives 1.
bool parse_opacity(std::string_view text, float &out) {
  text = trim(text);
  const bool percent = !text.empty() && text.back() == '%';
  double v;
  if (!parse_number(percent ? text.substr(0, text.size() - 1) : text, v)) return false;
  out = static_cast<float>(std::clamp(percent ? v / 100.0 : v, 0.0, 1.0));
  return true;
}

// "url(#id)" or url("#id"): the referenced element, or kNone; rest is what follows.
bool parse_url(const Document &doc, std::string_view text, uint32_t &element, std::string_view &rest) {
  // The prefix must stand at the very start, so callers trim the text first.
  if (!text.starts_with("url(")) return false;
  const size_t close = text.find(')');
  if (close == std::string_view::npos) return false;
  // 4 is the length of "url(", and close cannot be less since the prefix holds no ')'. For "url(
  // '#a' ) red" the iri becomes #a, once spaces and then quotes are stripped, and rest becomes
  // "red".
  std::string_view iri = trim(text.substr(4, close - 4));
  if (iri.size() >= 2 && (iri.front() == '"' || iri.front() == '\'') && iri.back() == iri.front())
    iri = trim(iri.substr(1, iri.size() - 2));
  element = doc.reference(iri);  // only references into this document: nothing is fetched
  rest = trim(text.substr(close + 1));
  return true;
}

// A property that names an element (clip-path, mask, filter, markers): set unless "none".
bool names_element(std::string_view text) {
  // Tells only whether something was named, not whether it exists; element_reference answers that
  // separately.
  text = trim(text);
  return !text.empty() && text != "none";
}

// clip-path and mask: a reference to an element of the kind named, or kNone.
uint32_t element_reference(const Document &doc, std::string_view text, Elem kind) {
  uint32_t element;
  std::string_view rest;
  // Text after the closing parenthesis makes the whole value count as no reference, since these
  // properties take no fallback.
  if (!parse_url(doc, text, element, rest) || !rest.empty() || element == kNone) return kNone;
  return doc.nodes[element].kind == kind ? element : kNone;
}

// marker-start, -mid, -end: "none", or a reference that counts only when it names a <marker>.
void marker_reference(const Document &doc, std::string_view text, uint32_t &out) {
  uint32_t element;
  std::string_view rest;
  // There are two kinds of failure. A value that is no url() leaves out as it was, perhaps
  // inherited, while a url() that leads to nothing or to another kind of element sets kNone and so
  // removes an inherited marker.
  if (text == "none") out = kNone;
  else if (parse_url(doc, text, element, rest) && rest.empty())
    out = element != kNone && doc.nodes[element].kind == Elem::marker ? element : kNone;
}

// "inherit": the parent's value, whatever came before it on this element.
void inherit(Style &s, const Style &parent, Name property) {
  // For properties that are not inherited this brings back what compute_style has just reset; for
  // the others it undoes an earlier declaration on the same element. Fields that belong together,
  // such as clip_path and clip_element, must be copied as a pair or the flag and the reference
  // would disagree.
  switch (property) {
    case Name::fill: s.fill = parent.fill; break;
    case Name::stroke: s.stroke = parent.stroke; break;
    case Name::fill_opacity: s.fill_opacity = parent.fill_opacity; break;
    case Name::stroke_opacity: s.stroke_opacity = parent.stroke_opacity; break;
    case Name::stroke_width: s.stroke_width = parent.stroke_width; break;
    case Name::fill_rule: s.nonzero = parent.nonzero; break;
    case Name::visibility: s.hidden = parent.hidden; break;
    case Name::color: s.color = parent.color; break;
    case Name::opacity: s.opacity = parent.opacity; break;
    case Name::display: s.display_none = parent.display_none; break;
    case Name::stop_color: s.stop_color = parent.stop_color; break;
    case Name::stop_opacity: s.stop_opacity = parent.stop_opacity; break;
    case Name::clip_path:
      s.clip_path = parent.clip_path;
      s.clip_element = parent.clip_element;
      break;
    case Name::mask:
      s.mask = parent.mask;
      s.mask_element = parent.mask_element;
      break;
    case Name::clip_rule: s.clip_nonzero = parent.clip_nonzero; break;
    case Name::filter:
      s.filter = parent.filter;
      s.filter_value = parent.filter_value;
      break;
    case Name::flood_color: s.flood_color = parent.flood_color; break;
    case Name::flood_opacity: s.flood_opacity = parent.flood_opacity; break;
    case Name::lighting_color: s.lighting_color = parent.lighting_color; break;
    case Name::color_interpolation_filters: s.linear_filters = parent.linear_filters; break;
    case Name::marker_start: s.marker_start = parent.marker_start; break;
    case Name::marker_mid: s.marker_mid = parent.marker_mid; break;
    case Name::marker_end: s.marker_end = parent.marker_end; break;
    case Name::stroke_dasharray: s.dasharray = parent.dasharray; break;
    case Name::stroke_dashoffset: s.dashoffset = parent.dashoffset; break;
    case Name::stroke_linecap: s.cap = parent.cap; break;
    case Name::stroke_linejoin: s.join = parent.join; break;
    case Name::stroke_miterlimit: s.miterlimit = parent.miterlimit; break;
    case Name::vector_effect: s.non_scaling_stroke = parent.non_scaling_stroke; break;
    case Name::overflow: s.overflow_visible = parent.overflow_visible; break;
    case Name::image_rendering: s.pixelated = parent.pixelated; break;
    default: inherit_text_property(s.text, parent.text, property); break;
  }
}

}  // namespace

// Everything is built in the local p and copied to out only on success, so a rejected value leaves
// the caller's paint whole.
bool parse_paint(const Document &doc, std::string_view text, Paint &out) {
  text = trim(text);
  Paint p;
  uint32_t element;
  std::string_view rest;
  if (parse_url(doc, text, element, rest)) {
    Paint fallback;
    // The text after the url() is parsed as a paint of its own by recursion, and an unreadable
    // fallback rejects the whole value.
    if (!rest.empty() && !parse_paint(doc, rest, fallback)) return false;
    // A fallback may not be another paint server, because Paint has room only for a fallback's
    // kind and rgb. "url(#a) url(#b)" is therefore refused when #b exists.
    if (fallback.kind == Paint::server) return false;
    p.fallback = fallback.kind;
    p.fallback_rgb = fallback.rgb;
    if (element == kNone) {
      // A reference to nothing paints with the fallback, or not at all.
      p.kind = fallback.kind;
      p.rgb = fallback.rgb;
    } else {
      p.kind = Paint::server;
      p.server_element = element;
    }
    out = p;
    return true;
  }
  if (text == "none") {
    out = p;
    return true;
  }
  Colour c;
  if (!parse_colour(text, c)) return false;
  // currentColor is stored as a kind and not resolved here, because a later declaration on the
  // same element may still change color.
  p.kind = c.current ? Paint::current_colour : Paint::colour;
  p.rgb = c.rgb;
  p.alpha = c.alpha;
  out = p;
  return true;
}

// Text after the url() is ignored here, unlike in element_reference, so a value with a fallback
// also passes.
bool url_reference(const Document &doc, std::string_view text, uint32_t &element) {
  std::string_view rest;
  return parse_url(doc, trim(text), element, rest);
}

// Starts from a copy of the parent, resets what is not inherited, then applies the declarations in
// stored order, so a later readable value replaces an earlier one. The parent itself is never
// changed, which keeps it available for "inherit".
Style compute_style(const Document &doc, uint32_t e, const Style &parent) {
  Style s = parent;
  const Style initial;
  // Every property that is not inherited has to be reset in this block; one left out would leak
  // from parent to child. With opacity, for example, a group at 0.5 would hand 0.5 to each of its
  // children as well.
  s.opacity = initial.opacity;
  s.display_none = initial.display_none;
  s.stop_color = initial.stop_color;
  s.stop_opacity = initial.stop_opacity;
  s.clip_path = s.mask = s.filter = false;
  s.filter_value = {};
  s.flood_color = initial.flood_color;
  s.flood_opacity = initial.flood_opacity;
  s.lighting_color = initial.lighting_color;
  s.clip_element = s.mask_element = kNone;
  s.non_scaling_stroke = initial.non_scaling_stroke;
  s.overflow_visible = initial.overflow_visible;
  reset_text_style(s.text);

  const Node &node = doc.nodes[e];
  for (uint32_t i = node.decl_begin; i < node.decl_end; i++) {
    const Declaration &d = doc.declarations[i];
    const std::string_view v = trim(doc.str(d.value));
    // Caught before the switch, so the value parsers below never see the word.
    if (v == "inherit") {
      inherit(s, parent, d.property);
      continue;
    }
    // The parsers' results are ignored on purpose where they write straight into s, as they change
    // nothing on failure. A property given a case here needs one in inherit too, or its "inherit"
    // would be passed on to the text properties.
    switch (d.property) {
      case Name::fill: parse_paint(doc, v, s.fill); break;
      case Name::stroke: parse_paint(doc, v, s.stroke); break;
      case Name::fill_opacity: parse_opacity(v, s.fill_opacity); break;
      case Name::stroke_opacity: parse_opacity(v, s.stroke_opacity); break;
      case Name::opacity: parse_opacity(v, s.opacity); break;
      case Name::stop_opacity: parse_opacity(v, s.stop_opacity); break;
      case Name::stroke_width: {
        Length l;
        // Parsed into a local first, because parse_length can write its value and still fail. Zero
        // is accepted, a negative width is not.
        if (parse_length(v, l) && l.value >= 0) s.stroke_width = l;
        break;
      }
      case Name::fill_rule:
        if (v == "nonzero") s.nonzero = true;
        else if (v == "evenodd") s.nonzero = false;
        break;
      // Any value but "none" counts as displayed, so the many other display values need no list
      // here.
      case Name::display: s.display_none = v == "none"; break;
      case Name::visibility:
        if (v == "visible") s.hidden = false;
        else if (v == "hidden" || v == "collapse") s.hidden = true;
        break;
      case Name::color: {
        Colour c;
        // "currentColor" as the value of color itself is skipped, which leaves the colour already
        // there, normally the parent's.
        if (parse_colour(v, c) && !c.current) s.color = c.rgb;
        break;
      }
      case Name::stop_color: {
        Colour c;
        // The whole Colour is stored, so its current flag survives for whoever paints the stop.
        if (parse_colour(v, c)) s.stop_color = c;
        break;
      }
      case Name::clip_path:
        // The flag and the element are set apart: for a url() that leads nowhere clip_path is true
        // while clip_element is kNone. mask works the same way.
        s.clip_path = names_element(v);
        s.clip_element = element_reference(doc, v, Elem::clipPath);
        break;
      case Name::mask:
        s.mask = names_element(v);
        s.mask_element = element_reference(doc, v, Elem::mask);
        break;
      case Name::clip_rule:
        if (v == "nonzero") s.clip_nonzero = true;
        else if (v == "evenodd") s.clip_nonzero = false;
        break;
      case Name::filter:
        s.filter = names_element(v);
        // Kept as text and not interpreted here. Being a view, it needs the characters behind it
        // to outlive the Style, and so does dasharray.
        s.filter_value = s.filter ? v : std::string_view();
        break;
      case Name::flood_color: {
        Colour c;
        if (parse_colour(v, c)) s.flood_color = c;
        break;
      }
      case Name::flood_opacity: parse_opacity(v, s.flood_opacity); break;
      case Name::lighting_color: {
        Colour c;
        if (parse_colour(v, c)) s.lighting_color = c;
        break;
      }
      case Name::color_interpolation_filters:
        if (v == "sRGB") s.linear_filters = false;
        else if (v == "linearRGB" || v == "auto") s.linear_filters = true;
        break;
      case Name::marker_start: marker_reference(doc, v, s.marker_start); break;
      case Name::marker_mid: marker_reference(doc, v, s.marker_mid); break;
      case Name::marker_end: marker_reference(doc, v, s.marker_end); break;
      case Name::stroke_dasharray: s.dasharray = v; break;
      case Name::stroke_dashoffset: {
        Length l;
        // A negative offset is accepted, unlike a negative stroke width.
        if (parse_length(v, l)) s.dashoffset = l;
        break;
      }
      case Name::stroke_linecap:
        if (v == "butt") s.cap = Style::butt;
        else if (v == "round") s.cap = Style::round_cap;
        else if (v == "square") s.cap = Style::square;
        break;
      case Name::stroke_linejoin:
        // "miter-clip" and "arcs" are treated as plain miter joins.
        if (v == "miter" || v == "miter-clip" || v == "arcs") s.join = Style::miter;
        else if (v == "round") s.join = Style::round_join;
        else if (v == "bevel") s.join = Style::bevel;
        break;
      case Name::stroke_miterlimit: {
        double limit;
        // Limits below 1 are ignored. The cap keeps the conversion within the range of float,
        // which ends near 3.4e38: "1e300" is stored as 1e30.
        if (parse_number(v, limit) && limit >= 1) s.miterlimit = static_cast<float>(std::min(limit, 1e30));
        break;
      }
      case Name::vector_effect:
        if (v == "non-scaling-stroke") s.non_scaling_stroke = true;
        else if (v == "none") s.non_scaling_stroke = false;
        break;
      case Name::overflow: s.overflow_visible = v == "visible" || v == "auto"; break;
      case Name::image_rendering:
        // Pixels drawn as squares where speed or crisp edges are asked for; smooth otherwise.
        if (v == "optimizeSpeed" || v == "pixelated" || v == "crisp-edges") s.pixelated = true;
        else if (v == "auto" || v == "optimizeQuality" || v == "smooth" || v == "high-quality") s.pixelated = false;
        break;
      // Whatever has no case above is left to the text properties, which get the parent's text
      // style along with the one being built.
      default: apply_text_property(doc, s.text, parent.text, d.property, v); break;
    }
  }
  // Derived from the final references, inherited ones included, so it has to come after the loop:
  // any declaration may set or clear a marker.
  s.markers = s.marker_start != kNone || s.marker_mid != kNone || s.marker_end != kNone;
  return s;
}

}  // namespace front
