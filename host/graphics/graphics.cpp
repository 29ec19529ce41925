// graphics.library's "main" interface on this host.
#include <host/host.h>
#include <interfaces/graphics.h>

#include "calls.h"
#include "exec/builtin.h"

namespace host {

// Gets a GraphicsIFace for base from NewInterface and points its v_ entries at the gfx functions,
// so that a call through the table lands straight in the drawing code; an entry not assigned here
// keeps whatever NewInterface left in it.
Interface *MakeGraphicsMain(Library *base) {
  auto *i = detail::NewInterface<GraphicsIFace>(base);
  i->v_InitRastPort = gfx::InitRastPort;
  i->v_AllocBitMap = gfx::AllocBitMap;
  i->v_FreeBitMap = gfx::FreeBitMap;
  i->v_SetRPAttrsA = gfx::SetRPAttrsA;
  i->v_GetRPAttrsA = gfx::GetRPAttrsA;
  i->v_Move = gfx::Move;
  i->v_Draw = gfx::Draw;
  i->v_RectFill = gfx::RectFill;
  i->v_WritePixel = gfx::WritePixel;
  i->v_ReadPixelColor = gfx::ReadPixelColor;
  i->v_InitArea = gfx::InitArea;
  i->v_AreaMove = gfx::AreaMove;
  i->v_AreaDraw = gfx::AreaDraw;
  i->v_AreaEnd = gfx::AreaEnd;
  i->v_InitTmpRas = gfx::InitTmpRas;
  i->v_NewRegion = gfx::NewRegion;
  i->v_OrRectRegion = gfx::OrRectRegion;
  i->v_ClearRegion = gfx::ClearRegion;
  i->v_DisposeRegion = gfx::DisposeRegion;
  i->v_AreaMoveF = gfx::AreaMoveF;
  i->v_AreaDrawF = gfx::AreaDrawF;
  i->v_AddAlphaPlane = gfx::AddAlphaPlane;
  // The table leaves as a plain Interface pointer, so a caller must cast it back to GraphicsIFace
  // to reach the entries set above.
  return reinterpret_cast<Interface *>(i);
}

}  // namespace host
