// datatypes.library's "main" interface: attributes of datatype objects, and making and
// disposing of them.
#include <host/host.h>
#include <interfaces/datatypes.h>
#include <interfaces/exec.h>
#include <intuition/intuition.h>

#include "datatypes/dtobject.h"
#include "exec/builtin.h"
#include "intuition/objects.h"
#include "utility/tag_walk.h"

namespace host::dt {
Object *NewDTObject(CONST_STRPTR name, const struct TagItem *tags);
}

namespace {

using namespace host::dt;

// Asks the object for each attribute of the list; ti_Data is where the answer goes.
ULONG GetDTAttrsA(struct Interface *, Object *o, const struct TagItem *tags) {
  if (!o) return 0;
  ULONG answered = 0;
  const struct TagItem *state = tags;
  while (const struct TagItem *t = host::detail::NextTag(&state)) {
    if (!t->ti_Data) continue;
    struct opGet m = {OM_GET, static_cast<ULONG>(t->ti_Tag), reinterpret_cast<IPTR *>(t->ti_Data)};
    if (host::intui::DoMethod(o, reinterpret_cast<Msg>(&m))) answered++;
  }
  return answered;
}

ULONG SetDTAttrsA(struct Interface *, Object *o, struct Window *win, struct Requester *req,
                  const struct TagItem *tags) {
  if (!o) return 0;
  struct GadgetInfo gi = {};
  struct opSet m = {OM_SET, const_cast<struct TagItem *>(tags), nullptr};
  if (win) {
    gi.gi_Window = win;
    gi.gi_Requester = req;
    gi.gi_RastPort = win->RPort;
    gi.gi_Layer = win->WLayer;
    m.ops_GInfo = &gi;
  }
  return static_cast<ULONG>(host::intui::DoMethod(o, reinterpret_cast<Msg>(&m)));
}

Object *NewDTObjectA(struct Interface *, CONST_STRPTR name, const struct TagItem *tags) {
  return NewDTObject(name, tags);
}

// The object closes its source as it goes; its class library is closed after it.
void DisposeDTObject(struct Interface *, Object *o) {
  if (!o) return;
  DTObjectData *d = DataOf(o);
  struct Library *classLibrary = d ? d->classLibrary : nullptr;
  host::intui::DisposeObject(o);
  if (classLibrary) host::Exec()->CloseLibrary(classLibrary);
}

}  // namespace

namespace host {

struct Interface *MakeDataTypesMain(struct Library *base) {
  auto *i = detail::NewInterface<DataTypesIFace>(base);
  i->v_GetDTAttrsA = GetDTAttrsA;
  i->v_SetDTAttrsA = SetDTAttrsA;
  i->v_NewDTObjectA = NewDTObjectA;
  i->v_DisposeDTObject = DisposeDTObject;
  return reinterpret_cast<struct Interface *>(i);
}

}  // namespace host
