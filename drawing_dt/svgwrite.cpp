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
// paints, and its groups <g> elements with their opacity. Its patterns become <pattern>
// elements in drawing units (patternUnits="userSpaceOnUse"), their content written inside
// as the drawing's own is, each written where its records stand, before the paths it
// paints. A filtered group is a <filter> (its region and primitives in drawing units,
// userSpaceOnUse) and a <g> that names it. A clip becomes a <clipPath> of paths with their
// clip-rule, a mask a <mask> of what it draws (both in drawing units, the mask's region wide
// enough for the whole drawing), each followed by the <g> that uses it.
// An image is an <image> of a PNG in a data: URI, placed by its matrix; a part of it cut at
// a fraction of a pixel is clipped. An image primitive's picture is a group in <defs> that
// its <feImage> names.
#include <cmath>
#include <vector>
#include "decimal.h"
#include "drawing.h"
#include "filter.h"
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
  ULONG *patterns = nullptr;  // pattern elements written, for their ids (one count for all)
  ULONG fill_pattern = 0, outline_pattern = 0;  // faithful: the patterns in force, by id
  bool fill_written = false, outline_written = false;  // the gradients in force have elements
  ULONG fill_id = 0, outline_id = 0;
  ULONG groups = 0;           // <g> elements open
  FilterRecords filter;       // faithful: a filter's records being read
  ULONG filters = 0;          // filter elements written, for their ids
  // faithful: the pictures of image primitives written as groups, by their first record,
  // with their ids (one count for all, as the patterns')
  std::vector<std::pair<const void *, ULONG>> pictures;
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
  // faithful: the pen in force (a, b, c, d) and its inverse, a record of (a, b) waiting for
  // its pair; an outlined path drawn with a pen other than the round one is written in the
  // pen's space (its points mapped by the inverse) with the pen's map as its transform
  float pen[4] = {1.0f, 0.0f, 0.0f, 1.0f}, pen_inverse[4] = {1.0f, 0.0f, 0.0f, 1.0f};
  bool pen_round = true, pen_half = false, in_pen = false;
  float pen_ab[2] = {1.0f, 0.0f};
  bool outline_next = true;   // classic: the next part is outlined (until a filled part closes)
  bool open = false;          // a <path> element has been started and not ended
  bool first = false;         // no command written yet in the open path
  FPoint current = {0.0f, 0.0f};
  FPoint start = {0.0f, 0.0f};  // of the current subpath

  bool filled() const { return fill != DRAWING_NOCOLOUR || (faithful && paints.fill()); }
  bool outlined() const { return outline != DRAWING_NOCOLOUR || (faithful && paints.outline()); }

  void paint_url(ULONG id, const char *prefix = "url(#g") {
    char buf[16];
    out.text(prefix);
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

  void id(char letter, ULONG n) {
    char buf[16] = {letter};
    out.text(buf, 1 + decimal(buf + 1, n));
  }
  void numbers(const float *v, size_t n) {
    for (size_t i = 0; i < n; i++) {
      if (i) out.text(" ");
      out.number(v[i]);
    }
  }
  void attr_numbers(const char *name, const float *v, size_t n) {
    out.text(" ");
    out.text(name);
    out.text("=\"");
    numbers(v, n);
    out.text("\"");
  }
  void input(const char *name, ULONG code) {
    if (code == DDTFI_PREVIOUS) return;
    out.text(" ");
    out.text(name);
    out.text("=\"");
    if (code == DDTFI_SOURCE) out.text("SourceGraphic");
    else if (code == DDTFI_SOURCEALPHA) out.text("SourceAlpha");
    else if (code == DDTFI_BACKGROUNDIMAGE) out.text("BackgroundImage");
    else if (code == DDTFI_BACKGROUNDALPHA) out.text("BackgroundAlpha");
    else id('r', code - DDTFI_RESULT);
    out.text("\"");
  }
  // flood-color and flood-opacity from red, green, blue and opacity, 0 to 1.
  void flood(const float *v) {
    ULONG rgb = 0;
    for (int i = 0; i < 3; i++) {
      const float c = v[i] < 0.0f ? 0.0f : v[i] > 1.0f ? 1.0f : v[i];
      rgb = rgb << 8 | ULONG(c * 255.0f + 0.5f);
    }
    out.text(" flood-color=\"");
    out.colour(rgb);
    out.text("\"");
    attr_numbers("flood-opacity", v + 3, 1);
  }

  // The element of a light, noise or displacement primitive (none for other kinds).
  static const char *light_name(ULONG kind) {
    switch (kind) {
      case DDTFK_TURBULENCE: return "feTurbulence";
      case DDTFK_DIFFUSE: return "feDiffuseLighting";
      case DDTFK_SPECULAR: return "feSpecularLighting";
      case DDTFK_DISPLACE: return "feDisplacementMap";
      default: return nullptr;
    }
  }
  static const char *channel_name(ULONG c) { return c == 0 ? "R" : c == 1 ? "G" : c == 2 ? "B" : "A"; }

  // The attributes (and, for lighting, the light) of a light, noise or displacement
  // primitive; children is set when it wrote its start tag's end and a child.
  void light_primitive(const FilterRecords::Primitive &p, const float *v, size_t count, bool &children) {
    switch (p.kind()) {
      case DDTFK_TURBULENCE: {
        if (count < 15) break;
        out.text(p.mode() == 1 ? " type=\"fractalNoise\"" : " type=\"turbulence\"");
        // The noise's units are drawing units here: its frequencies over the matrix's scale
        // (a turned or shifted noise is written unturned and unshifted); its tile is the
        // subregion written above.
        const float ax = std::sqrt(v[0] * v[0] + v[1] * v[1]), ay = std::sqrt(v[2] * v[2] + v[3] * v[3]);
        const float freq[2] = {ax > 0.0f ? v[6] / ax : 0.0f, ay > 0.0f ? v[7] / ay : 0.0f};
        attr_numbers("baseFrequency", freq, 2);
        attr_numbers("numOctaves", v + 8, 1);
        attr_numbers("seed", v + 9, 1);
        if (v[10] != 0.0f) out.text(" stitchTiles=\"stitch\"");
        break;
      }
      case DDTFK_DIFFUSE:
      case DDTFK_SPECULAR: {
        const bool specular = p.kind() == DDTFK_SPECULAR;
        const size_t light = p.mode() == DDTFL_DISTANT ? 2 : p.mode() == DDTFL_POINT ? 3 : 8;
        if (count < 8 + light) break;
        attr_numbers("surfaceScale", v, 1);
        attr_numbers(specular ? "specularConstant" : "diffuseConstant", v + 1, 1);
        if (specular) attr_numbers("specularExponent", v + 2, 1);
        ULONG rgb = 0;
        for (int i = 3; i < 6; i++) rgb = rgb << 8 | ULONG((v[i] < 0.0f ? 0.0f : v[i] > 1.0f ? 1.0f : v[i]) * 255.0f + 0.5f);
        out.text(" lighting-color=\"");
        out.colour(rgb);
        out.text("\"");
        if (v[6] > 0.0f && v[7] > 0.0f) attr_numbers("kernelUnitLength", v + 6, 2);
        out.text(">\n");
        children = true;
        const float *l = v + 8;
        if (p.mode() == DDTFL_DISTANT) {
          out.text("<feDistantLight");
          attr_numbers("azimuth", l, 1), attr_numbers("elevation", l + 1, 1);
        } else {
          out.text(p.mode() == DDTFL_POINT ? "<fePointLight" : "<feSpotLight");
          attr_numbers("x", l, 1), attr_numbers("y", l + 1, 1), attr_numbers("z", l + 2, 1);
          if (p.mode() == DDTFL_SPOT) {
            attr_numbers("pointsAtX", l + 3, 1), attr_numbers("pointsAtY", l + 4, 1);
            attr_numbers("pointsAtZ", l + 5, 1), attr_numbers("specularExponent", l + 6, 1);
            if (l[7] > -90.0f && l[7] < 90.0f) attr_numbers("limitingConeAngle", l + 7, 1);
          }
        }
        out.text("/>\n");
        break;
      }
      case DDTFK_DISPLACE:
        input("in2", p.in2());
        // One scale for both axes: that across x.
        if (count >= 2) attr_numbers("scale", v, 1);
        out.text(" xChannelSelector=\"");
        out.text(channel_name(p.mode() & 15));
        out.text("\" yChannelSelector=\"");
        out.text(channel_name(p.mode() >> 4));
        out.text("\"");
        break;
      default: break;
    }
  }

  // The filter whose records were read, as a <filter> element, and the <g> that its
  // content goes into; a filter whose records make none leaves the content unfiltered.
  void filter_group() {
    end_path();
    if (!filter.complete()) {
      out.text("<g>\n");
      groups++;
      return;
    }
    static const char *const kBlend[] = {"normal", "multiply", "screen", "darken", "lighten"};
    static const char *const kOperator[] = {"over", "in", "out", "atop", "xor", "arithmetic"};
    static const char *const kTransfer[] = {"identity", "table", "discrete", "linear", "gamma"};
    const ULONG n = ++filters;
    const float *r = filter.region.data();
    out.text("<filter id=\"");
    id('f', n);
    out.text("\" filterUnits=\"userSpaceOnUse\" primitiveUnits=\"userSpaceOnUse\"");
    const float size[2] = {r[2] - r[0], r[3] - r[1]};
    attr_numbers("x", r, 1);
    attr_numbers("y", r + 1, 1);
    attr_numbers("width", size, 1);
    attr_numbers("height", size + 1, 1);
    out.text(">\n");
    for (size_t i = 0; i < filter.primitives.size(); i++) {
      const FilterRecords::Primitive &p = filter.primitives[i];
      const float *v = p.values.data() + 4;
      const size_t count = p.values.size() - 4;
      static const char *const kNames[] = {"", "feGaussianBlur", "feOffset", "feFlood", "feMerge", "feBlend",
                                           "feComposite", "feColorMatrix", "feComponentTransfer", "feMorphology",
                                           "feTile", "feDropShadow", "feImage", "feConvolveMatrix"};
      const ULONG kind = p.kind() <= DDTFK_CONVOLVE || light_name(p.kind()) ? p.kind() : 0;
      if (!kind) continue;
      const char *name = kind <= DDTFK_CONVOLVE ? kNames[kind] : light_name(kind);
      out.text("<");
      out.text(name);
      out.text(" result=\"");
      id('r', ULONG(i));
      out.text("\" color-interpolation-filters=\"");
      out.text(p.head & DDTFF_LINEARRGB ? "linearRGB" : "sRGB");
      out.text("\"");
      const float sub[2] = {p.values[2] - p.values[0], p.values[3] - p.values[1]};
      attr_numbers("x", p.values.data(), 1);
      attr_numbers("y", p.values.data() + 1, 1);
      attr_numbers("width", sub, 1);
      attr_numbers("height", sub + 1, 1);
      if (kind != DDTFK_FLOOD && kind != DDTFK_MERGE && kind != DDTFK_IMAGE && kind != DDTFK_TURBULENCE)
        input("in", p.in());
      const bool pair = kind == DDTFK_BLEND || kind == DDTFK_COMPOSITE;
      if (pair) input("in2", p.in2());
      bool children = false;
      switch (kind) {
        case DDTFK_BLUR: if (count >= 2) attr_numbers("stdDeviation", v, 2); break;
        case DDTFK_OFFSET:
          if (count >= 2) attr_numbers("dx", v, 1), attr_numbers("dy", v + 1, 1);
          break;
        case DDTFK_FLOOD: if (count >= 4) flood(v); break;
        case DDTFK_BLEND:
          out.text(" mode=\"");
          out.text(kBlend[p.mode() <= DDTFB_LIGHTEN ? p.mode() : 0]);
          out.text("\"");
          break;
        case DDTFK_COMPOSITE:
          out.text(" operator=\"");
          out.text(kOperator[p.mode() <= DDTFC_ARITHMETIC ? p.mode() : 0]);
          out.text("\"");
          if (p.mode() == DDTFC_ARITHMETIC && count >= 4) {
            attr_numbers("k1", v, 1), attr_numbers("k2", v + 1, 1);
            attr_numbers("k3", v + 2, 1), attr_numbers("k4", v + 3, 1);
          }
          break;
        case DDTFK_COLORMATRIX:
          out.text(" type=\"matrix\"");
          if (count >= 20) attr_numbers("values", v, 20);
          break;
        case DDTFK_MORPHOLOGY:
          out.text(p.mode() == 1 ? " operator=\"dilate\"" : " operator=\"erode\"");
          if (count >= 2) attr_numbers("radius", v, 2);
          break;
        case DDTFK_DROPSHADOW:
          if (count >= 8) {
            attr_numbers("dx", v, 1), attr_numbers("dy", v + 1, 1);
            attr_numbers("stdDeviation", v + 2, 2);
            flood(v + 4);
          }
          break;
        case DDTFK_IMAGE:
          // Its picture's group, drawn in the filtered group's units; none: a clear picture.
          for (const auto &[first, picture] : pictures)
            if (first == p.picture) {
              out.text(" href=\"#");
              id('i', picture);
              out.text("\"");
            }
          break;
        case DDTFK_CONVOLVE: {
          if (count < 9) break;
          static const char *const kEdge[] = {"duplicate", "wrap", "none"};
          attr_numbers("order", v, 2);
          attr_numbers("targetX", v + 2, 1), attr_numbers("targetY", v + 3, 1);
          attr_numbers("divisor", v + 4, 1), attr_numbers("bias", v + 5, 1);
          out.text(v[6] != 0.0f ? " preserveAlpha=\"true\"" : " preserveAlpha=\"false\"");
          out.text(" edgeMode=\"");
          out.text(kEdge[p.mode() <= DDTFE_NONE ? p.mode() : 0]);
          out.text("\"");
          if (v[7] > 0.0f && v[8] > 0.0f) attr_numbers("kernelUnitLength", v + 7, 2);
          attr_numbers("kernelMatrix", v + 9, count - 9);
          break;
        }
        case DDTFK_MERGE:
          out.text(">\n");
          children = true;
          for (size_t k = 0; k < count; k++) {
            out.text("<feMergeNode");
            input("in", v[k] >= 0.0f && v[k] < 256.0f ? ULONG(v[k]) : 0);
            out.text("/>\n");
          }
          break;
        case DDTFK_TRANSFER: {
          out.text(">\n");
          children = true;
          static const char kChannel[] = "RGBA";
          size_t at = 0;
          for (int c = 0; c < 4 && at + 2 <= count; c++) {
            const ULONG type = v[at] >= 0.0f && v[at] <= float(DDTFT_GAMMA) ? ULONG(v[at]) : 0;
            const size_t m = v[at + 1] >= 0.0f && at + 2 + size_t(v[at + 1]) <= count ? size_t(v[at + 1]) : 0;
            const float *f = v + at + 2;
            out.text("<feFunc");
            out.text(&kChannel[c], 1);
            out.text(" type=\"");
            out.text(kTransfer[type]);
            out.text("\"");
            if ((type == DDTFT_TABLE || type == DDTFT_DISCRETE) && m) attr_numbers("tableValues", f, m);
            if (type == DDTFT_LINEAR && m >= 2) attr_numbers("slope", f, 1), attr_numbers("intercept", f + 1, 1);
            if (type == DDTFT_GAMMA && m >= 3) {
              attr_numbers("amplitude", f, 1), attr_numbers("exponent", f + 1, 1);
              attr_numbers("offset", f + 2, 1);
            }
            out.text("/>\n");
            at += 2 + m;
          }
          break;
        }
        default: light_primitive(p, v, count, children); break;
      }
      if (children) {
        out.text("</");
        out.text(name);
        out.text(">\n");
      } else {
        out.text("/>\n");
      }
    }
    out.text("</filter>\n<g filter=\"url(#");
    id('f', n);
    out.text(")\">\n");
    groups++;
    filter = FilterRecords();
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
    in_pen = faithful && !pen_round && outlined();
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
    if (fill_pattern) paint_url(fill_pattern, "url(#p");
    else if (fill_paint) paint_url(fill_id);
    else out.colour(fill);
    if (filled()) out.text(nonzero ? "\" fill-rule=\"nonzero" : "\" fill-rule=\"evenodd");
    out.text("\" stroke=\"");
    if (outline_pattern) paint_url(outline_pattern, "url(#p");
    else if (stroke_paint) paint_url(outline_id);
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
    if (in_pen) {
      out.text("\" transform=\"matrix(");
      for (int i = 0; i < 4; i++) {
        out.number(pen[i]);
        out.text(" ");
      }
      out.text("0 0)");
    }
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

  // A point of the open path, in the pen's space when the path is written there.
  void point(FPoint p) {
    if (in_pen) p = {pen_inverse[0] * p.x + pen_inverse[2] * p.y, pen_inverse[1] * p.x + pen_inverse[3] * p.y};
    out.point(p);
  }

  // A path that begins without a move starts where the walk stands.
  void draw_from_current() {
    if (open) return;
    begin_path();
    command("M");
    point(current);
  }

  void step(const ddtPolygon &s) {
    const FPoint p = {s.ddtp_PosX, s.ddtp_PosY};
    switch (s.ddtp_Type) {
      case DDTP_MOVE:
        begin_path();
        command("M");
        point(p);
        start = current = p;
        break;
      case DDTP_LINE:
        draw_from_current();
        command("L");
        point(p);
        current = p;
        break;
      case DDTP_CURVE:
        draw_from_current();
        command("C");
        point(p);
        point({s.ddtp_PosX2, s.ddtp_PosY2});
        point({s.ddtp_PosX3, s.ddtp_PosY3});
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

  // As the walk reads a pen: (a, b), then (c, d) at once after it; a map of no area, or not
  // of finite numbers, and turns and mirrors, are the round pen.
  void pen_record(const ddtAttr &a) {
    if (!pen_half) {
      pen_ab[0] = float_bits(a.ddta_Data);
      pen_ab[1] = float_bits(a.ddta_Data2);
      pen_half = true;
      return;
    }
    pen_half = false;
    const float m[4] = {pen_ab[0], pen_ab[1], float_bits(a.ddta_Data), float_bits(a.ddta_Data2)};
    const float det = m[0] * m[3] - m[1] * m[2];
    bool usable = std::isfinite(det) && std::fabs(det) > 1e-12f && std::isfinite(1.0f / det);
    for (float v : m) usable = usable && std::isfinite(v);
    const bool round = !usable ||
                       (std::fabs(m[0] - m[3]) <= 1e-6f && std::fabs(m[1] + m[2]) <= 1e-6f && std::fabs(det - 1.0f) <= 1e-5f) ||
                       (std::fabs(m[0] + m[3]) <= 1e-6f && std::fabs(m[1] - m[2]) <= 1e-6f && std::fabs(det + 1.0f) <= 1e-5f);
    pen_round = round;
    if (round) return;
    for (int i = 0; i < 4; i++) pen[i] = m[i];
    pen_inverse[0] = m[3] / det, pen_inverse[1] = -m[1] / det, pen_inverse[2] = -m[2] / det, pen_inverse[3] = m[0] / det;
  }

  void attribute(const ddtAttr &a) {
    if (a.ddta_Type != DDTAT_PEN) pen_half = false;
    if (faithful && a.ddta_Type >= DDTAT_FILTER && a.ddta_Type <= DDTAT_FILTERVALUE) {
      paints.take(a);  // ends a gradient's records
      filter.take(a);
      return;
    }
    if (faithful && a.ddta_Type == DDTAT_FILTERCONTENT) {
      paints.take(a);
      filter_group();
      return;
    }
    if (faithful) filter.open = false;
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
    if (a.ddta_Type == DDTAT_COLOURS || a.ddta_Type == DDTAT_GRADIENT) {
      const bool outline_paint = a.ddta_Type == DDTAT_GRADIENT && (a.ddta_Data & DDTGF_OUTLINE);
      if (a.ddta_Type == DDTAT_COLOURS || !outline_paint) fill_pattern = 0;
      if (a.ddta_Type == DDTAT_COLOURS || outline_paint) outline_pattern = 0;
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
    } else if (a.ddta_Type == DDTAT_PEN && faithful) {
      end_path();
      pen_record(a);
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

const ddtAttr *attr_of(const MinNode *node) {
  const auto *obj = reinterpret_cast<const DrawObject *>(node);
  return obj->do_Kind == DRAWOBJ_ATTR ? static_cast<const ddtAttr *>(obj->do_Data) : nullptr;
}

MinNode *walk_nodes(ClassBase *base, SvgWalk &w, MinNode *first, const MinNode *stop);

// A pattern begun at node: every walk passes over its content; a faithful one writes it as a
// <pattern> element and paints with it what follows. The node after its end, or NULL.
MinNode *pattern(ClassBase *base, SvgWalk &w, MinNode *node) {
  // The end that closes it, nested patterns closed first.
  MinNode *end = nullptr;
  ULONG open = 0;
  for (MinNode *n = node; n && !end; n = base->IExec->GetSucc(n)) {
    const ddtAttr *a = attr_of(n);
    if (a && a->ddta_Type == DDTAT_PATTERN) open++;
    if (a && a->ddta_Type == DDTAT_PATTERNEND && --open == 0) end = n;
  }
  MinNode *after = end ? base->IExec->GetSucc(end) : nullptr;
  if (!w.faithful) return after;
  w.end_path();
  const ULONG id = ++*w.patterns;
  (attr_of(node)->ddta_Data & DDTGF_OUTLINE ? w.outline_pattern : w.fill_pattern) = id;
  float v[10] = {0, 0, 0, 0, 1, 0, 0, 1, 0, 0};
  ULONG n = 0;
  MinNode *content = base->IExec->GetSucc(node);
  for (const ddtAttr *a; content && (a = attr_of(content)) && a->ddta_Type == DDTAT_PATTERNGEOMETRY;
       content = base->IExec->GetSucc(content)) {
    if (n + 2 > 10) continue;
    v[n++] = float_bits(a->ddta_Data);
    v[n++] = float_bits(a->ddta_Data2);
  }
  char buf[16];
  w.out.text("<pattern id=\"p");
  w.out.text(buf, SvgWalk::decimal(buf, id));
  w.out.text("\" patternUnits=\"userSpaceOnUse\" x=\"");
  w.out.number(v[0]);
  w.out.text("\" y=\"");
  w.out.number(v[1]);
  w.out.text("\" width=\"");
  w.out.number(v[2] > 0.0f ? v[2] : 0.0f);
  w.out.text("\" height=\"");
  w.out.number(v[3] > 0.0f ? v[3] : 0.0f);
  if (v[4] != 1.0f || v[5] != 0.0f || v[6] != 0.0f || v[7] != 1.0f || v[8] != 0.0f || v[9] != 0.0f) {
    w.out.text("\" patternTransform=\"matrix(");
    for (int i = 4; i < 10; i++) {
      if (i > 4) w.out.text(" ");
      w.out.number(v[i]);
    }
    w.out.text(")");
  }
  w.out.text("\">\n");
  // The content as a walk of its own, from what a walk starts with.
  SvgWalk inner{{base, w.out.file}, true};
  inner.patterns = w.patterns;
  inner.gradients = w.gradients;
  walk_nodes(base, inner, content, end);
  inner.end_path();
  while (inner.groups) inner.group({DDTM_ADDATTR, DDTAT_GROUPEND, 0, 0});
  w.gradients = inner.gradients;
  w.out.ok = w.out.ok && inner.out.ok;
  w.out.text("</pattern>\n");
  return after;
}

// An image primitive's picture begun at node: every walk passes over its records; a
// faithful one reading a filter's records writes them as a group of the document's
// definitions, for the primitive to name. The node after its end, or NULL.
MinNode *filter_picture(ClassBase *base, SvgWalk &w, MinNode *node) {
  MinNode *end = nullptr;
  ULONG open = 0;
  for (MinNode *n = node; n && !end; n = base->IExec->GetSucc(n)) {
    const ddtAttr *a = attr_of(n);
    if (a && a->ddta_Type == DDTAT_FILTERIMAGE) open++;
    if (a && a->ddta_Type == DDTAT_FILTERIMAGEEND && --open == 0) end = n;
  }
  MinNode *after = end ? base->IExec->GetSucc(end) : nullptr;
  if (!w.faithful) return after;
  w.filter.picture(node, end);
  if (w.filter.primitives.empty() || w.filter.primitives.back().picture != node) return after;
  w.end_path();
  const ULONG id = ++*w.patterns;
  w.pictures.push_back({node, id});
  char buf[16];
  w.out.text("<defs><g id=\"i");
  w.out.text(buf, SvgWalk::decimal(buf, id));
  w.out.text("\">\n");
  // The records as a walk of their own, from what a walk starts with.
  SvgWalk inner{{base, w.out.file}, true};
  inner.patterns = w.patterns;
  inner.gradients = w.gradients;
  walk_nodes(base, inner, base->IExec->GetSucc(node), end);
  inner.end_path();
  while (!inner.sections.empty()) inner.end_section();
  while (inner.groups) inner.group({DDTM_ADDATTR, DDTAT_GROUPEND, 0, 0});
  w.gradients = inner.gradients;
  w.out.ok = w.out.ok && inner.out.ok;
  w.out.text("</g></defs>\n");
  return after;
}

// Writes the records from first up to stop (NULL: the drawing's end).
MinNode *walk_nodes(ClassBase *base, SvgWalk &w, MinNode *first, const MinNode *stop) {
  MinNode *node = first;
  ImageRecords image;  // faithful: the image whose records are being read
  while (node && node != stop && w.out.ok) {
    const auto *obj = reinterpret_cast<const DrawObject *>(node);
    const ddtAttr *a = attr_of(node);
    const bool image_record = w.faithful && a && a->ddta_Type >= DDTAT_IMAGE && a->ddta_Type <= DDTAT_IMAGEPIXELS;
    // An image cut short by another record, or by the next image, ends there.
    if (image.open() && (!image_record || a->ddta_Type == DDTAT_IMAGE) && image.finish()) w.image(image);
    if (image_record) {
      if (image.take(*a) == ImageRecords::COMPLETE && image.finish()) w.image(image);
      node = base->IExec->GetSucc(node);
      continue;
    }
    if (a && a->ddta_Type == DDTAT_PATTERN) {
      node = pattern(base, w, node);
      continue;
    }
    if (a && a->ddta_Type == DDTAT_FILTERIMAGE) {
      node = filter_picture(base, w, node);
      continue;
    }
    if (a) w.attribute(*a);
    else if (obj->do_Kind == DRAWOBJ_POLY) {
      w.pen_half = false;
      w.step(*static_cast<const ddtPolygon *>(obj->do_Data));
    }
    node = base->IExec->GetSucc(node);
  }
  if (w.out.ok && image.open() && image.finish()) w.image(image);  // an image cut short at the end
  return node;
}

}  // namespace

ULONG save_svg(ClassBase *base, const DrawingData *data, bool faithful, BPTR file) {
  SvgWalk w{{base, file}, faithful};
  ULONG patterns = 0;
  w.patterns = &patterns;
  w.bounds = data->dd_Header;
  write_header(w.out, data);
  walk_nodes(base, w, base->IExec->GetHead(const_cast<MinList *>(&data->dd_Objects)), nullptr);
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
