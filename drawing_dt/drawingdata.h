// The instance data of a drawing object and the nodes of its record list.
#pragma once
#include <datatypes/drawingclass.h>
#include <exec/lists.h>
#include <intuition/gadgetclass.h>

#define DRAWING_MAXCOLOURS 256
// A faithful drawing's palette grows past DRAWING_MAXCOLOURS to as many colours as DR2D's
// 16-bit indices can name, 0xFFFF aside: that index stays "not in the palette", as files
// of 256 colours or fewer have always used it.
#define DRAWING_MAXFAITHFULCOLOURS 65535

enum : ULONG { DRAWOBJ_ATTR = 1, DRAWOBJ_POLY = 2 };

struct DrawObject {
  struct MinNode do_Node;
  ULONG do_Kind;  // DRAWOBJ_ATTR or DRAWOBJ_POLY
  APTR do_Data;   // copy of the whole message: a ddtAttr or a ddtPolygon
};

// Colours (their low 24 bits) and palette indices, hashed; kept in the object's pool.
struct ColourSlot {
  ULONG cs_Key;    // 0x1000000 | colour, 0 for a free slot
  ULONG cs_Index;
};
struct ColourMap {
  struct ColourSlot *cm_Slots;
  ULONG cm_Size;   // slots, a power of two, or 0 before the first insert
  ULONG cm_Count;  // slots in use
};

struct DrawingData {
  struct IBox dd_Box;         // where the drawing is scaled into, from the last layout
  struct ddtHeader dd_Header; // bounds, from DDTM_SETSIZE
  struct MinList dd_Objects;  // DrawObject nodes, in the order they were added
  STRPTR dd_Name;             // the name given with DTA_Name; not owned
  APTR dd_Pool;               // every node and copy comes from here
  UBYTE dd_Palette[DRAWING_MAXCOLOURS][3];  // red, green, blue; filled by saving
  LONG dd_NumColours;         // entries in dd_Palette and, past 256, dd_MoreColours
  BOOL dd_Faithful;           // DDTA_Faithful: draw and save as the document means it
  ULONG dd_Lost;              // records left out because the pool could not hold them
  BOOL dd_CutShort;           // DDTA_CutShort: the source ended before the drawing did
  ULONG dd_TextElements, dd_TextGlyphs;  // DDTA_TextElements, DDTA_TextGlyphs
  STRPTR dd_NotDrawn;         // DDTA_NotDrawn: our copy, in the pool; NULL when all is drawn
  ULONG dd_DrawnCut;          // DDTA_DrawnCut: shapes the last draw cut short
  ULONG dd_DrawnCutPoints;    // DDTA_DrawnCutPoints: points of the largest of them
  // A faithful save's palette entries past the first DRAWING_MAXCOLOURS, in the pool.
  UBYTE (*dd_MoreColours)[3];
  ULONG dd_MoreRoom;          // entries dd_MoreColours can hold
  // Faithful saves look colours up here: palette entries 0 to dd_Indexed - 1, each colour
  // at its highest index.
  struct ColourMap dd_ColourIndex;
  LONG dd_Indexed;
  // One save: the colours saved as their nearest palette colour, and their count
  // (DDTA_ColoursApproximated, kept after the save).
  struct ColourMap dd_Approximated;
  ULONG dd_NumApproximated;
  // One save of a large palette: the palette indices sorted by cells of 16 x 16 x 16
  // colours (dd_NearCells[c] to dd_NearCells[c + 1] in dd_NearEntries), for finding nearest
  // colours without a scan of the whole palette; in the pool, given back after the save.
  // The last save as DR2D: gradients saved as the nearest DR2D can hold, groups whose
  // opacity went into their shapes, and DDTA_Approximated's text about them (NULL: none).
  ULONG dd_GradientsApproximated;
  ULONG dd_ShapesBanded;      // of the shapes those gradients fill, those cut into bands
  ULONG dd_GroupsFolded;
  ULONG dd_PatternsApproximated;  // patterns saved as the colour that stands for them
  ULONG dd_FiltersLeftOut;    // filters whose content was saved unfiltered
  ULONG dd_MasksLeft;         // masks left out, their content saved unmasked
  ULONG dd_OutlinesUnclipped; // outlines inside clips, saved whole
  ULONG dd_ImagesApproximated;  // images saved as rectangles of their average colour
  char dd_ApproximatedText[128];
  STRPTR dd_ApproximatedNote;
  ULONG *dd_NearCells;
  UWORD *dd_NearEntries;
  LONG dd_NearCount;
};
