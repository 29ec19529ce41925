// The walker's arithmetic: scale factors, save frame, pixel mapping, curve points.
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include "drawing_fakes.h"
#include "geometry.h"

namespace {
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float Inf = std::numeric_limits<float>::infinity();
}  // namespace

TEST(Geometry, ScaleFactorsAreTheBoxOverTheTruncatedPositiveExtent) {
  struct Case {
    WORD width, height;
    ddtHeader header;
    float sx, sy;
  } cases[] = {
      {200, 100, {0, 0, 100, 50}, 2.0f, 2.0f},
      {198, 100, {0, 0, 99.9f, 50}, 2.0f, 2.0f},      // extent 99
      {100, 50, {10, 10, 110, 60}, 1.0f, 1.0f},       // only the extent counts
      {100, 50, {100, 50, 0, 0}, 1.0f, 1.0f},         // reversed edges: positive extent
      {0, 50, {0, 0, 100, 50}, 0.0f, 1.0f},           // empty box: scale 0
      {-10, 50, {0, 0, 100, 50}, -0.1f, 1.0f},
      {300, 40, {0, 0, 0.5f, 20}, 1.0f, 2.0f},        // extent truncates to 0: scale 1
      {300, 40, {0, 0, 0, 0}, 1.0f, 1.0f},            // no bounds at all
      {300, 40, {NaN, 0, 1, Inf}, 1.0f, 40.0f / 2147483647.0f},
  };
  for (const Case &c : cases) {
    const Scale s = scale_factors(c.width, c.height, c.header);
    EXPECT_FLOAT_EQ(s.x, c.sx) << c.width << " " << c.header.ddth_XRight;
    EXPECT_FLOAT_EQ(s.y, c.sy) << c.height << " " << c.header.ddth_YBot;
  }
  EXPECT_EQ(header_extent(0, 1e30f), 0x7fffffff);
  EXPECT_EQ(header_extent(1e30f, -1e30f), 0x7fffffff);
}

TEST(Geometry, SaveFrameIsTheLaidOutBoxOrElseTheDrawingsOwnExtent) {
  struct Case {
    IBox box;
    ddtHeader header;
    SaveFrame frame;
  } cases[] = {
      {{5, 5, 320, 200}, {0, 0, 160, 50}, {{2.0f, 4.0f}, 320, 200}},
      {{0, 0, 0, 0}, {0, 0, 100.9f, 50}, {{1.0f, 1.0f}, 100, 50}},
      {{0, 0, 320, -1}, {10, 10, 110, 60}, {{1.0f, 1.0f}, 100, 50}},
      {{0, 0, 320, 200}, {0, 0, 0, 0}, {{1.0f, 1.0f}, 320, 200}},
  };
  for (const Case &c : cases) {
    DrawingData data{};
    data.dd_Box = c.box;
    data.dd_Header = c.header;
    const SaveFrame f = save_frame(&data);
    EXPECT_EQ(f.scale.x, c.frame.scale.x);
    EXPECT_EQ(f.scale.y, c.frame.scale.y);
    EXPECT_EQ(f.width, c.frame.width);
    EXPECT_EQ(f.height, c.frame.height);
  }
}

TEST(Geometry, CoordinatesTruncateTowardZeroAndClampToSixteenBits) {
  struct Case {
    float v;
    WORD w;
  } cases[] = {
      {1.9f, 1},       {-1.9f, -1},        {32767.5f, 32767},   {-32768.9f, -32768},
      {40000, 32767},  {-1e9f, -32768},    {Inf, 32767},        {-Inf, -32768},
      {NaN, 0},        {3e38f, 32767},
  };
  for (const Case &c : cases) EXPECT_EQ(to_word(c.v), c.w) << c.v;
}

TEST(Geometry, PixelMappingIsOneFusedMultiplyAdd) {
  EXPECT_EQ(map_pixel(10, 2.0f, 10), 30);
  EXPECT_EQ(map_pixel(10, 2.0f, 20), 40);
  EXPECT_EQ(map_pixel(100, 2.0f, 10), 210);  // the right edge: one column beyond the box
  // 30 * 0.1f is 3.0000000447: rounded first it would give -1, fused it gives -0.99999994.
  EXPECT_EQ(map_pixel(30, 0.1f, -4), 0);
  EXPECT_EQ(map_pixel(NaN, 2.0f, 10), 0);
}

TEST(Geometry, CurveHasElevenPointsFromItsStartToExactlyItsEnd) {
  drawing_test::FakeSystem sys;  // INewlib for pow
  FPoint pts[CURVE_POINTS];
  const FPoint p0 = {1, 2}, p3 = {1000.3f, -7.77f};
  curve_points(p0, {5, 90}, {-40, 3}, p3, pts);
  EXPECT_EQ(pts[0].x, p0.x);
  EXPECT_EQ(pts[0].y, p0.y);
  EXPECT_EQ(pts[10].x, p3.x);
  EXPECT_EQ(pts[10].y, p3.y);

  // x = 1000 t^3: t steps by 0.1 in single precision, so the tenth t is 0.90000010.
  curve_points({0, 0}, {0, 0}, {0, 0}, {1000, 0}, pts);
  EXPECT_FLOAT_EQ(pts[1].x, 1.0f);
  EXPECT_FLOAT_EQ(pts[5].x, 125.0f);
  EXPECT_EQ(pts[9].x, (float)(std::pow(0.90000010f, 3.0) * 1000));
  EXPECT_GT(pts[9].x, 729.0f);
}

TEST(Geometry, CurvesAreCutSoThatNoPointStraysMoreThanTheTolerance) {
  // Curves drawn at several scales: every point of the true curve lies within the tolerance
  // of the straight pieces (sampled finely), with few pieces more than that needs.
  struct Case {
    FPoint p0, p1, p2, p3;
    Scale scale;
    float half_width;
  } cases[] = {
      {{0, 1}, {0, 0.4477f}, {0.4477f, 0}, {1, 0}, {10, 10}, 0},
      {{0, 1}, {0, 0.4477f}, {0.4477f, 0}, {1, 0}, {3000, 3000}, 0},
      {{0, 1}, {0, 0.4477f}, {0.4477f, 0}, {1, 0}, {3000, 300}, 0},
      {{0, 0}, {10, 0}, {-10, 10}, {0, 10}, {50, 50}, 0},  // a loop
      {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {100, 100}, 0},     // straight: one piece
      {{0, 1}, {0, 0.4477f}, {0.4477f, 0}, {1, 0}, {100, 100}, 400},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(::testing::Message() << c.scale.x << " " << c.scale.y << " " << c.half_width);
    const int n = curve_segments(c.p0, c.p1, c.p2, c.p3, c.scale, CURVE_TOLERANCE, 0.0f);
    ASSERT_GE(n, 1);
    auto px = [&](FPoint p) { return FPoint{p.x * c.scale.x, p.y * c.scale.y}; };
    double worst = 0;
    for (int i = 0; i < n; i++) {
      const FPoint a = px(curve_at(c.p0, c.p1, c.p2, c.p3, float(i) / n));
      const FPoint b = px(curve_at(c.p0, c.p1, c.p2, c.p3, float(i + 1) / n));
      for (int k = 1; k < 50; k++) {
        const FPoint q = px(curve_at(c.p0, c.p1, c.p2, c.p3, (i + k / 50.0f) / n));
        const double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
        const double d = len > 0 ? std::fabs((q.x - a.x) * dy - (q.y - a.y) * dx) / len : std::hypot(q.x - a.x, q.y - a.y);
        worst = std::max(worst, d);
      }
    }
    EXPECT_LE(worst, CURVE_TOLERANCE * 1.01);
    if (n > 1) {
      EXPECT_GT(worst, CURVE_TOLERANCE / 16) << "more pieces than needed: " << n;
    }
    // An outline's edges need more pieces, the wider it is.
    if (c.half_width > 0) {
      EXPECT_GT(curve_segments(c.p0, c.p1, c.p2, c.p3, c.scale, CURVE_TOLERANCE, c.half_width), n);
    }
  }
  // Points that are not finite, and sizes beyond reason, stay within bounds.
  const float inf = std::numeric_limits<float>::infinity();
  EXPECT_EQ(curve_segments({0, 0}, {inf, 0}, {1, 1}, {2, 2}, {1, 1}, CURVE_TOLERANCE, 0), 1);
  EXPECT_EQ(curve_segments({0, 0}, {1e30f, 0}, {-1e30f, 1}, {2, 2}, {1, 1}, CURVE_TOLERANCE, 0), int(CURVE_MAX_SEGMENTS));
  const FPoint mid = curve_at({0, 0}, {0, 4}, {4, 4}, {4, 0}, 0.5f);
  EXPECT_FLOAT_EQ(mid.x, 2);
  EXPECT_FLOAT_EQ(mid.y, 3);
}
