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
// paints, and its groups <g> elements with their opacity. An image is an <image> of a PNG
// in a data: URI, placed by its matrix; a part of it cut at a fraction of a pixel is clipped.
#include <cmath>
#include <vector>
#include "decimal.h"
#include "drawing.h"
#include "geometry.h"
#include "image.h"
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

  // A group: a <g>, with its opacity when it is not opaque.
  void group(const ddtAttr &a) {
    end_path();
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
  // An image: the whole pixels of the part drawn as a PNG, placed by the image's matrix, with
  // a clip where the part ends inside a pixel.
  ULONG images = 0;  // images written, for their clip ids
  void image(const ImageRecords &img) {
    end_path();
    const float *part = img.part(), *m = img.matrix();
    const ULONG x0 = ULONG(part[0]), y0 = ULONG(part[1]);
    const ULONG x1 = std::min(img.width(), ULONG(std::ceil(part[2]))), y1 = std::min(img.rows(), ULONG(std::ceil(part[3])));
    if (x0 >= x1 || y0 >= y1) return;
    std::vector<ULONG> crop(size_t{x1 - x0} * (y1 - y0));
    for (ULONG y = y0; y < y1; y++)
      for (ULONG x = x0; x < x1; x++) crop[size_t{y - y0} * (x1 - x0) + (x - x0)] = img.pixels()[size_t{y} * img.width() + x];
    std::vector<unsigned char> png;
    if (!encode_png(crop.data(), x1 - x0, y1 - y0, png)) {
      out.ok = false;  // the picture cannot be written whole
      return;
    }
    const ULONG id = ++images;
    char buf[16];
    out.text("<g transform=\"matrix(");
    for (int i = 0; i < 6; i++) {
      if (i) out.text(" ");
      out.number(m[i]);
    }
    out.text(")\">\n");
    const bool cut = part[0] != float(x0) || part[1] != float(y0) || part[2] != float(x1) || part[3] != float(y1);
    if (cut) {
      out.text("<clipPath id=\"i");
      out.text(buf, decimal(buf, id));
      out.text("\"><rect x=\"");
      out.number(part[0]);
      out.text("\" y=\"");
      out.number(part[1]);
      out.text("\" width=\"");
      out.number(part[2] - part[0]);
      out.text("\" height=\"");
      out.number(part[3] - part[1]);
      out.text("\"/></clipPath>\n");
    }
    out.text("<image x=\"");
    out.text(buf, decimal(buf, x0));
    out.text("\" y=\"");
    out.text(buf, decimal(buf, y0));
    out.text("\" width=\"");
    out.text(buf, decimal(buf, x1 - x0));
    out.text("\" height=\"");
    out.text(buf, decimal(buf, y1 - y0));
    out.text("\" preserveAspectRatio=\"none");
    if (img.pixelated()) out.text("\" image-rendering=\"optimizeSpeed");
    if (fill_opacity < 255) {
      out.text("\" opacity=\"");
      out.number(float(fill_opacity) / 255.0f);
    }
    if (cut) {
      out.text("\" clip-path=\"url(#i");
      out.text(buf, decimal(buf, id));
      out.text(")");
    }
    out.text("\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" xlink:href=\"data:image/png;base64,");
    base64(png);
    out.text("\"/>\n</g>\n");
  }
  void base64(const std::vector<unsigned char> &bytes) {
    static const char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    char buf[1024];
    LONG n = 0;
    for (size_t i = 0; i < bytes.size(); i += 3) {
      const ULONG b = ULONG(bytes[i]) << 16 | (i + 1 < bytes.size() ? ULONG(bytes[i + 1]) << 8 : 0) |
                      (i + 2 < bytes.size() ? ULONG(bytes[i + 2]) : 0);
      buf[n++] = ALPHABET[b >> 18];
      buf[n++] = ALPHABET[(b >> 12) & 63];
      buf[n++] = i + 1 < bytes.size() ? ALPHABET[(b >> 6) & 63] : '=';
      buf[n++] = i + 2 < bytes.size() ? ALPHABET[b & 63] : '=';
      if (n + 4 > LONG(sizeof buf)) {
        out.text(buf, n);
        n = 0;
      }
    }
    out.text(buf, n);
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
  write_header(w.out, data);
  ImageRecords image;  // faithful: the image whose records are being read
  for (MinNode *node = base->IExec->GetHead(const_cast<MinList *>(&data->dd_Objects)); node && w.out.ok;
       node = base->IExec->GetSucc(node)) {
    const auto *obj = reinterpret_cast<const DrawObject *>(node);
    const auto *attr = obj->do_Kind == DRAWOBJ_ATTR ? static_cast<const ddtAttr *>(obj->do_Data) : nullptr;
    const bool image_record = faithful && attr && attr->ddta_Type >= DDTAT_IMAGE && attr->ddta_Type <= DDTAT_IMAGEPIXELS;
    // An image cut short by another record, or by the next image, ends there.
    if (image.open() && (!image_record || attr->ddta_Type == DDTAT_IMAGE) && image.finish()) w.image(image);
    if (image_record) {
      if (image.take(*attr) == ImageRecords::COMPLETE && image.finish()) w.image(image);
      continue;
    }
    if (attr) w.attribute(*attr);
    else if (obj->do_Kind == DRAWOBJ_POLY) w.step(*static_cast<const ddtPolygon *>(obj->do_Data));
  }
  if (w.out.ok && image.open() && image.finish()) w.image(image);  // an image cut short at the end
  w.end_path();  // a shape never ended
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
