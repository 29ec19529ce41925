#pragma once
#include <graphics/clip.h>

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
  // This host's own, for GetRPAttrs only: ti_Data points to a struct Rectangle that gets the
  // bounds, in RastPort coordinates, of the pixels drawing through the RastPort can reach
  // (its bitmap's rows, within its layer and clip region); MinX > MaxX when there are none.
  // A caller may leave out what lies wholly beyond them (a band of a picture drawn at a time).
  RPTAG_DrawBounds = 0x80000F20u,
};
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
