// The walker's groups: layers, filters (their programs and the walks of their content)
// and the clips and masks drawn or saved.
#include "walk.h"

namespace drawing_walk {

// Groups drawn: each a layer of the RastPort (RPTAG_BeginLayer), blended once at its end.
// An opaque group looks the same drawn straight, and makes no layer.
void begin_group(Walk &w, ULONG opacity) {
  OpenGroup g;
  g.layer = opacity < 255;
  if (g.layer) w.base->IGraphics->SetRPAttrs(w.rp, RPTAG_BeginLayer, opacity, TAG_DONE);
  w.groups.push_back(g);
}


DrawState draw_state(const Walk &w) {
  DrawState s{w.width, w.fill_opacity, w.outline_opacity, w.rule, w.cap, w.join, w.mitre_limit, w.coloured,
              w.paints, w.fill, w.outline, w.current, w.start, {}, {}, w.pen_round, w.pen_stretch,
              w.pattern_fill, w.pattern_outline};
  std::copy(w.pen, w.pen + 4, s.pen);
  std::copy(w.pen_inverse, w.pen_inverse + 4, s.pen_inverse);
  return s;
}

void set_draw_state(Walk &w, const DrawState &s) {
  w.width = s.width;
  w.fill_opacity = s.fill_opacity;
  w.outline_opacity = s.outline_opacity;
  w.rule = s.rule;
  w.cap = s.cap;
  w.join = s.join;
  w.mitre_limit = s.mitre_limit;
  w.coloured = s.coloured;
  w.paints = s.paints;
  w.fill = s.fill;
  w.outline = s.outline;
  w.current = s.current;
  w.start = s.start;
  std::copy(s.pen, s.pen + 4, w.pen);
  std::copy(s.pen_inverse, s.pen_inverse + 4, w.pen_inverse);
  w.pen_round = s.pen_round;
  w.pen_stretch = s.pen_stretch;
  w.pattern_fill = s.pattern_fill;
  w.pattern_outline = s.pattern_outline;
  if (w.coloured) draw_colours(w);  // the RastPort's pens as they were
}

// What the RastPort reaches now, for passing over shapes beyond it.
void read_view(Walk &w) {
  Rectangle view = {0, 0, -1, -1};
  w.base->IGraphics->GetRPAttrs(w.rp, RPTAG_DrawBounds, &view, TAG_DONE);
  w.view_known = view.MinX <= view.MaxX && view.MinY <= view.MaxY;
  w.view_x0 = float(view.MinX);
  w.view_y0 = float(view.MinY);
  w.view_x1 = float(view.MaxX) + 1.0f;
  w.view_y1 = float(view.MaxY) + 1.0f;
}


// A filter's records read whole: its program for the host, its lengths in pixels through
// the drawing's scale, the pictures of its image primitives drawn. False when they do not
// make one.
bool filter_program(Walk &w, FilterProgram &program, std::vector<FilterPrimitive> &primitives,
                    std::vector<FilterPicture> &pictures) {
  FilterRecords &f = w.filter;
  if (!f.complete()) return false;
  primitives.clear();
  pictures.clear();
  pictures.reserve(f.primitives.size());  // the primitives point into it
  // The host's numbers for kinds, modes, functions and inputs are the records' own.
  static_assert(DDTFK_BLUR == FPK_BLUR && DDTFK_DROPSHADOW == FPK_DROPSHADOW && DDTFK_IMAGE == FPK_IMAGE &&
                DDTFK_CONVOLVE == FPK_CONVOLVE && DDTFE_NONE == FPE_NONE && DDTFB_LIGHTEN == FPB_LIGHTEN &&
                DDTFI_BACKGROUNDIMAGE == FPI_BACKGROUND && DDTFI_BACKGROUNDALPHA == FPI_BACKGROUNDALPHA &&
                DDTFC_ARITHMETIC == FPC_ARITHMETIC && DDTFT_GAMMA == FPT_GAMMA && DDTFI_RESULT == FPI_RESULT);
  static_assert(DDTFK_TURBULENCE == FPK_TURBULENCE && DDTFK_DIFFUSE == FPK_DIFFUSE && DDTFK_SPECULAR == FPK_SPECULAR &&
                DDTFK_DISPLACE == FPK_DISPLACE && DDTFL_SPOT == FPL_SPOT);
  for (const FilterRecords::Primitive &r : f.primitives) {
    FilterPrimitive p = {};
    p.fp_Kind = r.kind();
    p.fp_Mode = r.mode();
    p.fp_Flags = (r.head & DDTFF_LINEARRGB) ? ULONG{FPF_LINEARRGB} : 0;
    p.fp_In = r.in();
    p.fp_In2 = r.in2();
    std::copy(r.values.begin(), r.values.begin() + 4, p.fp_Region);
    p.fp_Values = r.values.data() + 4;
    p.fp_NumValues = r.count() - 4;
    if (r.kind() == DDTFK_IMAGE) {
      FilterPicture &picture = pictures.emplace_back();
      filter_picture(w, r, picture);
      p.fp_Values = picture.values;
      p.fp_NumValues = 6;
      p.fp_Pixels = picture.pixels.data();
      p.fp_In = DDTFI_SOURCE;
    }
    primitives.push_back(p);
  }
  program = {};
  program.fpg_Matrix[0] = w.scale.x;
  program.fpg_Matrix[1] = w.scale.y;
  program.fpg_Matrix[2] = w.origin_x;
  program.fpg_Matrix[3] = w.origin_y;
  std::copy(f.region.begin(), f.region.end(), program.fpg_Region);
  program.fpg_Flags = (f.flags & DDTFF_OPACITYONLY) ? ULONG{FPGF_OPACITYONLY} : 0;
  program.fpg_NumPrimitives = ULONG(primitives.size());
  program.fpg_Primitives = primitives.data();
  return true;
}

// A filter's content begins at the record node: drawn through the RastPort's filter, or,
// when the records make none or the host cannot, straight as a plain group.
void begin_filter(Walk &w, const MinNode *node) {
  OpenGroup g;
  FilterProgram program;
  std::vector<FilterPrimitive> primitives;
  std::vector<FilterPicture> pictures;
  if (filter_program(w, program, primitives, pictures)) {
    w.base->IGraphics->SetRPAttrs(w.rp, RPTAG_BeginFilter, &program, TAG_DONE);
    ULONG passes = 1;
    w.base->IGraphics->GetRPAttrs(w.rp, RPTAG_FilterPass, &passes, TAG_DONE);
    g.filter = true;
    g.passes = passes;
    if (passes < 2) w.base->IExec->DebugPrintF("a filter is drawn unfiltered: its region takes too much\n");
  }
  w.filter = FilterRecords();
  g.content = node;
  g.state = draw_state(w);
  g.view[0] = w.view_x0, g.view[1] = w.view_y0, g.view[2] = w.view_x1, g.view[3] = w.view_y1;
  const bool known = w.view_known;
  if (g.passes == 2) read_view(w);  // the content reaches as far as the filter's picture
  if (!known) w.view_known = false;
  w.groups.push_back(g);
}

void end_group(Walk &w) {
  if (w.groups.empty()) return;  // an end without a beginning
  OpenGroup &g = w.groups.back();
  if (g.filter && g.passes == 2 && !g.second) {
    // The content once more, over white, from the state it began with.
    w.base->IGraphics->SetRPAttrs(w.rp, RPTAG_FilterPass, (ULONG)0, TAG_DONE);
    g.second = true;
    set_draw_state(w, g.state);
    w.jump = g.content;
    return;
  }
  if (g.layer) w.base->IGraphics->SetRPAttrs(w.rp, RPTAG_EndLayer, (ULONG)0, TAG_DONE);
  if (g.filter) {
    w.base->IGraphics->SetRPAttrs(w.rp, RPTAG_EndFilter, (ULONG)0, TAG_DONE);
    w.view_x0 = g.view[0], w.view_y0 = g.view[1], w.view_x1 = g.view[2], w.view_y1 = g.view[3];
  }
  w.groups.pop_back();
}



// The box, in pixels, that the clip's shapes (the steps after its begin record at node, up
// to DDTAT_CLIPPATHEND) lie within, with a pixel to spare for their edges' shares; empty
// when there are no steps. False when it cannot be told (a coordinate that is no number).
bool clip_box(const Walk &w, const MinNode *node, Rectangle &box) {
  float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  auto add = [&](float x, float y) {
    const FPoint p = position(w, {x, y});
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
    return std::isfinite(p.x) && std::isfinite(p.y);
  };
  for (node = w.base->IExec->GetSucc(const_cast<MinNode *>(node)); node;
       node = w.base->IExec->GetSucc(const_cast<MinNode *>(node))) {
    const auto *obj = reinterpret_cast<const DrawObject *>(node);
    if (obj->do_Kind == DRAWOBJ_ATTR) {
      if (static_cast<const ddtAttr *>(obj->do_Data)->ddta_Type == DDTAT_CLIPPATHEND) break;
      continue;
    }
    if (obj->do_Kind != DRAWOBJ_POLY) continue;
    const auto &s = *static_cast<const ddtPolygon *>(obj->do_Data);
    bool finite = true;
    if (s.ddtp_Type == DDTP_MOVE || s.ddtp_Type == DDTP_LINE || s.ddtp_Type == DDTP_CURVE) finite = add(s.ddtp_PosX, s.ddtp_PosY);
    if (s.ddtp_Type == DDTP_CURVE) finite = add(s.ddtp_PosX2, s.ddtp_PosY2) && add(s.ddtp_PosX3, s.ddtp_PosY3) && finite;
    if (!finite) return false;
  }
  if (!(x0 <= x1 && y0 <= y1)) {
    box = {0, 0, -1, -1};
    return true;
  }
  auto word = [](float v) { return WORD(std::clamp(v, -32768.0f, 32767.0f)); };
  box = {word(std::floor(x0) - 1), word(std::floor(y0) - 1), word(std::ceil(x1) + 1), word(std::ceil(y1) + 1)};
  return true;
}

size_t group_depth(const Walk &w) { return w.iff ? w.group_opacities.size() : w.groups.size(); }


// A clip or a mask begins: a group whose layer takes a mask. Drawn, a clip's layer covers
// only its shapes' box and they are filled white into the mask; saved, the clip's shapes are
// gathered, and a mask's records passed over.
bool begin_section(Walk &w, const MinNode *node, ULONG type) {
  if (w.iff) {
    if (!w.sections.empty() && w.sections.back().type == DDTAT_MASK) {
      // Inside what is left out: only counted, so that its group's end is known.
      w.group_opacities.push_back(w.group_opacity);
      w.sections.push_back({type, group_depth(w), 0, 0, 0, 0, w.rule, {}, false, {}});
      return true;
    }
    if (!save_group(w, {DDTM_ADDATTR, DDTAT_GROUP, 255, 0})) return false;
    if (type == DDTAT_MASK) w.masks_left++;
  } else {
    GraphicsIFace *gfx = w.base->IGraphics;
    Rectangle box;
    if (type == DDTAT_CLIPPATH && clip_box(w, node, box)) gfx->SetRPAttrs(w.rp, RPTAG_LayerBounds, &box, TAG_DONE);
    gfx->SetRPAttrs(w.rp, RPTAG_BeginLayer, 255, RPTAG_BeginMask, 0, TAG_DONE);
    OpenGroup g;
    g.layer = true;
    w.groups.push_back(g);
  }
  w.sections.push_back({type, group_depth(w), w.fill, w.outline, w.fill_opacity, w.outline_opacity, w.rule, w.paints,
                        w.coloured, {}});
  if (type == DDTAT_CLIPPATH && !w.iff) {
    w.fill = 0xFFFFFF;
    w.outline = DRAWING_NOCOLOUR;
    w.fill_opacity = w.outline_opacity = 255;
    w.paints = PaintRecords();
    w.coloured = true;
    draw_colours(w);
  }
  return true;
}


// Save mode: a tile's clip shapes, gathered in its space, in drawing units.
void map_polygons(const Walk &w, std::vector<ClipShape> &shapes) {
  if (!w.mapped) return;
  for (ClipShape &shape : shapes)
    for (Outline &o : shape.polygons)
      for (FPoint &p : o) p = saved_point(w, p);
}

// A clip's shapes or a mask's records end: drawn, the mask is made; saved, the clip's area
// comes into force.
void end_section(Walk &w) {
  Walk::Section sec = std::move(w.sections.back());
  w.sections.pop_back();
  const bool left_out = w.iff && !w.sections.empty() && w.sections.back().type == DDTAT_MASK;
  if (!w.iff) {
    while (w.groups.size() > sec.depth) end_group(w);  // begun among a mask's records
    w.base->IGraphics->SetRPAttrs(w.rp, RPTAG_EndMask, (ULONG)0, TAG_DONE);
  } else if (sec.type == DDTAT_CLIPPATH && !left_out) {
    Walk::SavedClip clip{sec.depth, {}};
    map_polygons(w, sec.shapes);
    // A clip that cannot be worked out lets everything through.
    if (clip_area(sec.shapes, w.clips.empty() ? nullptr : &w.clips.back().area, clip.area))
      w.clips.push_back(std::move(clip));
  }
  w.rule = sec.rule;
  if (sec.type != DDTAT_CLIPPATH || w.iff) return;
  w.fill = sec.fill;
  w.outline = sec.outline;
  w.fill_opacity = sec.fill_opacity;
  w.outline_opacity = sec.outline_opacity;
  w.paints = sec.paints;
  w.coloured = sec.coloured;
  if (w.coloured) draw_colours(w);
}

// Save mode: a step of a clip's shapes, gathered as polygons in drawing units.
void gather_clip_step(Walk &w, const ddtPolygon &s) {
  std::vector<ClipShape> &shapes = w.sections.back().shapes;
  if (s.ddtp_Type == DDTP_END) {
    if (!shapes.empty()) shapes.back().nonzero = w.rule == DDTFR_NONZERO;
    shapes.push_back({{}, w.rule == DDTFR_NONZERO});  // the next shape's
    return;
  }
  if (shapes.empty()) shapes.push_back({{}, w.rule == DDTFR_NONZERO});
  std::vector<Outline> &polygons = shapes.back().polygons;
  switch (s.ddtp_Type) {
    case DDTP_MOVE:
      if (polygons.empty() || !polygons.back().empty()) polygons.emplace_back();
      polygons.back().push_back({s.ddtp_PosX, s.ddtp_PosY});
      break;
    case DDTP_LINE:
    case DDTP_CURVE:
      // A segment after a close, or without a move, starts a polygon at the pen.
      if (polygons.empty()) polygons.emplace_back();
      if (polygons.back().empty()) polygons.back().push_back(w.current);
      if (s.ddtp_Type == DDTP_LINE) polygons.back().push_back({s.ddtp_PosX, s.ddtp_PosY});
      else flatten(w, w.current, s, 0.0f, [&](FPoint q) { polygons.back().push_back(q); });
      break;
    case DDTP_CLOSE: polygons.emplace_back(); break;
  }
}

}  // namespace drawing_walk
