#pragma once
#include <exec/ports.h>
#include <graphics/rastport.h>
#include <intuition/gadgetclass.h>

namespace amiga {

// A window of this host: an area of pixels with a layer, and a port that receives the
// notifications of the objects drawn in it.
struct Window {
  WORD LeftEdge, TopEdge;
  WORD Width, Height;
  BYTE BorderLeft, BorderTop, BorderRight, BorderBottom;
  struct RastPort *RPort;
  struct Layer *WLayer;
  struct MsgPort *UserPort;
  ULONG IDCMPFlags;
  STRPTR Title;
  APTR UserData;
};

enum : ULONG { IDCMP_GADGETUP = 0x40, IDCMP_IDCMPUPDATE = 0x00800000 };

struct IntuiMessage {
  struct Message ExecMessage;
  ULONG Class;
  UWORD Code;
  UWORD Qualifier;
  APTR IAddress;  // for IDCMP_IDCMPUPDATE: the notification's tag list
  WORD MouseX, MouseY;
  ULONG Seconds, Micros;
  struct Window *IDCMPWindow;
};

}  // namespace amiga
