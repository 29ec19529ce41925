// "datatypesclass": the root class of every datatype object, on gadgetclass. It keeps the
// object's source, name, nominal size and domain, and passes notifications to the
// application.
#include <cstdlib>
#include <host/host.h>
#include <interfaces/exec.h>
#include <intuition/intuition.h>

#include "datatypes/dtobject.h"
#include "intuition/objects.h"
#include "utility/tag_walk.h"

namespace host::dt {

void Notify(Object *o, const struct opUpdate *m);
void ForgetNotifications(Object *o);

namespace {

using host::intui::Dispatch;

DTObjectData *Data(Class *cl, Object *o) { return static_cast<DTObjectData *>(INST_DATA(cl, o)); }

// Attributes taken at OM_NEW, OM_SET and OM_UPDATE. None of them changes what the
// gadget shows, so nothing is counted.
void SetAttrs(DTObjectData *d, const struct TagItem *tags, bool initial) {
  const struct TagItem *state = tags;
  while (const struct TagItem *t = host::detail::NextTag(&state)) {
    switch (t->ti_Tag) {
      case DTA_SourceType:
        if (initial) d->sourceType = static_cast<ULONG>(t->ti_Data);
        break;
      case DTA_Handle:
        if (initial) d->handle = t->ti_Data;
        break;
      case DTA_Name:
        d->name = reinterpret_cast<STRPTR>(t->ti_Data);
        break;
      case DTA_NominalHoriz:
        d->nominalHoriz = static_cast<LONG>(t->ti_Data);
        break;
      case DTA_NominalVert:
        d->nominalVert = static_cast<LONG>(t->ti_Data);
        break;
      case DTA_TotalVert:
        d->si.si_TotVert = static_cast<LONG>(t->ti_Data);
        break;
      case DTA_TotalHoriz:
        d->si.si_TotHoriz = static_cast<LONG>(t->ti_Data);
        break;
      default:
        // DTA_ErrorLevel and DTA_ErrorNumber carry the addresses of the sender's status
        // variables; this class has no error to report, so they stay untouched.
        break;
    }
  }
}

IPTR New(Class *cl, Object *o, struct opSet *m) {
  IPTR obj = Dispatch(cl->cl_Super, o, reinterpret_cast<Msg>(m));
  if (!obj) return 0;
  Object *self = reinterpret_cast<Object *>(obj);
  DTObjectData *d = Data(cl, self);
  host::Exec()->InitSemaphore(&d->si.si_Lock);
  G(self)->SpecialInfo = &d->si;
  d->sourceType = DTST_RAM;
  SetAttrs(d, m->ops_AttrList, true);
  ForgetNotifications(self);  // an earlier object may have had this address
  return obj;
}

IPTR Dispose(Class *cl, Object *o, Msg msg) {
  DTObjectData *d = Data(cl, o);
  CloseSource(d->ownedKind, d->ownedHandle);
  d->ownedKind = SourceKind::None;
  char *name = d->ownedName;  // the object's classes may hold it as their name until freed
  IPTR result = Dispatch(cl->cl_Super, o, msg);
  std::free(name);
  return result;
}

IPTR Get(Class *cl, Object *o, struct opGet *m) {
  DTObjectData *d = Data(cl, o);
  IPTR v;
  switch (m->opg_AttrID) {
    case DTA_SourceType: v = d->sourceType; break;
    case DTA_Handle: v = d->handle; break;
    case DTA_Name:
    case DTA_ObjName:
    case DTA_Title: v = reinterpret_cast<IPTR>(d->name); break;
    case DTA_NominalHoriz: v = static_cast<IPTR>(d->nominalHoriz); break;
    case DTA_NominalVert: v = static_cast<IPTR>(d->nominalVert); break;
    case DTA_TopVert: v = static_cast<IPTR>(d->si.si_TopVert); break;
    case DTA_VisibleVert: v = static_cast<IPTR>(d->si.si_VisVert); break;
    case DTA_TotalVert: v = static_cast<IPTR>(d->si.si_TotVert); break;
    case DTA_TopHoriz: v = static_cast<IPTR>(d->si.si_TopHoriz); break;
    case DTA_VisibleHoriz: v = static_cast<IPTR>(d->si.si_VisHoriz); break;
    case DTA_TotalHoriz: v = static_cast<IPTR>(d->si.si_TotHoriz); break;
    case DTA_Domain:
      if (!d->domainSet) return 0;  // no box before the first layout
      v = reinterpret_cast<IPTR>(&d->domain);
      break;
    default:
      return Dispatch(cl->cl_Super, o, reinterpret_cast<Msg>(m));
  }
  *m->opg_Storage = v;
  return 1;
}

// The box the gadget covers: its own when it has a size, else the window's inner area.
struct IBox DomainOf(Object *o, const struct GadgetInfo *gi) {
  const struct Gadget *g = G(o);
  struct IBox box = {g->LeftEdge, g->TopEdge, g->Width, g->Height};
  if ((g->Width > 0 && g->Height > 0) || !gi) return box;
  if (gi->gi_Domain.Width > 0 && gi->gi_Domain.Height > 0) return gi->gi_Domain;
  if (const struct Window *w = gi->gi_Window) {
    box.Left = w->BorderLeft;
    box.Top = w->BorderTop;
    box.Width = static_cast<WORD>(w->Width - w->BorderLeft - w->BorderRight);
    box.Height = static_cast<WORD>(w->Height - w->BorderTop - w->BorderBottom);
  }
  return box;
}

IPTR Layout(Class *cl, Object *o, struct gpLayout *m) {
  DTObjectData *d = Data(cl, o);
  ExecIFace *exec = host::Exec();
  exec->ObtainSemaphore(&d->si.si_Lock);
  d->domain = DomainOf(o, m->gpl_GInfo);
  d->domainSet = TRUE;
  d->si.si_VisVert = d->domain.Height;
  d->si.si_VisHoriz = d->domain.Width;
  exec->ReleaseSemaphore(&d->si.si_Lock);
  return 0;
}

}  // namespace

IPTR DataTypesClassDispatch(Class *cl, Object *o, Msg msg) {
  switch (msg->MethodID) {
    case OM_NEW:
      return New(cl, o, reinterpret_cast<struct opSet *>(msg));
    case OM_DISPOSE:
      return Dispose(cl, o, msg);
    case OM_GET:
      return Get(cl, o, reinterpret_cast<struct opGet *>(msg));
    case OM_SET:
    case OM_UPDATE:
      SetAttrs(Data(cl, o), reinterpret_cast<struct opSet *>(msg)->ops_AttrList, false);
      return Dispatch(cl->cl_Super, o, msg);
    case OM_NOTIFY:
      Notify(o, reinterpret_cast<struct opUpdate *>(msg));
      return 0;
    case GM_LAYOUT:
      return Layout(cl, o, reinterpret_cast<struct gpLayout *>(msg));
    case GM_RENDER:
      return 0;  // the subclass draws
    default:
      return Dispatch(cl->cl_Super, o, msg);
  }
}

ULONG DataTypesClassInstSize() { return sizeof(DTObjectData); }

DTObjectData *DataOf(Object *o) {
  Class *cl = host::intui::DataTypesClass();
  return host::intui::IsInstanceOf(o, cl) ? Data(cl, o) : nullptr;
}

}  // namespace host::dt
