// gadgetclass: its instance data is the Gadget record, at the start of the object.
#include <intuition/gadgetclass.h>

#include "intuition/objects.h"
#include "utility/tag_walk.h"

namespace host::intui {

namespace {

WORD *GeometryField(struct Gadget *g, Tag tag) {
  switch (tag) {
    case GA_Left: return &g->LeftEdge;
    case GA_Top: return &g->TopEdge;
    case GA_Width: return &g->Width;
    case GA_Height: return &g->Height;
    default: return nullptr;
  }
}

// Takes the gadget attributes of a tag list; returns how many changed the gadget's box.
ULONG SetGadgetAttrs(struct Gadget *g, const struct TagItem *tags) {
  ULONG changed = 0;
  const struct TagItem *state = tags;
  while (const struct TagItem *t = host::detail::NextTag(&state)) {
    if (WORD *field = GeometryField(g, t->ti_Tag)) {
      WORD v = static_cast<WORD>(t->ti_Data);
      if (*field != v) changed++;
      *field = v;
    } else if (t->ti_Tag == GA_ID) {
      g->GadgetID = static_cast<UWORD>(t->ti_Data);
    }
  }
  return changed;
}

IPTR GetGadgetAttr(Class *cl, Object *o, struct opGet *m) {
  struct Gadget *g = G(o);
  if (WORD *field = GeometryField(g, m->opg_AttrID)) {
    *m->opg_Storage = static_cast<IPTR>(static_cast<SIPTR>(*field));
    return 1;
  }
  if (m->opg_AttrID == GA_ID) {
    *m->opg_Storage = g->GadgetID;
    return 1;
  }
  return Dispatch(cl->cl_Super, o, reinterpret_cast<Msg>(m));
}

}  // namespace

IPTR GadgetClassDispatch(Class *cl, Object *o, Msg msg) {
  switch (msg->MethodID) {
    case OM_NEW: {
      IPTR obj = Dispatch(cl->cl_Super, o, msg);
      if (obj) SetGadgetAttrs(G(obj), reinterpret_cast<struct opSet *>(msg)->ops_AttrList);
      return obj;
    }
    case OM_SET:
    case OM_UPDATE:
      return SetGadgetAttrs(G(o), reinterpret_cast<struct opSet *>(msg)->ops_AttrList) +
             Dispatch(cl->cl_Super, o, msg);
    case OM_GET:
      return GetGadgetAttr(cl, o, reinterpret_cast<struct opGet *>(msg));
    case GM_HITTEST:
    case GM_RENDER:
    case GM_GOACTIVE:
    case GM_HANDLEINPUT:
    case GM_GOINACTIVE:
    case GM_HELPTEST:
    case GM_LAYOUT:
      return 0;  // a plain gadget has no look and takes no input
    default:
      return Dispatch(cl->cl_Super, o, msg);
  }
}

ULONG GadgetClassInstSize() { return sizeof(struct Gadget); }

}  // namespace host::intui
