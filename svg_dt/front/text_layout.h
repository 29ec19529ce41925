// Text as outlines: a <text> element with its <tspan>, <a> and <textPath> children laid out
// line by line (text chunks), shaped, and handed on as paths in user units.
#pragma once
#include <cstddef>
#include "document.h"
#include "geometry.h"
#include "style.h"

namespace front {

// Paints a path in user units with a style, as a shape of the element's is painted.
struct TextPainter {
  virtual ~TextPainter() = default;
  virtual void paint(const Path &path, const Style &style) = 0;
  // A <tref> (element) that refers to another file's text, which a document never reads.
  virtual void external(uint32_t element) {}
};

// What text was drawn and what was not, over a whole document.
struct TextCounts {
  size_t elements = 0;    // <text> elements laid out
  size_t glyphs = 0;      // glyphs placed
  size_t characters = 0;  // characters read, against the limit
  size_t font_lookups = 0;  // font requests new to the process, against the limit
  size_t tref_nodes = 0;  // nodes looked through for <tref>s' text, against the limit
  bool no_font = false;   // the machine has no font: nothing could be drawn
  bool past_limit = false;
};

// Lays out the <text> element e whose computed style is style; vp is what percentages
// refer to.
void draw_text(const Document &doc, uint32_t e, const Style &style, const Viewport &vp, TextPainter &painter,
               TextCounts &counts);

}  // namespace front
