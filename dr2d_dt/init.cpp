// dr2d.datatype's library: opens drawing.datatype and registers the public class
// "dr2d.datatype" on "drawing.datatype".
#include <libframe.h>
#include "class.h"

namespace {

// Constant tables and two small hooks are gathered in config and handed to DEFINE_CLASS_LIBRARY,
// so the libraries to open, the order to close them and the making and freeing of the class all
// hang on one ClassBase. The numbers in closeOrder are row indices into libraries, so adding or
// moving a row means changing closeOrder and the count 6 in config too.
const frame::PlatformLibrary<ClassBase> libraries[] = {
    {"dos.library", 52, FRAME_LIBRARY(b->DOSBase, b->IDOS)},
    {"utility.library", 52, FRAME_LIBRARY(b->UtilityBase, b->IUtility)},
    {"iffparse.library", 52, FRAME_LIBRARY(b->IFFParseBase, b->IIFFParse)},
    {"intuition.library", 52, FRAME_LIBRARY(b->IntuitionBase, b->IIntuition)},
    {"datatypes.library", 52, FRAME_LIBRARY(b->DataTypesBase, b->IDataTypes)},
    {"graphics.library", 52, FRAME_LIBRARY(b->GfxBase, b->IGraphics)},
};
// graphics, datatypes, iffparse, intuition, utility, dos
const int closeOrder[] = {5, 4, 2, 3, 1, 0};

Class *initClass(ClassBase *base) { return frame::initDTClass(base, "dr2d.datatype", ClassDispatch); }
void removeClass(ClassBase *base) { frame::freeDTClass(base); }

const frame::LibraryConfig<ClassBase> config = {
    "dr2d.datatype", 7, "dr2d.datatype 53.7 (8.7.2021)\r\n", libraries, 6, closeOrder,
    nullptr, initClass, removeClass};

}  // namespace

DEFINE_CLASS_LIBRARY(ClassBase, config, "$VER: dr2d.datatype 53.7 (8.7.2021)")
