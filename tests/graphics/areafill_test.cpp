// Area fill: coverage, shared edges, parity, outlines and the vector list.
#include "canvas.h"

#include <utility>

TEST(AreaFill, SquareCoversItsInteriorHalfOpen) {
  Canvas cv(20, 20);
  cv.Polygon({2, 3, 12, 3, 12, 13, 2, 13}, kRed);
  EXPECT_EQ(cv.Count(kRed), 100);
  EXPECT_EQ(cv.At(2, 3), kRed);
  EXPECT_EQ(cv.At(11, 12), kRed);
  EXPECT_NE(cv.At(12, 12), kRed);
  EXPECT_NE(cv.At(11, 13), kRed);
}

// Pixel centre (x + 0.5, y + 0.5) inside by parity: edges to the left of the centre or
// through it are counted, each edge covering y0 <= centre < y1. Exact in integers.
static bool CentreInside(const std::vector<int> &xy, int x, int y) {
  bool inside = false;
  const size_t n = xy.size() / 2;
  for (size_t i = 0; i < n; i++) {
    long x0 = xy[2 * i], y0 = xy[2 * i + 1], x1 = xy[2 * ((i + 1) % n)], y1 = xy[2 * ((i + 1) % n) + 1];
    if (y0 > y1) std::swap(x0, x1), std::swap(y0, y1);
    if (2 * y + 1 < 2 * y0 || 2 * y + 1 >= 2 * y1) continue;
    const long dy = y1 - y0;
    if (2 * x0 * dy + (2 * (y - y0) + 1) * (x1 - x0) <= (2 * x + 1) * dy) inside = !inside;
  }
  return inside;
}

TEST(AreaFill, MatchesCentreSampling) {
  const std::vector<int> polygons[] = {
      {16, 1, 26, 30, 1, 11, 31, 11, 6, 30},      // self-crossing star: parity leaves its middle empty
      {2, 2, 28, 5, 15, 12, 29, 27, 3, 20},       // concave
      {0, 0, 31, 1, 31, 2},                        // sliver
      {-20, 10, 40, -5, 45, 40, 10, 50},           // beyond the bitmap on every side
      {5, 5, 5, 5, 20, 5, 20, 20, 20, 20, 5, 20},  // repeated vertices
  };
  for (const auto &xy : polygons) {
    SCOPED_TRACE(testing::Message() << "polygon from " << xy[0] << "," << xy[1]);
    Canvas cv(32, 32);
    cv.Polygon(xy, kRed);
    for (int y = 0; y < 32; y++)
      for (int x = 0; x < 32; x++) ASSERT_EQ(cv.At(x, y) == kRed, CentreInside(xy, x, y)) << x << "," << y;
  }
}

// Two shapes that share an edge, each filled alone: every pixel of the whole is covered
// by exactly one of them.
TEST(AreaFill, ShapesSharingAnEdgeNeitherGapNorOverlap) {
  const int W = 23, H = 17;
  const struct {
    int top, bottom;  // where the dividing line meets the top and bottom edges
  } cases[] = {{10, 10}, {3, 19}, {20, 1}, {0, W}, {W, 0}, {7, 8}};
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "divider " << c.top << " -> " << c.bottom);
    Canvas left(W, H), right(W, H);
    left.Polygon({0, 0, c.top, 0, c.bottom, H, 0, H}, kRed);
    right.Polygon({c.top, 0, W, 0, W, H, c.bottom, H}, kBlue);
    for (int y = 0; y < H; y++)
      for (int x = 0; x < W; x++)
        ASSERT_EQ((left.At(x, y) == kRed) + (right.At(x, y) == kBlue), 1) << "pixel " << x << "," << y;
  }
}

// A fan of triangles around an inner point covers the same pixels as the whole polygon,
// each exactly once: shared edges in every direction.
TEST(AreaFill, TriangleFanTilesThePolygon) {
  const std::vector<int> ring = {3, 1, 25, 4, 30, 17, 18, 29, 2, 22, 7, 12};
  const int cx = 14, cy = 13;
  Canvas whole(32, 32);
  whole.Polygon(ring, kRed);
  std::vector<int> cover(32 * 32, 0);
  const size_t n = ring.size() / 2;
  for (size_t i = 0; i < n; i++) {
    const size_t j = (i + 1) % n;
    Canvas part(32, 32);
    part.Polygon({cx, cy, ring[2 * i], ring[2 * i + 1], ring[2 * j], ring[2 * j + 1]}, kBlue);
    for (int p = 0; p < 32 * 32; p++) cover[p] += part.bm->Pixels[p] == kBlue;
  }
  for (int p = 0; p < 32 * 32; p++) ASSERT_EQ(cover[p], whole.bm->Pixels[p] == kRed ? 1 : 0) << "pixel " << p;
}

TEST(AreaFill, TwoSubpolygonsFillWithParity) {
  Canvas cv(20, 20);
  cv.g->SetRPAttrs(&cv.rp, RPTAG_APenColor, kRed, TAG_END);
  // Both squares run the same way round: a winding fill would fill the hole too.
  const int squares[2][4] = {{0, 0, 20, 20}, {5, 5, 15, 15}};
  for (const auto &s : squares) {
    cv.g->AreaMove(&cv.rp, s[0], s[1]);
    cv.g->AreaDraw(&cv.rp, s[2], s[1]);
    cv.g->AreaDraw(&cv.rp, s[2], s[3]);
    cv.g->AreaDraw(&cv.rp, s[0], s[3]);
  }
  EXPECT_EQ(cv.g->AreaEnd(&cv.rp), 0);
  EXPECT_EQ(cv.Count(kRed), 400 - 100);
  EXPECT_NE(cv.At(10, 10), kRed);
  EXPECT_EQ(cv.At(4, 10), kRed);
}

TEST(AreaFill, OutlineLiesOnTheEdge) {
  Canvas cv(20, 20);
  cv.g->SetRPAttrs(&cv.rp, RPTAG_OPenColor, kBlue, TAG_END);
  cv.Polygon({2, 2, 12, 2, 12, 12, 2, 12}, kRed);
  // The outline runs through the corner pixels; inside it only the fill shows.
  EXPECT_EQ(cv.Count(kBlue), 40);
  EXPECT_EQ(cv.Count(kRed), 81);
  for (int i = 2; i <= 12; i++) {
    EXPECT_EQ(cv.At(i, 2), kBlue);
    EXPECT_EQ(cv.At(i, 12), kBlue);
    EXPECT_EQ(cv.At(2, i), kBlue);
    EXPECT_EQ(cv.At(12, i), kBlue);
  }

  cv.rp.Flags &= ~AREAOUTLINE;
  cv.Polygon({2, 2, 12, 2, 12, 12, 2, 12}, kGreen);
  EXPECT_EQ(cv.Count(kGreen), 100);
}

TEST(AreaFill, FullVectorListRefusesAndFillsWhatItTook) {
  Canvas cv(10, 10, 4);
  cv.g->SetRPAttrs(&cv.rp, RPTAG_APenColor, kRed, TAG_END);
  EXPECT_EQ(cv.g->AreaMove(&cv.rp, 0, 0), 0);
  EXPECT_EQ(cv.g->AreaDraw(&cv.rp, 5, 0), 0);
  EXPECT_EQ(cv.g->AreaDraw(&cv.rp, 5, 5), 0);
  EXPECT_EQ(cv.g->AreaDraw(&cv.rp, 0, 5), 0);
  EXPECT_EQ(cv.g->AreaDraw(&cv.rp, 9, 9), -1);
  EXPECT_EQ(cv.g->AreaMove(&cv.rp, 9, 9), -1);
  EXPECT_EQ(cv.g->AreaEnd(&cv.rp), 0);
  EXPECT_EQ(cv.Count(kRed), 25);
  // AreaEnd emptied the list.
  EXPECT_EQ(cv.g->AreaMove(&cv.rp, 0, 0), 0);
  EXPECT_EQ(cv.area.Count, 1);
}

TEST(AreaFill, WithoutTmpRasFailsAndDrawsNothing) {
  Canvas cv(10, 10);
  cv.rp.TmpRas = nullptr;
  cv.g->SetRPAttrs(&cv.rp, RPTAG_APenColor, kRed, TAG_END);
  cv.g->AreaMove(&cv.rp, 0, 0);
  cv.g->AreaDraw(&cv.rp, 5, 0);
  cv.g->AreaDraw(&cv.rp, 5, 5);
  EXPECT_EQ(cv.g->AreaEnd(&cv.rp), -1);
  EXPECT_EQ(cv.Count(kRed), 0);
}
