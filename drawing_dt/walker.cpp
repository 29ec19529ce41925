// The object walker: turns a drawing's records into area fills and lines in a RastPort
// (draw mode, rp given) or into ATTR, CPLY and OPLY chunks on an IFF handle (save mode).
#include "chunks.h"
#include "drawing.h"
#include "geometry.h"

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
  ULONG fill = DRAWING_NOCOLOUR;
  ULONG outline = DRAWING_NOCOLOUR;
  FPoint current = {0.0f, 0.0f};
  FPoint start = {0.0f, 0.0f};   // of the current subpath
  bool area_pending = false;     // draw mode: vertices gathered and not yet filled
  UBYTE *points = nullptr;       // save mode: entries of the next CPLY or OPLY
  ULONG pending = 0;
  bool resume = false;           // save mode: a full chunk was written mid-path
  bool continued = false;        // save mode: the subpath began in an earlier chunk

  bool filled() const { return fill != DRAWING_NOCOLOUR; }
  bool outlined() const { return outline != DRAWING_NOCOLOUR; }
};

// ---- draw mode ----

WORD pixel_x(const Walk &w, float x) { return map_pixel(x, w.scale.x, w.data->dd_Box.Left); }
WORD pixel_y(const Walk &w, float y) { return map_pixel(y, w.scale.y, w.data->dd_Box.Top); }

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

void draw_step(Walk &w, const ddtPolygon &s) {
  const FPoint p = {s.ddtp_PosX, s.ddtp_PosY};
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

// Writes the pending entries as one chunk; a chunk that cannot be opened drops them.
void write_points(Walk &w, LONG id) {
  if (!w.pending) return;
  IFFParseIFace *iffparse = w.base->IIFFParse;
  if (iffparse->PushChunk(w.iff, 0, id, IFFSIZE_UNKNOWN) == 0) {
    UBYTE count[DR2D_POLY_HEADER];
    put_uword(count, (UWORD)w.pending);
    iffparse->WriteChunkBytes(w.iff, count, sizeof count);
    iffparse->WriteChunkBytes(w.iff, w.points, (LONG)(w.pending * DR2D_ENTRY_SIZE));
    iffparse->PopChunk(w.iff);
  }
  w.pending = 0;
  w.continued = false;
}

// False when the block for the chunk cannot be obtained.
bool save_colours(Walk &w) {
  auto *block = static_cast<UBYTE *>(w.base->IExec->AllocVecTags(ATTR_BLOCK_SIZE, AVT_ClearWithValue, 0, TAG_DONE));
  if (!block) return false;
  encode_attr(block, attr_for_colours(w.data, w.outline, w.fill));
  IFFParseIFace *iffparse = w.base->IIFFParse;
  if (iffparse->PushChunk(w.iff, 0, ID_ATTR, IFFSIZE_UNKNOWN) == 0) {
    iffparse->WriteChunkBytes(w.iff, block, DR2D_ATTR_SIZE);
    iffparse->PopChunk(w.iff);
  }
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

void save_step(Walk &w, const ddtPolygon &s) {
  const FPoint p = {s.ddtp_PosX, s.ddtp_PosY};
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

void update_position(Walk &w, const ddtPolygon &s) {
  switch (s.ddtp_Type) {
    case DDTP_MOVE: w.start = w.current = {s.ddtp_PosX, s.ddtp_PosY}; break;
    case DDTP_LINE: w.current = {s.ddtp_PosX, s.ddtp_PosY}; break;
    case DDTP_CURVE: w.current = {s.ddtp_PosX3, s.ddtp_PosY3}; break;
    case DDTP_CLOSE: w.current = w.start; break;
    case DDTP_END:
      if (w.iff) w.start = w.current;
      break;
  }
}

// False when save mode runs out of memory.
bool walk_record(Walk &w, const DrawObject *obj) {
  if (obj->do_Kind == DRAWOBJ_ATTR) {
    const auto *attr = static_cast<const ddtAttr *>(obj->do_Data);
    if (attr->ddta_Type != DDTAT_COLOURS) return true;
    w.fill = attr->ddta_Data2;
    w.outline = attr->ddta_Data;
    if (w.iff) return save_colours(w);
    draw_colours(w);
  } else if (obj->do_Kind == DRAWOBJ_POLY) {
    const auto *step = static_cast<const ddtPolygon *>(obj->do_Data);
    if (w.iff) save_step(w, *step);
    else draw_step(w, *step);
    update_position(w, *step);
  }
  return true;
}

}  // namespace

LONG render_object(ClassBase *base, DrawingData *data, struct RastPort *rp, struct IFFHandle *iff) {
  Walk w{base, data, rp, iff, {}};
  if (iff) {
    w.points = static_cast<UBYTE *>(base->IExec->AllocVecTags((ULONG)POINT_BUFFER_ENTRIES * DR2D_ENTRY_SIZE, TAG_DONE));
    if (!w.points) return 0;
    w.scale = save_frame(data).scale;
  } else {
    w.scale = scale_factors(data->dd_Box.Width, data->dd_Box.Height, data->dd_Header);
  }

  LONG result = 1;
  for (MinNode *node = base->IExec->GetHead(&data->dd_Objects); node; node = base->IExec->GetSucc(node)) {
    if (!walk_record(w, reinterpret_cast<const DrawObject *>(node))) {
      result = 0;
      break;
    }
    if (iff && w.pending > ENTRY_LIMIT) split_points(w);
  }

  if (iff) {
    if (result) write_points(w, ID_OPLY);  // a path never ended
    base->IExec->FreeVec(w.points);
  }
  return result;
}
