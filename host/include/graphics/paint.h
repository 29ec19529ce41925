// Paints of this host's own for smooth bitmaps: gradients, given to a RastPort with
// RPTAG_Paint (graphics/rastport.h).
#pragma once
#include <exec/types.h>

namespace amiga {

enum : ULONG { GPK_LINEAR = 0, GPK_RADIAL = 1 };                 // gp_Kind
enum : ULONG { GPS_PAD = 0, GPS_REFLECT = 1, GPS_REPEAT = 2 };   // gp_Spread

// A colour at an offset along the gradient, from 0 to 1; the colour as 0xAARRGGBB, AA
// how opaque (255: opaque).
struct GradientStop {
  float gs_Offset;
  ULONG gs_Colour;
};

// A gradient in a space of its own, drawn through gp_Matrix: the point (x, y) of the
// gradient lies at the RastPort coordinates (a x + c y + e, b x + d y + f), with
// gp_Matrix = {a, b, c, d, e, f} and the pixel (x, y) spanning x to x + 1.
//
// Linear: offset 0 at (gp_X1, gp_Y1), 1 at (gp_X2, gp_Y2), constant across that line; when
// the two points are one, everything gets the last stop's colour. Radial: offset 0 on the
// focal circle (gp_FX, gp_FY) of radius gp_FR, 1 on the circle (gp_CX, gp_CY) of radius
// gp_R, the circles between them drawn for the offsets between, the latest offset winning
// where they overlap; where no circle passes, nothing is painted. Past 0 and 1 the spread
// says: pad (the end colours), reflect or repeat.
//
// Stops are taken in order, an offset below the one before it counting as that one, and
// offsets clamped to 0 to 1; past the first and the last stop their colours go on. Colours
// are interpolated channel by channel, opacity too. No stops: nothing is painted.
struct GradientPaint {
  ULONG gp_Kind;
  ULONG gp_Spread;
  float gp_Matrix[6];
  float gp_X1, gp_Y1, gp_X2, gp_Y2;
  float gp_CX, gp_CY, gp_R, gp_FX, gp_FY, gp_FR;
  ULONG gp_NumStops;
  const struct GradientStop *gp_Stops;
};

}  // namespace amiga
