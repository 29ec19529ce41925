// The walker in draw mode, against recording graphics.
#include <gtest/gtest.h>
#include "drawing_fakes.h"

using drawing_test::area_port;
using drawing_test::FakeSystem;
using drawing_test::TestDrawing;
using drawing_test::NONE;
using drawing_test::RED;
using drawing_test::GREEN;
using Calls = std::vector<std::string>;

namespace {

// A box at (10, 20) of 200 by 100 pixels for a drawing 100 by 50: both scales 2.
TestDrawing &square(TestDrawing &d, ULONG outline, ULONG fill) {
  return d.colours(outline, fill).move(0, 0).line(10, 0).line(10, 10).close().end();
}

struct DrawWalk : ::testing::Test {
  FakeSystem sys;
  RastPort rp = area_port();
  TestDrawing d{{10, 20, 200, 100}, {0, 0, 100, 50}};
  LONG walk() { return render_object(&sys.base, &d.data, &rp, nullptr); }
};

}  // namespace

TEST_F(DrawWalk, ColoursChooseFillOutlineOrOnlyPenMoves) {
  struct Case {
    ULONG outline, fill;
    Calls calls;
  } cases[] = {
      {NONE, RED, {"APen ff0000", "AreaMove 10,20", "AreaDraw 30,20", "AreaDraw 30,40", "AreaEnd"}},
      {GREEN, RED,
       {"APen ff0000", "OPen ff00", "AreaMove 10,20", "AreaDraw 30,20", "AreaDraw 30,40", "AreaEnd outlined"}},
      {GREEN, NONE,
       {"APen ff00", "OPen 1000000", "Move 10,20", "Draw 30,20", "Draw 30,40", "Draw 10,20"}},
      {NONE, NONE, {"APen 1000000", "OPen 1000000", "Move 10,20", "Move 30,20", "Move 30,40", "Move 10,20"}},
  };
  for (const Case &c : cases) {
    FakeSystem local;
    RastPort port = area_port();
    TestDrawing drawing{{10, 20, 200, 100}, {0, 0, 100, 50}};
    EXPECT_EQ(render_object(&local.base, &square(drawing, c.outline, c.fill).data, &port, nullptr), 1);
    EXPECT_EQ(local.calls, c.calls) << std::hex << c.outline << " " << c.fill;
  }
}

TEST_F(DrawWalk, TwoClosedSubpathsAreTwoFillsAndOnlyTheFirstIsOutlined) {
  d.colours(GREEN, RED).move(0, 0).line(10, 0).line(10, 10).close();
  d.move(20, 20).line(30, 20).line(30, 30).close().end();
  walk();
  EXPECT_EQ(sys.calls_of({"AreaEnd"}), (Calls{"AreaEnd outlined", "AreaEnd"}));
}

TEST_F(DrawWalk, AnOpenFilledPathIsFilledAtItsEndInItsOwnColours) {
  d.colours(NONE, RED).move(0, 0).line(10, 0).line(10, 10).end();
  d.colours(NONE, GREEN).move(20, 20).line(30, 20).line(30, 30).close().end();
  d.colours(GREEN, NONE).move(0, 0).line(5, 5).end();  // no area vertices: no fill
  walk();
  EXPECT_EQ(sys.calls_of({"APen", "AreaEnd"}),
            (Calls{"APen ff0000", "AreaEnd", "APen ff00", "AreaEnd", "APen ff00"}));
}

TEST_F(DrawWalk, CurveDrawsElevenPointsEndingAtItsEndPoint) {
  d.colours(GREEN, NONE).move(5, 5).curve(10, 5, 20, 5, 25, 5).line(30, 5);
  walk();
  const Calls draws = sys.calls_of({"Draw"});
  ASSERT_EQ(draws.size(), 12u);
  EXPECT_EQ(draws[0], "Draw 20,30");   // where the pen stands
  EXPECT_EQ(draws[10], "Draw 60,30");  // (25, 5) exactly
  EXPECT_EQ(draws[11], "Draw 70,30");  // the line goes on from there
}

TEST_F(DrawWalk, FullVectorListIsReportedForEveryRefusedCurvePointOnly) {
  sys.area_room = 3;  // the move and two curve points fit
  d.colours(NONE, RED).move(0, 0).curve(10, 0, 10, 10, 0, 10).line(5, 5).close();
  walk();
  std::string expected;
  for (int i = 0; i < 9; i++) expected += "AreaDraw: vector list full\n";
  EXPECT_EQ(sys.debug, expected);
  EXPECT_EQ(sys.calls.back(), "AreaEnd");
}

TEST_F(DrawWalk, FillsCutShortByAFullVectorListAreCountedAfreshByEveryDraw) {
  // A list of 10 vertices: fills of 12 and 30 points lose some, one of 5 does not, a
  // filled path ended without a close counts as well; outlines have no vertices to lose.
  sys.area_capacity = 10;
  auto polygon = [&](int points, bool closed) {
    d.move(0, 0);
    for (int i = 1; i < points; i++) d.line(float(i % 7), float(i / 7));
    if (closed) d.close();
    d.end();
  };
  d.colours(NONE, RED);
  polygon(12, true);
  polygon(5, true);
  d.colours(GREEN, NONE);
  polygon(40, true);
  d.colours(NONE, RED);
  polygon(30, false);
  walk();
  EXPECT_EQ(d.data.dd_DrawnCut, 2u);
  EXPECT_EQ(d.data.dd_DrawnCutPoints, 30u);
  EXPECT_EQ(sys.calls_of({"AreaEnd"}).size(), 3u);
  // A curve's eleven points count one by one; a draw that loses nothing sets both to 0.
  TestDrawing curve{{10, 20, 200, 100}, {0, 0, 100, 50}};
  curve.colours(NONE, RED).move(0, 0).curve(10, 0, 10, 10, 0, 10).close();
  render_object(&sys.base, &curve.data, &rp, nullptr);
  EXPECT_EQ(curve.data.dd_DrawnCut, 1u);
  EXPECT_EQ(curve.data.dd_DrawnCutPoints, 12u);
  sys.area_capacity = 0;
  walk();
  EXPECT_EQ(d.data.dd_DrawnCut, 0u);
  EXPECT_EQ(d.data.dd_DrawnCutPoints, 0u);
}

TEST_F(DrawWalk, UnknownRecordsChangeNothing) {
  d.colours(GREEN, NONE).attr(1, RED, RED).move(1, 1);
  for (ULONG type : {3u, 5u, 6u, 7u, 9u, 0xFFFFFFFFu}) d.step(type, 40, 40);
  d.line(2, 2);
  walk();
  EXPECT_EQ(sys.calls, (Calls{"APen ff00", "OPen 1000000", "Move 12,22", "Draw 14,24"}));
}

TEST_F(DrawWalk, StepsBeforeAnyColourOnlyMoveAndEmptyDrawingDrawsNothing) {
  EXPECT_EQ(walk(), 1);
  EXPECT_TRUE(sys.calls.empty());
  d.move(1, 1).line(2, 2).close();
  walk();
  EXPECT_EQ(sys.calls, (Calls{"Move 12,22", "Move 14,24", "Move 12,22"}));
}
