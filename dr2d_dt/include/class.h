// dr2d.datatype: its library base and its class dispatcher.
#pragma once
#include <exec/libraries.h>
#include <interfaces/datatypes.h>
#include <interfaces/dos.h>
#include <interfaces/exec.h>
#include <interfaces/graphics.h>
#include <interfaces/iffparse.h>
#include <interfaces/intuition.h>
#include <interfaces/utility.h>

// The dispatcher finds this base through the class's cl_UserData and makes its library calls
// through the interfaces held here, so that field must be set before the class gets its first
// message.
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
  struct IFFParseIFace *IIFFParse;
  struct Library *DOSBase;
  struct Library *UtilityBase;
  struct Library *IntuitionBase;
  struct Library *DataTypesBase;
  struct Library *GfxBase;
  struct Library *IFFParseBase;
  struct Library *SuperClassBase;
};

// OM_NEW creates the object and fills it from its IFF handle; every other method goes to the
// superclass unchanged.
IPTR ClassDispatch(Class *cl, Object *o, Msg msg);
