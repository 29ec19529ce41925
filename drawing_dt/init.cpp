// drawing.datatype's library: opens the platform libraries its class uses and registers
// the public class "drawing.datatype" on "datatypesclass".
#include <libframe.h>
#include "drawing.h"

struct NewlibIFace *INewlib;

namespace {

const frame::PlatformLibrary<ClassBase> libraries[] = {
    {"intuition.library", 52, FRAME_LIBRARY(b->IntuitionBase, b->IIntuition)},
    {"graphics.library", 52, FRAME_LIBRARY(b->GfxBase, b->IGraphics)},
    {"layers.library", 52, FRAME_LIBRARY(b->LayersBase, b->ILayers)},
    {"dos.library", 52, FRAME_LIBRARY(b->DOSBase, b->IDOS)},
    {"utility.library", 52, FRAME_LIBRARY(b->UtilityBase, b->IUtility)},
    {"iffparse.library", 52, FRAME_LIBRARY(b->IFFParseBase, b->IIFFParse)},
    {"datatypes.library", 52, FRAME_LIBRARY(b->DataTypesBase, b->IDataTypes)},
    {"newlib.library", 52, FRAME_LIBRARY(b->NewlibBase, INewlib)},
    {"elf.library", 53, FRAME_LIBRARY(b->ElfBase, b->IElf)},
};
// datatypes, iffparse, utility, dos, layers, graphics, intuition, elf, newlib
const int closeOrder[] = {6, 5, 4, 3, 2, 1, 0, 8, 7};

// The ELF handle of the library's own segment list must be there; nothing uses it later.
bool findElfHandle(ClassBase *base) {
  base->IDOS->GetSegListInfoTags(base->SegList, GSLI_ElfHandle, &base->ElfHandle, TAG_END);
  return base->ElfHandle != nullptr;
}

Class *initClass(ClassBase *base) {
  Class *cl = base->IIntuition->MakeClass("drawing.datatype", DATATYPESCLASS, nullptr, sizeof(DrawingData), 0);
  if (cl) {
    cl->cl_UserData = reinterpret_cast<IPTR>(base);
    cl->cl_Dispatcher.h_Entry = reinterpret_cast<HOOKFUNC>(dispatch);
    base->IIntuition->AddClass(cl);
  }
  base->DTClass = cl;
  return cl;
}

void removeClass(ClassBase *base) { base->IIntuition->FreeClass(base->DTClass); }

const frame::LibraryConfig<ClassBase> config = {
    "drawing.datatype", 9, "drawing.datatype 53.9 (29.10.2022)\r\n", libraries, 9, closeOrder,
    findElfHandle, initClass, removeClass};

}  // namespace

DEFINE_CLASS_LIBRARY(ClassBase, config, "$VER: drawing.datatype 53.9 (29.10.2022)")
