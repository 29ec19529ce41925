// graphics.library's "main" interface.
#pragma once
#include <exec/interfaces.h>
#include <graphics/rastport.h>

namespace amiga {

struct GraphicsIFace {
  AMIGA_IFACE_BASE
  // Prepares a RastPort (drawing state: pens, position, area buffers) with defaults.
  AMIGA_IFACE_FN(void, InitRastPort, (struct RastPort * rp), (rp))
  // Allocates a bitmap of 32-bit pixels, width x height; NULL when there is not enough memory.
  AMIGA_IFACE_FN(struct BitMap *, AllocBitMap, (ULONG width, ULONG height), (width, height))
  // Frees a bitmap.
  AMIGA_IFACE_FN(void, FreeBitMap, (struct BitMap * bm), (bm))
  // Sets drawing attributes of a RastPort from tags (RPTAG_APenColor, RPTAG_OPenColor, ...).
  AMIGA_IFACE_FN(void, SetRPAttrsA, (struct RastPort * rp, const struct TagItem *tags), (rp, tags))
  // Reads drawing attributes of a RastPort into the places the tags point to.
  AMIGA_IFACE_FN(void, GetRPAttrsA, (struct RastPort * rp, const struct TagItem *tags), (rp, tags))
  // Moves the pen to (x, y) without drawing.
  AMIGA_IFACE_FN(void, Move, (struct RastPort * rp, WORD x, WORD y), (rp, x, y))
  // Draws a line in the A pen from the pen position to (x, y), which becomes the position.
  AMIGA_IFACE_FN(void, Draw, (struct RastPort * rp, WORD x, WORD y), (rp, x, y))
  // Fills the rectangle from (xmin, ymin) to (xmax, ymax), both corners included, in the A pen.
  AMIGA_IFACE_FN(void, RectFill, (struct RastPort * rp, WORD xmin, WORD ymin, WORD xmax, WORD ymax), (rp, xmin, ymin, xmax, ymax))
  // Sets one pixel in the A pen; 0 on success, -1 outside the bitmap.
  AMIGA_IFACE_FN(LONG, WritePixel, (struct RastPort * rp, WORD x, WORD y), (rp, x, y))
  // The colour of one pixel (0xRRGGBB).
  AMIGA_IFACE_FN(ULONG, ReadPixelColor, (struct RastPort * rp, WORD x, WORD y), (rp, x, y))
  // Gives an AreaInfo a vector buffer for maxvectors points of area fills.
  AMIGA_IFACE_FN(void, InitArea, (struct AreaInfo * ai, APTR buffer, WORD maxvectors), (ai, buffer, maxvectors))
  // Starts a new polygon of an area fill at (x, y); -1 when the vector buffer is full.
  AMIGA_IFACE_FN(LONG, AreaMove, (struct RastPort * rp, WORD x, WORD y), (rp, x, y))
  // Adds a point to the polygon of an area fill; -1 when the vector buffer is full.
  AMIGA_IFACE_FN(LONG, AreaDraw, (struct RastPort * rp, WORD x, WORD y), (rp, x, y))
  // Fills the polygons gathered since the first AreaMove (by the RastPort's fill rule, even-odd unless
  // RPTAG_FillRule says otherwise), outlined in the O pen when outlining is on; -1 on failure.
  AMIGA_IFACE_FN(LONG, AreaEnd, (struct RastPort * rp), (rp))
  // Gives a TmpRas the work buffer that area fills need.
  AMIGA_IFACE_FN(struct TmpRas *, InitTmpRas, (struct TmpRas * tr, APTR buffer, LONG size), (tr, buffer, size))
  // Creates an empty region (a set of rectangles); NULL on failure.
  AMIGA_IFACE_FN(struct Region *, NewRegion, (), ())
  // Adds a rectangle to a region; FALSE when out of memory.
  AMIGA_IFACE_FN(BOOL, OrRectRegion, (struct Region * region, const struct Rectangle *rect), (region, rect))
  // Makes a region empty.
  AMIGA_IFACE_FN(void, ClearRegion, (struct Region * region), (region))
  // Frees a region.
  AMIGA_IFACE_FN(void, DisposeRegion, (struct Region * region), (region))
  // This host's own (graphics/rastport.h): AreaMove and AreaDraw at float coordinates, kept in
  // storage that grows with the shape; -1 without an AreaInfo or when memory runs out.
  AMIGA_IFACE_FN(LONG, AreaMoveF, (struct RastPort * rp, float x, float y), (rp, x, y))
  AMIGA_IFACE_FN(LONG, AreaDrawF, (struct RastPort * rp, float x, float y), (rp, x, y))
  // This host's own (graphics/gfx.h): gives a bitmap an alpha plane, cleared to 0, and the
  // flags BMF_ANTIALIAS and BMF_ALPHA; FreeBitMap frees it. FALSE when there is not enough
  // memory (the bitmap is then unchanged).
  AMIGA_IFACE_FN(BOOL, AddAlphaPlane, (struct BitMap * bm), (bm))

  template <class... A> void SetRPAttrs(struct RastPort *rp, A... tags) {
    amiga::TagArray t(tags...);
    SetRPAttrsA(rp, t.items);
  }
  template <class... A> void GetRPAttrs(struct RastPort *rp, A... tags) {
    amiga::TagArray t(tags...);
    GetRPAttrsA(rp, t.items);
  }
};

}  // namespace amiga
