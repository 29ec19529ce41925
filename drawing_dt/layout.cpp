// Layout: the drawing takes the gadget's domain as its box, draws itself at the first
// layout, and tells the application that it is ready.
#include "drawing.h"

ULONG layout(ClassBase *base, Class *cl, Object *o, struct gpLayout *msg) {
  DrawingData *data = drawing_data(cl, o);
  struct IBox *domain = nullptr;
  if (base->IDataTypes->GetDTAttrs(o, DTA_Domain, &domain, TAG_END) != 1 || !domain) return 0;
  data->dd_Box = *domain;

  auto *si = static_cast<struct DTSpecialInfo *>(G(o)->SpecialInfo);
  base->IExec->ObtainSemaphore(&si->si_Lock);
  ULONG total = si->si_TotVert;
  if (msg->gpl_Initial) {
    if (struct RastPort *rp = base->IIntuition->ObtainGIRPort(msg->gpl_GInfo)) {
      struct gpRender draw = {GM_RENDER, msg->gpl_GInfo, rp, GREDRAW_REDRAW};
      base->IIntuition->IDoMethodA(o, reinterpret_cast<Msg>(&draw));
      base->IIntuition->ReleaseGIRPort(rp);
    }
  }
  base->IExec->ReleaseSemaphore(&si->si_Lock);

  notifyAttrChanges(cl, o, msg->gpl_GInfo, 0, GA_ID, G(o)->GadgetID, DTA_Title, data->dd_Name,
                    DTA_Busy, FALSE, DTA_Sync, TRUE, TAG_END);
  return total;
}
