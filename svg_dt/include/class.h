// svg.datatype: its library base and its class dispatcher.
#pragma once
#include <exec/libraries.h>
#include <interfaces/datatypes.h>
#include <interfaces/dos.h>
#include <interfaces/exec.h>
#include <interfaces/graphics.h>
#include <interfaces/intuition.h>
#include <interfaces/newlib.h>
#include <interfaces/utility.h>

struct ClassBase {
  struct Library libNode;
  UWORD Pad;
  Class *DTClass;
  BPTR SegList;
  struct ExecIFace *IExec;
  struct DOSIFace *IDOS;
  struct UtilityIFace *IUtility;
  struct IntuitionIFace *IIntuition;
  struct DataTypesIFace *IDataTypes;
  struct GraphicsIFace *IGraphics;
  struct Library *DOSBase;
  struct Library *UtilityBase;
  struct Library *IntuitionBase;
  struct Library *DataTypesBase;
  struct Library *GfxBase;
  struct Library *NewlibBase;
  struct Library *SuperClassBase;
};

extern struct NewlibIFace *INewlib;

IPTR ClassDispatch(Class *cl, Object *o, Msg msg);
// Prepares what the class shares between tasks; called once before the class is made.
void init_svg_class(ClassBase *base);

// The faithful reading (DDTA_Faithful): the document's bytes through the SVG front end, its
// records sent to the drawing class with IDoSuperMethodA, and what it does not draw as
// DDTA_NotDrawn and debug lines. Returns 0 or an error number; width and height get the
// document's size in whole units. The caller holds the parse lock.
// Images may be files of the folder of the document's file, name (NULL: none are read).
LONG read_document(ClassBase *base, Class *cl, Object *o, const char *data, size_t size, LONG *width, LONG *height,
                   const char *name = nullptr);

struct svgtiny_diagram;
// The conversion: the diagram's size, and for each shape its colours and path steps, sent
// to the drawing class with IDoSuperMethodA.
void convert_diagram(ClassBase *base, Class *cl, Object *o, const struct svgtiny_diagram *diagram,
                     bool widths = false);
