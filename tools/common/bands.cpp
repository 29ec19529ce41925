/*
 * Draws a picture in horizontal bands through one canvas and puts each band on a ground. The paper
 * is prepared first, then the drawing and its mask are laid out into the same box, and only then
 * are bands drawn, since rendering uses the last layout. The canvas and scratch are reused, so a
 * sink must use or copy its pixels before it returns.
 */
#include "bands.h"
#include <algorithm>
#include <new>

OwnPaper::~OwnPaper() {
  if (mask) s.IDataTypes->DisposeDTObject(mask);
}

bool OwnPaper::prepare(Object *o, const Ground &g, bool faithful) {
  ground = g;
  // On white neither a mask nor an alpha plane is set, so draw_band returns the canvas's pixels as
  // drawn.
  if (ground.white()) return true;
  // The faithful drawing is drawn once, its bitmap keeping an alpha plane; the classic one
  // (no smooth bitmap) is drawn again as its mask.
  if (faithful) return alphaPlane = true;
  return (mask = make_mask(s, o, faithful)) != nullptr;
}

void OwnPaper::layout(Object *o, long width, long height, long left, long top) {
  layout_picture(s, o, width, height, nullptr, true, left, top);
  if (mask) layout_picture(s, mask, width, height, nullptr, true, left, top);
}

const uint32_t *draw_band(Session &s, Object *o, const Paper &paper, Canvas &canvas, bool margins,
                          std::vector<uint32_t> &scratch, size_t &stride) {
  const BitMap *bm = canvas.bitmap;
  if (margins) clear_canvas(canvas);
  render_drawing(s, o, canvas);
  stride = bm->BytesPerRow / 4;
  if (paper.alphaPlane) {
    put_on_ground_alpha(bm->Pixels, stride, bm->Alpha, stride, bm->Width, bm->Height, paper.ground);
    return bm->Pixels;
  }
  if (!paper.mask) return bm->Pixels;
  const size_t width = bm->Width, rows = bm->Height;
  try {
    scratch.resize(width * rows);
  } catch (const std::bad_alloc &) {
    return nullptr;
  }
  // The mask is rendered into this same canvas, so the drawing's rows are saved first, packed
  // without row padding; hence stride becomes width below.
  for (size_t y = 0; y < rows; y++) std::copy_n(bm->Pixels + y * stride, width, scratch.data() + y * width);
  if (margins) clear_canvas(canvas);
  render_drawing(s, paper.mask, canvas);
  put_on_ground(scratch.data(), width, bm->Pixels, stride, scratch.data(), width, width, rows, paper.ground);
  stride = width;
  return scratch.data();
}

bool draw_bands_in_order(Session &s, Object *o, const Paper &paper, long width, long height, long bandRows,
                         bool margins, const BandSink &take, bool *outOfMemory) {
  Canvas canvas(s);
  // The assignment yields true and is negated, so this sets the flag and returns false.
  if (!canvas.create(width, height, bandRows, paper.alphaPlane)) return !(*outOfMemory = true);
  std::vector<uint32_t> scratch;
  for (long top = 0; canvas.band(top); top += bandRows) {
    size_t stride;
    const uint32_t *pixels = draw_band(s, o, paper, canvas, margins, scratch, stride);
    if (!pixels) return !(*outOfMemory = true);
    if (!take(pixels, top, long(canvas.bitmap->Height), stride)) return false;
  }
  return true;
}
