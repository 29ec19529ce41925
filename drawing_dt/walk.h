// The walker's state and the functions its parts call on each other: the walk loop in
// walker.cpp, the record families in walk_*.cpp. Internal to the drawing class.
#pragma once
#include <algorithm>
#include <cmath>
#include <vector>
#include "chunks.h"
#include "clip_region.h"
#include "drawing.h"
#include "bands.h"
#include "filter.h"
#include "geometry.h"
#include "image.h"
#include "nonzero_union.h"
#include "paint.h"
#include "stroke.h"
#include <graphics/filter.h>

namespace drawing_walk {

enum : ULONG {
  POINT_BUFFER_ENTRIES = 2048,
  // More entries than this pending after a record makes a chunk; a record adds at most
  // 5 entries, and a chunk restarting at the current point begins with 2.
  ENTRY_LIMIT = 2038,
  // A faithful save keeps a shape in one chunk up to the most entries a chunk can count:
  // DR2D readers fill each chunk by parity alone, so a glyph's hole in the chunk after its
  // outline would be filled.
  FAITHFUL_BUFFER_ENTRIES = 65535,
  FAITHFUL_ENTRY_LIMIT = FAITHFUL_BUFFER_ENTRIES - 10,
  ATTR_BLOCK_SIZE = 16,
  TILES_KEPT = 4,  // pattern tiles kept drawn by one walk
};

// A pattern's tile as drawn for one walk: the picture and the paint that repeats it.
struct PatternTile {
  const MinNode *begin;     // the pattern's DDTAT_PATTERN record
  std::vector<ULONG> pixels;
  ImagePaint paint;         // no pixels: the pattern paints nothing
};

// What a faithful draw has in force between shapes: taken up again by the second walk of
// a filter's content.
struct DrawState {
  float width;
  ULONG fill_opacity, outline_opacity, rule;
  Stroker::Cap cap;
  Stroker::Join join;
  float mitre_limit;
  bool coloured;
  PaintRecords paints;
  ULONG fill, outline;
  FPoint current, start;
  float pen[4], pen_inverse[4];
  bool pen_round;
  float pen_stretch;
  const MinNode *pattern_fill, *pattern_outline;
};

// A group open in a faithful draw: a layer of the RastPort, or a filter's.
struct OpenGroup {
  bool layer = false;
  bool filter = false;             // a filter was begun (RPTAG_BeginFilter)
  bool second = false;             // ... and its content is being walked over white
  ULONG passes = 1;                // the walks its content needs
  const MinNode *content = nullptr;  // the record its content follows
  DrawState state{};               // in force when its content began
  float view[4] = {};              // what the RastPort reached before
};

struct Walk {
  ClassBase *base;
  DrawingData *data;
  RastPort *rp;
  IFFHandle *iff;
  Scale scale;
  bool faithful = false;
  float width = 1.0f;            // faithful: line width in force, drawing units, as the loaders start
  ULONG fill_opacity = 255, outline_opacity = 255;  // faithful: from the opacity record in force
  ULONG pen_opacity = 255;       // faithful draw mode: what the RastPort was last given
  ULONG rule = DDTFR_EVENODD;    // faithful: the fill rule in force
  Stroker::Cap cap = Stroker::BUTT;      // faithful: the line style in force
  Stroker::Join join = Stroker::MITRE;
  float mitre_limit = Stroker::MITRE_LIMIT;
  // faithful: the pen in force, (a, b, c, d) of its map, its inverse, and its largest stretch;
  // a record of (a, b) waiting for the one of (c, d)
  float pen[4] = {1.0f, 0.0f, 0.0f, 1.0f}, pen_inverse[4] = {1.0f, 0.0f, 0.0f, 1.0f};
  bool pen_round = true;
  float pen_stretch = 1.0f;
  bool pen_half = false;
  float pen_ab[2] = {1.0f, 0.0f};
  ULONG told_rule = DDTFR_EVENODD;  // faithful draw mode: what the RastPort was last given
  bool fill_open = false;        // faithful draw mode: a polygon of the fill is being gathered
  bool stroke_mapped = false;    // faithful draw mode: the outline is stroked in pixels
  ULONG area_points = 0;         // platform's draw mode: points offered since the last AreaEnd
  bool area_cut = false;         // ... and one of them was refused
  ULONG cut_shapes = 0, cut_points = 0;  // for dd_DrawnCut, dd_DrawnCutPoints
  bool coloured = false;         // a colour record has been read
  const MinNode *shape = nullptr;  // faithful draw mode: first step of the shape being drawn
  bool unseen = false;           // ... which lies wholly beyond what the RastPort reaches
  bool view_known = false;       // faithful draw mode: what the RastPort reaches, in pixels
  float view_x0 = 0.0f, view_y0 = 0.0f, view_x1 = 0.0f, view_y1 = 0.0f;
  const MinNode *last_step = nullptr;
  bool closed = false;           // faithful save mode: the last subpath pending was closed
  Stroker stroker{0.0f, nullptr, nullptr};  // faithful draw mode: the outline of a shape
  PaintRecords paints;           // faithful: the gradients in force
  std::vector<OpenGroup> groups; // faithful draw mode: groups open
  FilterRecords filter;          // faithful: a filter's records being read
  const MinNode *jump = nullptr; // faithful draw mode: the walk goes on after this record
  ULONG filters_saved = 0;       // faithful save mode: filters left out of DR2D
  // Faithful: a clip's shapes or a mask's records being read, innermost last, with the
  // depth of groups at its begin (its own layer's included).
  struct Section {
    ULONG type;  // DDTAT_CLIPPATH or DDTAT_MASK
    size_t depth;
    // A clip's shapes are drawn white: what was in force before them.
    ULONG fill, outline, fill_opacity, outline_opacity, rule;
    PaintRecords paints;
    bool coloured;
    std::vector<ClipShape> shapes;  // save mode: the clip's shapes
  };
  std::vector<Section> sections;
  // Faithful save mode: the clips in force, each the area it lets through (within the ones
  // around it) and the depth of groups it ends with.
  struct SavedClip {
    size_t depth;
    std::vector<Outline> area;
  };
  std::vector<SavedClip> clips;
  ULONG masks_left = 0, outlines_unclipped = 0;  // faithful save mode: what DR2D cannot hold
  std::vector<ULONG> group_opacities;  // faithful save mode: of the groups open, what was in force before
  ULONG group_opacity = 255;     // faithful save mode: the groups' opacities multiplied
  bool attr_pending = false;     // faithful save mode: a gradient changed the colours to save
  ULONG gradients_saved = 0, groups_folded = 0;  // faithful save mode: what DR2D cannot hold
  ULONG banded = 0;              // faithful save mode: shapes cut into bands
  float origin_x = 0.0f, origin_y = 0.0f;  // draw mode: where the drawing's (0, 0) lies, in pixels
  const MinNode *pattern_fill = nullptr, *pattern_outline = nullptr;  // faithful: the patterns in force
  int pattern_depth = 0;         // faithful draw mode: patterns this walk draws the tile of
  std::vector<PatternTile> tiles;  // faithful draw mode: the tiles drawn so far
  bool skipping = false;         // a pattern's content is passed over, up to skip_to
  const MinNode *skip_to = nullptr;  // its DDTAT_PATTERNEND, or NULL: the drawing's end
  ULONG patterns_saved = 0;      // faithful save mode: patterns saved as their colour
  const MinNode *pattern_counted = nullptr;  // ... the last of them counted
  // Faithful save mode: the walk of a pattern's tile, whose points (in the tile's space) are
  // mapped into drawing units by map; false for the drawing's own walk.
  bool mapped = false;
  float map[6] = {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};
  ImageRecords image;            // faithful: the image whose records are being read
  ULONG images_saved = 0;        // faithful save mode: images saved as their average colour
  ULONG fill = DRAWING_NOCOLOUR;
  ULONG outline = DRAWING_NOCOLOUR;
  FPoint current = {0.0f, 0.0f};
  FPoint start = {0.0f, 0.0f};   // of the current subpath
  FPoint shape_current = {0.0f, 0.0f}, shape_start = {0.0f, 0.0f};  // where the shape began
  bool area_pending = false;     // draw mode: vertices gathered and not yet filled
  UBYTE *points = nullptr;       // save mode: entries of the next CPLY or OPLY
  ULONG entry_limit = ENTRY_LIMIT;  // save mode: more pending than this makes a chunk
  ULONG pending = 0;
  bool resume = false;           // save mode: a full chunk was written mid-path
  bool continued = false;        // save mode: the subpath began in an earlier chunk
  bool write_failed = false;     // save mode: a chunk could not be written whole
  const MinNode *union_first = nullptr, *union_last = nullptr;  // faithful save: a nonzero shape
  FPoint union_current = {0.0f, 0.0f}, union_start = {0.0f, 0.0f};  // where it began

  // A gradient in force paints a faithful shape whatever the colour record said.
  bool filled() const { return fill != DRAWING_NOCOLOUR || (faithful && paints.fill()); }
  bool outlined() const { return outline != DRAWING_NOCOLOUR || (faithful && paints.outline()); }
  // Draw mode: the outline's width in pixels across x and across y (the pen's circle mapped
  // by its map is an ellipse as wide across x as the length of the map's first row).
  float pixels_x() const { return width * std::fabs(scale.x) * std::hypot(pen[0], pen[2]); }
  float pixels_y() const { return width * std::fabs(scale.y) * std::hypot(pen[1], pen[3]); }
  // Draw mode: an outline narrower than a pixel both ways (or of no width at all) is drawn a
  // pixel wide, stroked in pixels.
  bool thin() const { return !(width > 0.0f) || !(std::max(pixels_x(), pixels_y()) >= 1.0f); }
  // The opacity outlines are drawn with. A thin outline's one-pixel line gets the fraction
  // of the opacity that the true outline covers; a width of 0 is a one-pixel line.
  ULONG outline_pen() const {
    if (!(width > 0.0f) || !thin()) return outline_opacity;
    return ULONG(float(outline_opacity) * std::sqrt(pixels_x() * pixels_y()) + 0.5f);
  }
  // The opacity of the A-pen: the fill's while there is a fill, the outline's otherwise.
  ULONG a_pen() const { return filled() ? fill_opacity : outline_pen(); }
};

struct FilterPicture {
  std::vector<ULONG> pixels;
  float values[6] = {};  // the rectangle it covers in drawing units, its width and height
};

// The points of a curve from the pen at p0 to the step's end, cut by the tolerance for an
// outline half_width pixels to each side (0 for a fill); fn gets each point after p0.
template <class Fn> void flatten(const Walk &w, FPoint p0, const ddtPolygon &s, float half_width, Fn fn) {
  const FPoint p1 = {s.ddtp_PosX, s.ddtp_PosY}, p2 = {s.ddtp_PosX2, s.ddtp_PosY2}, p3 = {s.ddtp_PosX3, s.ddtp_PosY3};
  const int n = curve_segments(p0, p1, p2, p3, w.scale, CURVE_TOLERANCE, half_width);
  for (int i = 1; i < n; i++) fn(curve_at(p0, p1, p2, p3, float(i) / float(n)));
  fn(p3);
}

// ---- the walk itself and the records of both modes (walker.cpp) ----

void advance(FPoint &current, FPoint &start, const ddtPolygon &s, bool saving);
bool walk_records(Walk &w, MinNode *first, const MinNode *stop);
bool end_groups(Walk &w);

// ---- drawing shapes (walk_draw.cpp) ----

FPoint position(const Walk &w, FPoint p);
void pen_opacity(Walk &w, ULONG opacity);
void draw_colours(Walk &w);
void tell_rule(Walk &w, ULONG rule);
bool tell_paint(Walk &w, const Gradient *g);
void finish_shape(Walk &w, const MinNode *last);
void count_area(Walk &w);
void draw_step(Walk &w, const MinNode *node, const ddtPolygon &s);

// ---- groups, filters, clips and masks (walk_groups.cpp) ----

void begin_group(Walk &w, ULONG opacity);
void begin_filter(Walk &w, const MinNode *node);
void end_group(Walk &w);
size_t group_depth(const Walk &w);
bool begin_section(Walk &w, const MinNode *node, ULONG type);
void end_section(Walk &w);
void gather_clip_step(Walk &w, const ddtPolygon &s);

// ---- patterns and pictures (walk_patterns.cpp) ----

void filter_picture(Walk &w, const FilterRecords::Primitive &r, FilterPicture &out);
bool begin_filter_picture(Walk &w, const MinNode *node);
bool tell_shape_paint(Walk &w, bool outline);
bool save_pattern(Walk &w, bool &ok);
bool begin_pattern(Walk &w, const MinNode *node, const ddtAttr &attr);

// ---- save mode (walk_save.cpp) ----

FPoint saved_point(const Walk &w, FPoint p);
void write_points(Walk &w, LONG id);
bool save_colours(Walk &w);
bool save_group(Walk &w, const ddtAttr &a);
LONG shape_chunk(const Walk &w);
void save_step(Walk &w, const ddtPolygon &s);
void split_points(Walk &w);
void save_replayed(Walk &w, const ddtPolygon &s);
std::vector<Outline> waiting_polygons(Walk &w);
void replay_waiting(Walk &w);
bool save_nonzero(Walk &w);
bool hold_step(Walk &w, const MinNode *node, const ddtPolygon &s);

// ---- images (walk_images.cpp) ----

bool end_image(Walk &w);

}  // namespace drawing_walk
