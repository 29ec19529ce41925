// DDTM_WRITESVG: the drawing as an SVG 1.1 document on the message's file handle.
//
// The document's width and height are the extent of the drawing's bounds, exactly, and its
// viewBox the bounds, so one unit of the drawing is one unit of the document and every
// coordinate is written as it is held, in drawing units, in the shortest plain decimal that
// reads back as the same float (no exponent: not every reader of lengths takes one). Each
// shape becomes a <path> of M, L, C and Z commands with its fill and outline colours.
//
// A faithful drawing writes one path per shape, filled by the parity rule with every
// subpath together, and outlined as wide as its line width record, its fill-opacity and
// stroke-opacity those of its opacity record, its stroke-linecap, stroke-linejoin and
// stroke-miterlimit those of its line style record (written where they differ from
// SVG's butt, miter and 4, which are also where a walk starts). The classic drawing is
// written as the platform draws it: each part of a filled shape up to a close is filled on
// its own by the parity rule, and only the first part after a colour record is outlined;
// every outline is one pixel wide at any scale.
//
// A faithful drawing's gradients become <linearGradient> and <radialGradient> elements in
// drawing units (gradientUnits="userSpaceOnUse"), each written just before the first path it
// paints, and its groups <g> elements with their opacity. A clip becomes a <clipPath> of
// paths with their clip-rule, a mask a <mask> of what it draws (both in drawing units, the
// mask's region wide enough for the whole drawing), each followed by the <g> that uses it.
#include <vector>
#include "decimal.h"
#include "drawing.h"
#include "geometry.h"
#include "paint.h"

namespace {

// Writes through dos Write and remembers the first failure; nothing is written after it.
struct SvgOut {
  ClassBase *base;
  BPTR file;
  bool ok = true;

  void text(const char *s, LONG length) {
    if (ok && length > 0 && base->IDOS->Write(file, s, length) != length) ok = false;
  }
  void text(const char *s) { text(s, (LONG)INewlib->strlen(s)); }
  void number(float v) {
    char buf[PLAIN_DECIMAL_MAX];
    text(buf, format_plain_decimal(buf, v));
  }
  void colour(ULONG c) {
    if (c == DRAWING_NOCOLOUR) {
      text("none");
      return;
    }
    static const char HEX[] = "0123456789abcdef";
    char buf[7] = {'#'};
    for (int i = 0; i < 6; i++) buf[1 + i] = HEX[(c >> (20 - 4 * i)) & 0xF];
    text(buf, 7);
  }
  void point(FPoint p) {
    text(" ");
    number(p.x);
    text(" ");
    number(p.y);
  }
};

struct SvgWalk {
  SvgOut out;
  bool faithful;
  PaintRecords paints;        // faithful: the gradients in force
  ULONG gradients = 0;        // gradient elements written, for their ids
  bool fill_written = false, outline_written = false;  // the gradients in force have elements
  ULONG fill_id = 0, outline_id = 0;
  ULONG groups = 0;           // <g> elements open
  // A <clipPath> or <mask> open, innermost last, with the <g> elements open at its begin.
  struct Section {
    ULONG type;  // DDTAT_CLIPPATH or DDTAT_MASK
    ULONG id;
    ULONG groups;
    bool nonzero;  // a clip's rules stay its own: the rule in force before it
  };
  std::vector<Section> sections;
  ULONG clips = 0, masks = 0;  // written, for their ids
  ddtHeader bounds = {0, 0, 0, 0};
  ULONG fill = DRAWING_NOCOLOUR;
  ULONG outline = DRAWING_NOCOLOUR;
  float width = 1.0f;         // from the last line width record, in drawing units; a walk starts at one
  ULONG fill_opacity = 255, outline_opacity = 255;  // faithful: from the last opacity record
  bool nonzero = false;       // faithful: the last fill rule record said DDTFR_NONZERO
  ULONG cap = DDTLC_BUTT, join = DDTLJ_MITRE;  // faithful: from the last line style record
  float mitre_limit = 4.0f;
  bool outline_next = true;   // classic: the next part is outlined (until a filled part closes)
  bool open = false;          // a <path> element has been started and not ended
  bool first = false;         // no command written yet in the open path
  FPoint current = {0.0f, 0.0f};
  FPoint start = {0.0f, 0.0f};  // of the current subpath

  bool filled() const { return fill != DRAWING_NOCOLOUR || (faithful && paints.fill()); }
  bool outlined() const { return outline != DRAWING_NOCOLOUR || (faithful && paints.outline()); }

  void paint_url(ULONG id) {
    char buf[16];
    out.text("url(#g");
    out.text(buf, decimal(buf, id));
    out.text(")");
  }
  // id digits into buf, their count.
  static LONG decimal(char *buf, ULONG v) {
    char digits[12];
    int k = 0;
    for (ULONG n = v; k == 0 || n; n /= 10) digits[k++] = char('0' + n % 10);
    LONG length = 0;
    while (k) buf[length++] = digits[--k];
    return length;
  }

  // Writes the element of a gradient; its id number.
  ULONG gradient(const Gradient &g) {
    const ULONG id = ++gradients;
    char buf[16];
    const bool radial = g.kind == DDTGK_RADIAL;
    out.text(radial ? "<radialGradient id=\"g" : "<linearGradient id=\"g");
    out.text(buf, decimal(buf, id));
    out.text("\" gradientUnits=\"userSpaceOnUse");
    static const char *const LINEAR[] = {"x1", "y1", "x2", "y2"};
    static const char *const RADIAL[] = {"cx", "cy", "fx", "fy", "r", "fr"};
    for (ULONG i = 0; i < g.points(); i++) {
      out.text("\" ");
      out.text(radial ? RADIAL[i] : LINEAR[i]);
      out.text("=\"");
      out.number(i < g.num_values ? g.values[i] : 0.0f);
    }
    if (g.spread != DDTGS_PAD) out.text(g.spread == DDTGS_REFLECT ? "\" spreadMethod=\"reflect" : "\" spreadMethod=\"repeat");
    float m[6];
    g.matrix(m);
    if (m[0] != 1.0f || m[1] != 0.0f || m[2] != 0.0f || m[3] != 1.0f || m[4] != 0.0f || m[5] != 0.0f) {
      out.text("\" gradientTransform=\"matrix(");
      for (int i = 0; i < 6; i++) {
        if (i) out.text(" ");
        out.number(m[i]);
      }
      out.text(")");
    }
    out.text("\">\n");
    for (ULONG k = 0; k < g.num_stops; k++) {
      out.text("<stop offset=\"");
      out.number(g.stops[k].gs_Offset);
      out.text("\" stop-color=\"");
      out.colour(rgb_of(g.stops[k].gs_Colour));
      if (opacity_of(g.stops[k].gs_Colour) < 255) {
        out.text("\" stop-opacity=\"");
        out.number(float(opacity_of(g.stops[k].gs_Colour)) / 255.0f);
      }
      out.text("\"/>\n");
    }
    out.text(radial ? "</radialGradient>\n" : "</linearGradient>\n");
    return id;
  }

  bool in_clip() const { return !sections.empty() && sections.back().type == DDTAT_CLIPPATH; }

  void id_text(char letter, ULONG id) {
    char buf[16];
    out.text(&letter, 1);
    out.text(buf, decimal(buf, id));
  }

  // A clip or a mask begins: its element is opened, and the <g> that uses it follows its end.
  void begin_section(ULONG type) {
    end_path();
    const bool clip = type == DDTAT_CLIPPATH;
    const ULONG id = clip ? ++clips : ++masks;
    out.text(clip ? "<clipPath id=\"" : "<mask id=\"");
    id_text(clip ? 'c' : 'm', id);
    if (clip) {
      out.text("\" clipPathUnits=\"userSpaceOnUse\">\n");
    } else {
      // The region: the drawing's bounds and as much again to each side.
      const float x = bounds.ddth_XLeft, y = bounds.ddth_YTop;
      const float w = bounds.ddth_XRight - x, h = bounds.ddth_YBot - y;
      const float across = w >= 0.0f && w <= 3e37f ? w : 0.0f, down = h >= 0.0f && h <= 3e37f ? h : 0.0f;
      out.text("\" maskUnits=\"userSpaceOnUse\" maskContentUnits=\"userSpaceOnUse\" x=\"");
      out.number(x - across);
      out.text("\" y=\"");
      out.number(y - down);
      out.text("\" width=\"");
      out.number(3 * across);
      out.text("\" height=\"");
      out.number(3 * down);
      out.text("\">\n");
    }
    sections.push_back({type, id, groups, nonzero});
  }

  void end_section() {
    end_path();
    const Section sec = sections.back();
    sections.pop_back();
    while (groups > sec.groups) {
      out.text("</g>\n");
      groups--;
    }
    const bool clip = sec.type == DDTAT_CLIPPATH;
    if (clip) nonzero = sec.nonzero;
    out.text(clip ? "</clipPath>\n<g clip-path=\"url(#" : "</mask>\n<g mask=\"url(#");
    id_text(clip ? 'c' : 'm', sec.id);
    out.text(")\">\n");
    groups++;
  }

  // A group: a <g>, with its opacity when it is not opaque.
  void group(const ddtAttr &a) {
    end_path();
    // The end of a clip's or mask's group while its element is open ends that first.
    if (a.ddta_Type == DDTAT_GROUPEND)
      while (!sections.empty() && sections.back().groups >= groups) end_section();
    if (a.ddta_Type == DDTAT_GROUP) {
      const ULONG opacity = a.ddta_Data < 255 ? a.ddta_Data : 255;
      if (opacity < 255) {
        out.text("<g opacity=\"");
        out.number(float(opacity) / 255.0f);
        out.text("\">\n");
      } else {
        out.text("<g>\n");
      }
      groups++;
    } else if (groups) {
      out.text("</g>\n");
      groups--;
    }
  }
  // A faithful drawing's outlines are as wide as their width record says, in drawing units,
  // and scale with the drawing; a width that is no number or infinite keeps the hairline.
  bool sized() const { return width >= 0.0f && width <= 3.4028235e38f; }

  void begin_path() {
    if (open) return;
    open = true;
    const ULONG stroke = (faithful || !filled() || outline_next) ? outline : DRAWING_NOCOLOUR;
    const Gradient *fill_paint = faithful ? paints.fill() : nullptr;
    const Gradient *stroke_paint = faithful ? paints.outline() : nullptr;
    if (fill_paint && !fill_written) fill_id = gradient(*fill_paint), fill_written = true;
    if (stroke_paint && !outline_written) outline_id = gradient(*stroke_paint), outline_written = true;
    if (in_clip()) {
      out.text(nonzero ? "<path clip-rule=\"nonzero\" d=\"" : "<path clip-rule=\"evenodd\" d=\"");
      first = true;
      return;
    }
    out.text("<path fill=\"");
    if (fill_paint) paint_url(fill_id);
    else out.colour(fill);
    if (filled()) out.text(nonzero ? "\" fill-rule=\"nonzero" : "\" fill-rule=\"evenodd");
    out.text("\" stroke=\"");
    if (stroke_paint) paint_url(outline_id);
    else out.colour(stroke);
    if (faithful && sized()) {
      // Also without an outline, so that the width record reads back with the shape.
      out.text("\" stroke-width=\"");
      out.number(width);
    } else if (stroke != DRAWING_NOCOLOUR) {
      out.text("\" stroke-width=\"1\" vector-effect=\"non-scaling-stroke");
    }
    if (faithful && fill_opacity < 255) {
      out.text("\" fill-opacity=\"");
      out.number(float(fill_opacity) / 255.0f);
    }
    if (faithful && outline_opacity < 255) {
      out.text("\" stroke-opacity=\"");
      out.number(float(outline_opacity) / 255.0f);
    }
    if (faithful) line_style();
    out.text("\" d=\"");
    first = true;
  }

  void line_style() {
    if (cap == DDTLC_ROUND) out.text("\" stroke-linecap=\"round");
    if (cap == DDTLC_SQUARE) out.text("\" stroke-linecap=\"square");
    if (join == DDTLJ_ROUND) out.text("\" stroke-linejoin=\"round");
    if (join == DDTLJ_BEVEL) out.text("\" stroke-linejoin=\"bevel");
    if (mitre_limit != 4.0f) {
      out.text("\" stroke-miterlimit=\"");
      out.number(mitre_limit);
    }
  }

  void command(const char *c) {
    if (!first) out.text(" ");
    out.text(c);
    first = false;
  }

  void end_path() {
    if (!open) return;
    out.text("\"/>\n");
    open = false;
  }

  // A path that begins without a move starts where the walk stands.
  void draw_from_current() {
    if (open) return;
    begin_path();
    command("M");
    out.point(current);
  }

  void step(const ddtPolygon &s) {
    const FPoint p = {s.ddtp_PosX, s.ddtp_PosY};
    switch (s.ddtp_Type) {
      case DDTP_MOVE:
        begin_path();
        command("M");
        out.point(p);
        start = current = p;
        break;
      case DDTP_LINE:
        draw_from_current();
        command("L");
        out.point(p);
        current = p;
        break;
      case DDTP_CURVE:
        draw_from_current();
        command("C");
        out.point(p);
        out.point({s.ddtp_PosX2, s.ddtp_PosY2});
        out.point({s.ddtp_PosX3, s.ddtp_PosY3});
        current = {s.ddtp_PosX3, s.ddtp_PosY3};
        break;
      case DDTP_CLOSE:
        if (open) command("Z");
        current = start;
        if (!faithful && filled() && open) {
          // The platform fills this part by itself and outlines only the first part.
          end_path();
          outline_next = false;
        }
        break;
      case DDTP_END:
        end_path();
        break;
    }
  }

  void attribute(const ddtAttr &a) {
    if (faithful && a.ddta_Type >= DDTAT_CLIPPATH && a.ddta_Type <= DDTAT_MASKEND) {
      paints.take(a);
      if (a.ddta_Type == DDTAT_CLIPPATH || a.ddta_Type == DDTAT_MASK) {
        begin_section(a.ddta_Type);
      } else {
        const ULONG begin = a.ddta_Type == DDTAT_CLIPPATHEND ? DDTAT_CLIPPATH : DDTAT_MASK;
        if (!sections.empty() && sections.back().type == begin) end_section();
      }
      return;
    }
    // A clip holds paths and their rules alone.
    if (in_clip() && a.ddta_Type != DDTAT_FILLRULE && a.ddta_Type != DDTAT_GROUPEND) return;
    if (faithful && (a.ddta_Type == DDTAT_GROUP || a.ddta_Type == DDTAT_GROUPEND)) {
      paints.take(a);  // ends a gradient's records
      group(a);
      return;
    }
    if (faithful && paints.take(a)) {
      end_path();
      if (a.ddta_Type == DDTAT_GRADIENT) ((a.ddta_Data & DDTGF_OUTLINE) ? outline_written : fill_written) = false;
      return;
    }
    if (a.ddta_Type == DDTAT_COLOURS) {
      end_path();
      outline = a.ddta_Data;
      fill = a.ddta_Data2;
      outline_next = true;
    } else if (a.ddta_Type == DDTAT_LINEWIDTH && faithful) {
      end_path();
      width = float_bits(a.ddta_Data);
    } else if (a.ddta_Type == DDTAT_OPACITY && faithful) {
      end_path();
      outline_opacity = a.ddta_Data < 255 ? a.ddta_Data : 255;
      fill_opacity = a.ddta_Data2 < 255 ? a.ddta_Data2 : 255;
    } else if (a.ddta_Type == DDTAT_FILLRULE && faithful && (a.ddta_Data == DDTFR_EVENODD || a.ddta_Data == DDTFR_NONZERO)) {
      end_path();
      nonzero = a.ddta_Data == DDTFR_NONZERO;
    } else if (a.ddta_Type == DDTAT_LINESTYLE && faithful) {
      end_path();
      // As the walk reads it: an unknown cap or join is butt or mitre, a limit below 1 is 1.
      const ULONG c = a.ddta_Data & 0xff, j = (a.ddta_Data >> 8) & 0xff;
      cap = c == DDTLC_ROUND || c == DDTLC_SQUARE ? c : ULONG{DDTLC_BUTT};
      join = j == DDTLJ_ROUND || j == DDTLJ_BEVEL ? j : ULONG{DDTLJ_MITRE};
      const float limit = float_bits(a.ddta_Data2);
      mitre_limit = limit >= 1.0f && limit <= 3.4028235e38f ? limit : limit >= 1.0f ? 3.4028235e38f : 1.0f;
    }
  }
};

// The size is the bounds' extent, unrounded and whatever its magnitude, so the document
// reads back at the drawing's size and scale; a viewBox needs an extent above 0 both ways,
// and without one the coordinates are the document's own.
void write_header(SvgOut &out, const DrawingData *data) {
  const ddtHeader &h = data->dd_Header;
  const float across = h.ddth_XRight - h.ddth_XLeft, down = h.ddth_YBot - h.ddth_YTop;
  const bool finite = across - across == 0.0f && down - down == 0.0f;  // NaN and infinities not

  out.text("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\"");
  if (finite) {
    // Reversed bounds have the size of their extent all the same.
    out.text(" width=\"");
    out.number(across < 0.0f ? -across : across);
    out.text("\" height=\"");
    out.number(down < 0.0f ? -down : down);
    out.text("\"");
  }
  if (finite && across > 0.0f && down > 0.0f) {
    out.text(" viewBox=\"");
    out.number(h.ddth_XLeft);
    out.point({h.ddth_YTop, across});
    out.text(" ");
    out.number(down);
    out.text("\"");
  }
  out.text(">\n");
}

}  // namespace

ULONG save_svg(ClassBase *base, const DrawingData *data, bool faithful, BPTR file) {
  SvgWalk w{{base, file}, faithful};
  w.bounds = data->dd_Header;
  write_header(w.out, data);
  for (MinNode *node = base->IExec->GetHead(const_cast<MinList *>(&data->dd_Objects)); node && w.out.ok;
       node = base->IExec->GetSucc(node)) {
    const auto *obj = reinterpret_cast<const DrawObject *>(node);
    if (obj->do_Kind == DRAWOBJ_ATTR) w.attribute(*static_cast<const ddtAttr *>(obj->do_Data));
    else if (obj->do_Kind == DRAWOBJ_POLY) w.step(*static_cast<const ddtPolygon *>(obj->do_Data));
  }
  w.end_path();  // a shape never ended
  while (!w.sections.empty()) w.end_section();  // nor its clips and masks
  while (w.groups) w.group({DDTM_ADDATTR, DDTAT_GROUPEND, 0, 0});  // nor its groups
  w.out.text("</svg>\n");
  // The handle buffers: a write that fails on its way to the file shows only here.
  if (w.out.ok && !base->IDOS->FlushFile(file)) w.out.ok = false;
  return w.out.ok ? 1 : 0;
}

ULONG write_svg(ClassBase *base, Class *cl, Object *o, struct dtWrite *msg) {
  const DrawingData *data = drawing_data(cl, o);
  return save_svg(base, data, data->dd_Faithful != FALSE, msg->dtw_FileHandle);
}
