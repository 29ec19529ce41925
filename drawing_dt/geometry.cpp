// Scale factors, pixel mapping and curve points of the walker.
#include "geometry.h"
#include <algorithm>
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

// The flattening error of n equal steps of t is at most 3/4 d / n^2, d the larger second
// difference of the control points; an outline's edge, offset by h from a course that
// turns through an angle a, strays by about h (a / n)^2 / 8 more.
int curve_segments(FPoint p0, FPoint p1, FPoint p2, FPoint p3, Scale scale, float tolerance, float half_width) {
  const FPoint q[4] = {{p0.x * scale.x, p0.y * scale.y},
                       {p1.x * scale.x, p1.y * scale.y},
                       {p2.x * scale.x, p2.y * scale.y},
                       {p3.x * scale.x, p3.y * scale.y}};
  double d = 0.0;
  for (int i = 0; i < 2; i++) {
    const double ax = double(q[i].x) - 2.0 * q[i + 1].x + q[i + 2].x, ay = double(q[i].y) - 2.0 * q[i + 1].y + q[i + 2].y;
    d = std::max(d, std::sqrt(ax * ax + ay * ay));
  }
  if (!std::isfinite(d)) return 1;
  double n = std::sqrt(0.75 * d / tolerance);
  if (half_width > 0.0f) {
    // The turn of the control polygon bounds the curve's.
    double turn = 0.0, px = 0.0, py = 0.0;
    bool have = false;
    for (int i = 0; i < 3; i++) {
      const double dx = double(q[i + 1].x) - q[i].x, dy = double(q[i + 1].y) - q[i].y;
      if (dx == 0.0 && dy == 0.0) continue;
      if (have) turn += std::fabs(std::atan2(px * dy - py * dx, px * dx + py * dy));
      px = dx;
      py = dy;
      have = true;
    }
    n = std::max(n, turn * std::sqrt(half_width / (8.0 * tolerance)));
  }
  if (!(n >= 1.0)) return 1;  // also NaN
  return n >= double(CURVE_MAX_SEGMENTS) ? int(CURVE_MAX_SEGMENTS) : int(std::ceil(n));
}

FPoint curve_at(FPoint p0, FPoint p1, FPoint p2, FPoint p3, float t) {
  const float mt = 1.0f - t;
  const float a = mt * mt * mt, b = 3.0f * mt * mt * t, c = 3.0f * mt * t * t, d = t * t * t;
  return {a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y};
}
