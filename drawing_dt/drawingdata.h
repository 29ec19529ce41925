// The instance data of a drawing object and the nodes of its record list.
#pragma once
#include <datatypes/drawingclass.h>
#include <exec/lists.h>
#include <intuition/gadgetclass.h>

#define DRAWING_MAXCOLOURS 256

enum : ULONG { DRAWOBJ_ATTR = 1, DRAWOBJ_POLY = 2 };

struct DrawObject {
  struct MinNode do_Node;
  ULONG do_Kind;  // DRAWOBJ_ATTR or DRAWOBJ_POLY
  APTR do_Data;   // copy of the whole message: a ddtAttr or a ddtPolygon
};

struct DrawingData {
  struct IBox dd_Box;         // where the drawing is scaled into, from the last layout
  struct ddtHeader dd_Header; // bounds, from DDTM_SETSIZE
  struct MinList dd_Objects;  // DrawObject nodes, in the order they were added
  STRPTR dd_Name;             // the name given with DTA_Name; not owned
  APTR dd_Pool;               // every node and copy comes from here
  UBYTE dd_Palette[DRAWING_MAXCOLOURS][3];  // red, green, blue; filled by saving
  LONG dd_NumColours;
  BOOL dd_Faithful;           // DDTA_Faithful: draw and save as the document means it
  ULONG dd_Lost;              // records left out because the pool could not hold them
  BOOL dd_CutShort;           // DDTA_CutShort: the source ended before the drawing did
  STRPTR dd_NotDrawn;         // DDTA_NotDrawn: our copy, in the pool; NULL when all is drawn
  ULONG dd_DrawnCut;          // DDTA_DrawnCut: shapes the last draw cut short
  ULONG dd_DrawnCutPoints;    // DDTA_DrawnCutPoints: points of the largest of them
};
