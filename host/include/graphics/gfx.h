#pragma once
#include <exec/types.h>

namespace amiga {

struct Rectangle {
  WORD MinX, MinY, MaxX, MaxY;
};

// A bitmap of 32-bit 0xAARRGGBB pixels, row after row.
struct BitMap {
  ULONG Width;
  ULONG Height;
  ULONG BytesPerRow;  // Width * 4
  ULONG *Pixels;
  ULONG Flags;        // BMF_ flags below, 0 from AllocBitMap
  // A band of a taller picture: Pixels holds its rows TopRow to TopRow + Height - 1, and
  // drawing is clipped to them (this host's own; 0 from AllocBitMap). A program draws a
  // picture band by band by moving TopRow (and shortening Height for the last band).
  LONG TopRow;
  // This host's own: the alpha plane of a smooth bitmap (BMF_ALPHA), one byte a pixel, rows
  // Width bytes apart and banded as Pixels are; NULL unless AddAlphaPlane gave the bitmap one.
  UBYTE *Alpha;
  // This host's own: how AllocBitMap and AddAlphaPlane got the memory of Pixels and Alpha
  // (FreeBitMap gives it back); 0 for memory of malloc's.
  ULONG PixelsMapped, AlphaMapped;
};

// Flags of a BitMap (this host's own). BMF_ANTIALIAS: area fills and lines drawn into it
// get smooth edges, each edge pixel blended by the share of it that the shape covers;
// the top byte of a pixel then keeps that share for the next shape that meets it, so
// shapes that share an edge leave no seam. Pixels read through ReadPixelColor are opaque.
//
// BMF_ALPHA (set by AddAlphaPlane, with BMF_ANTIALIAS): the bitmap also keeps, in its Alpha
// plane, how opaque each pixel is over a transparent ground. RectFill lays the ground: its
// pixels take the pen's colour and an alpha of 0. Everything drawn afterwards (area fills,
// lines, gradients, layers, WritePixel) is laid over the colours as on any smooth bitmap,
// and over the alpha by the same share, as "over" blending does: a = a + share (255 - a).
// Where the ground is the colour G, a pixel of colour P and alpha a then holds the
// premultiplied colour P - G (255 - a) / 255 of what was drawn, so one drawing gives the
// picture on any ground, transparent included.
enum : ULONG { BMF_ANTIALIAS = 1, BMF_ALPHA = 2 };

}  // namespace amiga
