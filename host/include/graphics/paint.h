// Paints of this host's own for smooth bitmaps: gradients and images, given to a RastPort
// with RPTAG_Paint (graphics/rastport.h).
#pragma once
#include <exec/types.h>

// gp_Kind, and ip_Kind of an image paint; the first ULONG of every paint says its kind.
enum : ULONG { GPK_LINEAR = 0, GPK_RADIAL = 1, GPK_IMAGE = 2 };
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

// An image painted through ip_Matrix, as a gradient is: the point (x, y) of the image lies
// at the RastPort coordinates (a x + c y + e, b x + d y + f), with ip_Matrix = {a, b, c, d,
// e, f}; the image's pixel (i, j) spans i to i + 1 and j to j + 1 of that space.
//
// ip_Pixels holds ip_Width x ip_Height pixels, row by row with ip_Modulo pixels from the
// start of one row to the next (0: ip_Width), each 0xAARRGGBB with its colour already
// multiplied by its opacity AA (255: opaque); a colour channel above AA counts as AA.
// Every pixel of the RastPort gets the image's colour at its centre: with IPS_SMOOTH the four
// nearest image pixels blended by distance, with IPS_PIXELATED the image pixel it falls in.
// With IPR_REPEAT the image is tiled over the whole plane; with IPR_NONE nothing is painted
// outside it (its edge pixels reach to its edge).
//
// Unlike a gradient's, the pixels are not copied: they must stay, unchanged, until the
// RastPort's paint is set again (to another paint or NULL). No pixels, a size of 0 or more
// than 32767 either way, or a matrix that flattens the image to a line: nothing is painted.
enum : ULONG { IPR_NONE = 0, IPR_REPEAT = 1 };      // ip_Repeat
enum : ULONG { IPS_SMOOTH = 0, IPS_PIXELATED = 1 };  // ip_Sampling
struct ImagePaint {
  ULONG ip_Kind;  // GPK_IMAGE
  ULONG ip_Repeat;
  float ip_Matrix[6];
  ULONG ip_Width, ip_Height, ip_Modulo;
  const ULONG *ip_Pixels;
  ULONG ip_Sampling;
};
