// The text properties' value syntax: font and its parts, anchors, baselines, spacing and
// decorations.
#include "text_style.h"
#include <algorithm>
#include <cmath>
#include "text.h"

namespace front {
namespace {

// Font sizes are kept within what a float can place; beyond it nothing could be drawn.
constexpr double kLargestSize = 1e30;

// Gives v's place in the document's text, such as {40, 5} for five characters at offset 40. v has
// to be a view into doc.text itself: an empty view, or one of a string held elsewhere, gives the
// empty span, which asks for the default family.
Span span_in(const Document &doc, std::string_view v) {
  if (v.empty() || v.data() < doc.text.data() || v.data() + v.size() > doc.text.data() + doc.text.size()) return {};
  return {static_cast<uint32_t>(v.data() - doc.text.data()), static_cast<uint32_t>(v.size())};
}

// A length in user units where an em is font_size (and an ex half of it); a percentage of
// percent_base.
bool text_length(std::string_view v, double font_size, double percent_base, double &out) {
  Length l;
  if (!parse_length(v, l)) return false;
  if (l.unit == Length::em) out = l.value * font_size;
  else if (l.unit == Length::ex) out = l.value * font_size / 2;
  else out = user_units(l, percent_base);
  return std::isfinite(out);
}

// An em or a percentage refers to the parent's size, as do larger and smaller: with a parent of
// 10, 1.5em is 15 and larger is 12. Zero is accepted, a negative length is not.
bool parse_size(std::string_view v, double parent, double &out) {
  // The absolute keywords step by the usual factors around medium, 12 user units here.
  static constexpr struct {
    std::string_view name;
    double factor;
  } kKeywords[] = {{"xx-small", 3.0 / 5}, {"x-small", 3.0 / 4}, {"small", 8.0 / 9}, {"medium", 1},
                   {"large", 6.0 / 5},    {"x-large", 3.0 / 2}, {"xx-large", 2},     {"xxx-large", 3}};
  for (const auto &k : kKeywords)
    if (v == k.name) {
      // Absolute, whatever the parent's size: x-large is 12 * 3 / 2 = 18.
      out = 12.0 * k.factor;
      return true;
    }
  if (v == "larger") out = parent * 1.2;
  else if (v == "smaller") out = parent / 1.2;
  else if (!text_length(v, parent, parent, out) || out < 0) return false;
  out = std::min(out, kLargestSize);
  return true;
}

// Only bolder and lighter look at the parent, by ranges: bolder takes 300 to 400, 400 to 700 and
// 600 to 900; lighter takes 400 to 100, 700 to 400 and 800 to 700.
bool parse_weight(std::string_view v, uint16_t parent, uint16_t &out) {
  if (v == "normal") out = 400;
  else if (v == "bold") out = 700;
  else if (v == "bolder") out = parent < 350 ? 400 : parent < 550 ? 700 : 900;
  else if (v == "lighter") out = parent < 550 ? 100 : parent < 750 ? 400 : 700;
  else {
    double w;
    // Negated as a whole so that a NaN fails too; the range also makes the cast to 16 bits fit. A
    // fraction is cut off: 450.7 becomes 450.
    if (!parse_number(v, w) || !(w >= 1 && w <= 1000)) return false;
    out = static_cast<uint16_t>(w);
  }
  return true;
}

// Leaves out alone when it returns false, since parse_font tries a word here first and then as a
// weight and a stretch.
bool parse_slant(std::string_view v, uint8_t &out) {
  if (v == "normal") out = 0;
  else if (v == "italic") out = 1;
  else if (v == "oblique") out = 2;
  else return false;
  return true;
}

bool parse_stretch(std::string_view v, uint8_t parent, uint8_t &out) {
  static constexpr struct {
    std::string_view name;
    uint8_t width;
  } kWidths[] = {{"ultra-condensed", 50}, {"extra-condensed", 63}, {"condensed", 75}, {"semi-condensed", 87},
                 {"normal", 100},         {"semi-expanded", 113},  {"expanded", 125}, {"extra-expanded", 150},
                 {"ultra-expanded", 200}};
  for (const auto &w : kWidths)
    if (v == w.name) {
      out = w.width;
      return true;
    }
  // Moves along kWidths, which has to stay in ascending order: it starts from the last width not
  // above the parent's. From 100 (index 4) wider gives 113; the clamp holds wider at 200 and
  // narrower at 50.
  const auto step = [&](int by) {
    int i = 4;
    for (int k = 0; k < 9; k++)
      if (kWidths[k].width <= parent) i = k;
    out = kWidths[std::clamp(i + by, 0, 8)].width;
  };
  if (v == "wider") step(1);
  else if (v == "narrower") step(-1);
  else return false;
  return true;
}

// Shared by dominant-baseline and alignment-baseline. Synonyms fold into one value, and
// use-script, no-change and reset-size are treated as auto.
bool parse_baseline(std::string_view v, TextStyle::Baseline &out) {
  static constexpr struct {
    std::string_view name;
    TextStyle::Baseline baseline;
  } kBaselines[] = {{"auto", TextStyle::auto_},
                    {"baseline", TextStyle::auto_},
                    {"alphabetic", TextStyle::alphabetic},
                    {"middle", TextStyle::middle_},
                    {"central", TextStyle::central},
                    {"hanging", TextStyle::hanging},
                    {"mathematical", TextStyle::mathematical},
                    {"text-before-edge", TextStyle::text_before_edge},
                    {"before-edge", TextStyle::text_before_edge},
                    {"text-top", TextStyle::text_before_edge},
                    {"text-after-edge", TextStyle::text_after_edge},
                    {"after-edge", TextStyle::text_after_edge},
                    {"text-bottom", TextStyle::text_after_edge},
                    {"ideographic", TextStyle::ideographic},
                    {"use-script", TextStyle::auto_},
                    {"no-change", TextStyle::auto_},
                    {"reset-size", TextStyle::auto_}};
  for (const auto &b : kBaselines)
    if (v == b.name) {
      out = b.baseline;
      return true;
    }
  return false;
}

// "[style] [variant] [weight] [stretch] size[/line-height] family": every part it leaves
// out returns to its initial value. System font names are not read.
bool parse_font(const Document &doc, std::string_view v, TextStyle &s, const TextStyle &parent) {
  // Works on a copy, so a shorthand that fails part of the way leaves s untouched, while
  // properties outside the shorthand, such as the anchor, carry over.
  TextStyle f = s;
  f.slant = 0;
  f.small_caps = false;
  f.weight = 400;
  f.stretch = 100;
  size_t i = 0;
  while (true) {
    while (i < v.size() && is_space(v[i])) i++;
    size_t j = i;
    while (j < v.size() && !is_space(v[j]) && v[j] != '/') j++;
    // Ends at a slash as well as at a space, so 12px/1.5 yields 12px here and leaves the line
    // height for later.
    const std::string_view word = v.substr(i, j - i);
    // The value ended, or a slash came, before a size.
    if (word.empty()) return false;
    // Changes nothing, as the parts it could stand for start at their initial values; handed to
    // parse_slant, it would undo the italic in "italic normal 12px serif".
    if (word == "normal") {
    } else if (word == "small-caps") {
      f.small_caps = true;
    } else if (parse_slant(word, f.slant) || parse_weight(word, parent.weight, f.weight) ||
               parse_stretch(word, parent.stretch, f.stretch)) {
    } else {
      // The first word that is no style, variant, weight or stretch has to be the size, or the
      // whole shorthand is refused. A bare number from 1 to 1000 does not get here: it was taken
      // as a weight.
      if (!parse_size(word, parent.size, f.size)) return false;
      i = j;
      break;
    }
    i = j;
  }
  while (i < v.size() && is_space(v[i])) i++;
  if (i < v.size() && v[i] == '/') {  // a line height, which one line of SVG text does not use
    i++;
    while (i < v.size() && is_space(v[i])) i++;
    while (i < v.size() && !is_space(v[i])) i++;
  }
  const std::string_view family = trim(v.substr(i));
  if (family.empty()) return false;
  // family is still a view into the caller's text, as span_in needs.
  f.family = span_in(doc, family);
  s = f;
  return true;
}

}  // namespace

// Covers the fields that TextStyle marks as not inherited; one added there has to be added here
// too, or it would keep its earlier value.
void reset_text_style(TextStyle &s) {
  const TextStyle initial;
  s.alignment = initial.alignment;
  s.shift = initial.shift;
  s.shift_length = initial.shift_length;
  s.decoration = initial.decoration;
}

// Copies computed values, so lengths come over in user units and are not scaled again by the
// element's own font size.
void inherit_text_property(TextStyle &s, const TextStyle &p, Name property) {
  switch (property) {
    case Name::font:
      s.family = p.family, s.size = p.size, s.weight = p.weight, s.slant = p.slant, s.stretch = p.stretch;
      s.small_caps = p.small_caps;
      break;
    case Name::font_family: s.family = p.family; break;
    case Name::font_size: s.size = p.size; break;
    case Name::font_weight: s.weight = p.weight; break;
    case Name::font_style: s.slant = p.slant; break;
    case Name::font_stretch: s.stretch = p.stretch; break;
    case Name::font_variant: s.small_caps = p.small_caps; break;
    case Name::text_anchor: s.anchor = p.anchor; break;
    case Name::dominant_baseline: s.dominant = p.dominant; break;
    case Name::alignment_baseline: s.alignment = p.alignment; break;
    case Name::baseline_shift: s.shift = p.shift, s.shift_length = p.shift_length; break;
    case Name::letter_spacing: s.letter_spacing = p.letter_spacing; break;
    case Name::word_spacing: s.word_spacing = p.word_spacing; break;
    case Name::text_decoration: s.decoration = p.decoration; break;
    case Name::direction: s.rtl = p.rtl; break;
    case Name::writing_mode: s.vertical = p.vertical; break;
    default: break;
  }
}

// The result tells only whether property is a text property: an unreadable value still gives true.
// Sizes, weights and stretches are relative to parent, but shifts and spacings to s.size as it
// stands at the call, so font-size has to be applied before them.
bool apply_text_property(const Document &doc, TextStyle &s, const TextStyle &parent, Name property,
                         std::string_view v) {
  switch (property) {
    case Name::font: parse_font(doc, v, s, parent); break;
    case Name::font_family:
      if (!v.empty()) s.family = span_in(doc, v);
      break;
    case Name::font_size: parse_size(v, parent.size, s.size); break;
    case Name::font_weight: parse_weight(v, parent.weight, s.weight); break;
    case Name::font_style: parse_slant(v, s.slant); break;
    case Name::font_stretch: parse_stretch(v, parent.stretch, s.stretch); break;
    case Name::font_variant:
      if (v == "normal") s.small_caps = false;
      else if (v == "small-caps") s.small_caps = true;
      break;
    case Name::text_anchor:
      if (v == "start") s.anchor = TextStyle::start;
      else if (v == "middle") s.anchor = TextStyle::middle;
      else if (v == "end") s.anchor = TextStyle::end;
      break;
    case Name::dominant_baseline: parse_baseline(v, s.dominant); break;
    case Name::alignment_baseline: parse_baseline(v, s.alignment); break;
    case Name::baseline_shift:
      if (v == "baseline") s.shift = TextStyle::baseline;
      else if (v == "sub") s.shift = TextStyle::sub;
      else if (v == "super") s.shift = TextStyle::super;
      else if (text_length(v, s.size, s.size, s.shift_length)) s.shift = TextStyle::length;
      break;
    case Name::letter_spacing:
    case Name::word_spacing: {
      double &out = property == Name::letter_spacing ? s.letter_spacing : s.word_spacing;
      if (v == "normal") out = 0;
      else text_length(v, s.size, s.size, out);
      break;
    }
    // Collected aside and stored at the end, so one unknown word drops the whole list: "underline
    // overline" gives 1 | 2 = 3, while "underline wavy" keeps the earlier decoration.
    case Name::text_decoration: {
      uint8_t bits = 0;
      size_t i = 0;
      while (i < v.size()) {
        while (i < v.size() && is_space(v[i])) i++;
        size_t j = i;
        while (j < v.size() && !is_space(v[j])) j++;
        const std::string_view word = v.substr(i, j - i);
        if (word == "underline") bits |= TextStyle::underline;
        else if (word == "overline") bits |= TextStyle::overline;
        else if (word == "line-through") bits |= TextStyle::line_through;
        else if (word == "none" || word == "blink" || word.empty()) {
        } else return true;  // not a value: ignored
        i = j;
      }
      s.decoration = bits;
      break;
    }
    case Name::direction:
      if (v == "ltr") s.rtl = false;
      else if (v == "rtl") s.rtl = true;
      break;
    // Keeps only horizontal or vertical: rl-tb does not set rtl, and vertical-lr is the same as
    // vertical-rl.
    case Name::writing_mode:
      if (v == "lr-tb" || v == "lr" || v == "rl-tb" || v == "rl" || v == "horizontal-tb") s.vertical = false;
      else if (v == "tb-rl" || v == "tb" || v == "vertical-rl" || v == "vertical-lr") s.vertical = true;
      break;
    default: return false;
  }
  return true;
}

}  // namespace front
