// The object walker: turns a drawing's records into area fills and lines in a RastPort
// (draw mode, rp given) or into ATTR, CPLY and OPLY chunks on an IFF handle (save mode).
//
// A faithful drawing (DDTA_Faithful) is walked the same way, with these differences: all
// subpaths of a shape (the steps up to DDTP_END) are filled by one AreaEnd, so the parity
// fill keeps holes open; every subpath is outlined, after the fill, as wide as the line
// width record in force; points go to the nearest pixel corner; and a save writes one
// polygon chunk per shape, its closed subpaths ended by explicit points back to their
// starts, with the line width in each ATTR; and opacity records are read: drawn, each colour
// is blended by its opacity (RPTAG_PenOpacity), saved, a colour less than half opaque is
// left out of the ATTR. An outline narrower than a pixel by its width record is a one-pixel
// line drawn with that fraction of its opacity.
#include <algorithm>
#include <cmath>
#include "chunks.h"
#include "drawing.h"
#include "geometry.h"
#include "stroke.h"

namespace {

enum : ULONG {
  POINT_BUFFER_ENTRIES = 2048,
  // More entries than this pending after a record makes a chunk; a record adds at most
  // 5 entries, and a chunk restarting at the current point begins with 2.
  ENTRY_LIMIT = 2038,
  ATTR_BLOCK_SIZE = 16,
};

struct Walk {
  ClassBase *base;
  DrawingData *data;
  RastPort *rp;
  IFFHandle *iff;
  Scale scale;
  bool faithful = false;
  float width = 0.0f;            // faithful: line width in force, drawing units; <= 1 hairline
  ULONG fill_opacity = 255, outline_opacity = 255;  // faithful: from the opacity record in force
  ULONG pen_opacity = 255;       // faithful draw mode: what the RastPort was last given
  bool coloured = false;         // a colour record has been read
  const MinNode *shape = nullptr;  // faithful draw mode: first step of the shape being drawn
  const MinNode *last_step = nullptr;
  bool closed = false;           // faithful save mode: the last subpath pending was closed
  Stroker stroker{0.0f, nullptr, nullptr};  // faithful draw mode: outlines wider than a pixel
  ULONG fill = DRAWING_NOCOLOUR;
  ULONG outline = DRAWING_NOCOLOUR;
  FPoint current = {0.0f, 0.0f};
  FPoint start = {0.0f, 0.0f};   // of the current subpath
  FPoint shape_current = {0.0f, 0.0f}, shape_start = {0.0f, 0.0f};  // where the shape began
  bool area_pending = false;     // draw mode: vertices gathered and not yet filled
  UBYTE *points = nullptr;       // save mode: entries of the next CPLY or OPLY
  ULONG pending = 0;
  bool resume = false;           // save mode: a full chunk was written mid-path
  bool continued = false;        // save mode: the subpath began in an earlier chunk
  bool write_failed = false;     // save mode: a chunk could not be written whole

  bool filled() const { return fill != DRAWING_NOCOLOUR; }
  bool outlined() const { return outline != DRAWING_NOCOLOUR; }
  bool hairline() const { return !(width > 1.0f); }
  // Draw mode: outlines no wider than a pixel are drawn as lines, so that none gets lost
  // between the pixel corners the pieces of a wider one are rounded to.
  bool thin() const { return hairline() || !(width * (scale.x + scale.y) / 2 > 1.0f); }
  // The opacity outlines are drawn with. A line width record that makes an outline narrower
  // than a pixel draws its one-pixel line with that fraction of the opacity, so the line
  // covers as much as the true outline would; no width record is a one-pixel line.
  ULONG outline_pen() const {
    const float pixels = width * (scale.x + scale.y) / 2;
    if (!(width > 0.0f) || !(pixels < 1.0f)) return outline_opacity;
    return ULONG(float(outline_opacity) * pixels + 0.5f);
  }
  // The opacity of the A-pen: the fill's while there is a fill, the outline's otherwise.
  ULONG a_pen() const { return filled() ? fill_opacity : outline_pen(); }
};

// ---- draw mode ----

FPoint position(const Walk &w, FPoint p) {
  return {map_position(p.x, w.scale.x, w.data->dd_Box.Left), map_position(p.y, w.scale.y, w.data->dd_Box.Top)};
}
// A faithful drawing takes the nearest pixel corner, the platform's drawing truncates.
WORD to_pixel(const Walk &w, float v) { return w.faithful ? nearest_word(v) : to_word(v); }
WORD pixel_x(const Walk &w, float x) { return to_pixel(w, map_position(x, w.scale.x, w.data->dd_Box.Left)); }
WORD pixel_y(const Walk &w, float y) { return to_pixel(w, map_position(y, w.scale.y, w.data->dd_Box.Top)); }

// The RastPort's pen opacity, told only when it changes, so drawings without opacity
// records make no such calls.
void pen_opacity(Walk &w, ULONG opacity) {
  if (opacity == w.pen_opacity) return;
  w.base->IGraphics->SetRPAttrs(w.rp, RPTAG_PenOpacity, opacity, TAG_DONE);
  w.pen_opacity = opacity;
}

void draw_colours(Walk &w) {
  GraphicsIFace *gfx = w.base->IGraphics;
  w.rp->Flags &= ~AREAOUTLINE;
  if (w.filled()) {
    gfx->SetRPAttrs(w.rp, RPTAG_APenColor, w.fill, TAG_DONE);
    if (w.outlined()) gfx->SetRPAttrs(w.rp, RPTAG_OPenColor, w.outline, TAG_DONE);
  } else {
    // Lines are drawn with the A-pen; the outline pen gets "no colour" and is never used.
    gfx->SetRPAttrs(w.rp, RPTAG_APenColor, w.outline, TAG_DONE);
    gfx->SetRPAttrs(w.rp, RPTAG_OPenColor, w.fill, TAG_DONE);
  }
  // A faithful drawing outlines its shapes itself, after the fill, and blends.
  if (w.faithful) {
    w.rp->Flags &= ~AREAOUTLINE;
    pen_opacity(w, w.a_pen());
  }
}

// Outlines of a faithful drawing: one pixel wide with Move and Draw, or wider as the
// filled pieces of the stroker, in the outline colour (the A-pen).
void fill_piece(void *ctx, const FPoint *points, int count) {
  Walk &w = *static_cast<Walk *>(ctx);
  GraphicsIFace *gfx = w.base->IGraphics;
  gfx->AreaMove(w.rp, nearest_word(points[0].x), nearest_word(points[0].y));
  for (int i = 1; i < count; i++) gfx->AreaDraw(w.rp, nearest_word(points[i].x), nearest_word(points[i].y));
  gfx->AreaEnd(w.rp);
}

void outline_to(Walk &w, FPoint p, bool move) {
  if (!w.thin()) {
    if (move) w.stroker.move(position(w, p));
    else w.stroker.line(position(w, p));
  } else if (move) {
    w.base->IGraphics->Move(w.rp, pixel_x(w, p.x), pixel_y(w, p.y));
  } else {
    w.base->IGraphics->Draw(w.rp, pixel_x(w, p.x), pixel_y(w, p.y));
  }
}

// One step of an outline, from the pen at current with the subpath begun at start.
void outline_step(Walk &w, const ddtPolygon &s, FPoint current, FPoint start) {
  switch (s.ddtp_Type) {
    case DDTP_MOVE: outline_to(w, {s.ddtp_PosX, s.ddtp_PosY}, true); break;
    case DDTP_LINE: outline_to(w, {s.ddtp_PosX, s.ddtp_PosY}, false); break;
    case DDTP_CURVE: {
      FPoint pts[CURVE_POINTS];
      curve_points(current, {s.ddtp_PosX, s.ddtp_PosY}, {s.ddtp_PosX2, s.ddtp_PosY2}, {s.ddtp_PosX3, s.ddtp_PosY3},
                   pts);
      for (const FPoint &q : pts) outline_to(w, q, false);
      break;
    }
    case DDTP_CLOSE:
      if (w.thin()) outline_to(w, start, false);
      else w.stroker.close();
      break;
  }
}

void draw_move(Walk &w, FPoint p) {
  const WORD x = pixel_x(w, p.x), y = pixel_y(w, p.y);
  if (w.filled()) {
    w.base->IGraphics->AreaMove(w.rp, x, y);
    w.area_pending = true;
  } else {
    w.base->IGraphics->Move(w.rp, x, y);
  }
}

void draw_to(Walk &w, FPoint p, bool in_curve) {
  const WORD x = pixel_x(w, p.x), y = pixel_y(w, p.y);
  if (w.filled()) {
    const LONG taken = w.base->IGraphics->AreaDraw(w.rp, x, y);
    w.area_pending = true;
    if (in_curve && taken == -1) w.base->IExec->DebugPrintF("AreaDraw: vector list full\n");
  } else if (w.outlined()) {
    w.base->IGraphics->Draw(w.rp, x, y);
  } else {
    w.base->IGraphics->Move(w.rp, x, y);
  }
}

void fill_area(Walk &w) {
  w.base->IGraphics->AreaEnd(w.rp);
  w.rp->Flags &= ~AREAOUTLINE;  // only the first subpath of a shape is outlined
  w.area_pending = false;
}

void advance(FPoint &current, FPoint &start, const ddtPolygon &s, bool saving);

// A faithful shape ends: its subpaths are filled together, then outlined one by one by
// walking its steps (from w.shape to last) once more with the outline colour.
void finish_shape(Walk &w, const MinNode *last) {
  if (w.area_pending) fill_area(w);
  const MinNode *node = w.shape;
  w.shape = nullptr;
  if (!node || !w.filled() || !w.outlined()) return;
  GraphicsIFace *gfx = w.base->IGraphics;
  gfx->SetRPAttrs(w.rp, RPTAG_APenColor, w.outline, TAG_DONE);
  pen_opacity(w, w.outline_pen());
  FPoint current = w.shape_current, start = w.shape_start;
  for (;; node = w.base->IExec->GetSucc(const_cast<MinNode *>(node))) {
    const auto *obj = reinterpret_cast<const DrawObject *>(node);
    if (obj->do_Kind == DRAWOBJ_POLY) {
      const auto *step = static_cast<const ddtPolygon *>(obj->do_Data);
      outline_step(w, *step, current, start);
      advance(current, start, *step, false);
    }
    if (node == last) break;
  }
  gfx->SetRPAttrs(w.rp, RPTAG_APenColor, w.fill, TAG_DONE);
  pen_opacity(w, w.fill_opacity);
}

void draw_step(Walk &w, const MinNode *node, const ddtPolygon &s) {
  const FPoint p = {s.ddtp_PosX, s.ddtp_PosY};
  if (w.faithful) {
    if (!w.shape && s.ddtp_Type != DDTP_END) {
      w.shape = node;
      w.shape_current = w.current;
      w.shape_start = w.start;
    }
    if (!w.filled()) {
      // Only outlined, or not drawn at all: the outline follows the steps at once.
      if (w.outlined()) outline_step(w, s, w.current, w.start);
      if (s.ddtp_Type == DDTP_END) w.shape = nullptr;
      return;
    }
    // Filled: gathered up to the shape's end; a close needs no vertex of its own.
    if (s.ddtp_Type == DDTP_CLOSE) return;
    if (s.ddtp_Type == DDTP_END) {
      finish_shape(w, node);
      return;
    }
  }
  switch (s.ddtp_Type) {
    case DDTP_MOVE: draw_move(w, p); break;
    case DDTP_LINE: draw_to(w, p, false); break;
    case DDTP_CURVE: {
      FPoint pts[CURVE_POINTS];
      curve_points(w.current, p, {s.ddtp_PosX2, s.ddtp_PosY2}, {s.ddtp_PosX3, s.ddtp_PosY3}, pts);
      for (const FPoint &q : pts) draw_to(w, q, true);
      break;
    }
    case DDTP_CLOSE:
      if (w.filled()) fill_area(w);
      else draw_to(w, w.start, false);
      break;
    case DDTP_END:
      // An open filled path is filled here, so its vertices never join the next shape.
      if (w.area_pending) fill_area(w);
      break;
  }
}

// ---- save mode ----

void add_point(Walk &w, FPoint p) {
  encode_point(w.points + w.pending++ * DR2D_ENTRY_SIZE, p.x * w.scale.x, p.y * w.scale.y);
}

void add_indicator(Walk &w, ULONG flags) { encode_indicator(w.points + w.pending++ * DR2D_ENTRY_SIZE, flags); }

// Writes the pending entries as one chunk. A chunk that cannot be opened or written
// whole drops them; the walk goes on, and its result will say the save failed.
void write_points(Walk &w, LONG id) {
  if (!w.pending) return;
  IFFParseIFace *iffparse = w.base->IIFFParse;
  bool written = false;
  if (iffparse->PushChunk(w.iff, 0, id, IFFSIZE_UNKNOWN) == 0) {
    UBYTE count[DR2D_POLY_HEADER];
    put_uword(count, (UWORD)w.pending);
    const LONG size = (LONG)(w.pending * DR2D_ENTRY_SIZE);
    written = iffparse->WriteChunkBytes(w.iff, count, sizeof count) == (LONG)sizeof count;
    written = iffparse->WriteChunkBytes(w.iff, w.points, size) == size && written;
    written = iffparse->PopChunk(w.iff) == 0 && written;
  }
  if (!written) w.write_failed = true;
  w.pending = 0;
  w.continued = false;
}

// False when the block for the chunk cannot be obtained.
bool save_colours(Walk &w) {
  auto *block = static_cast<UBYTE *>(w.base->IExec->AllocVecTags(ATTR_BLOCK_SIZE, AVT_ClearWithValue, 0, TAG_DONE));
  if (!block) return false;
  // DR2D knows no transparency: what is less than half opaque is left out, the rest opaque.
  const bool clear_outline = w.faithful && w.outline_opacity < 128, clear_fill = w.faithful && w.fill_opacity < 128;
  Dr2dAttr attr = attr_for_colours(w.base, w.data, clear_outline ? DRAWING_NOCOLOUR : w.outline,
                                   clear_fill ? DRAWING_NOCOLOUR : w.fill);
  if (w.faithful && !w.hairline()) attr.EdgeThick = w.width * (w.scale.x + w.scale.y) / 2;
  encode_attr(block, attr);
  IFFParseIFace *iffparse = w.base->IIFFParse;
  bool written = false;
  if (iffparse->PushChunk(w.iff, 0, ID_ATTR, IFFSIZE_UNKNOWN) == 0) {
    written = iffparse->WriteChunkBytes(w.iff, block, DR2D_ATTR_SIZE) == DR2D_ATTR_SIZE;
    written = iffparse->PopChunk(w.iff) == 0 && written;
  }
  if (!written) w.write_failed = true;
  w.base->IExec->FreeVec(block);
  return true;
}

// After a chunk was written at the limit, the next chunk starts again at the current point,
// so no segment is lost; a path that ends or moves at once needs no such start.
void resume_at_current(Walk &w) {
  if (!w.resume) return;
  add_indicator(w, DR2D_IND_MOVETO);
  add_point(w, w.current);
  w.resume = false;
  w.continued = true;
}

// The chunk for a shape's entries: a faithful save writes a CPLY when its last subpath
// was closed within this chunk, the platform's save writes a CPLY at every close.
LONG shape_chunk(const Walk &w) { return w.closed && !w.continued ? ID_CPLY : ID_OPLY; }

// A faithful save keeps a shape in one chunk: a closed subpath ends with a point back at
// its start (unless it stands there already) and the next one follows after an indicator.
void save_step_faithful(Walk &w, const ddtPolygon &s) {
  switch (s.ddtp_Type) {
    case DDTP_CLOSE:
      resume_at_current(w);
      if (w.current.x != w.start.x || w.current.y != w.start.y) add_point(w, w.start);
      w.closed = true;
      return;
    case DDTP_END:
      w.resume = false;
      write_points(w, shape_chunk(w));
      w.closed = false;
      return;
  }
  w.closed = false;
}

void save_step(Walk &w, const ddtPolygon &s) {
  const FPoint p = {s.ddtp_PosX, s.ddtp_PosY};
  if (w.faithful && (s.ddtp_Type == DDTP_CLOSE || s.ddtp_Type == DDTP_END)) {
    save_step_faithful(w, s);
    return;
  }
  if (w.faithful) w.closed = false;
  switch (s.ddtp_Type) {
    case DDTP_MOVE:
      add_indicator(w, DR2D_IND_MOVETO);
      add_point(w, p);
      w.resume = w.continued = false;
      break;
    case DDTP_LINE:
      resume_at_current(w);
      add_point(w, p);
      break;
    case DDTP_CURVE:
      resume_at_current(w);
      add_indicator(w, DR2D_IND_SPLINE);
      add_point(w, w.current);
      add_point(w, p);
      add_point(w, {s.ddtp_PosX2, s.ddtp_PosY2});
      add_point(w, {s.ddtp_PosX3, s.ddtp_PosY3});
      break;
    case DDTP_CLOSE:
      resume_at_current(w);
      if (w.continued) {
        // The subpath's start lies in an earlier chunk, and a reader would close this
        // chunk back to its own first point: draw the closing line out instead.
        add_point(w, w.start);
        write_points(w, ID_OPLY);
      } else {
        write_points(w, ID_CPLY);
      }
      break;
    case DDTP_END:
      w.resume = false;
      write_points(w, ID_OPLY);
      break;
  }
}

// The point buffer is near full: its entries go out as a chunk, and the walk goes on.
void split_points(Walk &w) {
  write_points(w, ID_OPLY);
  w.resume = true;
}

// ---- both modes ----

void advance(FPoint &current, FPoint &start, const ddtPolygon &s, bool saving) {
  switch (s.ddtp_Type) {
    case DDTP_MOVE: start = current = {s.ddtp_PosX, s.ddtp_PosY}; break;
    case DDTP_LINE: current = {s.ddtp_PosX, s.ddtp_PosY}; break;
    case DDTP_CURVE: current = {s.ddtp_PosX3, s.ddtp_PosY3}; break;
    case DDTP_CLOSE: current = start; break;
    case DDTP_END:
      if (saving) start = current;
      break;
  }
}

// An opacity record: outlines, then fills, from 0 to 255. In save mode it shows in the
// ATTR of the next colour record.
void opacities(Walk &w, const ddtAttr &attr) {
  w.outline_opacity = std::min<ULONG>(attr.ddta_Data, 255);
  w.fill_opacity = std::min<ULONG>(attr.ddta_Data2, 255);
  if (w.rp && !w.iff && w.coloured) pen_opacity(w, w.a_pen());
}

void line_width(Walk &w, ULONG bits) {
  const float width = float_bits(bits);
  w.width = std::isfinite(width) ? width : 0.0f;
  w.stroker = Stroker(w.width * (w.scale.x + w.scale.y) / 2, fill_piece, &w);
  if (w.faithful && w.rp && !w.iff && w.coloured) pen_opacity(w, w.a_pen());
}

// False when save mode runs out of memory.
bool walk_record(Walk &w, const MinNode *node) {
  const auto *obj = reinterpret_cast<const DrawObject *>(node);
  if (obj->do_Kind == DRAWOBJ_ATTR) {
    const auto *attr = static_cast<const ddtAttr *>(obj->do_Data);
    const bool colours = attr->ddta_Type == DDTAT_COLOURS;
    const bool faithful_only = attr->ddta_Type == DDTAT_LINEWIDTH || attr->ddta_Type == DDTAT_OPACITY;
    if (!colours && !(w.faithful && faithful_only)) return true;
    // A faithful shape is drawn in the colours, width and opacity it began with.
    if (w.shape) finish_shape(w, w.last_step);
    if (attr->ddta_Type == DDTAT_LINEWIDTH) {
      line_width(w, attr->ddta_Data);
      return true;
    }
    if (attr->ddta_Type == DDTAT_OPACITY) {
      opacities(w, *attr);
      return true;
    }
    w.fill = attr->ddta_Data2;
    w.outline = attr->ddta_Data;
    w.coloured = true;
    if (w.iff) return save_colours(w);
    draw_colours(w);
  } else if (obj->do_Kind == DRAWOBJ_POLY) {
    const auto *step = static_cast<const ddtPolygon *>(obj->do_Data);
    if (w.iff) save_step(w, *step);
    else draw_step(w, node, *step);
    advance(w.current, w.start, *step, w.iff != nullptr);
    w.last_step = node;
  }
  return true;
}

}  // namespace

LONG render_object(ClassBase *base, DrawingData *data, struct RastPort *rp, struct IFFHandle *iff) {
  Walk w{base, data, rp, iff, {}};
  w.faithful = data->dd_Faithful != FALSE;
  if (iff) {
    w.points = static_cast<UBYTE *>(base->IExec->AllocVecTags((ULONG)POINT_BUFFER_ENTRIES * DR2D_ENTRY_SIZE, TAG_DONE));
    if (!w.points) return 0;
    w.scale = save_frame(data).scale;
  } else {
    // A faithful drawing fills its box exactly, whatever fraction its bounds end in.
    w.scale = w.faithful ? exact_scale_factors(data->dd_Box.Width, data->dd_Box.Height, data->dd_Header)
                         : scale_factors(data->dd_Box.Width, data->dd_Box.Height, data->dd_Header);
  }

  LONG result = 1;
  for (MinNode *node = base->IExec->GetHead(&data->dd_Objects); node; node = base->IExec->GetSucc(node)) {
    if (!walk_record(w, node)) {
      result = 0;
      break;
    }
    if (iff && w.pending > ENTRY_LIMIT) split_points(w);
  }

  if (iff) {
    if (result) write_points(w, w.faithful ? shape_chunk(w) : ID_OPLY);  // a path never ended
    if (w.write_failed) result = 0;  // the file lacks a chunk: the save failed
    base->IExec->FreeVec(w.points);
  } else {
    if (w.shape) finish_shape(w, w.last_step);  // a faithful shape never ended
    pen_opacity(w, 255);  // the RastPort is left drawing opaque, as it came
  }
  return result;
}
