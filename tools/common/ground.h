// The ground a picture is drawn on: transparent, or a colour of any opacity, named as CSS
// names colours. The class draws every picture on white; the tools find how much of each
// pixel the drawing covers from the bitmap's alpha plane (a smooth bitmap's, which the
// faithful drawing has) or else from a second drawing of the same records in black (the
// mask), and put the drawing over the ground they were asked for.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#include "session.h"

struct Ground {
  uint32_t colour = 0xFFFFFF;  // 0xRRGGBB
  unsigned alpha = 255;        // 0 (transparent) to 255 (opaque)
  bool white() const { return alpha == 255 && colour == 0xFFFFFF; }
  bool opaque() const { return alpha == 255; }
};

// A CSS colour: a name ("red", "transparent"), #rgb, #rgba, #rrggbb, #rrggbbaa, rgb(R, G, B)
// or rgba(R, G, B, A) (numbers 0-255 or percentages, commas or spaces, "/ A" for the alpha,
// an alpha from 0 to 1 or a percentage). Case does not matter. False when text is none.
bool parse_colour(const std::string &text, Ground &ground);

// A drawing of the same records whose colours are all black, drawn as o is (faithful or
// classic); null when it cannot be made. Laid out into the same box and drawn on the white
// that the class draws on, each pixel of it is white by the share the drawing leaves
// uncovered. The caller disposes of it with DisposeDTObject.
Object *make_mask(Session &s, Object *o, bool faithful);

// Puts rows of the drawing (drawn on white) over the ground, from the same rows of its
// mask: out gets 0xAARRGGBB pixels, not premultiplied (0 where nothing covers a transparent
// ground). out may be the drawing's own rows.
void put_on_ground(const uint32_t *drawing, size_t drawingStride, const uint32_t *mask, size_t maskStride,
                   uint32_t *out, size_t outStride, size_t width, size_t rows, const Ground &ground);

// The same from the alpha plane of a bitmap drawn on white (how opaque the drawing is at
// each pixel), in place: drawing's rows become the picture's 0xAARRGGBB pixels.
void put_on_ground_alpha(uint32_t *drawing, size_t stride, const uint8_t *alpha, size_t alphaStride, size_t width,
                         size_t rows, const Ground &ground);
