// Paint servers: colours, currentColor and fallbacks, and gradients resolved through their
// href chains into the drawing's gradient records; patterns without content paint their fallback.
#pragma once
#include <unordered_map>
#include <vector>
#include "front.h"
#include "geometry.h"
#include "style.h"

namespace front {

struct SolidPaint {
  uint32_t rgb = DRAWING_NOCOLOUR;  // DRAWING_NOCOLOUR: nothing is painted
  float alpha = 0.0f;
};

// What paints a fill or an outline: a colour, or a gradient with a colour to stand for it
// (the average of its stops) where gradients are not drawn.
struct ShapePaint {
  SolidPaint solid;
  uint32_t gradient = kNone;  // the gradient element, or kNone
  uint32_t pattern = kNone;   // the pattern element (one with content), or kNone; solid is
                              // then its fallback, for a shape its tile is empty for
};

// A gradient as the drawing's records hold it, in drawing units.
struct GradientRecords {
  ULONG head = 0;             // DDTAT_GRADIENT's kind and spread
  std::vector<float> values;  // points, then the matrix a, b, c, d, e, f
  struct Stop {
    float offset;
    uint32_t argb;
  };
  std::vector<Stop> stops;
};

// A shape's bounding box in user units.
struct Box {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
Box path_bounds(const Path &path);

class PaintServers {
 public:
  PaintServers(const Document &doc, Sink &sink) : doc_(doc), sink_(sink) {}
  // The paint of a shape whose computed style is style.
  ShapePaint resolve(const Paint &paint, const Style &style);
  // The records of a gradient for a shape of bounds box (user units) in viewport vp, whose
  // user units map to drawing units by m; false when the gradient paints nothing there (its
  // bounding box units on a shape without width or height).
  bool records(uint32_t gradient, const Matrix &m, const Box &box, const Viewport &vp, GradientRecords &out);

 private:
  // A gradient with what its href chain gives it.
  struct Resolved {
    bool radial = false;
    bool user_space = false;  // gradientUnits="userSpaceOnUse"
    Matrix transform;
    ULONG spread = DDTGS_PAD;
    // x1, y1, x2, y2 or cx, cy, r, fx, fy, fr as written (empty: not given).
    std::string_view geometry[6];
    std::vector<GradientRecords::Stop> stops;
    SolidPaint average;
  };
  const Resolved &resolved(uint32_t element);
  const Document &doc_;
  Sink &sink_;
  std::unordered_map<uint32_t, Resolved> gradients_;
};

// The computed style of any element, found by walking down from the root.
Style style_at(const Document &doc, uint32_t element);

}  // namespace front
