// intuition.library's "main" interface: the object system.
#pragma once
#include <exec/interfaces.h>
#include <intuition/intuition.h>

struct IntuitionIFace {
  AMIGA_IFACE_BASE
  AMIGA_IFACE_FN(Class *, MakeClass,
                 (ClassID id, ClassID superId, Class *superPtr, ULONG instSize, ULONG flags),
                 (id, superId, superPtr, instSize, flags))
  AMIGA_IFACE_FN(void, AddClass, (Class * cl), (cl))
  AMIGA_IFACE_FN(BOOL, FreeClass, (Class * cl), (cl))
  AMIGA_IFACE_FN(Class *, FindClass, (ClassID id), (id))
  AMIGA_IFACE_FN(Object *, NewObjectA, (Class * cl, ClassID id, const struct TagItem *tags), (cl, id, tags))
  AMIGA_IFACE_FN(void, DisposeObject, (Object * o), (o))
  AMIGA_IFACE_FN(ULONG, SetAttrsA, (Object * o, const struct TagItem *tags), (o, tags))
  AMIGA_IFACE_FN(ULONG, GetAttr, (ULONG attr, Object *o, IPTR *storage), (attr, o, storage))
  AMIGA_IFACE_FN(IPTR, IDoMethodA, (Object * o, Msg msg), (o, msg))
  AMIGA_IFACE_FN(IPTR, IDoSuperMethodA, (Class * cl, Object *o, Msg msg), (cl, o, msg))
  AMIGA_IFACE_FN(IPTR, ICoerceMethodA, (Class * cl, Object *o, Msg msg), (cl, o, msg))
  AMIGA_IFACE_FN(struct RastPort *, ObtainGIRPort, (struct GadgetInfo * gi), (gi))
  AMIGA_IFACE_FN(void, ReleaseGIRPort, (struct RastPort * rp), (rp))

  template <class... A> Object *NewObject(Class *cl, ClassID id, A... tags) {
    amiga::TagArray t(tags...);
    return NewObjectA(cl, id, t.items);
  }
  template <class... A> ULONG SetAttrs(Object *o, A... tags) {
    amiga::TagArray t(tags...);
    return SetAttrsA(o, t.items);
  }
  // A message given as its slots: the method ID, then one pointer-sized value per field.
  template <class... A> IPTR IDoMethod(Object *o, ULONG methodId, A... fields) {
    IPTR slots[] = {methodId, amiga::to_iptr(fields)...};
    return IDoMethodA(o, reinterpret_cast<Msg>(slots));
  }
  IPTR ICoerceMethod(Class *cl, Object *o, ULONG methodId) {
    struct _Msg m = {methodId};
    return ICoerceMethodA(cl, o, &m);
  }
};
