// Patterns: a <pattern> resolved through its href chain into a tile, the space its content is
// drawn in, and the transform that places it in the drawing.
#pragma once
#include "document.h"
#include "geometry.h"
#include "paint.h"

namespace front {

struct PatternTile {
  uint32_t content = kNone;           // the pattern whose children are the tile's content
  double x = 0, y = 0, width = 0, height = 0;  // the tile, in the pattern's space
  Matrix content_matrix;              // the content's user units to the pattern's space
  Viewport content_viewport;          // what the content's percentages refer to
  Matrix to_drawing;                  // the pattern's space to drawing units
};

// The first pattern of the chain from pattern (through href) that has children to draw, or
// kNone when none has: such a pattern paints its fallback.
uint32_t pattern_content(const Document &doc, uint32_t pattern);

// The tile of pattern for a shape of bounds box (user units) in viewport vp, whose user
// units map to drawing units by m: every attribute from the first pattern of the chain that
// has it. False when the pattern paints nothing there (a tile without width or height).
bool pattern_tile(const Document &doc, uint32_t pattern, const Matrix &m, const Box &box, const Viewport &vp,
                  PatternTile &out);

}  // namespace front
