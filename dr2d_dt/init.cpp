// dr2d.datatype's library: opens drawing.datatype and registers the public class
// "dr2d.datatype" on "drawing.datatype".
#include <libframe.h>
#include "class.h"

namespace {

#define LIB(field, ifield) \
  [](ClassBase *b) -> struct Library *& { return b->field; }, \
  [](ClassBase *b) -> struct Interface *& { return reinterpret_cast<struct Interface *&>(b->ifield); }

const frame::PlatformLibrary<ClassBase> libraries[] = {
    {"dos.library", 52, LIB(DOSBase, IDOS)},
    {"utility.library", 52, LIB(UtilityBase, IUtility)},
    {"iffparse.library", 52, LIB(IFFParseBase, IIFFParse)},
    {"intuition.library", 52, LIB(IntuitionBase, IIntuition)},
    {"datatypes.library", 52, LIB(DataTypesBase, IDataTypes)},
    {"graphics.library", 52, LIB(GfxBase, IGraphics)},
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
