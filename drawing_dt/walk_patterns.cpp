// The walker's patterns and pictures: a pattern's tile drawn for a walk, an image
// primitive's picture, and the tiles of a pattern saved as DR2D.
#include "walk.h"

namespace drawing_walk {

// ---- patterns ----


const ddtAttr *attr_of(const MinNode *node) {
  const auto *obj = reinterpret_cast<const DrawObject *>(node);
  return obj->do_Kind == DRAWOBJ_ATTR ? static_cast<const ddtAttr *>(obj->do_Data) : nullptr;
}

// The record of type close that ends the section of type open begun at begin (those nested
// in it closed first), or NULL when the drawing ends before it.
const MinNode *section_end(const Walk &w, const MinNode *begin, ULONG open_type, ULONG close_type) {
  ULONG open = 0;
  for (const MinNode *node = begin; node; node = w.base->IExec->GetSucc(const_cast<MinNode *>(node))) {
    const ddtAttr *a = attr_of(node);
    if (a && a->ddta_Type == open_type) open++;
    if (a && a->ddta_Type == close_type && --open == 0) return node;
  }
  return nullptr;
}

// The DDTAT_PATTERNEND that closes the pattern begun at begin.
const MinNode *pattern_end(const Walk &w, const MinNode *begin) {
  return section_end(w, begin, DDTAT_PATTERN, DDTAT_PATTERNEND);
}

// The content drawn alone on a clear ground into pixels of width by height, premultiplied:
// drawn twice, over black and over white, a pixel's clearness is what of the white shows
// through, and its colour over black is its colour times its opacity. False when the memory
// for the picture cannot be had.
template <class Draw> bool draw_clear(ClassBase *base, ULONG width, ULONG height, Draw draw, std::vector<ULONG> &out) {
  GraphicsIFace *gfx = base->IGraphics;
  BitMap *bm = gfx->AllocBitMap(width, height);
  if (!bm) return false;
  bm->Flags |= BMF_ANTIALIAS;
  UBYTE vectors[5 * 16];
  UBYTE raster[64];
  AreaInfo area;
  TmpRas tmp;
  RastPort rp;
  gfx->InitRastPort(&rp);
  gfx->InitArea(&area, vectors, 16);
  gfx->InitTmpRas(&tmp, raster, sizeof raster);
  rp.BitMap = bm;
  rp.AreaInfo = &area;
  rp.TmpRas = &tmp;
  out.assign(size_t(width) * height, 0);
  for (ULONG ground : {0xFF000000u, 0xFFFFFFFFu}) {
    gfx->SetRPAttrs(&rp, RPTAG_APenColor, ground, TAG_DONE);
    gfx->RectFill(&rp, 0, 0, WORD(width - 1), WORD(height - 1));
    draw(&rp);
    for (ULONG y = 0; y < height; y++)
      for (ULONG x = 0; x < width; x++) {
        ULONG &o = out[size_t(y) * width + x];
        const ULONG seen = gfx->ReadPixelColor(&rp, WORD(x), WORD(y));
        if (ground == 0xFF000000u) {
          o = seen & 0x00FFFFFFu;
          continue;
        }
        // Per channel, white - black = 255 - opacity; the channels are averaged.
        int through = 0;
        for (int shift = 0; shift < 24; shift += 8) through += int((seen >> shift) & 0xFF) - int((o >> shift) & 0xFF);
        const ULONG a = ULONG(std::clamp(255 - (through + 1) / 3, 0, 255));
        ULONG p = a << 24;
        for (int shift = 0; shift < 24; shift += 8) p |= std::min((o >> shift) & 0xFF, a) << shift;
        o = p;
      }
  }
  gfx->FreeBitMap(bm);
  return true;
}

// A pattern's tile (x, y, width, height) and its transform (tile space to the space of the
// shapes it paints), read from the geometry records after its begin, and the record its
// content starts at.
struct PatternGeometry {
  float x = 0, y = 0, width = 0, height = 0;
  float t[6] = {1, 0, 0, 1, 0, 0};
  MinNode *content = nullptr;
};

PatternGeometry pattern_geometry(const Walk &w, const MinNode *begin) {
  float v[10] = {0, 0, 0, 0, 1, 0, 0, 1, 0, 0};
  ULONG n = 0;
  MinNode *content = w.base->IExec->GetSucc(const_cast<MinNode *>(begin));
  for (const ddtAttr *a; content && (a = attr_of(content)) && a->ddta_Type == DDTAT_PATTERNGEOMETRY;
       content = w.base->IExec->GetSucc(content)) {
    if (n + 2 > 10) continue;
    v[n++] = float_bits(a->ddta_Data);
    v[n++] = float_bits(a->ddta_Data2);
  }
  PatternGeometry g;
  g.x = v[0], g.y = v[1], g.width = v[2], g.height = v[3];
  std::copy(v + 4, v + 10, g.t);
  g.content = content;
  return g;
}

// Records from first up to end drawn as a walk of their own into a picture of width by
// height pixels (a pattern's tile, an image primitive's picture), one level of patterns
// deeper: the drawing's (0, 0) at (origin_x, origin_y), scaled by scale.
void walk_picture(const Walk &w, RastPort *rp, Scale scale, float origin_x, float origin_y, ULONG width,
                  ULONG height, MinNode *first, const MinNode *end) {
  Walk sub{w.base, w.data, rp, nullptr, scale};
  sub.faithful = true;
  sub.origin_x = origin_x;
  sub.origin_y = origin_y;
  sub.pattern_depth = w.pattern_depth + 1;
  sub.view_known = true;
  sub.view_x1 = float(width);
  sub.view_y1 = float(height);
  walk_records(sub, first, end);
  if (sub.shape) finish_shape(sub, sub.last_step);
  end_groups(sub);
}

// The tile of the pattern begun at begin, drawn for this walk's scale the first time it is
// asked for.
const PatternTile &pattern_tile(Walk &w, const MinNode *begin) {
  for (const PatternTile &t : w.tiles)
    if (t.begin == begin) return t;
  // A few tiles are kept, so that a drawing of many patterns holds a few pictures at a time;
  // none is in use here (a shape's paint is given back after its fill).
  if (w.tiles.size() >= TILES_KEPT) w.tiles.erase(w.tiles.begin());
  PatternTile &tile = w.tiles.emplace_back();
  tile.begin = begin;
  tile.paint = {GPK_IMAGE, IPR_REPEAT, {1, 0, 0, 1, 0, 0}, 0, 0, 0, nullptr, IPS_SMOOTH};
  const PatternGeometry g = pattern_geometry(w, begin);
  MinNode *content = g.content;
  const MinNode *end = pattern_end(w, begin);
  const float x = g.x, y = g.y, tw = g.width, th = g.height;
  const float *t = g.t;
  if (!(tw > 0.0f && th > 0.0f) || w.pattern_depth >= DDT_PATTERN_DEPTH) return tile;
  // Tile space to pixels: the walk's own mapping after the pattern's transform.
  const float m[6] = {w.scale.x * t[0], w.scale.y * t[1], w.scale.x * t[2], w.scale.y * t[3],
                      w.scale.x * t[4] + w.origin_x, w.scale.y * t[5] + w.origin_y};
  // As many pixels as the tile covers drawn, at least one each way; a tile that would take
  // more than the budget is drawn coarser.
  double across = std::ceil(std::hypot(double(m[0]), double(m[1])) * tw);
  double down = std::ceil(std::hypot(double(m[2]), double(m[3])) * th);
  if (!std::isfinite(across) || !std::isfinite(down)) return tile;
  across = std::clamp(across, 1.0, 16384.0);
  down = std::clamp(down, 1.0, 16384.0);
  if (across * down > double(DDT_PATTERN_TILE_PIXELS)) {
    const double f = std::sqrt(double(DDT_PATTERN_TILE_PIXELS) / (across * down));
    across = std::max(1.0, std::floor(across * f));
    down = std::max(1.0, std::floor(down * f));
  }
  const ULONG width = ULONG(across), height = ULONG(down);
  const Scale scale = {float(across) / tw, float(down) / th};
  auto draw = [&](RastPort *rp) {
    walk_picture(w, rp, scale, -x * scale.x, -y * scale.y, width, height, content, end);
  };
  if (!draw_clear(w.base, width, height, draw, tile.pixels)) return tile;
  // Picture pixels to tile space, then to pixels of the RastPort.
  const float sx = tw / float(across), sy = th / float(down);
  tile.paint = {GPK_IMAGE, IPR_REPEAT,
                {m[0] * sx, m[1] * sx, m[2] * sy, m[3] * sy, m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5]},
                width, height, 0, tile.pixels.data(), IPS_SMOOTH};
  return tile;
}

// The picture of an image primitive: its records drawn into the pixels of its subregion
// within the filter's region, at the walk's scale (coarser past DDT_FILTER_IMAGE_PIXELS);
// none when it has no records, covers no pixel, or sits too deep in pictures and tiles.
void filter_picture(Walk &w, const FilterRecords::Primitive &r, FilterPicture &out) {
  const std::vector<float> &region = w.filter.region;
  const float *sub = r.values.data();
  // Without a picture: one clear pixel over no rectangle, a clear result.
  auto clear = [&] {
    out.pixels.assign(1, 0);
    std::fill(out.values, out.values + 6, 0.0f);
    out.values[4] = out.values[5] = 1.0f;
  };
  clear();
  if (!r.picture || w.pattern_depth >= DDT_PATTERN_DEPTH) return;
  const FPoint a = position(w, {std::max(sub[0], region[0]), std::max(sub[1], region[1])});
  const FPoint b = position(w, {std::min(sub[2], region[2]), std::min(sub[3], region[3])});
  const double x0 = std::floor(std::min(a.x, b.x) + 1e-3), x1 = std::ceil(std::max(a.x, b.x) - 1e-3);
  const double y0 = std::floor(std::min(a.y, b.y) + 1e-3), y1 = std::ceil(std::max(a.y, b.y) - 1e-3);
  constexpr double kFar = 1 << 24;
  if (!(x1 > x0 && y1 > y0) || !(x0 > -kFar && x1 < kFar && y0 > -kFar && y1 < kFar)) return;
  double across = x1 - x0, down = y1 - y0;
  if (across * down > double(DDT_FILTER_IMAGE_PIXELS)) {
    const double f = std::sqrt(double(DDT_FILTER_IMAGE_PIXELS) / (across * down));
    across = std::max(1.0, std::floor(across * f));
    down = std::max(1.0, std::floor(down * f));
  }
  const ULONG width = ULONG(across), height = ULONG(down);
  const float fx = float(across / (x1 - x0)), fy = float(down / (y1 - y0));
  MinNode *first = w.base->IExec->GetSucc(static_cast<MinNode *>(const_cast<void *>(r.picture)));
  const auto *end = static_cast<const MinNode *>(r.picture_end);
  auto draw = [&](RastPort *rp) {
    walk_picture(w, rp, {w.scale.x * fx, w.scale.y * fy}, float((w.origin_x - x0) * fx),
                 float((w.origin_y - y0) * fy), width, height, first, end);
  };
  if (!draw_clear(w.base, width, height, draw, out.pixels)) {
    clear();
    return;
  }
  // The rectangle in drawing units, as the program's matrix maps it back to these pixels.
  out.values[0] = float((x0 - w.origin_x) / w.scale.x);
  out.values[1] = float((y0 - w.origin_y) / w.scale.y);
  out.values[2] = float((x1 - w.origin_x) / w.scale.x);
  out.values[3] = float((y1 - w.origin_y) / w.scale.y);
  out.values[4] = float(width);
  out.values[5] = float(height);
}

// The first record of an image primitive's picture: its records are passed over; a faithful
// walk reading a filter's records gives them to the primitive.
bool begin_filter_picture(Walk &w, const MinNode *node) {
  w.skipping = true;
  w.skip_to = section_end(w, node, DDTAT_FILTERIMAGE, DDTAT_FILTERIMAGEEND);
  if (!w.faithful) return true;
  if (w.shape) finish_shape(w, w.last_step);
  if (w.union_first && !save_nonzero(w)) return false;
  w.filter.picture(node, w.skip_to);
  return true;
}

// The paint of the next fill or outline: a pattern or a gradient in force, told to the
// RastPort; false, telling nothing, for the pen's colour.
bool tell_shape_paint(Walk &w, bool outline) {
  const MinNode *pattern = outline ? w.pattern_outline : w.pattern_fill;
  if (!pattern) return tell_paint(w, outline ? w.paints.outline() : w.paints.fill());
  const PatternTile &tile = pattern_tile(w, pattern);
  w.base->IGraphics->SetRPAttrs(w.rp, RPTAG_Paint, &tile.paint, TAG_DONE);
  return true;
}

// Adds what a tile's walk counted of what DR2D cannot hold to the walk it was made for.
void add_counts(Walk &to, const Walk &from) {
  to.gradients_saved += from.gradients_saved;
  to.banded += from.banded;
  to.groups_folded += from.groups_folded;
  to.patterns_saved += from.patterns_saved;
  to.filters_saved += from.filters_saved;
  to.masks_left += from.masks_left;
  to.outlines_unclipped += from.outlines_unclipped;
  to.images_saved += from.images_saved;
  to.write_failed = to.write_failed || from.write_failed;
}

// A faithful save of a shape filled by a pattern: DR2D has none, so each tile that meets the
// shape is saved as the pattern's content, mapped into drawing units, its fills cut to the
// shape and to the tile. False, having saved nothing, when it cannot be done within bounds
// (the shape is then saved in the colour that stands for the pattern); ok is false when
// memory for an ATTR ran out.
bool save_pattern(Walk &w, bool &ok) {
  ok = true;
  if (w.pattern_depth >= DDT_PATTERN_DEPTH) return false;
  const PatternGeometry g = pattern_geometry(w, w.pattern_fill);
  const MinNode *end = pattern_end(w, w.pattern_fill);
  // Tile space to drawing units: the pattern's transform, then this walk's own map.
  const float *t = g.t;
  float m[6] = {t[0], t[1], t[2], t[3], t[4], t[5]};
  if (w.mapped) {
    const float *a = w.map;
    const float c[6] = {a[0] * t[0] + a[2] * t[1], a[1] * t[0] + a[3] * t[1], a[0] * t[2] + a[2] * t[3],
                        a[1] * t[2] + a[3] * t[3], a[0] * t[4] + a[2] * t[5] + a[4], a[1] * t[4] + a[3] * t[5] + a[5]};
    std::copy(c, c + 6, m);
  }
  const float det = m[0] * m[3] - m[1] * m[2];
  if (!(g.width > 0.0f && g.height > 0.0f) || !std::isfinite(det) || det == 0.0f) return false;
  // What the shape covers, cut to the clip in force, in drawing units.
  std::vector<Outline> area;
  const ClipShape shape = {waiting_polygons(w), w.rule == DDTFR_NONZERO};
  if (!(w.clips.empty() ? clip_area({shape}, nullptr, area) : clip_to_area(shape, w.clips.back().area, area)))
    return false;
  // The tiles its box meets: the box's corners taken back into tile space.
  float lo_x = INFINITY, lo_y = INFINITY, hi_x = -INFINITY, hi_y = -INFINITY;
  for (const Outline &o : area)
    for (const FPoint &p : o) {
      const float dx = p.x - m[4], dy = p.y - m[5];
      const float u = (m[3] * dx - m[2] * dy) / det, v = (m[0] * dy - m[1] * dx) / det;
      lo_x = std::min(lo_x, u), hi_x = std::max(hi_x, u), lo_y = std::min(lo_y, v), hi_y = std::max(hi_y, v);
    }
  size_t records = 0;
  for (const MinNode *n = g.content; n && n != end; n = w.base->IExec->GetSucc(const_cast<MinNode *>(n))) records++;
  if (area.empty() || !std::isfinite(lo_x + lo_y + hi_x + hi_y)) {  // nothing to paint
    w.union_first = w.union_last = nullptr;
    return true;
  }
  const double i0 = std::floor((double(lo_x) - g.x) / g.width), i1 = std::ceil((double(hi_x) - g.x) / g.width);
  const double j0 = std::floor((double(lo_y) - g.y) / g.height), j1 = std::ceil((double(hi_y) - g.y) / g.height);
  const double tiles = (i1 - i0) * (j1 - j0);
  if (!(tiles <= DDT_PATTERN_SAVED_TILES) || tiles * double(records) > double(DDT_PATTERN_SAVED_RECORDS)) return false;

  const FPoint current = w.current, start = w.start;
  for (double j = j0; ok && j < j1; j++)
    for (double i = i0; ok && i < i1; i++) {
      // The tile's own square, in drawing units, cut to the shape.
      const float x0 = float(g.x + i * g.width), y0 = float(g.y + j * g.height);
      const float x1 = x0 + g.width, y1 = y0 + g.height;
      auto at = [&](float u, float v) { return FPoint{m[0] * u + m[2] * v + m[4], m[1] * u + m[3] * v + m[5]}; };
      std::vector<Outline> within;
      if (!clip_to_area({{{at(x0, y0), at(x1, y0), at(x1, y1), at(x0, y1)}}, false}, area, within)) continue;
      if (within.empty()) continue;
      // The content walked as if a walk began there, moved to this tile.
      Walk sub{w.base, w.data, nullptr, w.iff, w.scale};
      sub.faithful = true;
      sub.points = w.points;
      sub.entry_limit = w.entry_limit;
      sub.mapped = true;
      const float dx = float(i * g.width), dy = float(j * g.height);
      const float moved[6] = {m[0], m[1], m[2], m[3], m[0] * dx + m[2] * dy + m[4], m[1] * dx + m[3] * dy + m[5]};
      std::copy(moved, moved + 6, sub.map);
      sub.pattern_depth = w.pattern_depth + 1;
      sub.group_opacity = w.group_opacity * w.fill_opacity / 255;
      sub.clips.push_back({0, std::move(within)});
      ok = walk_records(sub, g.content, end);
      if (ok && sub.union_first) ok = save_nonzero(sub);
      if (ok) write_points(sub, shape_chunk(sub));
      add_counts(w, sub);
    }
  // The shape's outline, alone, then the colours in force again for what follows.
  const ULONG fill = w.fill;
  if (ok && w.outlined()) {
    w.fill = DRAWING_NOCOLOUR;
    ok = save_colours(w);
    if (ok) replay_waiting(w);
    w.fill = fill;
  }
  if (ok && w.coloured) ok = save_colours(w);
  w.current = current;
  w.start = start;
  w.union_first = w.union_last = nullptr;
  return true;
}


// A pattern's first record: its content is passed over; a faithful walk takes the pattern
// as the paint of the fills (or outlines) that follow.
bool begin_pattern(Walk &w, const MinNode *node, const ddtAttr &attr) {
  w.skipping = true;
  w.skip_to = pattern_end(w, node);
  if (!w.faithful) return true;
  // A faithful shape is drawn (or saved) in the paint it began with.
  if (w.shape) finish_shape(w, w.last_step);
  if (w.union_first && !save_nonzero(w)) return false;
  if (attr.ddta_Data & DDTGF_OUTLINE) w.pattern_outline = node;
  else w.pattern_fill = node;
  if (w.iff && (attr.ddta_Data & DDTGF_OUTLINE)) w.patterns_saved++;  // an outline takes its colour
  return true;
}

}  // namespace drawing_walk
