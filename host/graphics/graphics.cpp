// graphics.library's "main" interface on this host.
#include <cstdlib>

#include <host/host.h>
#include <interfaces/graphics.h>

#include "calls.h"

namespace {

ULONG Obtain(Interface *self) { return ++self->Data.RefCount; }
ULONG Release(Interface *self) { return self->Data.RefCount ? --self->Data.RefCount : 0; }
void Expunge(Interface *) {}
Interface *Clone(Interface *) { return nullptr; }  // one shared instance, no clones

}  // namespace

namespace host {

Interface *MakeGraphicsMain(Library *base) {
  auto *i = static_cast<GraphicsIFace *>(std::calloc(1, sizeof(GraphicsIFace)));
  if (!i) return nullptr;
  i->Data.LibBase = base;
  i->v_Obtain = Obtain;
  i->v_Release = Release;
  i->v_Expunge = Expunge;
  i->v_Clone = Clone;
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
  return reinterpret_cast<Interface *>(i);
}

}  // namespace host
