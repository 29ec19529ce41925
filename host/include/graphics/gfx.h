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
};

// Flags of a BitMap (this host's own). BMF_ANTIALIAS: area fills and lines drawn into it
// get smooth edges, each edge pixel blended by the share of it that the shape covers;
// the top byte of a pixel then keeps that share for the next shape that meets it, so
// shapes that share an edge leave no seam. Pixels read through ReadPixelColor are opaque.
enum : ULONG { BMF_ANTIALIAS = 1 };

}  // namespace amiga
