// The dispatcher of the drawing class: creation and disposal, attributes, and the routing
// of layout, rendering, saving and the drawing methods to their handlers.
#include <dos/dos.h>
#include "drawing.h"

// The methods this class answers for DTA_Methods.
static const ULONG methods[] = {OM_NEW, OM_DISPOSE, OM_GET, OM_SET, OM_UPDATE, GM_LAYOUT, GM_RENDER, DTM_WRITE, ~0u};

// Answers 1 once the value is stored, and 0 for an attribute this class doesn't keep, leaving
// opg_Storage untouched; dispatch() takes that 0 as the sign to ask the superclass. Names, notes
// and the header go out as pointers to what the object holds, not as copies, so a caller must not
// use them after the object is disposed of.
ULONG getattr(Class *cl, Object *o, struct opGet *msg) {
  DrawingData *data = drawing_data(cl, o);
  IPTR value;
  switch (msg->opg_AttrID) {
    case DTA_Title:
    case DTA_Name:
    case DTA_ObjName: value = reinterpret_cast<IPTR>(data->dd_Name); break;
    case DTA_Methods: value = reinterpret_cast<IPTR>(methods); break;
    case DDTA_Header: value = reinterpret_cast<IPTR>(&data->dd_Header); break;
    case DDTA_Faithful: value = data->dd_Faithful; break;
    case DDTA_Incomplete: value = data->dd_Lost; break;
    case DDTA_CutShort: value = data->dd_CutShort; break;
    case DDTA_NotDrawn: value = reinterpret_cast<IPTR>(data->dd_NotDrawn); break;
    case DDTA_TextElements: value = data->dd_TextElements; break;
    case DDTA_TextGlyphs: value = data->dd_TextGlyphs; break;
    case DDTA_DrawnCut: value = data->dd_DrawnCut; break;
    case DDTA_DrawnCutPoints: value = data->dd_DrawnCutPoints; break;
    case DDTA_ColoursApproximated: value = data->dd_NumApproximated; break;
    case DDTA_Approximated: value = reinterpret_cast<IPTR>(data->dd_ApproximatedNote); break;
    default: return 0;
  }
  *msg->opg_Storage = value;
  return 1;
}

// Keeps a copy of the text in the pool (the pool frees it with the object); an empty text
// or none means everything is drawn.
static void set_not_drawn(ClassBase *base, DrawingData *data, CONST_STRPTR text) {
  // Cleared first, so that every early return below, a failed allocation included, reads as no
  // text instead of leaving the previous one in place. The previous copy itself stays in the pool
  // until disposal.
  data->dd_NotDrawn = nullptr;
  if (!text || !*text || !data->dd_Pool) return;
  ULONG length = 0;
  while (text[length]) length++;
  // One byte more than the length, for the terminating zero: "arc" takes 4 bytes.
  auto *copy = static_cast<STRPTR>(base->IExec->AllocPooled(data->dd_Pool, length + 1));
  if (!copy) return;
  base->IExec->CopyMem(text, copy, length + 1);
  data->dd_NotDrawn = copy;
}

// Returns how many tags it took, which om_set() uses to tell whether anything changed. A tag given
// twice counts twice and its last value stays. Tags not named here, such as DDTA_DrawnCut, are
// passed over without an error.
ULONG setattrs(Class *cl, Object *o, struct opSet *msg) {
  ClassBase *base = class_base(cl);
  DrawingData *data = drawing_data(cl, o);
  ULONG count = 0;
  struct TagItem *state = msg->ops_AttrList, *tag;
  while ((tag = base->IUtility->NextTagItem(&state))) {
    if (tag->ti_Tag == DTA_Name) {
      // Only the pointer is kept, so the caller's string has to stay valid for as long as the
      // object may be asked for its name.
      data->dd_Name = reinterpret_cast<STRPTR>(tag->ti_Data);
      count++;
    } else if (tag->ti_Tag == DDTA_Faithful) {
      data->dd_Faithful = tag->ti_Data ? TRUE : FALSE;
      count++;
    } else if (tag->ti_Tag == DDTA_CutShort) {
      data->dd_CutShort = tag->ti_Data ? TRUE : FALSE;
      count++;
    } else if (tag->ti_Tag == DDTA_NotDrawn) {
      // The copy needs dd_Pool, so this tag has an effect only once the pool exists.
      set_not_drawn(base, data, reinterpret_cast<CONST_STRPTR>(tag->ti_Data));
      count++;
    } else if (tag->ti_Tag == DDTA_TextElements) {
      data->dd_TextElements = tag->ti_Data;
      count++;
    } else if (tag->ti_Tag == DDTA_TextGlyphs) {
      data->dd_TextGlyphs = tag->ti_Data;
      count++;
    }
  }
  return count;
}

static IPTR om_new(ClassBase *base, Class *cl, Object *o, struct opSet *msg) {
  // During OM_NEW, o is not yet an object of this class; the instance data can be reached only
  // through the object the superclass returns.
  Object *obj = reinterpret_cast<Object *>(base->IIntuition->IDoSuperMethodA(cl, o, reinterpret_cast<Msg>(msg)));
  if (!obj) return 0;
  DrawingData *data = drawing_data(cl, obj);
  // A list header of zeros is not an empty Exec list, so it must be set up before the first record
  // is added.
  base->IExec->NewMinList(&data->dd_Objects);
  data->dd_Pool = base->IExec->AllocSysObjectTags(ASOT_MEMPOOL, ASOPOOL_MFlags, MEMF_PRIVATE | MEMF_CLEAR,
                                                   ASOPOOL_Puddle, 4096, ASOPOOL_Threshold, 32, TAG_END);
  // OM_DISPOSE is coerced to cl instead of being sent to the object's own class: that may be a
  // subclass which has not set up its part yet. om_dispose() copes with the missing pool.
  if (!data->dd_Pool) {
    // Without a pool the object could hold no record: give up now rather than later.
    base->IIntuition->ICoerceMethod(cl, obj, OM_DISPOSE);
    // Set after the disposal, so that nothing done while disposing can replace the error code.
    base->IDOS->SetIoErr(ERROR_NO_FREE_STORE);
    return 0;
  }
  // Must follow the creation of the pool, because a DDTA_NotDrawn among the creation tags is
  // copied into it.
  setattrs(cl, obj, msg);
  return reinterpret_cast<IPTR>(obj);
}

// The pool goes first, while the instance data that points to it still exists; the superclass call
// then frees the object itself. Records and copied texts need no freeing one by one, as they lie
// in the pool.
static IPTR om_dispose(ClassBase *base, Class *cl, Object *o, Msg msg) {
  DrawingData *data = drawing_data(cl, o);
  if (data->dd_Pool) base->IExec->FreeSysObject(ASOT_MEMPOOL, data->dd_Pool);
  data->dd_Pool = nullptr;
  return base->IIntuition->IDoSuperMethodA(cl, o, msg);
}

// OM_SET and OM_UPDATE: a direct instance redraws itself after a change and passes an
// update on to its own notification.
static IPTR om_set(ClassBase *base, Class *cl, Object *o, struct opSet *msg) {
  // The tags handled here and the superclass's answer are added up, so a change on either side
  // makes the sum nonzero and leads to a redraw.
  IPTR result = setattrs(cl, o, msg);
  result += base->IIntuition->IDoSuperMethodA(cl, o, reinterpret_cast<Msg>(msg));
  if (!result) return 0;
  // For an instance of a subclass the nonzero result is handed back, leaving the redraw to that
  // subclass, which may have changes of its own to apply first.
  if (OCLASS(o) != cl) return result;

  // Without a RastPort, as when the object is in no window and there is no GadgetInfo, the redraw
  // is skipped but the notification below still goes out. A port obtained here must be released
  // again.
  if (struct RastPort *rp = base->IIntuition->ObtainGIRPort(msg->ops_GInfo)) {
    struct gpRender redraw = {GM_RENDER, msg->ops_GInfo, rp, GREDRAW_REDRAW};
    base->IIntuition->IDoMethodA(o, reinterpret_cast<Msg>(&redraw));
    base->IIntuition->ReleaseGIRPort(rp);
  }
  if (msg->MethodID == OM_UPDATE) {
    auto *update = reinterpret_cast<struct opUpdate *>(msg);
    struct opUpdate notify = {OM_NOTIFY, update->opu_AttrList, update->opu_GInfo, 0};
    base->IIntuition->IDoMethodA(o, reinterpret_cast<Msg>(&notify));
  }
  // The redraw has been dealt with above, so the caller is not asked for another.
  return 0;
}

// Listeners hear DTA_Busy before any layout work starts, with GA_ID telling them which gadget it
// is. The superclass lays out next, before layout() does this class's share, and the two results
// are added.
static IPTR gm_layout(ClassBase *base, Class *cl, Object *o, struct gpLayout *msg) {
  notifyAttrChanges(cl, o, msg->gpl_GInfo, 0, GA_ID, G(o)->GadgetID, DTA_Busy, TRUE, TAG_END);
  IPTR result = base->IIntuition->IDoSuperMethodA(cl, o, reinterpret_cast<Msg>(msg));
  return result + layout(base, cl, o, msg);
}

IPTR dispatch(Class *cl, Object *o, Msg msg) {
  ClassBase *base = class_base(cl);
  switch (msg->MethodID) {
    case OM_NEW: return om_new(base, cl, o, reinterpret_cast<struct opSet *>(msg));
    case OM_DISPOSE: return om_dispose(base, cl, o, msg);
    case OM_SET:
    case OM_UPDATE: return om_set(base, cl, o, reinterpret_cast<struct opSet *>(msg));
    case OM_GET: {
      // Attributes kept here win over the superclass's; it is asked only when getattr() answers 0.
      if (ULONG answered = getattr(cl, o, reinterpret_cast<struct opGet *>(msg))) return answered;
      return base->IIntuition->IDoSuperMethodA(cl, o, msg);
    }
    case GM_RENDER: return (IPTR)render(base, cl, o, reinterpret_cast<struct gpRender *>(msg));
    case GM_LAYOUT: return gm_layout(base, cl, o, reinterpret_cast<struct gpLayout *>(msg));
    case DTM_WRITE: return write(base, cl, o, reinterpret_cast<struct dtWrite *>(msg));
    case DDTM_WRITESVG: return write_svg(base, cl, o, reinterpret_cast<struct dtWrite *>(msg));
    case DDTM_ADDATTR: return addattr(base, cl, o, reinterpret_cast<struct ddtAttr *>(msg));
    case DDTM_ADDPOLY: return addpoly(base, cl, o, reinterpret_cast<struct ddtPolygon *>(msg));
    case DDTM_SETSIZE: return setsize(base, cl, o, reinterpret_cast<struct ddtSize *>(msg));
    case DDTM_READRECORDS: return readrecords(base, cl, o, reinterpret_cast<struct ddtReadRecords *>(msg));
    default: return base->IIntuition->IDoSuperMethodA(cl, o, msg);
  }
}
