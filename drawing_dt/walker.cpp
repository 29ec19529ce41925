// The object walker: turns a drawing's records into area fills and lines in a RastPort
// (draw mode, rp given) or into ATTR, CPLY and OPLY chunks on an IFF handle (save mode).
//
// A faithful drawing (DDTA_Faithful) is walked the same way, with these differences: all
// subpaths of a shape (the steps up to DDTP_END) are filled by one AreaEnd, by the fill rule
// in force (DDTAT_FILLRULE, even-odd until one says otherwise); every subpath is outlined,
// after the fill, as wide as the line width record in force (1 drawing unit until one says
// otherwise), stroked in drawing units and then mapped, so the width scales with the drawing
// and a non-uniform scale makes it wider one way than the other; all the pieces of a shape's
// outline are filled together by one nonzero AreaEnd. Points keep their fractions of a pixel
// (AreaMoveF, AreaDrawF, in storage that grows with the shape) and curves are cut into as
// many straight pieces as keep them within a tenth of a pixel at the scale drawn. An outline
// that comes out narrower than a pixel is drawn a pixel wide with that fraction of its
// opacity. A save writes one polygon chunk per shape, its closed subpaths ended by explicit
// points back to their starts, with the line width in each ATTR; and opacity records are
// read: drawn, each colour is blended by its opacity (RPTAG_PenOpacity), saved, a colour less
// than half opaque is left out of the ATTR. Line style records (caps, joins, mitre limit)
// shape the outlines drawn; a save keeps butt ends and mitres, which DR2D has alone.
//
// A faithful walk also reads gradients and groups. Drawn, a gradient in force paints its
// fills or outlines per pixel through the RastPort's paint (RPTAG_Paint), and a group with
// less than full opacity is a layer of the RastPort (RPTAG_BeginLayer, RPTAG_EndLayer).
// Saved, a shape filled by a gradient is cut into bands of its colours (the average colour
// stands for an outline's gradient, and for a fill's whose cut costs too much), and a
// group's opacity goes into the opacity of every shape inside it.
//
// Patterns: every walk passes over a pattern's content. A faithful drawing draws the content
// once into a picture of its own (over black and over white, which gives its colours and how
// clear it is) and paints the pattern's shapes with that picture, repeated (RPTAG_Paint with
// an image paint); a save keeps the colour record's colour, which stands for the pattern.
//
// A filtered group is drawn through the RastPort's filter (RPTAG_BeginFilter): its content
// is walked twice, over black and then over white (RPTAG_FilterPass), the state in force
// at its start taken up again for the second walk, so that the host sees the content
// with its opacity; the host runs the primitives at the end. Saved as DR2D, the content is
// saved unfiltered.
//
// Clip paths and masks are groups too. Drawn, each is a layer with a mask: a clip's shapes
// are filled white into the mask (the layer covering only their box), a mask's records are
// drawn into it as they are. Saved, the fills inside a clip are cut to it by Clipper (the
// clip's own curves cut into lines as finely as the saved units need), their outlines saved
// whole; a mask's records are left out and its content saved unmasked.
//
// The platform's drawing counts the area fills that AreaDraw cut short (its vector list
// full) in the object's dd_DrawnCut, and the points offered to the largest of them in
// dd_DrawnCutPoints, both counted afresh by every draw.
#include "walk.h"

namespace drawing_walk {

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
  if (w.faithful && w.rp && !w.iff && w.coloured) pen_opacity(w, w.a_pen());
}

// A fill rule record: the rule of the shapes that follow; a value of neither rule changes
// nothing.
void fill_rule(Walk &w, ULONG rule) {
  if (rule == DDTFR_EVENODD || rule == DDTFR_NONZERO) w.rule = rule;
}

// A line style record: caps, joins and mitre limit of the outlines that follow.
void line_style(Walk &w, const ddtAttr &attr) {
  const ULONG cap = attr.ddta_Data & 0xff, join = (attr.ddta_Data >> 8) & 0xff;
  w.cap = cap == DDTLC_ROUND ? Stroker::ROUND_CAP : cap == DDTLC_SQUARE ? Stroker::SQUARE : Stroker::BUTT;
  w.join = join == DDTLJ_ROUND ? Stroker::ROUND_JOIN : join == DDTLJ_BEVEL ? Stroker::BEVEL : Stroker::MITRE;
  const float limit = float_bits(attr.ddta_Data2);
  w.mitre_limit = limit >= 1.0f ? limit : 1.0f;  // also NaN
}

// A pen record: the first of a pair keeps (a, b), the second sets the pen. A map of no area,
// or not of finite numbers, is the round pen.
void pen_record(Walk &w, const ddtAttr &attr) {
  if (!w.pen_half) {
    w.pen_ab[0] = float_bits(attr.ddta_Data);
    w.pen_ab[1] = float_bits(attr.ddta_Data2);
    w.pen_half = true;
    return;
  }
  w.pen_half = false;
  const float a = w.pen_ab[0], b = w.pen_ab[1], c = float_bits(attr.ddta_Data), d = float_bits(attr.ddta_Data2);
  const float det = a * d - b * c;
  const bool usable = std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d) &&
                      std::isfinite(det) && std::fabs(det) > 1e-12f && std::isfinite(1.0f / det);
  // A turn or a mirror is as round as the round pen.
  const bool round = !usable || (std::fabs(a - d) <= 1e-6f && std::fabs(b + c) <= 1e-6f && std::fabs(det - 1.0f) <= 1e-5f) ||
                     (std::fabs(a + d) <= 1e-6f && std::fabs(b - c) <= 1e-6f && std::fabs(det + 1.0f) <= 1e-5f);
  w.pen_round = round;
  if (round) {
    w.pen[0] = w.pen[3] = w.pen_inverse[0] = w.pen_inverse[3] = 1.0f;
    w.pen[1] = w.pen[2] = w.pen_inverse[1] = w.pen_inverse[2] = 0.0f;
    w.pen_stretch = 1.0f;
  } else {
    w.pen[0] = a, w.pen[1] = b, w.pen[2] = c, w.pen[3] = d;
    w.pen_inverse[0] = d / det, w.pen_inverse[1] = -b / det, w.pen_inverse[2] = -c / det, w.pen_inverse[3] = a / det;
    // The largest singular value of the map: how far it stretches a unit at most.
    const float t = a * a + b * b + c * c + d * d;
    w.pen_stretch = std::sqrt((t + std::sqrt(std::max(0.0f, t * t - 4 * det * det))) / 2);
  }
  if (w.rp && !w.iff && w.coloured) pen_opacity(w, w.a_pen());
}
// False when save mode runs out of memory.
bool walk_record(Walk &w, const MinNode *node) {
  const auto *obj = reinterpret_cast<const DrawObject *>(node);
  // The two records of a pen come one at once after the other.
  if (w.pen_half && !(obj->do_Kind == DRAWOBJ_ATTR && static_cast<const ddtAttr *>(obj->do_Data)->ddta_Type == DDTAT_PEN))
    w.pen_half = false;
  const auto *image_attr = obj->do_Kind == DRAWOBJ_ATTR ? static_cast<const ddtAttr *>(obj->do_Data) : nullptr;
  const bool image = w.faithful && image_attr && image_attr->ddta_Type >= DDTAT_IMAGE &&
                     image_attr->ddta_Type <= DDTAT_IMAGEPIXELS;
  // An image cut short by a record of another kind, or by the next image, ends there.
  if (w.image.open() && (!image || image_attr->ddta_Type == DDTAT_IMAGE) && !end_image(w)) return false;
  if (image) {
    if (w.shape) finish_shape(w, w.last_step);
    if (w.union_first && !save_nonzero(w)) return false;
    if (w.image.take(*image_attr) == ImageRecords::COMPLETE) return end_image(w);
    return true;
  }
  if (obj->do_Kind == DRAWOBJ_ATTR) {
    const auto *attr = static_cast<const ddtAttr *>(obj->do_Data);
    if (attr->ddta_Type == DDTAT_PATTERN) return begin_pattern(w, node, *attr);
    if (attr->ddta_Type == DDTAT_FILTERIMAGE) return begin_filter_picture(w, node);
    const bool colours = attr->ddta_Type == DDTAT_COLOURS;
    const bool paint = attr->ddta_Type >= DDTAT_GRADIENT && attr->ddta_Type <= DDTAT_GRADIENTSTOP;
    const bool group = attr->ddta_Type == DDTAT_GROUP || attr->ddta_Type == DDTAT_GROUPEND;
    const bool filter = attr->ddta_Type >= DDTAT_FILTER && attr->ddta_Type <= DDTAT_FILTERCONTENT;
    const bool section = attr->ddta_Type >= DDTAT_CLIPPATH && attr->ddta_Type <= DDTAT_MASKEND;
    // Among a clip's shapes only fill rules count; a save passes over a mask's records.
    const bool in_clip = w.faithful && !w.sections.empty() && w.sections.back().type == DDTAT_CLIPPATH;
    const bool left_out = w.faithful && w.iff && !w.sections.empty() && w.sections.back().type == DDTAT_MASK;
    if (left_out && !section) {
      // Its groups are counted, so that the end of the mask's own group is known.
      if (attr->ddta_Type == DDTAT_GROUP) {
        w.group_opacities.push_back(w.group_opacity);
        return true;
      }
      if (attr->ddta_Type != DDTAT_GROUPEND || w.sections.back().depth >= group_depth(w)) {
        if (attr->ddta_Type != DDTAT_GROUPEND) return true;
      } else {
        w.group_opacities.pop_back();
        return true;
      }
    }
    if (in_clip && !section && attr->ddta_Type != DDTAT_GROUPEND && attr->ddta_Type != DDTAT_FILLRULE) return true;
    const bool faithful_only = attr->ddta_Type == DDTAT_LINEWIDTH || attr->ddta_Type == DDTAT_OPACITY ||
                               attr->ddta_Type == DDTAT_FILLRULE || attr->ddta_Type == DDTAT_LINESTYLE ||
                               attr->ddta_Type == DDTAT_PEN || paint || group || section || filter;
    if (!colours && !(w.faithful && faithful_only)) {
      if (w.faithful) w.paints.take(*attr);  // ends a gradient's records
      return true;
    }
    // A faithful shape is drawn (or saved) in the colours, width and opacity it began with.
    if (w.shape) finish_shape(w, w.last_step);
    if (w.union_first && !save_nonzero(w)) return false;
    if (colours || attr->ddta_Type == DDTAT_GRADIENT) {  // a new paint in place of the patterns
      const bool outline = attr->ddta_Type == DDTAT_GRADIENT && (attr->ddta_Data & DDTGF_OUTLINE);
      if (colours || !outline) w.pattern_fill = nullptr;
      if (colours || outline) w.pattern_outline = nullptr;
    }
    if (w.faithful && w.paints.take(*attr)) {
      // A gradient's paint: in save mode the colours saved before the next step stand for it.
      if (w.rp && !w.iff && w.coloured) draw_colours(w);
      if (w.iff) {
        w.attr_pending = true;
        if (attr->ddta_Type == DDTAT_GRADIENT) w.gradients_saved++;
      }
      return true;
    }
    if (section) {
      if (attr->ddta_Type == DDTAT_CLIPPATH || attr->ddta_Type == DDTAT_MASK) return begin_section(w, node, attr->ddta_Type);
      // An end that matches the innermost clip's or mask's begin; others count for nothing.
      const ULONG begin = attr->ddta_Type == DDTAT_CLIPPATHEND ? DDTAT_CLIPPATH : DDTAT_MASK;
      if (!w.sections.empty() && w.sections.back().type == begin) end_section(w);
      return true;
    }
    if (attr->ddta_Type == DDTAT_GROUPEND) {
      // A group's end while its clip's shapes or mask's records are read ends those first.
      while (!w.sections.empty() && w.sections.back().depth >= group_depth(w)) end_section(w);
    }
    if (w.faithful && !filter && attr->ddta_Type != DDTAT_FILTERVALUE) w.filter.open = false;
    if (filter && attr->ddta_Type != DDTAT_FILTERCONTENT) {
      w.filter.take(*attr);
      if (w.iff && attr->ddta_Type == DDTAT_FILTER) w.filters_saved++;
      return true;
    }
    if (filter) {  // the content begins
      if (w.iff) return save_group(w, {DDTM_ADDATTR, DDTAT_GROUP, 255, 0});
      begin_filter(w, node);
      return true;
    }
    if (group) {
      if (w.iff) {
        if (!save_group(w, *attr)) return false;
        while (!w.clips.empty() && w.clips.back().depth > w.group_opacities.size()) w.clips.pop_back();
        return true;
      }
      if (attr->ddta_Type == DDTAT_GROUP) begin_group(w, std::min<ULONG>(attr->ddta_Data, 255));
      else end_group(w);
      return true;
    }
    if (attr->ddta_Type == DDTAT_LINEWIDTH) {
      line_width(w, attr->ddta_Data);
      return true;
    }
    if (attr->ddta_Type == DDTAT_OPACITY) {
      opacities(w, *attr);
      return true;
    }
    if (attr->ddta_Type == DDTAT_FILLRULE) {
      fill_rule(w, attr->ddta_Data);
      return true;
    }
    if (attr->ddta_Type == DDTAT_LINESTYLE) {
      line_style(w, *attr);
      return true;
    }
    if (attr->ddta_Type == DDTAT_PEN) {
      pen_record(w, *attr);
      return true;
    }
    w.fill = attr->ddta_Data2;
    w.outline = attr->ddta_Data;
    w.coloured = true;
    if (w.iff) return save_colours(w);
    draw_colours(w);
  } else if (obj->do_Kind == DRAWOBJ_POLY) {
    const auto *step = static_cast<const ddtPolygon *>(obj->do_Data);
    if (w.iff && !w.sections.empty()) {
      if (w.sections.back().type == DDTAT_CLIPPATH) gather_clip_step(w, *step);
    } else if (w.iff) {
      if (!w.clips.empty() && step->ddtp_Type == DDTP_END && w.outlined()) w.outlines_unclipped++;
      if (w.attr_pending) {
        w.attr_pending = false;
        if (w.union_first && !save_nonzero(w)) return false;
        if (!save_colours(w)) return false;
      }
      if (!hold_step(w, node, *step)) save_step(w, *step);
    } else {
      draw_step(w, node, *step);
    }
    advance(w.current, w.start, *step, w.iff != nullptr);
    w.last_step = node;
  }
  return true;
}

// Walks the records from first up to stop (NULL: the drawing's end), passing over the
// content of patterns; false when save mode runs out of memory.
bool walk_records(Walk &w, MinNode *first, const MinNode *stop) {
  for (MinNode *node = first; node && node != stop; node = w.base->IExec->GetSucc(node)) {
    if (!walk_record(w, node)) return false;
    if (w.skipping) {
      w.skipping = false;
      node = const_cast<MinNode *>(w.skip_to);
      if (!node) return true;  // a pattern that never ends takes the rest
    }
    if (w.iff && w.pending > w.entry_limit) split_points(w);
    if (w.jump) {  // a filter's content once more, from the record it follows
      node = const_cast<MinNode *>(w.jump);
      w.jump = nullptr;
    }
  }
  return true;
}

// Ends the groups a draw leaves open, walking a filter's content once more where its end
// asks for it (up to the end of the records).
bool end_groups(Walk &w) {
  while (!w.groups.empty()) {
    end_group(w);
    if (const MinNode *again = w.jump) {
      w.jump = nullptr;
      if (!walk_records(w, w.base->IExec->GetSucc(const_cast<MinNode *>(again)), nullptr)) return false;
      if (w.shape) finish_shape(w, w.last_step);
    }
  }
  return true;
}

}  // namespace drawing_walk

using namespace drawing_walk;

LONG render_object(ClassBase *base, DrawingData *data, struct RastPort *rp, struct IFFHandle *iff) {
  Walk w{base, data, rp, iff, {}};
  w.faithful = data->dd_Faithful != FALSE;
  w.origin_x = float(data->dd_Box.Left);
  w.origin_y = float(data->dd_Box.Top);
  if (iff) {
    const ULONG entries = w.faithful ? FAITHFUL_BUFFER_ENTRIES : POINT_BUFFER_ENTRIES;
    if (w.faithful) w.entry_limit = FAITHFUL_ENTRY_LIMIT;
    w.points = static_cast<UBYTE *>(base->IExec->AllocVecTags(entries * DR2D_ENTRY_SIZE, TAG_DONE));
    if (!w.points) return 0;
    w.scale = save_frame(data).scale;
  } else {
    // A faithful drawing fills its box exactly, whatever fraction its bounds end in.
    w.scale = w.faithful ? exact_scale_factors(data->dd_Box.Width, data->dd_Box.Height, data->dd_Header)
                         : scale_factors(data->dd_Box.Width, data->dd_Box.Height, data->dd_Header);
    if (w.faithful) {
      // What the RastPort reaches (a band of a picture, say): shapes beyond it are passed over.
      Rectangle view = {0, 0, -1, -1};
      base->IGraphics->GetRPAttrs(rp, RPTAG_DrawBounds, &view, TAG_DONE);
      w.view_known = view.MinX <= view.MaxX && view.MinY <= view.MaxY;
      w.view_x0 = float(view.MinX);
      w.view_y0 = float(view.MinY);
      w.view_x1 = float(view.MaxX) + 1.0f;
      w.view_y1 = float(view.MaxY) + 1.0f;
    }
  }

  LONG result = walk_records(w, base->IExec->GetHead(&data->dd_Objects), nullptr) ? 1 : 0;
  if (result && w.image.open() && !end_image(w)) result = 0;  // an image cut short at the end

  if (iff) {
    if (result && w.union_first && !save_nonzero(w)) result = 0;  // a nonzero shape never ended
    if (result) write_points(w, w.faithful ? shape_chunk(w) : ID_OPLY);  // a path never ended
    if (w.write_failed) result = 0;  // the file lacks a chunk: the save failed
    data->dd_GradientsApproximated = w.gradients_saved;
    data->dd_ShapesBanded = w.banded;
    data->dd_GroupsFolded = w.groups_folded;
    data->dd_PatternsApproximated = w.patterns_saved;
    data->dd_FiltersLeftOut = w.filters_saved;
    data->dd_MasksLeft = w.masks_left;
    data->dd_OutlinesUnclipped = w.outlines_unclipped;
    data->dd_ImagesApproximated = w.images_saved;
    base->IExec->FreeVec(w.points);
  } else {
    if (w.shape) finish_shape(w, w.last_step);  // a faithful shape never ended
    while (!w.sections.empty()) end_section(w);  // nor its clips and masks
    if (!end_groups(w)) result = 0;  // nor its groups
    if (w.area_pending) count_area(w);           // a platform's fill never made
    pen_opacity(w, 255);  // the RastPort is left drawing opaque and even-odd, as it came
    tell_rule(w, DDTFR_EVENODD);
    // Stored only when they change, so that the bands of one picture, drawn at once on
    // several threads, leave the object alone.
    if (data->dd_DrawnCut != w.cut_shapes) data->dd_DrawnCut = w.cut_shapes;
    if (data->dd_DrawnCutPoints != w.cut_points) data->dd_DrawnCutPoints = w.cut_points;
  }
  return result;
}
