// The drawing model: records appended as copies into the object's pool, and the palette.
#include "chunks.h"
#include "drawing.h"

IPTR setsize(ClassBase *base, Class *cl, Object *o, struct ddtSize *msg) {
  DrawingData *data = drawing_data(cl, o);
  data->dd_Header.ddth_XLeft = msg->ddts_Left;
  data->dd_Header.ddth_YTop = msg->ddts_Top;
  data->dd_Header.ddth_XRight = msg->ddts_Right;
  data->dd_Header.ddth_YBot = msg->ddts_Bottom;
  return 0;
}

// Appends a copy of a message as a node of the given kind. A node or copy that the pool
// cannot supply leaves the record out and is counted (DDTA_Incomplete); the list never
// holds a node without its copy.
static void append_record(ClassBase *base, DrawingData *data, ULONG kind, const void *msg, ULONG size) {
  auto *node = data->dd_Pool ? static_cast<DrawObject *>(base->IExec->AllocPooled(data->dd_Pool, sizeof(DrawObject)))
                             : nullptr;
  APTR copy = node ? base->IExec->AllocPooled(data->dd_Pool, size) : nullptr;
  if (!copy) {  // a node without its copy stays unlinked in the pool until the pool goes
    data->dd_Lost++;
    return;
  }
  base->IExec->CopyMem(msg, copy, size);
  node->do_Kind = kind;
  node->do_Data = copy;
  base->IExec->AddTail(&data->dd_Objects, &node->do_Node);
}

IPTR addattr(ClassBase *base, Class *cl, Object *o, struct ddtAttr *msg) {
  append_record(base, drawing_data(cl, o), DRAWOBJ_ATTR, msg, sizeof(struct ddtAttr));
  return 0;
}

IPTR addpoly(ClassBase *base, Class *cl, Object *o, struct ddtPolygon *msg) {
  append_record(base, drawing_data(cl, o), DRAWOBJ_POLY, msg, sizeof(struct ddtPolygon));
  return 0;
}

LONG findcolour(const DrawingData *data, ULONG colour) {
  const UBYTE r = (colour >> 16) & 0xff, g = (colour >> 8) & 0xff, b = colour & 0xff;
  LONG found = -1;
  for (LONG i = 0; i < data->dd_NumColours; i++) {
    const UBYTE *e = data->dd_Palette[i];
    if (e[0] == r && e[1] == g && e[2] == b) found = i;  // the highest matching index wins
  }
  return found;
}

LONG addcolour(DrawingData *data, ULONG colour) {
  LONG index = findcolour(data, colour);
  if (index >= 0) return index;
  if (data->dd_NumColours > DRAWING_MAXCOLOURS - 1) return -1;
  UBYTE *e = data->dd_Palette[data->dd_NumColours];
  e[0] = (colour >> 16) & 0xff;
  e[1] = (colour >> 8) & 0xff;
  e[2] = colour & 0xff;
  return data->dd_NumColours++;
}

// The ATTR chunk that saves a colour record, with the colours looked up in the palette.
Dr2dAttr attr_for_colours(const DrawingData *data, ULONG outline, ULONG fill) {
  Dr2dAttr attr = {};
  attr.EdgeThick = 1.0f;
  if (fill != DRAWING_NOCOLOUR) {
    attr.FillType = 1;
    attr.FillValue = (UWORD)findcolour(data, fill);  // -1, not in the palette, becomes 0xFFFF
  }
  if (outline != DRAWING_NOCOLOUR) {
    attr.DashPattern = 1;
    attr.EdgeValue = (UWORD)findcolour(data, outline);
  }
  return attr;
}
