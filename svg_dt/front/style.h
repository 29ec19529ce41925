// The computed style of an element: its parent's, with the element's own declarations
// applied in cascade order. Passed down the tree by value.
#pragma once
#include <cstdint>
#include "colour.h"
#include "document.h"
#include "text.h"
#include "text_style.h"

namespace front {

struct Paint {
  enum Kind : uint8_t { none, colour, current_colour, server };
  Kind kind = none;
  uint32_t rgb = 0;
  float alpha = 1.0f;
  uint32_t server_element = kNone;  // a gradient or pattern
  // What a server that cannot paint falls back to: none, a colour or currentColor.
  Kind fallback = none;
  uint32_t fallback_rgb = 0;
};

struct Style {
  // Inherited.
  Paint fill{Paint::colour};
  Paint stroke;
  float fill_opacity = 1.0f, stroke_opacity = 1.0f;
  Length stroke_width{1.0, Length::none};
  bool nonzero = true;
  bool clip_nonzero = true;  // clip-rule
  bool hidden = false;
  uint32_t color = 0;
  bool markers = false;
  TextStyle text;  // fonts and text placement, inherited and not
  uint32_t marker_start = kNone, marker_mid = kNone, marker_end = kNone;  // <marker> elements
  std::string_view dasharray;  // the value as written, read when a shape is stroked
  Length dashoffset;
  enum Cap : uint8_t { butt, round_cap, square } cap = butt;
  enum Join : uint8_t { miter, round_join, bevel } join = miter;
  float miterlimit = 4.0f;
  bool pixelated = false;  // image-rendering: images drawn as squares of their pixels' colours
  // Not inherited.
  bool non_scaling_stroke = false;
  bool overflow_visible = false;
  float opacity = 1.0f;
  bool display_none = false;
  Colour stop_color;
  float stop_opacity = 1.0f;
  bool clip_path = false, mask = false, filter = false;
  std::string_view filter_value;  // the filter property as written, when filter is set
  Colour flood_color;
  float flood_opacity = 1.0f;
  Colour lighting_color{0xffffff};
  // Inherited: filter primitives work on linear light unless this is cleared (sRGB).
  bool linear_filters = true;
  // The <clipPath> and <mask> that clip-path and mask name; kNone for none, or for a
  // reference to nothing or to another kind of element, which counts as none.
  uint32_t clip_element = kNone, mask_element = kNone;
};

// The style of element e whose parent's computed style is parent.
Style compute_style(const Document &doc, uint32_t e, const Style &parent);

// A url(#id) value: true, with the element it names (kNone when there is none in this
// document), or false when the value is no url().
bool url_reference(const Document &doc, std::string_view text, uint32_t &element);

// A paint value ("none", a colour, "url(#id) fallback"); false when it is not one.
bool parse_paint(const Document &doc, std::string_view text, Paint &out);

}  // namespace front
