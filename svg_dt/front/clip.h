// Clip paths and masks: the units they are laid out in, a mask's region, and the shapes of
// a <clipPath> sent as a clip's shapes.
#pragma once
#include "emit.h"
#include "geometry.h"
#include "paint.h"
#include "text_layout.h"

namespace front {

// The inverse of m; false when m has none.
bool invert(const Matrix &m, Matrix &out);

// The matrix of objectBoundingBox units on a bounding box: (0, 0) at its top left corner,
// (1, 1) at its bottom right; false when the box has no width or no height, where such units
// mean nothing (and what uses them draws nothing).
bool bounding_box_units(const Box &box, Matrix &out);

// The shapes of <clipPath> clip, children and <use> of shapes and text, for an element whose
// user units map to the drawing by m and whose bounding box is bbox (nullptr when it has
// none): each by its clip-rule, transform, display and visibility. A child's own clip-path
// is not applied (said through sink).
void clip_shapes(const Document &doc, uint32_t clip, const Matrix &m, const Box *bbox, const Viewport &vp,
                 Emitter &emit, Sink &sink, TextCounts &text);

// Whether <clipPath> clip is laid out in its element's bounding box.
bool clip_on_bounding_box(const Document &doc, uint32_t clip);
// Whether <mask> mask needs its element's bounding box (its region or its content in
// objectBoundingBox units).
bool mask_on_bounding_box(const Document &doc, uint32_t mask);

// The region of <mask> mask in its element's user units; false when it is empty (the
// element is then not drawn).
bool mask_region(const Document &doc, uint32_t mask, const Box *bbox, const Viewport &vp, Box &out);
// The matrix of the mask's content in its element's user units; false when it is laid out in a
// bounding box of no width or height.
bool mask_content_units(const Document &doc, uint32_t mask, const Box *bbox, Matrix &out);

}  // namespace front
