// The graphics.library calls, each in the file of its concern; graphics.cpp puts them
// into the interface.
#pragma once
#include <exec/interfaces.h>
#include <graphics/rastport.h>
#include <graphics/regions.h>

namespace host::gfx {

// rastport.cpp
void InitRastPort(Interface *, RastPort *rp);
BitMap *AllocBitMap(Interface *, ULONG width, ULONG height);
// While a filter is open, its entry holds a plain pointer to the bitmap it will blend back into,
// so that bitmap must outlive EndFilter.
void FreeBitMap(Interface *, BitMap *bm);
// Filters use the plane only when both BMF_ALPHA and Alpha are set: one byte a pixel, rows
// BytesPerRow / 4 apart. Colours are stored as over white, so 255 at opacity 128 is 128
// premultiplied.
BOOL AddAlphaPlane(Interface *, BitMap *bm);
void SetRPAttrsA(Interface *, RastPort *rp, const TagItem *tags);
void GetRPAttrsA(Interface *, RastPort *rp, const TagItem *tags);
void Move(Interface *, RastPort *rp, WORD x, WORD y);
void Draw(Interface *, RastPort *rp, WORD x, WORD y);
// Both corners are inclusive: xmin equal to xmax still fills one column.
void RectFill(Interface *, RastPort *rp, WORD xmin, WORD ymin, WORD xmax, WORD ymax);
LONG WritePixel(Interface *, RastPort *rp, WORD x, WORD y);
ULONG ReadPixelColor(Interface *, RastPort *rp, WORD x, WORD y);

// areafill.cpp
void InitArea(Interface *, AreaInfo *ai, APTR buffer, WORD maxvectors);
LONG AreaMove(Interface *, RastPort *rp, WORD x, WORD y);
LONG AreaDraw(Interface *, RastPort *rp, WORD x, WORD y);
LONG AreaMoveF(Interface *, RastPort *rp, float x, float y);
LONG AreaDrawF(Interface *, RastPort *rp, float x, float y);
LONG AreaEnd(Interface *, RastPort *rp);
TmpRas *InitTmpRas(Interface *, TmpRas *tr, APTR buffer, LONG size);

// regions.cpp
Region *NewRegion(Interface *);
// The rectangle's maximum edges are inclusive too.
BOOL OrRectRegion(Interface *, Region *region, const Rectangle *rect);
void ClearRegion(Interface *, Region *region);
void DisposeRegion(Interface *, Region *region);

}  // namespace host::gfx
