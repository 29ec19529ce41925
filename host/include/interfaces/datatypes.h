// datatypes.library's "main" interface.
#pragma once
#include <datatypes/datatypesclass.h>
#include <exec/interfaces.h>

namespace amiga {

struct Requester;

struct DataTypesIFace {
  AMIGA_IFACE_BASE
  // Reads attributes of a datatype object: each tag names an attribute and points to where its value goes; returns how many were read.
  AMIGA_IFACE_FN(ULONG, GetDTAttrsA, (Object * o, const struct TagItem *tags), (o, tags))
  // Sets attributes of a datatype object (window and requester may be NULL); returns nonzero when the object needs redrawing.
  AMIGA_IFACE_FN(ULONG, SetDTAttrsA,
                 (Object * o, struct Window *win, struct Requester *req, const struct TagItem *tags),
                 (o, win, req, tags))
  // Creates an object from a named file, recognising its kind by its contents.
  AMIGA_IFACE_FN(Object *, NewDTObjectA, (CONST_STRPTR name, const struct TagItem *tags), (name, tags))
  // Disposes of an object made by NewDTObject, with everything it holds.
  AMIGA_IFACE_FN(void, DisposeDTObject, (Object * o), (o))

  template <class... A> ULONG GetDTAttrs(Object *o, A... tags) {
    amiga::TagArray t(tags...);
    return GetDTAttrsA(o, t.items);
  }
  template <class... A> ULONG SetDTAttrs(Object *o, struct Window *win, struct Requester *req, A... tags) {
    amiga::TagArray t(tags...);
    return SetDTAttrsA(o, win, req, t.items);
  }
  template <class... A> Object *NewDTObject(CONST_STRPTR name, A... tags) {
    amiga::TagArray t(tags...);
    return NewDTObjectA(name, t.items);
  }
};

}  // namespace amiga
