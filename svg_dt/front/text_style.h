// The computed text properties of an element: the font it asks for, its size, and how its
// characters are placed. Part of the computed style, so kept small and plain to copy.
#pragma once
#include <cstdint>
#include <string_view>
#include "document.h"

namespace front {

struct TextStyle {
  enum Anchor : uint8_t { start, middle, end };
  enum Baseline : uint8_t {
    auto_, alphabetic, middle_, central, hanging, mathematical, text_before_edge, text_after_edge, ideographic
  };
  enum Shift : uint8_t { baseline, sub, super, length };
  enum Decoration : uint8_t { underline = 1, overline = 2, line_through = 4 };

  // Inherited.
  Span family;                 // the font-family list as written; empty: the default family
  double size = 12.0;          // font-size in user units
  uint16_t weight = 400;       // 1 to 1000
  uint8_t slant = 0;           // 0 normal, 1 italic, 2 oblique
  uint8_t stretch = 100;       // width in percent: 50 ultra-condensed to 200 ultra-expanded
  bool small_caps = false;
  Anchor anchor = start;
  Baseline dominant = auto_;
  bool rtl = false;
  bool vertical = false;       // writing-mode tb
  double letter_spacing = 0, word_spacing = 0;  // in user units
  // Not inherited.
  Baseline alignment = auto_;
  Shift shift = baseline;
  double shift_length = 0;     // user units upwards, for Shift::length
  uint8_t decoration = 0;      // Decoration bits declared on this element
};

// Applies one declaration of a text property (font-size relative to the parent's);
// false when the property is not a text property. A value that cannot be read leaves
// the style as it was.
bool apply_text_property(const Document &doc, TextStyle &s, const TextStyle &parent, Name property,
                         std::string_view value);
// "inherit" for a text property.
void inherit_text_property(TextStyle &s, const TextStyle &parent, Name property);
// Resets what is not inherited, before an element's declarations apply.
void reset_text_style(TextStyle &s);

}  // namespace front
