// svg.datatype's class: an SVG document, parsed with libsvgtiny, becomes the records of
// the drawing class. Everything else is the drawing class's.
#include "class.h"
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
// colours whenever it differs from the width in force (1, a hairline, at the start), and its
// stroke and fill opacity, as an opacity record whenever they differ from those in force
// (opaque at the start); and its bounds are the document's unrounded size.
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

// libsvgtiny's libraries (libdom, libwapcaplet's interned strings) keep process-wide
// state without locks of their own, so one parse runs at a time.
static struct SignalSemaphore parseLock;

void init_svg_class(ClassBase *base) { base->IExec->InitSemaphore(&parseLock); }

namespace {

// Reads the whole file and turns it into records; returns 0 or the error number.
LONG load(ClassBase *base, Class *cl, Object *o, BPTR file) {
  struct ExamineData *exam = base->IDOS->ExamineObjectTags(EX_FileHandleInput, file, TAG_END);
  if (!exam) return ERROR_NO_FREE_STORE;
  const ULONG size = (ULONG)(exam->FileSize & 0xffffffffu);
  base->IDOS->FreeDosObject(DOS_EXAMINEDATA, exam);
  if (size == 0) return DTERROR_COULDNT_OPEN;  // an empty file is no SVG document

  auto *block = static_cast<char *>(base->IExec->AllocVecTags(size, AVT_ClearWithValue, 0, TAG_END));
  if (!block) return ERROR_NO_FREE_STORE;
  base->IDOS->ChangeFilePosition(file, 0, OFFSET_BEGINNING);
  base->IDOS->Read(file, block, (LONG)size);

  base->IExec->ObtainSemaphore(&parseLock);
  struct svgtiny_diagram *diagram = svgtiny_create();
  if (!diagram) {
    base->IExec->ReleaseSemaphore(&parseLock);
    base->IExec->FreeVec(block);
    return ERROR_NO_FREE_STORE;
  }
  // A faithful drawing blends, so it takes the translucent parts of gradients as they are.
  const bool faithful = frame::faithful(base, cl, o);
  diagram->translucent_gradients = faithful;
  svgtiny_code code = svgtiny_parse(diagram, block, size, "", 1000, 1000);
  base->IExec->FreeVec(block);
  if (code != svgtiny_OK) {
    svgtiny_free(diagram);
    base->IExec->ReleaseSemaphore(&parseLock);
    // Running out of memory is said as such, not as a document that cannot be read.
    return code == svgtiny_OUT_OF_MEMORY ? (LONG)ERROR_NO_FREE_STORE : (LONG)DTERROR_COULDNT_OPEN;
  }

  convert_diagram(base, cl, o, diagram, faithful);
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
