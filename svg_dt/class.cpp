// svg.datatype's class: an SVG document, parsed with libsvgtiny, becomes the records of
// the drawing class. Everything else is the drawing class's.
#include "class.h"
#include "not_drawn_line.h"
#include <cmath>
#include <cstring>
#include <loader.h>
#include <datatypes/drawingclass.h>
extern "C" {
#include <svgtiny.h>
}

// An opacity from 0 to 1 as 0 to 255.
static ULONG opacity_byte(float opacity) {
  if (!(opacity > 0.0f)) return 0;
  if (!(opacity < 1.0f)) return 255;
  return (ULONG)(opacity * 255.0f + 0.5f);
}

// Sends the shapes of a parsed diagram to the drawing class as records. A faithful
// drawing also gets each shape's stroke width (unrounded), as a line width record before its
// colours whenever it differs from the width in force (1, a hairline, at the start), its
// stroke and fill opacity, as an opacity record whenever they differ from those in force
// (opaque at the start), and its fill rule, as a fill rule record whenever it differs from
// the rule in force (even-odd at the start); and its bounds are the document's unrounded size.
void convert_diagram(ClassBase *base, Class *cl, Object *o, const struct svgtiny_diagram *diagram, bool faithful) {
  auto send = [&](void *msg) { base->IIntuition->IDoSuperMethodA(cl, o, static_cast<Msg>(msg)); };

  // A faithful drawing's bounds are the document's size exactly: a width of 117.7 held as
  // 117 would stretch the drawing by 0.6% across the picture.
  auto exact = [](float e, int truncated) { return std::isfinite(e) && e > 0.0f ? e : (float)truncated; };
  struct ddtSize size = {DDTM_SETSIZE, 0.0f, (float)diagram->width, 0.0f, (float)diagram->height};
  if (faithful) {
    size.ddts_Right = exact(diagram->width_exact, diagram->width);
    size.ddts_Bottom = exact(diagram->height_exact, diagram->height);
  }
  send(&size);

  struct ddtAttr attr = {DDTM_ADDATTR, DDTAT_COLOURS, 0, 0};
  struct ddtPolygon step = {DDTM_ADDPOLY, 0, 0, 0, 0, 0, 0, 0};
  struct ddtAttr width = {DDTM_ADDATTR, DDTAT_LINEWIDTH, 0, 0};
  struct ddtAttr opacity = {DDTM_ADDATTR, DDTAT_OPACITY, 255, 255};
  struct ddtAttr rule = {DDTM_ADDATTR, DDTAT_FILLRULE, DDTFR_EVENODD, 0};
  float inForce = 1.0f;
  for (unsigned i = 0; i < diagram->shape_count; i++) {
    const struct svgtiny_shape *shape = &diagram->shape[i];
    if (faithful && shape->stroke_width_exact != inForce) {
      inForce = shape->stroke_width_exact;
      std::memcpy(&width.ddta_Data, &inForce, sizeof inForce);
      send(&width);
    }
    const ULONG stroke = opacity_byte(shape->stroke_opacity), fill = opacity_byte(shape->fill_opacity);
    if (faithful && (stroke != opacity.ddta_Data || fill != opacity.ddta_Data2)) {
      opacity.ddta_Data = stroke;
      opacity.ddta_Data2 = fill;
      send(&opacity);
    }
    // The rule only matters to a fill: an outline alone keeps the rule in force, so that a
    // document written with fill-rule on its filled shapes only reads back as it was.
    const ULONG fillRule = shape->fill_rule == svgtiny_FILL_EVENODD ? DDTFR_EVENODD : DDTFR_NONZERO;
    if (faithful && shape->fill != svgtiny_TRANSPARENT && fillRule != rule.ddta_Data) {
      rule.ddta_Data = fillRule;
      send(&rule);
    }
    attr.ddta_Data = (ULONG)shape->stroke;
    attr.ddta_Data2 = (ULONG)shape->fill;
    send(&attr);
    if (!shape->path) continue;  // text is not drawn

    const float *path = shape->path;
    const unsigned length = shape->path_length;
    unsigned j = 0;
    while (j < length) {
      // The command code is the float truncated toward zero; anything outside 0 to 3
      // (NaN included) is no command. A command whose coordinates would run past the
      // end of the path is passed over like an unknown code, one float at a time.
      const float f = path[j];
      const int code = (f > -1.0f && f < 4.0f) ? (int)f : -1;
      auto has = [&](unsigned n) { return j + n < length; };
      if (code == svgtiny_PATH_MOVE && has(2)) {
        step.ddtp_Type = DDTP_MOVE;
        step.ddtp_PosX = path[j + 1];
        step.ddtp_PosY = path[j + 2];
        send(&step);
        j += 3;
      } else if (code == svgtiny_PATH_CLOSE) {
        step.ddtp_Type = DDTP_CLOSE;
        send(&step);
        j += 1;
      } else if (code == svgtiny_PATH_LINE && has(2)) {
        step.ddtp_Type = DDTP_LINE;
        step.ddtp_PosX = path[j + 1];
        step.ddtp_PosY = path[j + 2];
        send(&step);
        j += 3;
      } else if (code == svgtiny_PATH_BEZIER && has(6)) {
        step.ddtp_Type = DDTP_CURVE;
        step.ddtp_PosX = path[j + 1];
        step.ddtp_PosY = path[j + 2];
        step.ddtp_PosX2 = path[j + 3];
        step.ddtp_PosY2 = path[j + 4];
        step.ddtp_PosX3 = path[j + 5];
        step.ddtp_PosY3 = path[j + 6];
        send(&step);
        j += 7;
      } else {
        j += 1;
      }
    }
    step.ddtp_Type = DDTP_END;
    send(&step);
  }
}

// What the document holds that is not drawn, one kind after another: the words for one
// and for more.
static const struct {
  const char *one, *more;
} kNotDrawnWords[svgtiny_NOT_DRAWN_KINDS] = {
    {"text element", "text elements"}, {"pattern", "patterns"}, {"clip path", "clip paths"},
    {"mask", "masks"},                 {"filter", "filters"},   {"image", "images"},
    {"marker", "markers"},             {"use element", "use elements"},
};

// Tells the drawing class what the document holds that is not drawn, as one line
// ("3 text elements, 1 pattern"), and the debug output each such element, one a line.
void report_not_drawn(ClassBase *base, Class *cl, Object *o, const struct svgtiny_diagram *diagram) {
  Line line;
  unsigned long total = 0;
  for (int kind = 0; kind < svgtiny_NOT_DRAWN_KINDS; kind++) {
    const unsigned count = diagram->not_drawn_count[kind];
    if (!count) continue;
    if (total) line.add(", ");
    total += count;
    line.add((unsigned long)count);
    line.add(" ");
    line.add(count == 1 ? kNotDrawnWords[kind].one : kNotDrawnWords[kind].more);
  }
  if (!total) return;
  for (unsigned i = 0; i < diagram->not_drawn_listed; i++) {
    const struct svgtiny_not_drawn &item = diagram->not_drawn[i];
    base->IExec->DebugPrintF("[svg.dt] not drawn: %s <%s%s%s%s>\n", kNotDrawnWords[item.kind].one,
                             item.element ? item.element : "?", item.id ? " id=\"" : "", item.id ? item.id : "",
                             item.id ? "\"" : "");
  }
  if (total > diagram->not_drawn_listed)
    base->IExec->DebugPrintF("[svg.dt] not drawn: %lu more\n", (unsigned long)(total - diagram->not_drawn_listed));
  struct TagItem tags[] = {{DDTA_NotDrawn, reinterpret_cast<IPTR>(line.text)}, {TAG_END, 0}};
  struct opSet set = {OM_SET, tags, nullptr};
  base->IIntuition->IDoSuperMethodA(cl, o, reinterpret_cast<Msg>(&set));
}

// libdom and libwapcaplet's interned strings, under libsvgtiny and the front end alike, keep
// process-wide state without locks of their own, so one parse runs at a time.
static struct SignalSemaphore parseLock;

void init_svg_class(ClassBase *base) { base->IExec->InitSemaphore(&parseLock); }

namespace {

// The largest document the class reads: the whole file is held in memory while libsvgtiny
// builds its tree over it, which takes several times the file's size again.
constexpr UQUAD kMaxDocumentSize = 256ull << 20;
// The answer for a document past that size.
constexpr LONG kErrorDocumentTooLarge = ERROR_OBJECT_TOO_LARGE;

// Reads the whole file into a new block of its size; returns 0 or the error number. A
// read that fails gives its own error; one that comes back short (the file shrank while
// it was read) is invalid data, never parsed as if whole.
LONG read_file(ClassBase *base, BPTR file, char **block, ULONG *size) {
  struct ExamineData *exam = base->IDOS->ExamineObjectTags(EX_FileHandleInput, file, TAG_END);
  if (!exam) return ERROR_NO_FREE_STORE;
  const UQUAD fileSize = exam->FileSize;
  base->IDOS->FreeDosObject(DOS_EXAMINEDATA, exam);
  if (fileSize == 0) return DTERROR_COULDNT_OPEN;  // an empty file is no SVG document
  if (fileSize > kMaxDocumentSize) return kErrorDocumentTooLarge;
  *size = (ULONG)fileSize;

  *block = static_cast<char *>(base->IExec->AllocVecTags(*size, AVT_ClearWithValue, 0, TAG_END));
  if (!*block) return ERROR_NO_FREE_STORE;
  base->IDOS->SetIoErr(0);
  LONG error = 0;
  if (!base->IDOS->ChangeFilePosition(file, 0, OFFSET_BEGINNING)) {
    error = base->IDOS->IoErr() ? base->IDOS->IoErr() : (LONG)ERROR_SEEK_ERROR;
  } else {
    const LONG got = base->IDOS->Read(file, *block, (LONG)*size);
    if (got < 0) error = base->IDOS->IoErr() ? base->IDOS->IoErr() : (LONG)ERROR_READ_PROTECTED;
    else if ((ULONG)got != *size) error = DTERROR_INVALID_DATA;
  }
  if (error) {
    base->IExec->FreeVec(*block);
    *block = nullptr;
  }
  return error;
}

// The name of the document's file, whose folder holds the images it names, into path: the
// name its handle was opened by, when the object bears that file's name (DTA_Name, with or
// without folders). A document read under another name (standard input spooled to a
// temporary file, say) reads no files beside it: NULL.
const char *document_file(ClassBase *base, Object *o, BPTR file, char (&path)[4096]) {
  IPTR name = 0;
  base->IDataTypes->GetDTAttrs(o, DTA_Name, &name, TAG_END);
  if (!name || !base->IDOS->NameFromFH(file, path, sizeof path)) return nullptr;
  auto last = [](const char *s) {
    const char *slash = std::strrchr(s, '/');
    return slash ? slash + 1 : s;
  };
  return std::strcmp(last(reinterpret_cast<const char *>(name)), last(path)) == 0 ? path : nullptr;
}

// Reads the whole file and turns it into records; returns 0 or the error number.
LONG load(ClassBase *base, Class *cl, Object *o, BPTR file) {
  char *block = nullptr;
  ULONG size = 0;
  if (LONG error = read_file(base, file, &block, &size)) return error;

  base->IExec->ObtainSemaphore(&parseLock);
  // A faithful drawing is read by the front end, which draws the whole of static SVG that it
  // can; the platform's drawing stays libsvgtiny's reading exactly.
  if (frame::faithful(base, cl, o)) {
    LONG width = 0, height = 0;
    char path[4096];
    LONG error = read_document(base, cl, o, block, size, &width, &height, document_file(base, o, file, path));
    base->IExec->FreeVec(block);
    if (!error) error = frame::setNominalSize(base, o, width, height);
    base->IExec->ReleaseSemaphore(&parseLock);
    return error;
  }
  struct svgtiny_diagram *diagram = svgtiny_create();
  if (!diagram) {
    base->IExec->ReleaseSemaphore(&parseLock);
    base->IExec->FreeVec(block);
    return ERROR_NO_FREE_STORE;
  }
  // A faithful drawing blends, so it takes the translucent parts of gradients as they are.
  const bool faithful = frame::faithful(base, cl, o);
  diagram->translucent_gradients = faithful;
  // It also takes a document's size from its viewBox where the size is missing or relative,
  // and maps the viewBox into the size as preserveAspectRatio says, rather than stretching it.
  diagram->root_viewport = faithful;
  svgtiny_code code = svgtiny_parse(diagram, block, size, "", 1000, 1000);
  base->IExec->FreeVec(block);
  if (code != svgtiny_OK) {
    svgtiny_free(diagram);
    base->IExec->ReleaseSemaphore(&parseLock);
    // Running out of memory is said as such, not as a document that cannot be read.
    return code == svgtiny_OUT_OF_MEMORY ? (LONG)ERROR_NO_FREE_STORE : (LONG)DTERROR_COULDNT_OPEN;
  }

  convert_diagram(base, cl, o, diagram, faithful);
  report_not_drawn(base, cl, o, diagram);
  LONG error = frame::setNominalSize(base, o, diagram->width, diagram->height);
  svgtiny_free(diagram);
  base->IExec->ReleaseSemaphore(&parseLock);
  return error;
}

}  // namespace

IPTR ClassDispatch(Class *cl, Object *o, Msg msg) {
  auto *base = reinterpret_cast<ClassBase *>(cl->cl_UserData);
  base->IExec->DebugPrintF("[svg.dt] Method ID %lx, Object %lx\n", (unsigned long)msg->MethodID,
                           (unsigned long)reinterpret_cast<IPTR>(o));
  if (msg->MethodID == OM_NEW)
    return frame::newLoadedObject(base, cl, o, msg, false,
                                  [&](Object *obj, IPTR handle) { return load(base, cl, obj, (BPTR)handle); });
  return base->IIntuition->IDoSuperMethodA(cl, o, msg);
}
