// drawdt info FILE: what the drawing is: its class, name, sizes, records, colours, line
// widths and opacities.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <datatypes/drawingclass.h>
#include <cstring>
#include <bit>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include "front/front.h"
#include "commands.h"
#include "options.h"
#include "drawing_notes.h"
#include "drawing_object.h"
#include "streams.h"

namespace {

struct Counts {
  long colourRecords = 0, widthRecords = 0, opacityRecords = 0, pathSteps = 0;
  std::vector<ULONG> colours;  // 0xRRGGBB, in the order of first use, fill before outline
  std::vector<float> widths;   // in drawing units, in the order of first use
};

void add_colour(Counts &c, ULONG colour) {
  if (colour == DRAWING_NOCOLOUR) return;
  colour &= 0xFFFFFF;
  for (ULONG known : c.colours)
    if (known == colour) return;
  c.colours.push_back(colour);
}

Counts count_colours(Session &s, Object *o) {
  Counts c;
  for_each_record(s, o, [&](const ddtRecord &r) {
    if (r.ddtr_Polygon) {
      c.pathSteps++;
      return;
    }
    const ddtAttr *a = r.ddtr_Attr;
    if (!a) return;
    if (a->ddta_Type == DDTAT_LINEWIDTH) {
      c.widthRecords++;
      const float width = std::bit_cast<float>(uint32_t(a->ddta_Data));
      if (std::find(c.widths.begin(), c.widths.end(), width) == c.widths.end()) c.widths.push_back(width);
    } else if (a->ddta_Type == DDTAT_OPACITY) {
      c.opacityRecords++;
    } else if (a->ddta_Type == DDTAT_COLOURS) {
      c.colourRecords++;
      add_colour(c, a->ddta_Data2);
      add_colour(c, a->ddta_Data);
    }
  });
  return c;
}

// The text of an SVG document as the front end lays it out: <text> elements and glyphs.
struct TextCount : front::Sink {
  size_t elements = 0, glyphs = 0;
  void size(const ddtSize &) override {}
  void attr(const ddtAttr &) override {}
  void poly(const ddtPolygon &) override {}
  void diagnostic(front::Diagnostic, const char *) override {}
  void text_drawn(size_t e, size_t g) override { elements = e, glyphs = g; }
};

bool count_text(const std::string &path, TextCount &count) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return front::read(bytes.data(), bytes.size(), front::Options(), count).ok();
}

// Describes one drawing on standard output; the exit status it gives: 1 when it cannot be
// opened, or when its file is cut short (unless --partial).
int describe_drawing(const std::string &arg, const Options &opt) {
  std::string error;
  OpenedDrawing drawing;
  if (!drawing.open(arg, error)) return fail(error);
  Session &s = drawing.s;
  const Input &in = drawing.in;
  Object *o = drawing.o;
  DrawingNotes notes;
  read_load_notes(s, o, notes);

  IPTR name = 0, header = 0;
  s.IIntuition->GetAttr(DTA_Name, o, &name);
  s.IIntuition->GetAttr(DDTA_Header, o, &header);
  long nominalW, nominalH;
  nominal_size(s, o, nominalW, nominalH);
  const Counts c = count_colours(s, o);

  std::printf("file:           %s\n", in.label().c_str());
  std::printf("class:          %s\n", OCLASS(o)->cl_ID ? OCLASS(o)->cl_ID : "(no name)");
  std::printf("name:           %s\n", name ? reinterpret_cast<const char *>(name) : "(none)");
  std::printf("nominal size:   %ld x %ld\n", nominalW, nominalH);
  if (auto *h = reinterpret_cast<const ddtHeader *>(header))
    std::printf("bounds:         %g %g %g %g (left top right bottom)\n", (double)h->ddth_XLeft,
                (double)h->ddth_YTop, (double)h->ddth_XRight, (double)h->ddth_YBot);
  std::printf("colour records: %ld\n", c.colourRecords);
  std::printf("path steps:     %ld\n", c.pathSteps);
  std::printf("colours:        %zu\n", c.colours.size());
  for (ULONG colour : c.colours) std::printf("  #%06x\n", (unsigned)colour);
  if (c.widthRecords) {
    std::printf("width records:  %ld\n", c.widthRecords);
    std::printf("line widths:   ");
    for (float width : c.widths) std::printf(" %g", (double)width);
    std::printf(" (drawing units; 1 or less is a hairline)\n");
  }
  if (c.opacityRecords) std::printf("opacity records: %ld\n", c.opacityRecords);
  TextCount text;
  const char *id = OCLASS(o)->cl_ID;
  if (id && std::strcmp(id, "svg.datatype") == 0 && count_text(in.path(), text) && text.elements)
    std::printf("text:           %zu %s, %zu %s\n", text.elements, text.elements == 1 ? "element" : "elements",
                text.glyphs, text.glyphs == 1 ? "glyph" : "glyphs");
  if (!notes.notDrawn.empty()) std::printf("not drawn:      %s\n", notes.notDrawn.c_str());
  if (notes.cutShort) {
    std::printf("cut short:      yes, the file ends before its drawing does\n");
    warn(cut_short_line(in.label(), false));
    if (!opt.partial) return 1;
  }
  return 0;
}

}  // namespace

int cmd_info(const Args &args) {
  Options opt;
  std::string error;
  if (!parse_options(args, kReadOptions, opt, error)) return fail(error);
  if (opt.inputs.empty()) return usage_error("info");
  int status = 0;
  for (size_t i = 0; i < opt.inputs.size(); i++) {
    if (i) std::printf("\n");
    if (describe_drawing(opt.inputs[i], opt) != 0) status = 1;
  }
  return status;
}
