// The walker's save mode: points and chunks, colours in ATTRs, shapes filled by the
// nonzero rule and shapes cut into a gradient's bands.
#include "walk.h"

namespace drawing_walk {

// ---- save mode ----

// Save mode: a point of the walk's records in drawing units.
FPoint saved_point(const Walk &w, FPoint p) {
  if (!w.mapped) return p;
  return {w.map[0] * p.x + w.map[2] * p.y + w.map[4], w.map[1] * p.x + w.map[3] * p.y + w.map[5]};
}

void add_point(Walk &w, FPoint p) {
  p = saved_point(w, p);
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
  // A gradient is saved as the average of its stops, a group's opacity as part of its shapes'.
  ULONG fill = w.fill, outline = w.outline, fill_opacity = w.fill_opacity, outline_opacity = w.outline_opacity;
  if (w.faithful) {
    auto average = [&](const Gradient *g, ULONG &colour, ULONG &opacity) {
      if (!g) return;
      const ULONG argb = g->average();
      colour = g->num_stops ? rgb_of(argb) : DRAWING_NOCOLOUR;
      opacity = opacity * opacity_of(argb) / 255;
    };
    average(w.paints.fill(), fill, fill_opacity);
    average(w.paints.outline(), outline, outline_opacity);
    fill_opacity = fill_opacity * w.group_opacity / 255;
    outline_opacity = outline_opacity * w.group_opacity / 255;
  }
  const bool clear_outline = w.faithful && outline_opacity < 128, clear_fill = w.faithful && fill_opacity < 128;
  Dr2dAttr attr = attr_for_colours(w.base, w.data, clear_outline ? DRAWING_NOCOLOUR : outline,
                                   clear_fill ? DRAWING_NOCOLOUR : fill);
  // The width in saved units, whatever it is: a width of a unit or less scales like any
  // other, so that the file draws its outlines as wide as the drawing did.
  if (w.faithful && std::isfinite(w.width) && w.width >= 0.0f) {
    // A tile's widths grow or shrink with it, by the root of its map's change of area.
    const float mapped = w.mapped ? std::sqrt(std::fabs(w.map[0] * w.map[3] - w.map[1] * w.map[2])) : 1.0f;
    attr.EdgeThick = w.width * mapped * (w.scale.x + w.scale.y) / 2;
  }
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

// A group in a faithful save: DR2D has none, so its opacity goes into each shape's (the
// colours in force are saved again when that changes what is saved). False when memory
// for an ATTR runs out.
bool save_group(Walk &w, const ddtAttr &a) {
  const ULONG before = w.group_opacity;
  if (a.ddta_Type == DDTAT_GROUP) {
    const ULONG opacity = std::min<ULONG>(a.ddta_Data, 255);
    w.group_opacities.push_back(before);
    w.group_opacity = before * opacity / 255;
    if (opacity < 255) w.groups_folded++;
  } else if (!w.group_opacities.empty()) {
    w.group_opacity = w.group_opacities.back();
    w.group_opacities.pop_back();
  }
  if (w.coloured && w.group_opacity != before) return save_colours(w);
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

// ---- faithful save mode: shapes filled by the nonzero rule ----
//
// DR2D is filled by parity. A filled shape under the nonzero rule waits for its end (its
// DDTP_END, the next record that matters, or the end of the drawing); if parity would fill
// less of it, its fill is saved as the union of its subpaths (curves cut into lines), and an
// outline it has follows as the original subpaths, outlined and not filled. Otherwise it is
// saved as it is, curves and all.

// A step saved as the walk would save it, the point buffer split when it runs full.
void save_replayed(Walk &w, const ddtPolygon &s) {
  save_step(w, s);
  advance(w.current, w.start, s, true);
  if (w.pending > w.entry_limit) split_points(w);
}

// The steps of the waiting shape, from where it began.
template <class Fn> void for_each_waiting(Walk &w, Fn fn) {
  for (const MinNode *node = w.union_first;; node = w.base->IExec->GetSucc(const_cast<MinNode *>(node))) {
    const auto *obj = reinterpret_cast<const DrawObject *>(node);
    if (obj->do_Kind == DRAWOBJ_POLY) fn(*static_cast<const ddtPolygon *>(obj->do_Data));
    if (node == w.union_last) break;
  }
}

// The waiting shape's subpaths as polygons in drawing units, curves cut by the tolerance of
// the saved coordinates.
std::vector<Outline> waiting_polygons(Walk &w) {
  std::vector<Outline> polygons;
  FPoint current = w.union_current, start = w.union_start;
  bool open = false;
  for_each_waiting(w, [&](const ddtPolygon &s) {
    if ((s.ddtp_Type == DDTP_LINE || s.ddtp_Type == DDTP_CURVE) && !open) polygons.push_back({current});
    switch (s.ddtp_Type) {
      case DDTP_MOVE: polygons.push_back({{s.ddtp_PosX, s.ddtp_PosY}}); open = true; break;
      case DDTP_LINE: polygons.back().push_back({s.ddtp_PosX, s.ddtp_PosY}); open = true; break;
      case DDTP_CURVE:
        flatten(w, current, s, 0.0f, [&](FPoint q) { polygons.back().push_back(q); });
        open = true;
        break;
      case DDTP_CLOSE: open = false; break;
    }
    advance(current, start, s, true);
  });
  if (w.mapped)
    for (Outline &o : polygons)
      for (FPoint &p : o) p = saved_point(w, p);
  return polygons;
}

// Save mode: while it lives, the walk saves points already in drawing units (what Clipper
// made of a tile's shapes) as they are.
struct Unmapped {
  Walk &w;
  const bool was;
  explicit Unmapped(Walk &walk) : w(walk), was(walk.mapped) { w.mapped = false; }
  ~Unmapped() { w.mapped = was; }
  Unmapped(const Unmapped &) = delete;
  Unmapped &operator=(const Unmapped &) = delete;
};

void replay_waiting(Walk &w) {
  w.current = w.union_current;
  w.start = w.union_start;
  for_each_waiting(w, [&](const ddtPolygon &s) { save_replayed(w, s); });
}

// A faithful save of a shape filled by a gradient: DR2D has none, so the shape is cut into
// bands of the gradient's colours, each filled alone, then outlined as it is. When the cut
// costs too much it is saved in the colour that stands for the gradient.
bool save_bands(Walk &w) {
  const FPoint current = w.current, start = w.start;
  std::vector<Band> bands;
  bool ok = true;
  const ULONG outline = w.outline, fill = w.fill;
  const Gradient *gradient = w.paints.fill();
  std::vector<Outline> shape = waiting_polygons(w), inside;
  bool nonzero = w.rule == DDTFR_NONZERO;
  if (!w.clips.empty() && clip_to_area({shape, nonzero}, w.clips.back().area, inside)) {
    shape = std::move(inside);  // outlines that parity fills as the clipped shape
    nonzero = false;
  }
  if (!gradient_bands(shape, nonzero, *gradient, bands)) {
    replay_waiting(w);
  } else {
    w.banded++;
    PaintRecords none;
    const PaintRecords paints = w.paints;
    w.paints = none;  // each band in its own colour
    w.outline = DRAWING_NOCOLOUR;
    const ULONG fill_opacity = w.fill_opacity;
    for (const Band &band : bands) {
      w.fill = rgb_of(band.argb);
      w.fill_opacity = fill_opacity * opacity_of(band.argb) / 255;
      if (!(ok = save_colours(w))) break;
      const Unmapped as_they_are(w);
      for (const Outline &o : band.outlines) {
        for (size_t i = 0; i < o.size(); i++)
          save_replayed(w, {DDTM_ADDPOLY, ULONG(i ? DDTP_LINE : DDTP_MOVE), o[i].x, o[i].y, 0, 0, 0, 0});
        save_replayed(w, {DDTM_ADDPOLY, DDTP_CLOSE, 0, 0, 0, 0, 0, 0});
      }
      save_replayed(w, {DDTM_ADDPOLY, DDTP_END, 0, 0, 0, 0, 0, 0});
    }
    w.fill_opacity = fill_opacity;
    w.paints = paints;
    if (ok && (outline != DRAWING_NOCOLOUR || paints.outline())) {  // the outline alone
      w.outline = outline;
      w.fill = DRAWING_NOCOLOUR;
      PaintRecords outline_only = paints;
      outline_only.drop_fill();
      w.paints = outline_only;
      ok = save_colours(w);
      if (ok) replay_waiting(w);
      w.paints = paints;
    }
    w.outline = outline;
    w.fill = fill;
    if (ok) ok = save_colours(w);  // the colours in force again, for what follows
  }
  w.current = current;
  w.start = start;
  w.union_first = w.union_last = nullptr;
  return ok;
}

// Saves the waiting shape; false when the memory for an ATTR cannot be had.
bool save_nonzero(Walk &w) {
  if (w.faithful && w.pattern_fill) {
    bool ok = true;
    if (save_pattern(w, ok)) return ok;
    if (w.pattern_counted != w.pattern_fill) w.patterns_saved++;  // saved in its colour
    w.pattern_counted = w.pattern_fill;
    if (w.rule != DDTFR_NONZERO && w.clips.empty()) {  // as it is
      replay_waiting(w);
      w.union_first = w.union_last = nullptr;
      return true;
    }
  }
  if (w.faithful && !w.mapped && w.paints.fill() && w.paints.fill()->num_stops) return save_bands(w);
  const FPoint current = w.current, start = w.start;
  std::vector<Outline> joined;
  bool ok = true;
  // Inside a clip the fill is cut to it; otherwise a nonzero fill becomes its union.
  const bool cut = w.clips.empty() ? nonzero_union(waiting_polygons(w), joined)
                                   : clip_to_area({waiting_polygons(w), w.rule == DDTFR_NONZERO}, w.clips.back().area, joined);
  if (!cut) {
    replay_waiting(w);
  } else {
    const ULONG outline = w.outline, fill = w.fill;
    if (w.outlined()) {  // the fill alone first
      w.outline = DRAWING_NOCOLOUR;
      ok = save_colours(w);
    }
    {
      const Unmapped as_they_are(w);
      for (const Outline &o : joined) {
        for (size_t i = 0; ok && i < o.size(); i++)
          save_replayed(w, {DDTM_ADDPOLY, ULONG(i ? DDTP_LINE : DDTP_MOVE), o[i].x, o[i].y, 0, 0, 0, 0});
        save_replayed(w, {DDTM_ADDPOLY, DDTP_CLOSE, 0, 0, 0, 0, 0, 0});
      }
      save_replayed(w, {DDTM_ADDPOLY, DDTP_END, 0, 0, 0, 0, 0, 0});
    }
    if (ok && outline != DRAWING_NOCOLOUR) {  // then the outline alone, and both again
      w.outline = outline;
      w.fill = DRAWING_NOCOLOUR;
      ok = save_colours(w);
      if (ok) replay_waiting(w);
      w.fill = fill;
      if (ok) ok = save_colours(w);
    }
    w.outline = outline;
  }
  w.current = current;
  w.start = start;
  w.union_first = w.union_last = nullptr;
  return ok;
}

// A step of save mode that a nonzero shape holds back: true when it was taken (and saved
// with the shape at its end).
bool hold_step(Walk &w, const MinNode *node, const ddtPolygon &s) {
  if (!w.union_first) {
    // A gradient is cut into bands and a pattern into tiles: in a tile's walk, a gradient
    // takes its colour.
    const bool banded = w.faithful && !w.mapped && w.paints.fill() && w.paints.fill()->num_stops;
    const bool tiled = w.faithful && w.pattern_fill && w.fill_opacity >= 128;
    if (!w.faithful || !w.filled() || s.ddtp_Type == DDTP_END) return false;
    if (!banded && !tiled && ((w.rule != DDTFR_NONZERO && w.clips.empty()) || w.fill_opacity < 128)) return false;
    w.union_first = node;
    w.union_current = w.current;
    w.union_start = w.start;
  }
  w.union_last = node;
  if (s.ddtp_Type == DDTP_END) w.write_failed = !save_nonzero(w) || w.write_failed;
  return true;
}

}  // namespace drawing_walk
