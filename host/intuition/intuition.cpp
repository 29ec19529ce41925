// intuition.library's "main" interface: the object system's calls.
#include <host/host.h>
#include <interfaces/intuition.h>

#include "exec/builtin.h"
#include "intuition/objects.h"

namespace host::intui {
// objects.h does not declare these three, so the wrappers below need them here. Keep each
// signature in step with its definition.
Class *MakeClass(ClassID id, ClassID superId, Class *superPtr, ULONG instSize, ULONG flags);
void AddClass(Class *cl);
BOOL FreeClass(Class *cl);
}  // namespace host::intui

namespace {

using namespace host::intui;

// The leading Interface pointer is what a call through the interface table passes first. The
// host's own functions take no such argument, so each wrapper drops it.
Class *I_MakeClass(struct Interface *, ClassID id, ClassID superId, Class *superPtr, ULONG instSize, ULONG flags) {
  return MakeClass(id, superId, superPtr, instSize, flags);
}
void I_AddClass(struct Interface *, Class *cl) { AddClass(cl); }
BOOL I_FreeClass(struct Interface *, Class *cl) { return FreeClass(cl); }
Class *I_FindClass(struct Interface *, ClassID id) { return FindPublicClass(id); }

Object *I_NewObjectA(struct Interface *, Class *cl, ClassID id, const struct TagItem *tags) {
  return NewObject(cl, id, tags);
}
void I_DisposeObject(struct Interface *, Object *o) { DisposeObject(o); }

// The message lives on the stack, so it is valid only until DoMethod returns. The result is
// whatever the class chain adds up: moving a gadget's GA_Left from 0 to 10 and setting GA_ID
// counts 1, plus the superclass's answer.
ULONG I_SetAttrsA(struct Interface *, Object *o, const struct TagItem *tags) {
  struct opSet m = {OM_SET, const_cast<struct TagItem *>(tags), nullptr};
  return static_cast<ULONG>(DoMethod(o, reinterpret_cast<Msg>(&m)));
}

// The value travels through storage, and the return value only tells whether a class knew the
// attribute; gadgetclass answers 1 for its own and asks its superclass about others.
ULONG I_GetAttr(struct Interface *, ULONG attr, Object *o, IPTR *storage) {
  struct opGet m = {OM_GET, attr, storage};
  return static_cast<ULONG>(DoMethod(o, reinterpret_cast<Msg>(&m)));
}

IPTR I_IDoMethodA(struct Interface *, Object *o, Msg msg) { return DoMethod(o, msg); }
// Dispatch starts above cl, not above the object's own class. A dispatcher must therefore pass the
// cl it was called with, or a subclass's object could land in the same dispatcher again.
IPTR I_IDoSuperMethodA(struct Interface *, Class *cl, Object *o, Msg msg) {
  return cl ? Dispatch(cl->cl_Super, o, msg) : 0;
}
// Starts at cl itself, whatever the object's own class is; Dispatch answers 0 for a null cl.
IPTR I_ICoerceMethodA(struct Interface *, Class *cl, Object *o, Msg msg) { return Dispatch(cl, o, msg); }

// A GadgetInfo stands for a window: draw into its RastPort, or the window's.
struct RastPort *I_ObtainGIRPort(struct Interface *, struct GadgetInfo *gi) {
  // The result can be null, with no GadgetInfo or with neither a RastPort nor a window in it, so
  // check it before drawing.
  if (!gi) return nullptr;
  if (gi->gi_RastPort) return gi->gi_RastPort;
  return gi->gi_Window ? gi->gi_Window->RPort : nullptr;
}
// Nothing to undo: obtaining hands out an existing RastPort without allocating or locking.
void I_ReleaseGIRPort(struct Interface *, struct RastPort *) {}

}  // namespace

namespace host {

struct Interface *MakeIntuitionMain(struct Library *base) {
  auto *i = detail::NewInterface<IntuitionIFace>(base);
  i->v_MakeClass = I_MakeClass;
  i->v_AddClass = I_AddClass;
  i->v_FreeClass = I_FreeClass;
  i->v_FindClass = I_FindClass;
  i->v_NewObjectA = I_NewObjectA;
  i->v_DisposeObject = I_DisposeObject;
  i->v_SetAttrsA = I_SetAttrsA;
  i->v_GetAttr = I_GetAttr;
  i->v_IDoMethodA = I_IDoMethodA;
  i->v_IDoSuperMethodA = I_IDoSuperMethodA;
  i->v_ICoerceMethodA = I_ICoerceMethodA;
  i->v_ObtainGIRPort = I_ObtainGIRPort;
  i->v_ReleaseGIRPort = I_ReleaseGIRPort;
  return reinterpret_cast<struct Interface *>(i);
}

}  // namespace host
