// Area fills at float coordinates (AreaMoveF, AreaDrawF), of any number of points, and the
// fill rules (RPTAG_FillRule).
#include "canvas.h"

#include <cmath>

namespace {

// The smooth canvas, drawing in black, with polygons gathered at float coordinates.
struct FloatCanvas : SmoothCanvas {
  FloatCanvas(int w, int h) : SmoothCanvas(w, h) { g->SetRPAttrs(&rp, RPTAG_APenColor, kBlack, TAG_END); }
  // One polygon of (x, y) pairs gathered at float coordinates.
  void Gather(const std::vector<float> &xy) {
    EXPECT_EQ(g->AreaMoveF(&rp, xy[0], xy[1]), 0);
    for (size_t i = 2; i < xy.size(); i += 2) EXPECT_EQ(g->AreaDrawF(&rp, xy[i], xy[i + 1]), 0);
  }
};

// The square from (a, a) to (b, b), clockwise or anticlockwise.
std::vector<float> Square(float a, float b, bool clockwise = true) {
  if (clockwise) return {a, a, b, a, b, b, a, b};
  return {a, a, a, b, b, b, b, a};
}

}  // namespace

TEST(FloatArea, EdgesFallWhereTheyAreWithExactCoverage) {
  // A square from 10.25 to 30.75 covers three quarters of its edge pixels, nine sixteenths
  // of its corner pixels and all of the rest; the same square one pixel further on shows the
  // same shares there.
  FloatCanvas cv(40, 40);
  cv.Gather(Square(10.25f, 30.75f));
  ASSERT_EQ(cv.g->AreaEnd(&cv.rp), 0);
  struct Case {
    int x, y;
    float covered;
  } cases[] = {{20, 20, 1.0f},   {10, 20, 0.75f},  {30, 20, 0.75f}, {20, 10, 0.75f}, {20, 30, 0.75f},
               {10, 10, 0.5625f}, {30, 30, 0.5625f}, {9, 20, 0.0f},   {31, 20, 0.0f},  {20, 31, 0.0f}};
  for (const Case &c : cases) EXPECT_NEAR(cv.Grey(c.x, c.y), 255 * (1 - c.covered), 1.0) << c.x << "," << c.y;
}

TEST(FloatArea, AShapeOfAnyNumberOfPointsIsFilledWhole) {
  // 120,000 points around a square, with room for 100 in the vector list: all of them
  // are kept, on a smooth bitmap and on a plain one, and the list still refuses its 101st.
  for (bool smooth : {true, false}) {
    Canvas cv(40, 40);
    if (smooth) cv.bm->Flags |= BMF_ANTIALIAS;
    cv.g->SetRPAttrs(&cv.rp, RPTAG_APenColor, kRed, TAG_END);
    constexpr int kSide = 30000;
    ASSERT_EQ(cv.g->AreaMoveF(&cv.rp, 5, 5), 0);
    for (int i = 1; i <= kSide; i++) ASSERT_EQ(cv.g->AreaDrawF(&cv.rp, 5 + 30.0f * i / kSide, 5), 0);
    for (int i = 1; i <= kSide; i++) ASSERT_EQ(cv.g->AreaDrawF(&cv.rp, 35, 5 + 30.0f * i / kSide), 0);
    for (int i = 1; i <= kSide; i++) ASSERT_EQ(cv.g->AreaDrawF(&cv.rp, 35 - 30.0f * i / kSide, 35), 0);
    for (int i = 1; i < kSide; i++) ASSERT_EQ(cv.g->AreaDrawF(&cv.rp, 5, 35 - 30.0f * i / kSide), 0);
    ASSERT_EQ(cv.g->AreaEnd(&cv.rp), 0);
    EXPECT_EQ(cv.Count(kRed), 900) << smooth;
    // The float list is emptied by AreaEnd; the vector list keeps its own limit.
    cv.g->AreaMove(&cv.rp, 0, 0);
    for (int i = 1; i < 100; i++) EXPECT_EQ(cv.g->AreaDraw(&cv.rp, i % 2, 1), 0);
    EXPECT_EQ(cv.g->AreaDraw(&cv.rp, 1, 1), -1);
  }
}

TEST(FloatArea, FloatAndWordPolygonsAreOneFillAndInitAreaDropsWhatIsPending) {
  FloatCanvas cv(30, 30);
  // A whole-pixel outer square and a float hole in it: parity opens the hole.
  cv.g->AreaMove(&cv.rp, 2, 2);
  for (auto [x, y] : {std::pair{28, 2}, {28, 28}, {2, 28}}) cv.g->AreaDraw(&cv.rp, x, y);
  cv.Gather(Square(10, 20));
  ASSERT_EQ(cv.g->AreaEnd(&cv.rp), 0);
  EXPECT_EQ(cv.Grey(5, 5), 0);
  EXPECT_EQ(cv.Grey(15, 15), 255);
  // Vertices gathered before InitArea are gone.
  FloatCanvas fresh(30, 30);
  fresh.Gather(Square(0, 30));
  fresh.g->InitArea(&fresh.area, fresh.vectors.data(), 100);
  fresh.Gather(Square(0, 10));
  ASSERT_EQ(fresh.g->AreaEnd(&fresh.rp), 0);
  EXPECT_EQ(fresh.Grey(5, 5), 0);
  EXPECT_EQ(fresh.Grey(20, 20), 255);
  // Without an AreaInfo no vertex is taken.
  RastPort bare;
  fresh.g->InitRastPort(&bare);
  EXPECT_EQ(fresh.g->AreaMoveF(&bare, 1, 1), -1);
  EXPECT_EQ(fresh.g->AreaDrawF(&bare, 2, 2), -1);
}

TEST(FloatArea, FillRulesDecideWhereOutlinesWindTwice) {
  // An outer square with an inner one: even-odd leaves the inner one open whichever way it
  // runs; nonzero fills it when both run the same way and leaves it open when they do not.
  struct Case {
    ULONG rule;
    bool same_way;
    bool inner_filled;
  } cases[] = {{RPFR_EVENODD, true, false},
               {RPFR_EVENODD, false, false},
               {RPFR_NONZERO, true, true},
               {RPFR_NONZERO, false, false},
               {7, true, false}};  // an unknown rule is even-odd
  for (const Case &c : cases) {
    for (bool smooth : {true, false}) {
      SCOPED_TRACE(testing::Message() << "rule " << c.rule << " same way " << c.same_way << " smooth " << smooth);
      Canvas cv(30, 30);
      if (smooth) cv.bm->Flags |= BMF_ANTIALIAS;
      cv.g->SetRPAttrs(&cv.rp, RPTAG_APenColor, kWhite, TAG_END);
      cv.g->RectFill(&cv.rp, 0, 0, 29, 29);
      cv.g->SetRPAttrs(&cv.rp, RPTAG_APenColor, kBlack, RPTAG_FillRule, c.rule, TAG_END);
      ULONG rule = 99;
      cv.g->GetRPAttrs(&cv.rp, RPTAG_FillRule, &rule, TAG_END);
      EXPECT_EQ(rule, c.rule == RPFR_NONZERO ? RPFR_NONZERO : RPFR_EVENODD);
      const std::vector<float> outer = Square(2, 28), inner = Square(10, 20, c.same_way);
      cv.g->AreaMoveF(&cv.rp, outer[0], outer[1]);
      for (size_t i = 2; i < outer.size(); i += 2) cv.g->AreaDrawF(&cv.rp, outer[i], outer[i + 1]);
      cv.g->AreaMoveF(&cv.rp, inner[0], inner[1]);
      for (size_t i = 2; i < inner.size(); i += 2) cv.g->AreaDrawF(&cv.rp, inner[i], inner[i + 1]);
      ASSERT_EQ(cv.g->AreaEnd(&cv.rp), 0);
      EXPECT_EQ(cv.g->ReadPixelColor(&cv.rp, 5, 5) & 0xFFFFFF, 0u);
      EXPECT_EQ(cv.g->ReadPixelColor(&cv.rp, 15, 15) & 0xFFFFFF, c.inner_filled ? 0u : 0xFFFFFFu);
    }
  }
}

TEST(FloatArea, NonzeroCoversOverlappingPiecesOnce) {
  // Overlapping pieces of one translucent outline filled together: where they overlap the
  // pixels are no darker than where one piece lies alone.
  FloatCanvas cv(40, 20);
  cv.g->SetRPAttrs(&cv.rp, RPTAG_PenOpacity, 128, RPTAG_FillRule, RPFR_NONZERO, TAG_END);
  cv.Gather({2.5f, 2.5f, 25.5f, 2.5f, 25.5f, 17.5f, 2.5f, 17.5f});
  cv.Gather({15.5f, 2.5f, 37.5f, 2.5f, 37.5f, 17.5f, 15.5f, 17.5f});
  ASSERT_EQ(cv.g->AreaEnd(&cv.rp), 0);
  const int alone = cv.Grey(5, 10);
  EXPECT_NEAR(alone, 127, 2);
  EXPECT_EQ(cv.Grey(20, 10), alone);
  EXPECT_NEAR(cv.Grey(5, 2), 191, 2);  // an edge pixel half covered
  EXPECT_EQ(cv.Grey(20, 0), 255);
}

TEST(FloatArea, NonzeroHoldsForEdgesLeaningEitherWay) {
  // Two pieces of an outline that leans left, then right (a V): where they overlap, the
  // winding is 2 and the pixels are covered, in both rules' sense of the pieces' own area.
  FloatCanvas cv(130, 300);
  cv.g->SetRPAttrs(&cv.rp, RPTAG_FillRule, RPFR_NONZERO, TAG_END);
  cv.Gather({0.25f, 33.75f, 30.25f, 273.75f, 89.75f, 266.25f, 59.75f, 26.25f});
  cv.Gather({89.75f, 273.75f, 119.75f, 33.75f, 60.25f, 26.25f, 30.25f, 266.25f});
  ASSERT_EQ(cv.g->AreaEnd(&cv.rp), 0);
  for (int y : {50, 150, 250}) {
    SCOPED_TRACE(y);
    EXPECT_EQ(cv.Grey(60, y), 0);  // the overlap
    EXPECT_EQ(cv.Grey(int(2 + (y - 34) / 8.0) + 3, y), 0);  // the first piece alone
    EXPECT_EQ(cv.Grey(125, y), 255);
  }
}
