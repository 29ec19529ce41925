// The library base of drawing.datatype: the interfaces its class code calls.
#pragma once
#include <exec/libraries.h>
#include <interfaces/datatypes.h>
#include <interfaces/dos.h>
#include <interfaces/elf.h>
#include <interfaces/exec.h>
#include <interfaces/graphics.h>
#include <interfaces/iffparse.h>
#include <interfaces/intuition.h>
#include <interfaces/layers.h>
#include <interfaces/newlib.h>
#include <interfaces/utility.h>

// Gathers in one record what the class code reaches at run time: the class itself, the library's
// segment list, and the interfaces with the library bases they belong to. The node comes first, so
// a pointer to this record also serves as a pointer to a struct Library. IExec has no base field
// beside it, and INewlib is a global outside the record.
struct ClassBase {
  struct Library libNode;
  UWORD Pad;
  Class *DTClass;
  BPTR SegList;
  APTR ElfHandle;
  struct ExecIFace *IExec;
  struct DOSIFace *IDOS;
  struct UtilityIFace *IUtility;
  struct IntuitionIFace *IIntuition;
  struct DataTypesIFace *IDataTypes;
  struct GraphicsIFace *IGraphics;
  struct LayersIFace *ILayers;
  struct IFFParseIFace *IIFFParse;
  struct ElfIFace *IElf;
  struct Library *DOSBase;
  struct Library *UtilityBase;
  struct Library *IntuitionBase;
  struct Library *DataTypesBase;
  struct Library *GfxBase;
  struct Library *LayersBase;
  struct Library *IFFParseBase;
  struct Library *ElfBase;
  struct Library *NewlibBase;
};

// The runtime library (maths and strings) of this library.
extern struct NewlibIFace *INewlib;
