// DDTM_READRECORDS: the drawing's records handed to a caller's hook in order, each as the
// message it was added as, so that applications, tools and tests read a drawing through the
// class interface and never through the object's instance data.
#include "drawing.h"

IPTR readrecords(ClassBase *base, Class *cl, Object *o, struct ddtReadRecords *msg) {
  struct Hook *hook = msg->ddtrr_Hook;
  if (!hook || !hook->h_Entry) return 0;
  DrawingData *data = drawing_data(cl, o);
  IPTR count = 0;
  for (MinNode *n = base->IExec->GetHead(&data->dd_Objects); n; n = base->IExec->GetSucc(n)) {
    const auto *node = reinterpret_cast<const DrawObject *>(n);
    struct ddtRecord record = {};
    if (node->do_Kind == DRAWOBJ_ATTR) {
      record.ddtr_Method = DDTM_ADDATTR;
      record.ddtr_Attr = static_cast<const struct ddtAttr *>(node->do_Data);
    } else if (node->do_Kind == DRAWOBJ_POLY) {
      record.ddtr_Method = DDTM_ADDPOLY;
      record.ddtr_Polygon = static_cast<const struct ddtPolygon *>(node->do_Data);
    } else {
      continue;
    }
    count++;
    if (hook->h_Entry(hook, o, &record)) break;
  }
  return count;
}
