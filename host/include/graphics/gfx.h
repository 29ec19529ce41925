#pragma once
#include <exec/types.h>

struct Rectangle {
  WORD MinX, MinY, MaxX, MaxY;
};

// A bitmap of 32-bit 0xAARRGGBB pixels, row after row.
struct BitMap {
  ULONG Width;
  ULONG Height;
  ULONG BytesPerRow;  // Width * 4
  ULONG *Pixels;
};
