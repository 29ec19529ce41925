// intuition.library's "main" interface: the object system.
#pragma once
#include <exec/interfaces.h>
#include <intuition/intuition.h>

namespace amiga {

struct IntuitionIFace {
  AMIGA_IFACE_BASE
  // Creates a class with its public ID (or NULL for a private one), built on a superclass given by ID or pointer, with instSize bytes of instance data.
  AMIGA_IFACE_FN(Class *, MakeClass,
                 (ClassID id, ClassID superId, Class *superPtr, ULONG instSize, ULONG flags),
                 (id, superId, superPtr, instSize, flags))
  // Makes a class public, so NewObject can find it by its ID.
  AMIGA_IFACE_FN(void, AddClass, (Class * cl), (cl))
  // Frees a class; FALSE while objects of it remain.
  AMIGA_IFACE_FN(BOOL, FreeClass, (Class * cl), (cl))
  // The public class of that ID, or NULL.
  AMIGA_IFACE_FN(Class *, FindClass, (ClassID id), (id))
  // Creates an object of a class (given by pointer, or by public ID when cl is NULL) with attributes from tags; NULL on failure.
  AMIGA_IFACE_FN(Object *, NewObjectA, (Class * cl, ClassID id, const struct TagItem *tags), (cl, id, tags))
  // Disposes of an object (OM_DISPOSE).
  AMIGA_IFACE_FN(void, DisposeObject, (Object * o), (o))
  // Sets an object's attributes (OM_SET); returns nonzero when it needs redrawing.
  AMIGA_IFACE_FN(ULONG, SetAttrsA, (Object * o, const struct TagItem *tags), (o, tags))
  // Reads one attribute of an object into storage (OM_GET); 0 when the object does not know it.
  AMIGA_IFACE_FN(ULONG, GetAttr, (ULONG attr, Object *o, IPTR *storage), (attr, o, storage))
  // Sends a method message to an object (through its class's dispatcher); the method's result.
  AMIGA_IFACE_FN(IPTR, IDoMethodA, (Object * o, Msg msg), (o, msg))
  // Sends a method message to an object as its superclass of cl would see it.
  AMIGA_IFACE_FN(IPTR, IDoSuperMethodA, (Class * cl, Object *o, Msg msg), (cl, o, msg))
  // Sends a method message to an object as class cl would see it.
  AMIGA_IFACE_FN(IPTR, ICoerceMethodA, (Class * cl, Object *o, Msg msg), (cl, o, msg))
  // A RastPort to draw into the gadget described by a GadgetInfo, or NULL; release it with ReleaseGIRPort.
  AMIGA_IFACE_FN(struct RastPort *, ObtainGIRPort, (struct GadgetInfo * gi), (gi))
  // Gives back a RastPort from ObtainGIRPort.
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

}  // namespace amiga
