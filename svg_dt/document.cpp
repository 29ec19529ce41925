// The default (faithful) drawing of an SVG document: read by the SVG front end, whose records
// go to the drawing class as they come, and whose diagnostics become the "not drawn" line
// and the debug output.
#include <algorithm>
#include <cmath>
#include "class.h"
#include "image_files.h"
#include "not_drawn_line.h"
#include <datatypes/drawingclass.h>
#include "front/front.h"

namespace {

// The words for one and for more of each kind of diagnostic, as the "not drawn" line says them.
struct Words {
  const char *one, *more;
};
constexpr Words kWords[] = {
    {"text element", "text elements"},
    {"image", "images"},
    {"pattern", "patterns"},
    {"clip path", "clip paths"},
    {"mask", "masks"},
    {"filter", "filters"},
    {"marker", "markers"},
    {"gradient painted as one colour", "gradients painted as one colour"},
    {"reference loop", "reference loops"},
    {"reference nested too deeply", "references nested too deeply"},
    {"part past the element budget", "parts past the element budget"},
    {"shape with a number out of range", "shapes with numbers out of range"},
    {"reference to another file", "references to other files"},
};
static_assert(sizeof kWords / sizeof kWords[0] == static_cast<size_t>(front::Diagnostic::count));

// Debug lines for the first so many diagnostics; the rest are counted in one more line.
constexpr unsigned long kListedDiagnostics = 100;

// Sends each record to the drawing class as it comes, and counts the diagnostics.
struct ClassSink : front::Sink {
  ClassBase *base;
  Class *cl;
  Object *o;
  float width = 0, height = 0;
  unsigned long counts[static_cast<size_t>(front::Diagnostic::count)] = {};
  unsigned long listed = 0, total = 0;
  size_t text_elements = 0, text_glyphs = 0;

  ClassSink(ClassBase *b, Class *c, Object *obj) : base(b), cl(c), o(obj) {}
  void send(const void *msg) { base->IIntuition->IDoSuperMethodA(cl, o, reinterpret_cast<Msg>(const_cast<void *>(msg))); }
  void size(const ddtSize &record) override {
    width = record.ddts_Right - record.ddts_Left;
    height = record.ddts_Bottom - record.ddts_Top;
    send(&record);
  }
  void attr(const ddtAttr &record) override { send(&record); }
  void poly(const ddtPolygon &record) override { send(&record); }
  void text_drawn(size_t elements, size_t glyphs) override {
    text_elements = elements;
    text_glyphs = glyphs;
  }
  void diagnostic(front::Diagnostic kind, const char *detail) override {
    const auto k = static_cast<size_t>(kind);
    if (k >= static_cast<size_t>(front::Diagnostic::count)) return;
    counts[k]++;
    total++;
    // A detail that names the element follows as it is ("<text id="t1">"), a reason in brackets.
    if (listed++ < kListedDiagnostics)
      base->IExec->DebugPrintF(detail && detail[0] == '<' ? "[svg.dt] not drawn: %s %s\n" : "[svg.dt] not drawn: %s (%s)\n",
                               kWords[k].one, detail ? detail : "");
  }
};

// A size in document units as the whole units of the nominal size: truncated, as the classic
// reading gives it, and kept within what a LONG holds.
LONG whole_units(float v) {
  if (!(v > 0)) return 0;
  return static_cast<LONG>(std::min(v, 2147483520.0f));
}

}  // namespace

LONG read_document(ClassBase *base, Class *cl, Object *o, const char *data, size_t size, LONG *width, LONG *height,
                   const char *name) {
  ClassSink sink(base, cl, o);
  front::Options options;  // percentages of a document without a viewBox: of 1000 by 1000
  // Images may be files of the document's folder, found by the name it was opened by.
  DocumentFiles files(base, name);
  options.files = &files;
  const front::Result result = front::read(data, size, options, sink);
  if (!result.ok()) {
    base->IExec->DebugPrintF("[svg.dt] %s\n", result.message.c_str());
    // Running out of memory is said as such, not as a document that cannot be read.
    return result.code == front::Code::out_of_memory ? static_cast<LONG>(ERROR_NO_FREE_STORE)
                                                     : static_cast<LONG>(DTERROR_COULDNT_OPEN);
  }
  *width = whole_units(sink.width);
  *height = whole_units(sink.height);
  if (sink.text_elements) {
    struct TagItem tags[] = {{DDTA_TextElements, static_cast<IPTR>(sink.text_elements)},
                             {DDTA_TextGlyphs, static_cast<IPTR>(sink.text_glyphs)},
                             {TAG_END, 0}};
    struct opSet set = {OM_SET, tags, nullptr};
    base->IIntuition->IDoSuperMethodA(cl, o, reinterpret_cast<Msg>(&set));
  }
  if (sink.listed > kListedDiagnostics)
    base->IExec->DebugPrintF("[svg.dt] not drawn: %lu more\n", sink.listed - kListedDiagnostics);
  if (!sink.total) return 0;
  Line line;
  bool first = true;
  for (size_t k = 0; k < static_cast<size_t>(front::Diagnostic::count); k++) {
    if (!sink.counts[k]) continue;
    if (!first) line.add(", ");
    first = false;
    line.add(sink.counts[k]);
    line.add(" ");
    line.add(sink.counts[k] == 1 ? kWords[k].one : kWords[k].more);
  }
  struct TagItem tags[] = {{DDTA_NotDrawn, reinterpret_cast<IPTR>(line.text)}, {TAG_END, 0}};
  struct opSet set = {OM_SET, tags, nullptr};
  base->IIntuition->IDoSuperMethodA(cl, o, reinterpret_cast<Msg>(&set));
  return 0;
}
