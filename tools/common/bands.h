// A picture drawn band by band on a ground: the one loop that drawdt, the C API and the
// desktop loader draw with, so that a big picture never needs all its rows at once and
// every program puts the drawing on its ground the same way.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>
#include "drawing_object.h"
#include "ground.h"

// What a picture is drawn on: the ground, and how the share of each pixel that the
// drawing covers is found when the ground is not the white the class draws on: from the
// bitmap's alpha plane (a faithful drawing, drawn once), or else from the drawing's mask
// (make_mask), drawn as a second picture.
struct Paper {
  Ground ground;
  bool alphaPlane = false;
  Object *mask = nullptr;
};

// A paper that makes its mask for a drawing and disposes of it at its end.
struct OwnPaper : Paper {
  Session &s;
  explicit OwnPaper(Session &session) : s(session) {}
  OwnPaper(const OwnPaper &) = delete;
  OwnPaper &operator=(const OwnPaper &) = delete;
  ~OwnPaper();
  // Takes the ground and, unless it is white, asks for an alpha plane (faithful) or makes
  // the mask of o (classic); false when the mask cannot be made.
  bool prepare(Object *o, const Ground &ground, bool faithful);
  // Lays the drawing and its mask out into the same box (no drawing).
  void layout(Object *o, long width, long height, long left, long top);
};

// Draws the band the canvas is at (white around the drawing's box when margins) and puts
// it on the paper: the pixels, stride pixels apart, in the canvas or in scratch, as
// 0xAARRGGBB (not premultiplied) on a ground that shows through, else 0x..RRGGBB; null
// when scratch cannot be had.
const uint32_t *draw_band(Session &s, Object *o, const Paper &paper, Canvas &canvas, bool margins,
                          std::vector<uint32_t> &scratch, size_t &stride);

// Hands the rows of a band to a program: pixels of rows rows from top, stride pixels apart;
// false stops the drawing.
using BandSink = std::function<bool(const uint32_t *pixels, long top, long rows, size_t stride)>;

// Draws the laid-out drawing (and the paper's mask, laid out into the same box) as a
// picture of width x height, bandRows rows at a time, from the top band down, and hands
// each band to take. False when a band's bitmap cannot be had (*outOfMemory set) or take
// stopped.
bool draw_bands_in_order(Session &s, Object *o, const Paper &paper, long width, long height, long bandRows,
                         bool margins, const BandSink &take, bool *outOfMemory);
