// svg.datatype's library: opens drawing.datatype and registers the public class
// "svg.datatype" on "drawing.datatype".
#include <libframe.h>
#include "class.h"

// Gives the library frame what it needs to run svg.datatype: the libraries to open and the order
// to close them in, and the hooks that make and free the class.
struct NewlibIFace *INewlib;

namespace {

// closeOrder names these rows by index, so adding or moving one also means changing that array and
// the count 6 in config.
const frame::PlatformLibrary<ClassBase> libraries[] = {
    {"dos.library", 52, FRAME_LIBRARY(b->DOSBase, b->IDOS)},
    {"utility.library", 52, FRAME_LIBRARY(b->UtilityBase, b->IUtility)},
    {"intuition.library", 52, FRAME_LIBRARY(b->IntuitionBase, b->IIntuition)},
    {"datatypes.library", 52, FRAME_LIBRARY(b->DataTypesBase, b->IDataTypes)},
    {"newlib.library", 52, FRAME_LIBRARY(b->NewlibBase, INewlib)},
    {"graphics.library", 52, FRAME_LIBRARY(b->GfxBase, b->IGraphics)},
};
// graphics, datatypes, intuition, utility, dos, newlib
const int closeOrder[] = {5, 3, 2, 1, 0, 4};


// Shared state is prepared first, since tasks can reach ClassDispatch once the class exists.
Class *initClass(ClassBase *base) {
  init_svg_class(base);
  return frame::initDTClass(base, "svg.datatype", ClassDispatch);
}
void removeClass(ClassBase *base) { frame::freeDTClass(base); }

const frame::LibraryConfig<ClassBase> config = {
    "svg.datatype", 6, "svg.datatype 53.6 (8.7.2021)\r\n", libraries, 6, closeOrder,
    nullptr, initClass, removeClass};
}  // namespace

DEFINE_CLASS_LIBRARY(ClassBase, config, "$VER: svg.datatype 53.6 (8.7.2021)")
