// Filters of this host's own for smooth bitmaps, given to a RastPort with RPTAG_BeginFilter
// (graphics/rastport.h): what is drawn between it and RPTAG_EndFilter is taken as a
// picture of its own, run through a chain of primitives, and blended over what lay under it.
#pragma once
#include <exec/types.h>

namespace amiga {

// fp_Kind: what a primitive does.
enum : ULONG {
  FPK_BLUR = 1,         // values: standard deviation across x, across y
  FPK_OFFSET = 2,       // values: dx, dy
  FPK_FLOOD = 3,        // values: red, green, blue, opacity (0 to 1, sRGB)
  FPK_MERGE = 4,        // values: the inputs (FPI_), laid on each other in order
  FPK_BLEND = 5,        // fp_Mode: FPB_; fp_In over fp_In2
  FPK_COMPOSITE = 6,    // fp_Mode: FPC_; values k1 to k4 for FPC_ARITHMETIC
  FPK_COLORMATRIX = 7,  // values: 20, a 4x5 matrix row by row over unpremultiplied 0 to 1
  FPK_TRANSFER = 8,     // values: per channel R, G, B, A: FPT_ function, n, n numbers
  FPK_MORPHOLOGY = 9,   // fp_Mode 0 erode, 1 dilate; values: radius across x, across y
  FPK_TILE = 10,        // fp_In's subregion repeated over this one's
  FPK_DROPSHADOW = 11,  // values: dx, dy, deviation x, y, red, green, blue, opacity
  FPK_IMAGE = 12,       // values: the rectangle x0, y0, x1, y1 that fp_Pixels covers, its
                        // width and height in pixels; no input
  FPK_CONVOLVE = 13,    // fp_Mode: FPE_; values: columns, rows, target column, target row,
                        // divisor, bias, preserve opacity (0 or 1), kernel unit across x and
                        // across y (0: a pixel), then the columns x rows numbers row by row
  // fp_Mode 0 turbulence, 1 fractal noise; values: the matrix a, b, c, d, e, f that maps the
  // noise's own units to the program's ((x, y) to (a x + c y + e, b x + d y + f)), base
  // frequency x, y, octaves, seed, stitch (0 or 1), the tile x, y, width, height (own units)
  FPK_TURBULENCE = 14,
  // fp_Mode: FPL_; values: surface scale, diffuse constant, 0, red, green, blue (0 to 1,
  // sRGB), kernel unit across x, y (0: a pixel), then the light's (FPL_)
  FPK_DIFFUSE = 15,
  // As FPK_DIFFUSE, the specular constant and exponent in the second and third values
  FPK_SPECULAR = 16,
  // fp_Mode: the channel (0 red to 3 opacity) read for x, that for y times 16; fp_In2 is
  // the map; values: the scale across x, across y
  FPK_DISPLACE = 17,
};
// A light's values: FPL_DISTANT azimuth, elevation (degrees); FPL_POINT x, y, z; FPL_SPOT
// x, y, z, the point it aims at x, y, z, its exponent and its cone's half angle (degrees,
// 90 or more: no cone). Heights are in the program's units as lengths (scaled by the root of
// the mean of the squared scales).
enum : ULONG { FPL_DISTANT, FPL_POINT, FPL_SPOT };
// FPK_CONVOLVE: what lies beyond the input's picture: its edge pixels repeated, the picture
// repeated, or clear black.
enum : ULONG { FPE_DUPLICATE, FPE_WRAP, FPE_NONE };
enum : ULONG { FPB_NORMAL, FPB_MULTIPLY, FPB_SCREEN, FPB_DARKEN, FPB_LIGHTEN };
enum : ULONG { FPC_OVER, FPC_IN, FPC_OUT, FPC_ATOP, FPC_XOR, FPC_ARITHMETIC };
enum : ULONG { FPT_IDENTITY, FPT_TABLE, FPT_DISCRETE, FPT_LINEAR, FPT_GAMMA };
// fp_In, fp_In2: the previous primitive's result (the source for the first), the source
// (what was drawn), its opacity alone (in black), or FPI_RESULT + n: primitive n's result.
enum : ULONG { FPI_PREVIOUS = 0, FPI_SOURCE = 1, FPI_SOURCEALPHA = 2, FPI_RESULT = 3 };
// Also: what lay under the filter's region in the RastPort as the filter ends (opaque, but
// where the bitmap keeps an alpha plane: its opacity there, over the white it was cleared
// to), and its opacity alone (in black).
enum : ULONG { FPI_BACKGROUND = 254, FPI_BACKGROUNDALPHA = 255 };
// fp_Flags: the primitive works on linear light (its inputs converted to it, its result
// converted back at the end); without it, on sRGB values.
enum : ULONG { FPF_LINEARRGB = 1 };

enum : ULONG { FPGF_OPACITYONLY = 1 };

// The most pixels an FPK_IMAGE picture may have: a program with a larger one makes no sense.
enum : ULONG { kFilterImagePixels = 4u << 20 };

// One primitive. Lengths and positions are in the program's units (fpg_Matrix maps them).
struct FilterPrimitive {
  ULONG fp_Kind;
  ULONG fp_Mode;
  ULONG fp_Flags;
  ULONG fp_In, fp_In2;
  float fp_Region[4];  // its subregion x0, y0, x1, y1: its result is clear outside it
  const float *fp_Values;
  ULONG fp_NumValues;
  // FPK_IMAGE: its picture, width x height pixels row by row from the top left, each
  // 0xAARRGGBB with its colour premultiplied by its opacity AA (sRGB). Copied when the
  // filter begins.
  const ULONG *fp_Pixels;
};

// A chain of primitives over a region. fpg_Matrix {sx, sy, tx, ty}: the point (x, y) of
// the program's units lies at the RastPort coordinates (sx x + tx, sy y + ty); lengths
// across x scale by |sx|, across y by |sy|.
struct FilterProgram {
  float fpg_Matrix[4];
  float fpg_Region[4];  // x0, y0, x1, y1: nothing of the result shows outside it
  ULONG fpg_Flags;      // FPGF_OPACITYONLY: the result is blended over in black
  ULONG fpg_NumPrimitives;
  const struct FilterPrimitive *fpg_Primitives;
};

}  // namespace amiga
