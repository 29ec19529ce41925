// drawdt info FILE...: what each drawing is: its class, name, sizes, records, colours, line
// widths and opacities, what it leaves undrawn and whether its file is cut short; as text,
// or (--json) as one JSON array with an object for each file.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <datatypes/drawingclass.h>
#include <vector>
#include "commands.h"
#include "drawing_notes.h"
#include "drawing_object.h"
#include "messages.h"
#include "options.h"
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

// What info tells of one drawing.
struct Description {
  std::string file;    // as named on the command line
  std::string label;   // the same, safe to print
  std::string error;   // why it could not be opened; nothing else is set then
  std::string className, name;
  bool named = false;
  long nominalW = 0, nominalH = 0;
  bool bounded = false;
  float bounds[4] = {};  // left, top, right, bottom
  Counts counts;
  DrawingNotes notes;
};

Description describe(const std::string &arg) {
  Description d;
  d.file = arg;
  d.label = shown(arg);
  OpenedDrawing drawing;
  if (!drawing.open(arg, d.error)) return d;
  Session &s = drawing.s;
  Object *o = drawing.o;
  d.label = drawing.in.label();
  read_load_notes(s, o, d.notes);
  IPTR name = 0, header = 0;
  s.IIntuition->GetAttr(DTA_Name, o, &name);
  s.IIntuition->GetAttr(DDTA_Header, o, &header);
  d.className = OCLASS(o)->cl_ID ? OCLASS(o)->cl_ID : "";
  if ((d.named = name != 0)) d.name = reinterpret_cast<const char *>(name);
  nominal_size(s, o, d.nominalW, d.nominalH);
  if (auto *h = reinterpret_cast<const ddtHeader *>(header)) {
    d.bounded = true;
    d.bounds[0] = h->ddth_XLeft;
    d.bounds[1] = h->ddth_YTop;
    d.bounds[2] = h->ddth_XRight;
    d.bounds[3] = h->ddth_YBot;
  }
  d.counts = count_colours(s, o);
  return d;
}

void print_text(const Description &d) {
  const Counts &c = d.counts;
  std::printf("file:           %s\n", d.label.c_str());
  std::printf("class:          %s\n", d.className.empty() ? "(no name)" : d.className.c_str());
  std::printf("name:           %s\n", d.named ? d.name.c_str() : "(none)");
  std::printf("nominal size:   %ld x %ld\n", d.nominalW, d.nominalH);
  if (d.bounded)
    std::printf("bounds:         %g %g %g %g (left top right bottom)\n", (double)d.bounds[0], (double)d.bounds[1],
                (double)d.bounds[2], (double)d.bounds[3]);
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
  if (d.notes.textElements)
    std::printf("text:           %lu %s, %lu %s\n", d.notes.textElements, d.notes.textElements == 1 ? "element" : "elements",
                d.notes.textGlyphs, d.notes.textGlyphs == 1 ? "glyph" : "glyphs");
  if (!d.notes.notDrawn.empty()) std::printf("not drawn:      %s\n", d.notes.notDrawn.c_str());
  if (d.notes.cutShort) std::printf("cut short:      yes, the file ends before its drawing does\n");
}

// A JSON string: quotes, backslashes and control characters escaped, and bytes that are not
// UTF-8 (a file name may hold any) as U+FFFD, so that every parser takes it.
std::string json_string(const std::string &text) {
  std::string out = "\"";
  const auto *p = reinterpret_cast<const unsigned char *>(text.data());
  const size_t n = text.size();
  for (size_t i = 0; i < n;) {
    const unsigned char c = p[i];
    if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
      i++;
    } else if (c < 0x20 || c == 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
      i++;
    } else if (c < 0x80) {
      out += char(c);
      i++;
    } else {
      // The length of a well-formed sequence starting here, or 0.
      size_t len = 0;
      uint32_t cp = 0;
      if (c >= 0xC2 && c <= 0xDF) len = 2, cp = c & 0x1F;
      else if (c >= 0xE0 && c <= 0xEF) len = 3, cp = c & 0x0F;
      else if (c >= 0xF0 && c <= 0xF4) len = 4, cp = c & 0x07;
      bool ok = len && i + len <= n;
      for (size_t k = 1; ok && k < len; k++) {
        ok = (p[i + k] & 0xC0) == 0x80;
        cp = cp << 6 | (p[i + k] & 0x3F);
      }
      // No overlong forms, surrogates or code points past U+10FFFF.
      if (ok) ok = !(len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) && !(len == 4 && (cp < 0x10000 || cp > 0x10FFFF));
      if (ok) {
        out.append(text, i, len);
        i += len;
      } else {
        out += "\\ufffd";
        i++;
      }
    }
  }
  return out + "\"";
}

// A JSON number: shortest decimal that reads back as the float; null for what JSON has no
// number for (infinities, NaN).
std::string json_number(double v) {
  if (!std::isfinite(v)) return "null";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.9g", v);
  return buf;
}

// The not-drawn list as its parts: "3 text elements, 1 pattern" gives two.
std::vector<std::string> split_list(const std::string &text) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(", ", start);
    if (end == std::string::npos) end = text.size();
    parts.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return parts;
}

void print_json(const Description &d, bool last) {
  std::string j = "  {\"file\": " + json_string(d.file);
  if (!d.error.empty()) {
    j += ", \"error\": " + json_string(d.error);
  } else {
    const Counts &c = d.counts;
    j += ", \"class\": " + json_string(d.className);
    j += ", \"name\": " + (d.named ? json_string(d.name) : std::string("null"));
    j += ", \"size\": {\"width\": " + std::to_string(d.nominalW) + ", \"height\": " + std::to_string(d.nominalH) + "}";
    j += ", \"bounds\": ";
    if (d.bounded)
      j += "{\"left\": " + json_number(d.bounds[0]) + ", \"top\": " + json_number(d.bounds[1]) +
           ", \"right\": " + json_number(d.bounds[2]) + ", \"bottom\": " + json_number(d.bounds[3]) + "}";
    else
      j += "null";
    j += ", \"counts\": {\"colour_records\": " + std::to_string(c.colourRecords) +
         ", \"path_steps\": " + std::to_string(c.pathSteps) + ", \"width_records\": " + std::to_string(c.widthRecords) +
         ", \"opacity_records\": " + std::to_string(c.opacityRecords) + "}";
    j += ", \"colours\": [";
    for (size_t i = 0; i < c.colours.size(); i++) {
      char hex[16];
      std::snprintf(hex, sizeof hex, "\"#%06x\"", (unsigned)c.colours[i]);
      j += (i ? ", " : "") + std::string(hex);
    }
    j += "], \"line_widths\": [";
    for (size_t i = 0; i < c.widths.size(); i++) j += (i ? ", " : "") + json_number(c.widths[i]);
    j += "], \"text_elements\": " + std::to_string(d.notes.textElements) +
         ", \"text_glyphs\": " + std::to_string(d.notes.textGlyphs);
    j += ", \"not_drawn\": [";
    const std::vector<std::string> notDrawn = split_list(d.notes.notDrawn);
    for (size_t i = 0; i < notDrawn.size(); i++) j += (i ? ", " : "") + json_string(notDrawn[i]);
    j += "], \"cut_short\": ";
    j += d.notes.cutShort ? "true" : "false";
  }
  j += last ? "}\n" : "},\n";
  std::fputs(j.c_str(), stdout);
}

}  // namespace

int cmd_info(const Args &args) {
  Options opt;
  std::string error;
  if (!parse_options(args, kReadOptions | kJsonOptions, opt, error)) {
    fail(error);  // a usage error: nothing is read or written
    return 2;
  }
  if (opt.inputs.empty()) return usage_error("info");
  int status = 0;
  if (opt.json) std::fputs("[\n", stdout);
  for (size_t i = 0; i < opt.inputs.size(); i++) {
    const Description d = describe(opt.inputs[i]);
    // A file that cannot be opened, or that is cut short (unless --partial), makes the
    // status 1 and is named on standard error; the description goes on standard output.
    if (!d.error.empty()) {
      fail(d.error);
      status = 1;
    } else if (d.notes.cutShort) {
      warn(cut_short_line(d.label, false));
      if (!opt.partial) status = 1;
    }
    if (opt.json) {
      print_json(d, i + 1 == opt.inputs.size());
    } else {
      if (i) std::printf("\n");
      if (d.error.empty()) print_text(d);
    }
  }
  if (opt.json) std::fputs("]\n", stdout);
  return status;
}
