// graphics.library's "main" interface.
#pragma once
#include <exec/interfaces.h>
#include <graphics/rastport.h>

struct GraphicsIFace {
  AMIGA_IFACE_BASE
  AMIGA_IFACE_FN(void, InitRastPort, (struct RastPort * rp), (rp))
  AMIGA_IFACE_FN(struct BitMap *, AllocBitMap, (ULONG width, ULONG height), (width, height))
  AMIGA_IFACE_FN(void, FreeBitMap, (struct BitMap * bm), (bm))
  AMIGA_IFACE_FN(void, SetRPAttrsA, (struct RastPort * rp, const struct TagItem *tags), (rp, tags))
  AMIGA_IFACE_FN(void, GetRPAttrsA, (struct RastPort * rp, const struct TagItem *tags), (rp, tags))
  AMIGA_IFACE_FN(void, Move, (struct RastPort * rp, WORD x, WORD y), (rp, x, y))
  AMIGA_IFACE_FN(void, Draw, (struct RastPort * rp, WORD x, WORD y), (rp, x, y))
  AMIGA_IFACE_FN(void, RectFill, (struct RastPort * rp, WORD xmin, WORD ymin, WORD xmax, WORD ymax), (rp, xmin, ymin, xmax, ymax))
  AMIGA_IFACE_FN(LONG, WritePixel, (struct RastPort * rp, WORD x, WORD y), (rp, x, y))
  AMIGA_IFACE_FN(ULONG, ReadPixelColor, (struct RastPort * rp, WORD x, WORD y), (rp, x, y))
  AMIGA_IFACE_FN(void, InitArea, (struct AreaInfo * ai, APTR buffer, WORD maxvectors), (ai, buffer, maxvectors))
  AMIGA_IFACE_FN(LONG, AreaMove, (struct RastPort * rp, WORD x, WORD y), (rp, x, y))
  AMIGA_IFACE_FN(LONG, AreaDraw, (struct RastPort * rp, WORD x, WORD y), (rp, x, y))
  AMIGA_IFACE_FN(LONG, AreaEnd, (struct RastPort * rp), (rp))
  AMIGA_IFACE_FN(struct TmpRas *, InitTmpRas, (struct TmpRas * tr, APTR buffer, LONG size), (tr, buffer, size))
  AMIGA_IFACE_FN(struct Region *, NewRegion, (), ())
  AMIGA_IFACE_FN(BOOL, OrRectRegion, (struct Region * region, const struct Rectangle *rect), (region, rect))
  AMIGA_IFACE_FN(void, ClearRegion, (struct Region * region), (region))
  AMIGA_IFACE_FN(void, DisposeRegion, (struct Region * region), (region))

  template <class... A> void SetRPAttrs(struct RastPort *rp, A... tags) {
    amiga::TagArray t(tags...);
    SetRPAttrsA(rp, t.items);
  }
  template <class... A> void GetRPAttrs(struct RastPort *rp, A... tags) {
    amiga::TagArray t(tags...);
    GetRPAttrsA(rp, t.items);
  }
};
