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

namespace {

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

// Groups drawn: each a layer of the RastPort (RPTAG_BeginLayer), blended once at its end.
// An opaque group looks the same drawn straight, and makes no layer.
void begin_group(Walk &w, ULONG opacity) {
  OpenGroup g;
  g.layer = opacity < 255;
  if (g.layer) w.base->IGraphics->SetRPAttrs(w.rp, RPTAG_BeginLayer, opacity, TAG_DONE);
  w.groups.push_back(g);
}

void draw_colours(Walk &w);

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

struct FilterPicture {
  std::vector<ULONG> pixels;
  float values[6] = {};  // the rectangle it covers in drawing units, its width and height
};
void filter_picture(Walk &w, const FilterRecords::Primitive &r, FilterPicture &out);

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

// ---- patterns ----

bool walk_records(Walk &w, MinNode *first, const MinNode *stop);
bool end_groups(Walk &w);
void finish_shape(Walk &w, const MinNode *last);
bool save_nonzero(Walk &w);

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

bool save_group(Walk &w, const ddtAttr &a);
void draw_colours(Walk &w);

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

FPoint saved_point(const Walk &w, FPoint p);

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
// The points of a curve from the pen at p0 to the step's end, cut by the tolerance for an
// outline half_width pixels to each side (0 for a fill); fn gets each point after p0.
template <class Fn> void flatten(const Walk &w, FPoint p0, const ddtPolygon &s, float half_width, Fn fn) {
  const FPoint p1 = {s.ddtp_PosX, s.ddtp_PosY}, p2 = {s.ddtp_PosX2, s.ddtp_PosY2}, p3 = {s.ddtp_PosX3, s.ddtp_PosY3};
  const int n = curve_segments(p0, p1, p2, p3, w.scale, CURVE_TOLERANCE, half_width);
  for (int i = 1; i < n; i++) fn(curve_at(p0, p1, p2, p3, float(i) / float(n)));
  fn(p3);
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

void advance(FPoint &current, FPoint &start, const ddtPolygon &s, bool saving);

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

bool save_nonzero(Walk &w);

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

}  // namespace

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
