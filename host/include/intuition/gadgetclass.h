// Gadgets: the record every gadget object starts with, and the gadget methods.
#pragma once
#include <intuition/classes.h>

namespace amiga {

struct RastPort;
struct Layer;
struct Window;

struct IBox {
  WORD Left;
  WORD Top;
  WORD Width;
  WORD Height;
};

struct Gadget {
  struct Gadget *NextGadget;
  WORD LeftEdge, TopEdge, Width, Height;
  UWORD Flags;
  UWORD Activation;
  UWORD GadgetType;
  APTR GadgetRender;
  APTR SelectRender;
  APTR GadgetText;
  LONG MutualExclude;
  APTR SpecialInfo;
  UWORD GadgetID;
  APTR UserData;
};

// What a gadget method knows of the window it is drawn in.
struct GadgetInfo {
  struct Window *gi_Window;
  APTR gi_Requester;
  struct RastPort *gi_RastPort;
  struct Layer *gi_Layer;
  struct IBox gi_Domain;
};

enum : ULONG {
  GM_Dummy = (ULONG)-1,
  GM_HITTEST = 0,
  GM_RENDER = 1,
  GM_GOACTIVE = 2,
  GM_HANDLEINPUT = 3,
  GM_GOINACTIVE = 4,
  GM_HELPTEST = 5,
  GM_LAYOUT = 6,
};

struct gpRender {
  ULONG MethodID;
  struct GadgetInfo *gpr_GInfo;
  struct RastPort *gpr_RPort;
  LONG gpr_Redraw;
};
enum : LONG { GREDRAW_UPDATE = 2, GREDRAW_REDRAW = 1, GREDRAW_TOGGLE = 0 };

struct gpLayout {
  ULONG MethodID;
  struct GadgetInfo *gpl_GInfo;
  ULONG gpl_Initial;
};

// Gadget attributes.
enum : ULONG {
  GA_Dummy = 0x80030000u,
  GA_Left = GA_Dummy + 1,
  GA_Top = GA_Dummy + 3,
  GA_Width = GA_Dummy + 5,
  GA_Height = GA_Dummy + 7,
  GA_ID = GA_Dummy + 15,
  GA_RelVerify = GA_Dummy + 22,
};

#define G(o) (reinterpret_cast<::amiga::Gadget *>(o))

}  // namespace amiga
