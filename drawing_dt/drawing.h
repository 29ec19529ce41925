// The handlers of the drawing class, each taking the library base, the class, the object
// and the message, and the helpers they share.
#pragma once
#include <datatypes/datatypesclass.h>
#include "classbase.h"
#include "drawingdata.h"

namespace amiga {
struct RastPort;
struct IFFHandle;
}  // namespace amiga

inline ClassBase *class_base(Class *cl) { return reinterpret_cast<ClassBase *>(cl->cl_UserData); }

inline DrawingData *drawing_data(Class *cl, Object *o) {
  return static_cast<DrawingData *>(INST_DATA(cl, o));
}

// The model: appending records and the palette.
IPTR setsize(ClassBase *base, Class *cl, Object *o, struct ddtSize *msg);
IPTR addattr(ClassBase *base, Class *cl, Object *o, struct ddtAttr *msg);
IPTR addpoly(ClassBase *base, Class *cl, Object *o, struct ddtPolygon *msg);
// DDTM_READRECORDS: each record to the caller's hook, in order.
IPTR readrecords(ClassBase *base, Class *cl, Object *o, struct ddtReadRecords *msg);
// findcolour: the palette index of a colour, or -1. addcolour: adds a colour that is not
// in the palette yet while there is room (256 entries, a faithful drawing's 65535) and gives
// its index, or -1 when it is missing and the palette is full.
LONG findcolour(const DrawingData *data, ULONG colour);
LONG addcolour(ClassBase *base, DrawingData *data, ULONG colour);
// Palette entry i (red, green, blue), and the number of entries a save writes and uses.
const UBYTE *palette_entry(const DrawingData *data, LONG index);
LONG saved_colours(const DrawingData *data);
// The index a save gives a colour: its palette index, or, for a colour the full palette
// has no room for, the nearest palette colour (counted in dd_NumApproximated once per
// colour); 0xFFFF only when the palette is empty. forget_approximations ends a save's count.
LONG saved_colour_index(ClassBase *base, DrawingData *data, ULONG colour);
void forget_approximations(ClassBase *base, DrawingData *data);

// The walker: draws the records into rp, or saves them as chunks on iff.
LONG render_object(ClassBase *base, DrawingData *data, struct RastPort *rp, struct IFFHandle *iff);

// GM_RENDER, GM_LAYOUT, DTM_WRITE.
LONG render(ClassBase *base, Class *cl, Object *o, struct gpRender *msg);
ULONG layout(ClassBase *base, Class *cl, Object *o, struct gpLayout *msg);
ULONG write(ClassBase *base, Class *cl, Object *o, struct dtWrite *msg);

// DDTM_WRITESVG: the drawing as an SVG document. save_svg writes it faithful or the
// platform's way, write_svg as the object's DDTA_Faithful says.
ULONG save_svg(ClassBase *base, const DrawingData *data, bool faithful, BPTR file);
ULONG write_svg(ClassBase *base, Class *cl, Object *o, struct dtWrite *msg);

// The dispatcher and its attribute routines.
IPTR dispatch(Class *cl, Object *o, Msg msg);
ULONG getattr(Class *cl, Object *o, struct opGet *msg);
ULONG setattrs(Class *cl, Object *o, struct opSet *msg);

// Sends OM_NOTIFY to the object itself with the tag list given as "tag, data, ..., TAG_END";
// the tag items live on the caller's stack for the call.
template <class... A>
ULONG notifyAttrChanges(Class *cl, Object *o, struct GadgetInfo *ginfo, ULONG flags, A... tags) {
  auto *base = reinterpret_cast<ClassBase *>(cl->cl_UserData);
  amiga::TagArray list(tags...);
  struct opUpdate notify = {OM_NOTIFY, list.items, ginfo, flags};
  return (ULONG)base->IIntuition->IDoMethodA(o, reinterpret_cast<Msg>(&notify));
}
