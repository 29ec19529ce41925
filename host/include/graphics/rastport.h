#pragma once
#include <graphics/clip.h>

namespace amiga {

struct AreaInfo {
  WORD *VctrTbl;  // vertices gathered so far, x then y
  WORD *VctrPtr;
  BYTE *FlagTbl;
  BYTE *FlagPtr;
  WORD Count;
  WORD MaxCount;
  WORD FirstX, FirstY;
};

struct TmpRas {
  BYTE *RasPtr;
  LONG Size;
};

struct RastPort {
  struct Layer *Layer;
  struct BitMap *BitMap;
  struct AreaInfo *AreaInfo;
  struct TmpRas *TmpRas;
  UWORD Flags;
  WORD cp_x, cp_y;  // the pen position
  ULONG APenColor;  // direct 0xAARRGGBB colours
  ULONG BPenColor;
  ULONG OPenColor;
  UBYTE PenClear;   // 255 minus RPTAG_PenOpacity, so that a cleared RastPort draws opaque
  UBYTE FillRule;   // RPTAG_FillRule
  struct SmoothPaint *Paint;    // RPTAG_Paint: the host's copy, or NULL for the A-pen
  struct LayerStack *Layers;    // RPTAG_BeginLayer: the layers begun and not yet ended
  struct FilterStack *Filters;  // RPTAG_BeginFilter: the filters begun and not yet ended
};

// Flags of a RastPort.
enum : UWORD { FRST_DOT = 0x01, ONE_DOT = 0x02, AREAOUTLINE = 0x08, NOCROSSFILL = 0x20 };

// Tags of SetRPAttrs and GetRPAttrs.
enum : ULONG {
  RPTAG_APen = 0x80000000u,
  RPTAG_BPen = 0x80000001u,
  RPTAG_DrMd = 0x80000002u,
  RPTAG_OutlinePen = 0x80000003u,
  RPTAG_APenColor = 0x80000080u,
  RPTAG_BPenColor = 0x80000081u,
  RPTAG_OPenColor = 0x80000082u,
  // This host's own: how opaque area fills and lines are drawn into a smooth bitmap
  // (BMF_ANTIALIAS), from 0 (clear) to 255 (opaque, the default; larger values count as
  // 255). The pen colour is blended over what is there by that share; other bitmaps are
  // drawn opaque whatever it says.
  RPTAG_PenOpacity = 0x80000F00u,
  // This host's own: the rule by which AreaEnd fills what was gathered, RPFR_EVENODD (0,
  // the default: every crossing toggles inside and outside) or RPFR_NONZERO (1: inside
  // where the outlines wind round a point; on a smooth bitmap a pixel is covered by
  // min(1, |winding|) of its area). Other values count as RPFR_EVENODD.
  RPTAG_FillRule = 0x80000F01u,
  // This host's own: what area fills and lines paint into a smooth bitmap in place of the
  // A-pen's colour: ti_Data points at a struct GradientPaint (graphics/paint.h), which the
  // host copies (the caller's may go at once), or at a struct ImagePaint (its first ULONG
  // GPK_IMAGE; the host copies the struct, not its pixels), or is NULL for the A-pen again.
  // Each pixel gets the paint's colour at its centre, its opacity times the pen opacity. Other
  // bitmaps are drawn in the A-pen's colour whatever it says. A RastPort holding a paint
  // holds memory of the host's: set it back to NULL when done.
  RPTAG_Paint = 0x80000F10u,
  // This host's own: begins a layer (ti_Data its opacity, 0 to 255; larger values count as
  // 255). What is drawn through the RastPort until the matching RPTAG_EndLayer (ti_Data
  // unused) goes into a picture of its own, which the end blends over what lay under it by
  // the opacity, as one picture, so shapes inside that overlap do not show through each
  // other. The layer covers the rows and columns the RastPort may draw into (its bitmap or
  // band, within its layer's clip); layers nest up to 32 deep, and deeper ones (or one the
  // memory cannot hold) are drawn straight into the picture under them, as opaque. End every
  // layer begun before the bitmap is read or freed.
  RPTAG_BeginLayer = 0x80000F11u,
  RPTAG_EndLayer = 0x80000F12u,
  // This host's own: the bounds, in RastPort coordinates, of the next layer begun
  // (ti_Data points to a struct Rectangle, read at once; NULL: none). A layer covers no more
  // than these bounds and the layer around it, so a small group makes a small layer; what
  // is drawn in it beyond them does not show.
  RPTAG_LayerBounds = 0x80000F30u,
  // This host's own: begins the mask of the innermost layer (ti_Data unused). What is drawn
  // until RPTAG_EndMask goes into a picture of its own over opaque black, whose luminance
  // (0.2125 red + 0.7154 green + 0.0721 blue, of the colours as stored) becomes, pixel by
  // pixel, the share of the layer that shows when it ends: under (1 - m o) + drawn m o. A
  // second mask of the same layer multiplies the first. Drawing white shapes into a mask
  // makes a clip by their coverage. With no layer to take it (none begun, or one drawn
  // straight), what is drawn into the mask goes nowhere. A layer that ends ends its mask.
  RPTAG_BeginMask = 0x80000F31u,
  RPTAG_EndMask = 0x80000F32u,
  // This host's own, for GetRPAttrs only: ti_Data points to a struct Rectangle that gets the
  // bounds, in RastPort coordinates, of the pixels drawing through the RastPort can reach
  // (its bitmap's rows, within its layer and clip region); MinX > MaxX when there are none.
  // A caller may leave out what lies wholly beyond them (a band of a picture drawn at a time).
  RPTAG_DrawBounds = 0x80000F20u,
  // This host's own: begins a filter (ti_Data points at a struct FilterProgram,
  // graphics/filter.h, which the host copies). What is drawn until RPTAG_EndFilter goes
  // into a picture of its own, run through the program's primitives at the end, and the
  // result, cut to the program's region, is blended over what lay under it. To see what was
  // drawn with its opacity, the host takes it twice: drawn over black, then, after
  // RPTAG_FilterPass, the same drawn again over white. GetRPAttrs of RPTAG_FilterPass gets
  // the passes the innermost filter begun asks for: 2, or 1 when it was not made (a bitmap
  // without BMF_ANTIALIAS, a program that makes no sense, more than kFilterPixels of work,
  // or no memory), and what is drawn goes straight into the picture under it, unfiltered.
  // The filter's picture covers the region within the rows and columns the RastPort may
  // draw into, and as many more each way as the primitives reach (a blur's spread), so a
  // band of a picture is filtered as the whole picture would be. Filters nest with layers.
  RPTAG_BeginFilter = 0x80000F50u,
  RPTAG_FilterPass = 0x80000F51u,
  RPTAG_EndFilter = 0x80000F52u,
};
// The most pixels a filter's picture may cover (RPTAG_BeginFilter).
enum : ULONG { kFilterPixels = 24u << 20 };
enum : ULONG { RPFR_EVENODD = 0, RPFR_NONZERO = 1 };

// Finer coordinates, this host's own: AreaMoveF and AreaDrawF (interfaces/graphics.h) take
// RastPort coordinates as floats, where the pixel (x, y) spans x to x + 1 and y to y + 1, so
// that into a smooth bitmap edges fall where they are, to the fraction of a pixel, and each
// edge pixel is covered by the exact area inside. Their vertices are kept in storage of the
// host's own that grows with the shape (as far as memory allows), not in the AreaInfo's
// vector table, whose MaxCount does not limit them; AreaEnd fills them together with the
// vertices of AreaMove and AreaDraw, and into a bitmap without BMF_ANTIALIAS rounds them to
// the nearest pixel corner. They belong to the AreaInfo and the thread that gathered them:
// the AreaEnd that fills them must come from the same thread (InitArea drops any pending).

}  // namespace amiga
