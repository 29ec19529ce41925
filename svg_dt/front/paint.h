// Paint servers as the drawing can show them today: a gradient paints as the average of
// its stops (and is listed as not drawn), a pattern paints as its fallback.
#pragma once
#include <unordered_map>
#include "front.h"
#include "style.h"

namespace front {

struct SolidPaint {
  uint32_t rgb = DRAWING_NOCOLOUR;  // DRAWING_NOCOLOUR: nothing is painted
  float alpha = 0.0f;
};

class PaintServers {
 public:
  PaintServers(const Document &doc, Sink &sink) : doc_(doc), sink_(sink) {}
  // The paint of a shape whose computed style is style.
  SolidPaint resolve(const Paint &paint, const Style &style);

 private:
  SolidPaint gradient(uint32_t element);
  const Document &doc_;
  Sink &sink_;
  std::unordered_map<uint32_t, SolidPaint> gradients_;
};

// The computed style of any element, found by walking down from the root.
Style style_at(const Document &doc, uint32_t element);

}  // namespace front
