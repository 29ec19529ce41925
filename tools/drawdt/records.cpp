// drawdt records FILE: prints the drawing's bounds and records, one line each.
#include <cstdio>
#include <datatypes/drawingclass.h>
#include "commands.h"
#include "options.h"
#include "drawing_notes.h"
#include "drawing_object.h"
#include "streams.h"

// An attribute takes precedence over a polygon step, and a record with neither prints nothing.
static void print_record(const ddtRecord &r) {
  if (const ddtAttr *a = r.ddtr_Attr) {
    std::printf("attr %u 0x%08x 0x%08x\n", a->ddta_Type, a->ddta_Data, a->ddta_Data2);
    return;
  }
  const ddtPolygon *p = r.ddtr_Polygon;
  if (!p) return;
  switch (p->ddtp_Type) {
    case DDTP_MOVE: std::printf("move %.9g %.9g\n", (double)p->ddtp_PosX, (double)p->ddtp_PosY); break;
    case DDTP_LINE: std::printf("line %.9g %.9g\n", (double)p->ddtp_PosX, (double)p->ddtp_PosY); break;
    case DDTP_CURVE:
      // Nine significant digits are enough to tell any two single-precision values apart, so the
      // text loses nothing of such a coordinate.
      std::printf("curve %.9g %.9g %.9g %.9g %.9g %.9g\n", (double)p->ddtp_PosX, (double)p->ddtp_PosY,
                  (double)p->ddtp_PosX2, (double)p->ddtp_PosY2, (double)p->ddtp_PosX3, (double)p->ddtp_PosY3);
      break;
    case DDTP_CLOSE: std::printf("close\n"); break;
    case DDTP_END: std::printf("end\n"); break;
    // A step of an unknown type still gets its line, with the raw number, so the listing stays in
    // step with the records.
    default: std::printf("step %u\n", p->ddtp_Type);
  }
}

// Returns 2 for options that do not parse, and 1 for a file cut short unless --partial was given,
// which turns that into 0.
int cmd_records(const Args &args) {
  Options opt;
  std::string error;
  if (!parse_options(args, kReadOptions, opt, error)) {
    fail(error);  // a usage error: nothing is read or written
    return 2;
  }
  if (opt.inputs.size() != 1) return usage_error("records");
  OpenedDrawing drawing;
  if (!drawing.open(opt.inputs[0], error)) return fail(error);
  Session &s = drawing.s;
  Object *o = drawing.o;

  long nominalW, nominalH;
  nominal_size(s, o, nominalW, nominalH);
  IPTR header = 0;
  s.IIntuition->GetAttr(DDTA_Header, o, &header);
  auto *h = reinterpret_cast<const ddtHeader *>(header);
  std::printf("nominal %ld %ld\n", nominalW, nominalH);
  std::printf("header %.9g %.9g %.9g %.9g\n", (double)h->ddth_XLeft, (double)h->ddth_YTop, (double)h->ddth_XRight,
              (double)h->ddth_YBot);
  // The records go to stdout before the check for a cut, so a file cut short still lists what
  // could be loaded.
  for_each_record(s, o, [](const ddtRecord &r) { print_record(r); });
  DrawingNotes notes;
  read_load_notes(s, o, notes);
  if (!notes.cutShort) return 0;
  // The warning comes with --partial too; the option changes just the exit status.
  warn(cut_short_line(drawing.in.label(), false));
  return opt.partial ? 0 : 1;
}
