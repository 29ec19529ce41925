// The walker's images: drawn with their pixels, or saved as their average colour.
#include "walk.h"

namespace drawing_walk {

// ---- images ----

// An image drawn: the part of it drawn, filled through the RastPort with the image's pixels,
// each as opaque as it is times the fill opacity in force. A bitmap that does not blend
// takes the image's average colour.
void draw_image(Walk &w) {
  FPoint corner[4];
  w.image.corners(corner);
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  for (int i = 0; i < 4; i++) {
    corner[i] = position(w, corner[i]);
    x0 = i ? std::min(x0, corner[i].x) : corner[i].x;
    x1 = i ? std::max(x1, corner[i].x) : corner[i].x;
    y0 = i ? std::min(y0, corner[i].y) : corner[i].y;
    y1 = i ? std::max(y1, corner[i].y) : corner[i].y;
  }
  // Passed over when it lies wholly beyond what the RastPort reaches (written so that a
  // coordinate that is no number counts as seen).
  if (w.view_known && (x1 < w.view_x0 || x0 > w.view_x1 || y1 < w.view_y0 || y0 > w.view_y1)) return;
  GraphicsIFace *gfx = w.base->IGraphics;
  // A bitmap that does not blend draws the A-pen: the average colour.
  gfx->SetRPAttrs(w.rp, RPTAG_APenColor, rgb_of(w.image.average()), TAG_DONE);
  pen_opacity(w, w.fill_opacity);
  for (int i = 0; i < 4; i++) {
    if (i == 0) gfx->AreaMoveF(w.rp, corner[i].x, corner[i].y);
    else gfx->AreaDrawF(w.rp, corner[i].x, corner[i].y);
  }
  tell_rule(w, DDTFR_NONZERO);
  // The image's pixels through its matrix and then the drawing's scale, as points are mapped.
  const float *m = w.image.matrix();
  const float sx = w.scale.x, sy = w.scale.y, left = w.origin_x, top = w.origin_y;
  const ImagePaint paint = {GPK_IMAGE, IPR_NONE, {sx * m[0], sy * m[1], sx * m[2], sy * m[3], sx * m[4] + left, sy * m[5] + top},
                            w.image.width(), w.image.rows(), 0, w.image.pixels(),
                            w.image.pixelated() ? ULONG{IPS_PIXELATED} : ULONG{IPS_SMOOTH}};
  gfx->SetRPAttrs(w.rp, RPTAG_Paint, &paint, TAG_DONE);
  gfx->AreaEnd(w.rp);
  tell_paint(w, nullptr);  // the pixels are the walk's: the RastPort lets go of them
  if (w.coloured) draw_colours(w);  // the colours in force again, for what follows
  else pen_opacity(w, 255);
}

// An image in a faithful save: DR2D holds no pixels, so the part drawn is a rectangle (a
// parallelogram under a skew) of the image's average colour. False when memory for an ATTR
// runs out.
bool save_image(Walk &w) {
  const ULONG average = w.image.average();
  const ULONG fill = w.fill, outline = w.outline, fill_opacity = w.fill_opacity;
  const PaintRecords paints = w.paints;
  const FPoint current = w.current, start = w.start;
  w.paints = PaintRecords();
  w.fill = rgb_of(average);
  w.outline = DRAWING_NOCOLOUR;
  w.fill_opacity = fill_opacity * opacity_of(average) / 255;
  bool ok = save_colours(w);
  FPoint corner[4];
  w.image.corners(corner);
  for (int i = 0; ok && i < 4; i++)
    save_replayed(w, {DDTM_ADDPOLY, ULONG(i ? DDTP_LINE : DDTP_MOVE), corner[i].x, corner[i].y, 0, 0, 0, 0});
  if (ok) {
    save_replayed(w, {DDTM_ADDPOLY, DDTP_CLOSE, 0, 0, 0, 0, 0, 0});
    save_replayed(w, {DDTM_ADDPOLY, DDTP_END, 0, 0, 0, 0, 0, 0});
    w.images_saved++;
  }
  w.paints = paints;
  w.fill = fill;
  w.outline = outline;
  w.fill_opacity = fill_opacity;
  if (ok && w.coloured) ok = save_colours(w);  // the colours in force again
  w.current = current;
  w.start = start;
  return ok;
}

// The image being read ends (complete, or cut short by another record): drawn or saved.
// False when save mode runs out of memory.
bool end_image(Walk &w) {
  if (!w.image.finish()) return true;
  if (w.iff) return save_image(w);
  draw_image(w);
  return true;
}

}  // namespace drawing_walk
