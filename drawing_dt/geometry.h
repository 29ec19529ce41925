// The walker's arithmetic: scale factors, the box a save is made for, pixel mapping and the
// points of a flattened curve. Plain functions over numbers; only the curve uses the runtime
// library (INewlib->pow).
#pragma once
#include <cstring>
#include <datatypes/drawingclass.h>

struct DrawingData;

struct Scale {
  float x, y;
};

struct FPoint {
  float x, y;
};

// The float whose IEEE single bits a record's ULONG holds (a line width record's width).
inline float float_bits(ULONG bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

// |trunc(high - low)| as a 32-bit integer; NaN gives 0, and huge values are clamped.
LONG header_extent(float low, float high);

// Pixels (or saved units) per drawing unit for a box of width by height: the box size over
// the header's extent, single precision. An extent of 0 gives the scale 1 on that axis.
Scale scale_factors(WORD width, WORD height, const struct ddtHeader &header);
// The same without truncating the extents (a faithful drawing fills the box exactly); an
// extent that is zero or not finite falls back to the truncated rule's scale.
Scale exact_scale_factors(WORD width, WORD height, const struct ddtHeader &header);

// What a save is made for: the scales of the saved coordinates and the right and bottom of
// the DRHD written, (0, 0) to (width, height). A laid-out box gives its scales and its size;
// a box never laid out (width or height <= 0) gives the scale 1 and the drawing's own extent.
struct SaveFrame {
  Scale scale;
  float width, height;
};
SaveFrame save_frame(const DrawingData *data);

// A float truncated toward zero into the 16-bit range of the drawing calls; NaN gives 0 and
// values beyond the range are clamped.
WORD to_word(float v);

// v * scale + origin as one fused multiply-add in single precision, as a drawing coordinate.
WORD map_pixel(float v, float scale, WORD origin);

// The same position before it becomes a drawing coordinate.
float map_position(float v, float scale, WORD origin);

// The 11 points of a curve from p0 through p1 and p2 to p3: the cubic at t = 0, 0.1, ... 0.9
// (t stepped in single precision) and then p3 itself, so the curve ends exactly there.
enum { CURVE_POINTS = 11 };
void curve_points(FPoint p0, FPoint p1, FPoint p2, FPoint p3, FPoint out[CURVE_POINTS]);

// Flattening by tolerance (a faithful drawing): the number of straight pieces that keep a
// cubic from p0 through p1 and p2 to p3, drawn at scale, within tolerance pixels of its
// true course, and, for an outline half_width pixels to each side, keep the outline's edges
// as close. At least 1, at most CURVE_MAX_SEGMENTS; 1 when a point is not finite.
enum { CURVE_MAX_SEGMENTS = 4096 };
constexpr float CURVE_TOLERANCE = 0.1f;  // pixels
int curve_segments(FPoint p0, FPoint p1, FPoint p2, FPoint p3, Scale scale, float tolerance, float half_width);
// The cubic at t (0 to 1), in single precision.
FPoint curve_at(FPoint p0, FPoint p1, FPoint p2, FPoint p3, float t);
