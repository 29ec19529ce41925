// The public headers of the platform API beside X11's in one file: both declare Window and
// Region, so ours are asked for by their qualified names (AMIGA_NO_GLOBAL_NAMES), in either
// order of inclusion (X11_FIRST). Compiled, not run: it fails by not compiling.
#ifdef X11_FIRST
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

#define AMIGA_NO_GLOBAL_NAMES
#include <datatypes/datatypes.h>
#include <datatypes/datatypesclass.h>
#include <datatypes/drawingclass.h>
#include <dos/dos.h>
#include <exec/lists.h>
#include <exec/memory.h>
#include <exec/resident.h>
#include <graphics/gfx.h>
#include <graphics/paint.h>
#include <graphics/rastport.h>
#include <graphics/regions.h>
#include <host/host.h>
#include <interfaces/datatypes.h>
#include <interfaces/dos.h>
#include <interfaces/dtclass.h>
#include <interfaces/elf.h>
#include <interfaces/exec.h>
#include <interfaces/graphics.h>
#include <interfaces/iffparse.h>
#include <interfaces/intuition.h>
#include <interfaces/layers.h>
#include <interfaces/newlib.h>
#include <interfaces/utility.h>
#include <intuition/intuition.h>
#include <libraries/iffparse.h>

#ifndef X11_FIRST
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

#include <type_traits>

// X11's names keep their meaning...
static_assert(std::is_same_v<Window, XID>);
static_assert(std::is_pointer_v<Region>);
// ...and ours are there under their namespace, the macros that use them included.
static_assert(std::is_class_v<amiga::Window> && std::is_class_v<amiga::Region>);
static_assert(std::is_class_v<amiga::BitMap> && std::is_class_v<amiga::Rectangle>);
static_assert(std::is_same_v<amiga::Object, void *>);
static_assert(DDTL_STYLE(1, 2) == 0x201u && ZERO == 0 && TRUE == 1);

// An X11 program's use of both: a drawing object's gadget record and a window of each kind.
bool both(Display *display, Window window, amiga::Object *object, amiga::Window *ours) {
  amiga::Gadget *gadget = G(object);
  amiga::IClass *cl = object ? OCLASS(object) : nullptr;
  amiga::APTR data = cl ? INST_DATA(cl, object) : nullptr;
  amiga::TagItem tags[] = {{amiga::DTA_Name, 0}, {amiga::TAG_END, 0}};
  amiga::ExecIFace *exec = display ? host::Exec() : nullptr;
  return gadget && data && exec && ours && window != None && tags[1].ti_Tag == amiga::TAG_END;
}
