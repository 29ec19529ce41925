// The walker's drawing of shapes: the RastPort's pens, rule and paint, a faithful shape's
// fills and outlines, and the platform's own area fills.
#include "walk.h"

namespace drawing_walk {

// ---- draw mode ----

FPoint position(const Walk &w, FPoint p) { return {std::fma(p.x, w.scale.x, w.origin_x), std::fma(p.y, w.scale.y, w.origin_y)}; }
// The platform's drawing truncates to whole pixels.
WORD pixel_x(const Walk &w, float x) { return map_pixel(x, w.scale.x, w.data->dd_Box.Left); }
WORD pixel_y(const Walk &w, float y) { return map_pixel(y, w.scale.y, w.data->dd_Box.Top); }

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

// The fill rule of the RastPort, told only when it changes.
void tell_rule(Walk &w, ULONG rule) {
  if (rule == w.told_rule) return;
  w.base->IGraphics->SetRPAttrs(w.rp, RPTAG_FillRule, rule == DDTFR_NONZERO ? RPFR_NONZERO : RPFR_EVENODD, TAG_DONE);
  w.told_rule = rule;
}

// A gradient for the next fill (RPTAG_Paint), mapped to pixels as the points are; NULL
// gives the pen's colour back. False, telling nothing, for no gradient.
bool tell_paint(Walk &w, const Gradient *g) {
  if (!g) {
    w.base->IGraphics->SetRPAttrs(w.rp, RPTAG_Paint, (ULONG)0, TAG_DONE);
    return false;
  }
  const float pre[6] = {w.scale.x, 0.0f, 0.0f, w.scale.y, w.origin_x, w.origin_y};
  const GradientPaint paint = g->host_paint(pre);
  w.base->IGraphics->SetRPAttrs(w.rp, RPTAG_Paint, &paint, TAG_DONE);
  return true;
}
// ---- faithful draw mode: fills ----

void fill_vertex(Walk &w, FPoint p, bool move) {
  const FPoint at = position(w, p);
  if (move) w.base->IGraphics->AreaMoveF(w.rp, at.x, at.y);
  else w.base->IGraphics->AreaDrawF(w.rp, at.x, at.y);
  w.area_pending = true;
}

// One step of a filled shape, gathered at its fractions of a pixel. A segment that follows a
// close, or begins a shape without a move, starts a polygon of its own at the pen.
void fill_step(Walk &w, const ddtPolygon &s) {
  switch (s.ddtp_Type) {
    case DDTP_MOVE:
      fill_vertex(w, {s.ddtp_PosX, s.ddtp_PosY}, true);
      w.fill_open = true;
      return;
    case DDTP_LINE:
    case DDTP_CURVE:
      if (!w.fill_open) fill_vertex(w, w.current, true);
      w.fill_open = true;
      if (s.ddtp_Type == DDTP_LINE) fill_vertex(w, {s.ddtp_PosX, s.ddtp_PosY}, false);
      else flatten(w, w.current, s, 0.0f, [&](FPoint q) { fill_vertex(w, q, false); });
      return;
    case DDTP_CLOSE: w.fill_open = false; return;
  }
}

// ---- faithful draw mode: outlines ----

FPoint apply_pen(const float m[4], FPoint p) { return {m[0] * p.x + m[2] * p.y, m[1] * p.x + m[3] * p.y}; }

// Each piece of the stroker, mapped to pixels unless it was stroked in pixels (and out of
// the pen's space first).
void outline_piece(void *ctx, const FPoint *points, int count) {
  Walk &w = *static_cast<Walk *>(ctx);
  GraphicsIFace *gfx = w.base->IGraphics;
  for (int i = 0; i < count; i++) {
    const FPoint p = w.stroke_mapped ? points[i] : position(w, w.pen_round ? points[i] : apply_pen(w.pen, points[i]));
    if (i == 0) gfx->AreaMoveF(w.rp, p.x, p.y);
    else gfx->AreaDrawF(w.rp, p.x, p.y);
  }
}

// Where the stroker takes a point: in drawing units (in the pen's space), or in pixels for a
// thin outline.
FPoint stroke_point(const Walk &w, FPoint p) {
  if (w.stroke_mapped) return position(w, p);
  return w.pen_round ? p : apply_pen(w.pen_inverse, p);
}

// One step of an outline, from the pen at current with the subpath begun at start.
void outline_step(Walk &w, const ddtPolygon &s, FPoint current) {
  switch (s.ddtp_Type) {
    case DDTP_MOVE: w.stroker.move(stroke_point(w, {s.ddtp_PosX, s.ddtp_PosY})); break;
    case DDTP_LINE: w.stroker.line(stroke_point(w, {s.ddtp_PosX, s.ddtp_PosY})); break;
    case DDTP_CURVE: {
      const float half = w.stroke_mapped ? 0.5f : std::max(w.pixels_x(), w.pixels_y()) / 2;
      flatten(w, current, s, half, [&](FPoint q) { w.stroker.line(stroke_point(w, q)); });
      break;
    }
    case DDTP_CLOSE: w.stroker.close(); break;
  }
}


// The outline of the shape's steps (from w.shape to last), as one nonzero fill of all the
// pieces of the stroker: stroked in drawing units and mapped, or, when it comes out thinner
// than a pixel, a pixel wide in pixels.
void outline_shape(Walk &w, const MinNode *node, const MinNode *last) {
  w.stroke_mapped = w.thin();
  // Lengths under a ten-thousandth of a pixel count as none.
  const float unit = w.stroke_mapped ? 1.0f : std::max(std::fabs(w.scale.x), std::fabs(w.scale.y)) * w.pen_stretch;
  // Joins that would cover less than a sixty-fourth of a pixel are left out (a pen's map
  // keeps areas).
  const float area = w.stroke_mapped ? 1.0f : std::fabs(w.scale.x * w.scale.y);
  w.stroker = Stroker(w.stroke_mapped ? 1.0f : w.width, outline_piece, &w, unit > 0.0f ? 1e-4f / unit : 1e-4f,
                      area > 0.0f ? (1.0f / 64) / area : 0.0f);
  // Round caps and joins are cut as finely as curves are.
  w.stroker.style(w.cap, w.join, w.mitre_limit, unit > 0.0f ? CURVE_TOLERANCE / unit : CURVE_TOLERANCE);
  w.stroker.move(stroke_point(w, w.shape_current));
  FPoint current = w.shape_current, start = w.shape_start;
  for (;; node = w.base->IExec->GetSucc(const_cast<MinNode *>(node))) {
    const auto *obj = reinterpret_cast<const DrawObject *>(node);
    if (obj->do_Kind == DRAWOBJ_POLY) {
      const auto *step = static_cast<const ddtPolygon *>(obj->do_Data);
      outline_step(w, *step, current);
      advance(current, start, *step, false);
    }
    if (node == last) break;
  }
  w.stroker.finish();
  tell_rule(w, DDTFR_NONZERO);
  const bool painted = tell_shape_paint(w, true);
  w.base->IGraphics->AreaEnd(w.rp);
  if (painted) tell_paint(w, nullptr);
}

// A faithful shape ends: its subpaths are filled together by the rule in force, then
// outlined by walking its steps once more with the outline colour.
void finish_shape(Walk &w, const MinNode *last) {
  const MinNode *node = w.shape;
  w.shape = nullptr;
  w.fill_open = false;
  if (w.unseen) {  // nothing of it was gathered
    w.unseen = false;
    return;
  }
  if (w.area_pending) {
    tell_rule(w, w.rule);
    const bool painted = tell_shape_paint(w, false);
    w.base->IGraphics->AreaEnd(w.rp);
    if (painted) tell_paint(w, nullptr);
    w.area_pending = false;
  }
  if (!node || !w.outlined()) return;
  GraphicsIFace *gfx = w.base->IGraphics;
  if (w.filled()) {
    gfx->SetRPAttrs(w.rp, RPTAG_APenColor, w.outline, TAG_DONE);
    pen_opacity(w, w.outline_pen());
  }
  outline_shape(w, node, last);
  if (w.filled()) {
    gfx->SetRPAttrs(w.rp, RPTAG_APenColor, w.fill, TAG_DONE);
    pen_opacity(w, w.fill_opacity);
  }
}

// Whether any of the shape whose first step is node can reach the pixels the RastPort
// reaches. Its fill lies within its points (a curve within its control points), its outline
// at most half its width times the mitre limit in force beyond them, and a pixel more for the edges'
// shares. A shape whose steps are interrupted by another record counts as seen.
bool shape_in_view(const Walk &w, const MinNode *node) {
  float x0 = w.current.x, y0 = w.current.y, x1 = x0, y1 = y0;
  auto add = [&](float x, float y) {
    x0 = std::min(x0, x);
    x1 = std::max(x1, x);
    y0 = std::min(y0, y);
    y1 = std::max(y1, y);
  };
  for (; node; node = w.base->IExec->GetSucc(const_cast<MinNode *>(node))) {
    const auto *obj = reinterpret_cast<const DrawObject *>(node);
    if (obj->do_Kind != DRAWOBJ_POLY) return true;
    const auto &s = *static_cast<const ddtPolygon *>(obj->do_Data);
    if (s.ddtp_Type == DDTP_END) break;
    if (s.ddtp_Type == DDTP_MOVE || s.ddtp_Type == DDTP_LINE || s.ddtp_Type == DDTP_CURVE) add(s.ddtp_PosX, s.ddtp_PosY);
    if (s.ddtp_Type == DDTP_CURVE) {
      add(s.ddtp_PosX2, s.ddtp_PosY2);
      add(s.ddtp_PosX3, s.ddtp_PosY3);
    }
  }
  const FPoint a = position(w, {x0, y0}), b = position(w, {x1, y1});
  const float reach =
      w.outlined()
          ? (w.thin() ? 0.5f : w.width * std::max(std::fabs(w.scale.x), std::fabs(w.scale.y)) * w.pen_stretch / 2)
          : 0.0f;
  // A mitre reaches the limit in force times half the width past its corner; a square cap
  // half a diagonal.
  const float margin = reach * std::max(w.mitre_limit, 1.5f) + 2.0f;
  // Written so that a coordinate that is not a number counts as seen.
  return !(std::max(a.x, b.x) + margin < w.view_x0 || std::min(a.x, b.x) - margin > w.view_x1 ||
           std::max(a.y, b.y) + margin < w.view_y0 || std::min(a.y, b.y) - margin > w.view_y1);
}

// A faithful shape's step: gathered for its fill; its outline comes when the shape ends.
// A shape wholly beyond what the RastPort reaches is passed over.
void draw_step_faithful(Walk &w, const MinNode *node, const ddtPolygon &s) {
  if (!w.shape && s.ddtp_Type != DDTP_END) {
    w.shape = node;
    w.shape_current = w.current;
    w.shape_start = w.start;
    w.unseen = w.view_known && !shape_in_view(w, node);
  }
  if (w.filled() && !w.unseen) fill_step(w, s);
  if (s.ddtp_Type == DDTP_END && w.shape) finish_shape(w, node);
}

// ---- the platform's draw mode ----

void draw_move(Walk &w, FPoint p) {
  const WORD x = pixel_x(w, p.x), y = pixel_y(w, p.y);
  if (w.filled()) {
    if (w.base->IGraphics->AreaMove(w.rp, x, y) == -1) w.area_cut = true;
    w.area_points++;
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
    w.area_points++;
    if (taken == -1) w.area_cut = true;
    if (in_curve && taken == -1) w.base->IExec->DebugPrintF("AreaDraw: vector list full\n");
  } else if (w.outlined()) {
    w.base->IGraphics->Draw(w.rp, x, y);
  } else {
    w.base->IGraphics->Move(w.rp, x, y);
  }
}

// The points gathered since the last fill are done with: a fill that lost some is counted.
void count_area(Walk &w) {
  if (w.area_cut) {
    w.cut_shapes++;
    w.cut_points = std::max(w.cut_points, w.area_points);
  }
  w.area_points = 0;
  w.area_cut = false;
}

void fill_area(Walk &w) {
  w.base->IGraphics->AreaEnd(w.rp);
  w.rp->Flags &= ~AREAOUTLINE;  // only the first subpath of a shape is outlined
  w.area_pending = false;
  count_area(w);
}

void draw_step(Walk &w, const MinNode *node, const ddtPolygon &s) {
  if (w.faithful) {
    draw_step_faithful(w, node, s);
    return;
  }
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

}  // namespace drawing_walk
