// Smooth edges: coverage blending into a bitmap with BMF_ANTIALIAS.
#include "canvas.h"

#include <algorithm>
#include <cmath>

namespace {

}  // namespace

TEST(Smooth, EdgePixelsAreBlendedByTheirCoveredShare) {
  SmoothCanvas cv(20, 20);
  // A triangle whose slanted edge halves the pixels it runs through diagonally.
  cv.Polygon({0, 0, 10, 0, 0, 10}, kBlack);
  EXPECT_EQ(cv.Seen(1, 1), kBlack);        // inside, covered whole
  EXPECT_EQ(cv.Seen(15, 15), kWhite);      // outside, untouched
  EXPECT_NEAR(cv.Grey(4, 5), 128, 3);      // the diagonal cuts it in half
  EXPECT_NEAR(cv.Grey(9, 0), 128, 3);
  // Coverage is the area inside: a pixel cut off at a quarter is three quarters white.
  SmoothCanvas q(20, 20);
  q.Polygon({0, 0, 20, 0, 20, 2, 0, 1}, kBlack);  // bottom edge from y = 1 to y = 2
  EXPECT_NEAR(q.Grey(5, 1), 255 - 255 / 4, 12);   // x = 5: 1.25 of 2 rows, a quarter inside row 1
  EXPECT_EQ(q.Seen(5, 0), kBlack);
}

TEST(Smooth, SquareOnPixelCornersIsCrisp) {
  // Edges on pixel boundaries cover whole pixels: the same pixels as without smoothing.
  SmoothCanvas cv(20, 20);
  cv.Polygon({2, 3, 12, 3, 12, 13, 2, 13}, kRed);
  int red = 0, white = 0;
  for (int y = 0; y < 20; y++)
    for (int x = 0; x < 20; x++) {
      red += cv.Seen(x, y) == kRed;
      white += cv.Seen(x, y) == kWhite;
    }
  EXPECT_EQ(red, 100);
  EXPECT_EQ(white, 300);
}

TEST(Smooth, ParityKeepsHolesOpen) {
  SmoothCanvas cv(30, 30);
  cv.g->SetRPAttrs(&cv.rp, RPTAG_APenColor, kBlack, TAG_END);
  cv.g->AreaMove(&cv.rp, 2, 2);
  for (auto [x, y] : {std::pair{28, 2}, {28, 28}, {2, 28}}) cv.g->AreaDraw(&cv.rp, x, y);
  cv.g->AreaMove(&cv.rp, 10, 10);
  for (auto [x, y] : {std::pair{20, 10}, {20, 20}, {10, 20}}) cv.g->AreaDraw(&cv.rp, x, y);
  EXPECT_EQ(cv.g->AreaEnd(&cv.rp), 0);
  EXPECT_EQ(cv.Seen(15, 15), kWhite);
  EXPECT_EQ(cv.Seen(5, 5), kBlack);
}

TEST(Smooth, SharedEdgesLeaveNoSeam) {
  // Shapes meeting on a slanted edge, in the same colour and in two colours: the edge
  // pixels hold no paper, so none is lighter than the lighter of the two shapes.
  struct Case {
    ULONG first, second;
  } cases[] = {{kBlack, kBlack}, {0xFF202020u, 0xFF606060u}, {0xFF606060u, 0xFF202020u}};
  for (const Case &c : cases) {
    SmoothCanvas cv(40, 40);
    cv.Polygon({0, 0, 40, 0, 40, 3, 0, 37}, c.first);  // above the diagonal-ish edge
    cv.Polygon({0, 37, 40, 3, 40, 40, 0, 40}, c.second);
    const int lightest = int(std::max(c.first & 0xFF, c.second & 0xFF));
    for (int y = 0; y < 40; y++)
      for (int x = 0; x < 40; x++) ASSERT_LE(cv.Grey(x, y), lightest) << x << "," << y;
    if (c.first == c.second) {
      EXPECT_EQ(cv.Seen(20, 20), c.first);
    }
  }
}

TEST(Smooth, LinesAreCentredOnTheSegmentAndClipped) {
  SmoothCanvas cv(20, 20);
  cv.g->SetRPAttrs(&cv.rp, RPTAG_APenColor, kBlack, TAG_END);
  // A horizontal line along the corner row y = 5 covers half of rows 4 and 5.
  cv.g->Move(&cv.rp, 3, 5);
  cv.g->Draw(&cv.rp, 15, 5);
  EXPECT_NEAR(cv.Grey(9, 4), 128, 3);
  EXPECT_NEAR(cv.Grey(9, 5), 128, 3);
  EXPECT_EQ(cv.Seen(9, 3), kWhite);
  EXPECT_EQ(cv.Seen(9, 6), kWhite);
  // A slanted line blends too, and one running off the bitmap stays inside it.
  cv.g->Move(&cv.rp, 0, 10);
  cv.g->Draw(&cv.rp, 400, 200);
  int grey = 0;
  for (int x = 0; x < 20; x++)
    for (int y = 8; y < 20; y++) grey += cv.Grey(x, y) > 0 && cv.Grey(x, y) < 255;
  EXPECT_GT(grey, 10);
}

TEST(Smooth, WithoutTheFlagNothingIsBlended) {
  Canvas cv(20, 20);
  cv.Polygon({0, 0, 10, 0, 0, 10}, kBlack);
  for (int y = 0; y < 20; y++)
    for (int x = 0; x < 20; x++) ASSERT_TRUE(cv.At(x, y) == kBlack || cv.At(x, y) == 0u);
}

TEST(Smooth, ABandOfRowsGetsThePixelsOfThoseRowsOfTheWholePicture) {
  constexpr int W = 30, H = 30, ROWS = 7;
  auto paint = [](Canvas &cv) {
    cv.g->SetRPAttrs(&cv.rp, RPTAG_APenColor, kWhite, TAG_END);
    cv.g->RectFill(&cv.rp, 0, 0, W - 1, H - 1);
    cv.Polygon({3, 1, 28, 9, 12, 29}, 0xFF336699u);
    cv.g->SetRPAttrs(&cv.rp, RPTAG_APenColor, kBlack, TAG_END);
    cv.g->Move(&cv.rp, 0, 29);
    cv.g->Draw(&cv.rp, 29, 2);
  };
  for (bool smooth : {true, false}) {
    Canvas whole(W, H);
    if (smooth) whole.bm->Flags |= BMF_ANTIALIAS;
    paint(whole);
    Canvas band(W, ROWS);
    if (smooth) band.bm->Flags |= BMF_ANTIALIAS;
    for (int top = 0; top < H; top += ROWS) {
      band.bm->TopRow = top;
      band.bm->Height = std::min(ROWS, H - top);
      paint(band);
      for (int y = top; y < top + int(band.bm->Height); y++)
        for (int x = 0; x < W; x++) {
          ASSERT_EQ(band.bm->Pixels[(y - top) * W + x], whole.At(x, y)) << x << "," << y << " smooth " << smooth;
          ASSERT_EQ(band.g->ReadPixelColor(&band.rp, x, y), whole.g->ReadPixelColor(&whole.rp, x, y));
        }
      EXPECT_EQ(band.g->ReadPixelColor(&band.rp, 0, top + ROWS), 0u) << "outside the band";
    }
  }
}

TEST(Smooth, PenOpacityBlendsOverWhatIsThere) {
  // A half-opaque white square over a black one: grey where they overlap, also along the
  // half-covered edge pixels; an edge pixel of the black one alone keeps its own blend.
  SmoothCanvas cv(20, 20);
  cv.Polygon({0, 0, 10, 0, 10, 10, 0, 10}, kBlack);
  cv.g->SetRPAttrs(&cv.rp, RPTAG_PenOpacity, 128, TAG_END);
  cv.Polygon({5, 0, 20, 0, 20, 20, 5, 20}, 0xFFFFFFu);
  cv.Polygon({0, 15, 4, 15, 4, 18, 0, 18}, kBlack);  // over white paper: half grey
  ULONG got = 0;
  cv.g->GetRPAttrs(&cv.rp, RPTAG_PenOpacity, &got, TAG_END);
  EXPECT_EQ(got, 128u);
  EXPECT_EQ(cv.Seen(2, 2), kBlack);
  EXPECT_NEAR(cv.Grey(7, 5), 128, 2);
  EXPECT_EQ(cv.Seen(15, 15), kWhite);
  EXPECT_NEAR(cv.Grey(2, 16), 127, 2);
  // Two half-opaque shapes that share an edge: the pixels the edge halves come out close to
  // the grey of either shape, not darker.
  SmoothCanvas seam(20, 20);
  seam.g->SetRPAttrs(&seam.rp, RPTAG_PenOpacity, 128, TAG_END);
  seam.Polygon({0, 0, 10, 0, 0, 10}, kBlack);
  seam.Polygon({10, 0, 10, 10, 0, 10}, kBlack);
  EXPECT_NEAR(seam.Grey(2, 2), 127, 2);
  EXPECT_NEAR(seam.Grey(4, 5), 127, 20);
  // Clear draws nothing; opaque again draws the colour itself.
  cv.g->SetRPAttrs(&cv.rp, RPTAG_PenOpacity, 0, TAG_END);
  cv.Polygon({0, 0, 20, 0, 20, 20, 0, 20}, kRed);
  EXPECT_EQ(cv.Seen(2, 2), kBlack);
  cv.g->SetRPAttrs(&cv.rp, RPTAG_PenOpacity, 255, TAG_END);
  cv.Polygon({0, 0, 20, 0, 20, 20, 0, 20}, kRed);
  EXPECT_EQ(cv.Seen(2, 2), kRed);
  // A bitmap without smooth edges draws opaque whatever the opacity.
  Canvas plain(20, 20);
  plain.g->SetRPAttrs(&plain.rp, RPTAG_PenOpacity, 128, TAG_END);
  plain.Polygon({0, 0, 10, 0, 10, 10, 0, 10}, kBlack);
  EXPECT_EQ(plain.At(2, 2), kBlack);
}
