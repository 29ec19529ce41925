// Scale factors, pixel mapping and curve points of the walker.
#include "geometry.h"
#include <cmath>
#include "drawing.h"

// Truncates toward zero; clamped so that the absolute value of the result always fits.
static LONG trunc_long(float v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483648.0f) return 0x7fffffff;
  if (v <= -2147483648.0f) return -0x7fffffff;
  return (LONG)v;
}

LONG header_extent(float low, float high) {
  const LONG extent = trunc_long(high - low);
  return extent < 0 ? -extent : extent;
}

static float axis_scale(WORD size, LONG extent) { return extent ? (float)size / (float)extent : 1.0f; }

Scale scale_factors(WORD width, WORD height, const struct ddtHeader &header) {
  return {axis_scale(width, header_extent(header.ddth_XLeft, header.ddth_XRight)),
          axis_scale(height, header_extent(header.ddth_YTop, header.ddth_YBot))};
}

static float exact_axis_scale(WORD size, float low, float high) {
  const float extent = std::fabs(high - low);
  if (!(extent > 0.0f) || !std::isfinite(extent)) return axis_scale(size, header_extent(low, high));
  return (float)size / extent;
}

Scale exact_scale_factors(WORD width, WORD height, const struct ddtHeader &header) {
  return {exact_axis_scale(width, header.ddth_XLeft, header.ddth_XRight),
          exact_axis_scale(height, header.ddth_YTop, header.ddth_YBot)};
}

SaveFrame save_frame(const DrawingData *data) {
  const IBox &box = data->dd_Box;
  if (box.Width > 0 && box.Height > 0)
    return {scale_factors(box.Width, box.Height, data->dd_Header), (float)box.Width, (float)box.Height};
  const ddtHeader &h = data->dd_Header;
  return {{1.0f, 1.0f}, (float)header_extent(h.ddth_XLeft, h.ddth_XRight),
          (float)header_extent(h.ddth_YTop, h.ddth_YBot)};
}

WORD to_word(float v) {
  if (std::isnan(v)) return 0;
  if (v >= 32767.0f) return 32767;
  if (v <= -32768.0f) return -32768;
  return (WORD)(LONG)v;
}

WORD map_pixel(float v, float scale, WORD origin) { return to_word(map_position(v, scale, origin)); }

float map_position(float v, float scale, WORD origin) { return std::fma(v, scale, (float)origin); }

// to_word(floor(v + 0.5)), with the floor taken by truncation (a call of its own otherwise,
// and this runs for every point drawn).
WORD nearest_word(float v) {
  const float r = v + 0.5f;
  if (!(r > -32768.0f)) return std::isnan(r) ? 0 : -32768;
  if (r >= 32767.0f) return 32767;
  LONG i = (LONG)r;
  if ((float)i > r) i--;  // below zero truncation went up
  return (WORD)i;
}

// The weights of the cubic at the ten fixed values of t: squares as plain single-precision
// products, cubes from pow. Every curve uses the same ten values of t, so the weights are
// worked out once and shared by every curve point of every drawing.
namespace {
struct CurveWeights {
  double mtcube[CURVE_POINTS - 1], tcube[CURVE_POINTS - 1];
  float w1[CURVE_POINTS - 1], w2[CURVE_POINTS - 1];
};

CurveWeights make_weights() {
  CurveWeights w;
  float t = 0.0f;
  for (int i = 0; i < CURVE_POINTS - 1; i++) {
    const float mt = 1.0f - t, t3 = 3.0f * t, mt3 = 3.0f * mt;
    w.mtcube[i] = INewlib->pow(mt, 3.0);
    w.tcube[i] = INewlib->pow(t, 3.0);
    w.w1[i] = t3 * (mt * mt);
    w.w2[i] = mt3 * (t * t);
    t = (float)(t + 0.1);
  }
  return w;
}
}  // namespace

// One coordinate of the cubic at the i-th t, the weighted sum in double precision.
static float bezier(const CurveWeights &w, int i, float a, float b, float c, float d) {
  return (float)(w.mtcube[i] * a + (double)w.w1[i] * b + (double)w.w2[i] * c + w.tcube[i] * d);
}

void curve_points(FPoint p0, FPoint p1, FPoint p2, FPoint p3, FPoint out[CURVE_POINTS]) {
  static const CurveWeights weights = make_weights();
  for (int i = 0; i < CURVE_POINTS - 1; i++)
    out[i] = {bezier(weights, i, p0.x, p1.x, p2.x, p3.x), bezier(weights, i, p0.y, p1.y, p2.y, p3.y)};
  out[CURVE_POINTS - 1] = p3;
}
