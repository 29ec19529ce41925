// The walker of a faithful drawing: whole shapes at their fractions of a pixel, fill rules,
// outlines of every subpath as one fill, strokes that scale, curves cut by tolerance, one
// polygon chunk per shape and the line width in ATTR.
#include <gtest/gtest.h>
#include <algorithm>
#include "drawing_dr2d.h"
#include "drawing_fakes.h"
#include "geometry.h"

using drawing_test::entry_texts;
using drawing_test::area_port;
using drawing_test::FakeSystem;
using drawing_test::TestDrawing;
using drawing_test::NONE;
using drawing_test::RED;
using drawing_test::GREEN;
using drawing_test::bits;
using Calls = std::vector<std::string>;

namespace {

// A ring: an outer square and a hole, one shape.
TestDrawing &ring(TestDrawing &d) {
  d.move(0, 0).line(20, 0).line(20, 20).line(0, 20).close();
  return d.move(5, 5).line(15, 5).line(15, 15).line(5, 15).close().end();
}

// A box at (10, 20) of 200 by 100 pixels for a drawing 100 by 50: both scales 2.
struct FaithfulWalk : ::testing::Test {
  FakeSystem sys;
  RastPort rp = area_port();
  TestDrawing d{{10, 20, 200, 100}, {0, 0, 100, 50}};
  FaithfulWalk() { d.data.dd_Faithful = TRUE; }
  LONG walk() { return render_object(&sys.base, &d.data, &rp, nullptr); }
};

}  // namespace

TEST_F(FaithfulWalk, AShapeIsFilledWholeAtItsFractionsThenOutlinedByOneNonzeroFill) {
  ring(d.colours(GREEN, RED));
  walk();
  // One fill for both subpaths, gathered at float positions, by the rule in force (even-odd,
  // which the RastPort has already); then the outline's pieces, all filled together nonzero,
  // in the outline colour; the RastPort is left even-odd.
  const Calls fill = {"AreaMoveF 10,20", "AreaDrawF 50,20", "AreaDrawF 50,60", "AreaDrawF 10,60",
                      "AreaMoveF 20,30", "AreaDrawF 40,30", "AreaDrawF 40,50", "AreaDrawF 20,50"};
  const Calls area = sys.calls_of({"Area"});
  ASSERT_GT(area.size(), fill.size() + 1);
  EXPECT_EQ(Calls(area.begin(), area.begin() + fill.size()), fill);
  EXPECT_EQ(sys.calls_of({"APen", "OPen", "AreaEnd", "FillRule", "Move", "Draw"}),
            (Calls{"APen ff0000", "OPen ff00", "AreaEnd", "APen ff00", "FillRule 1", "AreaEnd", "APen ff0000",
                   "FillRule 0"}));
}

TEST_F(FaithfulWalk, PointsKeepTheirFractionsOfAPixel) {
  d.colours(NONE, RED).move(0.2f, 0.3f).line(10.3f, 0.2f).line(5, 10.125f).close().end();
  walk();
  EXPECT_EQ(sys.calls_of({"Area"}),
            (Calls{"AreaMoveF 10.4,20.6", "AreaDrawF 30.6,20.4", "AreaDrawF 20,40.25", "AreaEnd"}));
}

TEST_F(FaithfulWalk, AStepAfterACloseOrWithoutAMoveStartsAPolygonAtThePen) {
  d.colours(NONE, RED).line(10, 0).line(10, 10).close().line(0, 10).line(5, 5).end();
  walk();
  EXPECT_EQ(sys.calls_of({"Area"}), (Calls{"AreaMoveF 10,20", "AreaDrawF 30,20", "AreaDrawF 30,40", "AreaMoveF 10,20",
                                           "AreaDrawF 10,40", "AreaDrawF 20,30", "AreaEnd"}));
}

TEST_F(FaithfulWalk, FillRuleRecordsApplyToTheShapesThatFollow) {
  struct Case {
    const char *what;
    std::vector<ULONG> rules;  // a record before each of two shapes; NONE: no record
    Calls told;
  } cases[] = {
      {"none: even-odd", {NONE, NONE}, {"AreaEnd", "AreaEnd"}},
      {"nonzero, then the same", {DDTFR_NONZERO, NONE}, {"FillRule 1", "AreaEnd", "AreaEnd", "FillRule 0"}},
      {"nonzero, then even-odd", {DDTFR_NONZERO, DDTFR_EVENODD},
       {"FillRule 1", "AreaEnd", "FillRule 0", "AreaEnd"}},
      {"an unknown rule changes nothing", {DDTFR_NONZERO, 7}, {"FillRule 1", "AreaEnd", "AreaEnd", "FillRule 0"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    for (bool faithful : {true, false}) {
      FakeSystem s;
      TestDrawing t{{10, 20, 200, 100}, {0, 0, 100, 50}};
      t.data.dd_Faithful = faithful;
      for (ULONG rule : c.rules) {
        if (rule != NONE) t.attr(DDTAT_FILLRULE, rule, 0);
        t.colours(NONE, RED).move(0, 0).line(10, 0).line(10, 10).close().end();
      }
      render_object(&s.base, &t.data, &rp, nullptr);
      // The platform's drawing passes the record over, as any record it does not know.
      EXPECT_EQ(s.calls_of({"FillRule", "AreaEnd"}), faithful ? c.told : (Calls{"AreaEnd", "AreaEnd"}));
    }
  }
}

TEST_F(FaithfulWalk, WideOutlineIsItsSegmentsAndJoinsAsOneFill) {
  // 2 units at scale 2: 4 pixels, 2 each side; butt ends, a mitred join, every piece the
  // same way round.
  d.attr(DDTAT_LINEWIDTH, bits(2), 0).colours(GREEN, NONE).move(0, 0).line(10, 0).line(10, 10).end();
  walk();
  EXPECT_EQ(sys.calls_of({"Area", "FillRule"}),
            (Calls{"AreaMoveF 10,22", "AreaDrawF 30,22", "AreaDrawF 30,18", "AreaDrawF 10,18",   // segment
                   "AreaMoveF 30,20", "AreaDrawF 32,20", "AreaDrawF 32,18", "AreaDrawF 30,18",   // mitre
                   "AreaMoveF 28,20", "AreaDrawF 28,40", "AreaDrawF 32,40", "AreaDrawF 32,20",   // segment
                   "FillRule 1", "AreaEnd", "FillRule 0"}));
  EXPECT_TRUE(sys.calls_of({"Draw", "Move"}).empty());
}

TEST_F(FaithfulWalk, StrokesScaleWithTheDrawingAndAreWiderWhereItIsScaledMore) {
  struct Case {
    const char *what;
    IBox box;
    ddtHeader header;
    float width;  // 0: no width record (1 unit)
    FPoint from, to;
    Calls quad;
  } cases[] = {
      // A 16-unit icon with 1-unit strokes drawn 200 pixels wide: 12.5 pixels wide.
      {"icon", {0, 0, 200, 200}, {0, 0, 16, 16}, 0, {0, 8}, {16, 8},
       {"AreaMoveF 0,106.25", "AreaDrawF 200,106.25", "AreaDrawF 200,93.75", "AreaDrawF 0,93.75"}},
      // Twice as wide as high: 2 units are 4 pixels across x and 2 across y.
      {"across", {10, 20, 200, 100}, {0, 0, 100, 100}, 2, {0, 50}, {100, 50},
       {"AreaMoveF 10,71", "AreaDrawF 210,71", "AreaDrawF 210,69", "AreaDrawF 10,69"}},
      {"down", {10, 20, 200, 100}, {0, 0, 100, 100}, 2, {50, 0}, {50, 100},
       {"AreaMoveF 108,20", "AreaDrawF 108,120", "AreaDrawF 112,120", "AreaDrawF 112,20"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    FakeSystem s;
    TestDrawing t{c.box, c.header};
    t.data.dd_Faithful = TRUE;
    if (c.width > 0) t.attr(DDTAT_LINEWIDTH, bits(c.width), 0);
    t.colours(GREEN, NONE).move(c.from.x, c.from.y).line(c.to.x, c.to.y).end();
    render_object(&s.base, &t.data, &rp, nullptr);
    Calls quad = c.quad;
    quad.push_back("AreaEnd");
    EXPECT_EQ(s.calls_of({"Area"}), quad);
    EXPECT_TRUE(s.calls_of({"Opacity"}).empty());
  }
}

TEST_F(FaithfulWalk, AnOutlineThinnerThanAPixelIsAPixelWideWithItsShareOfOpacity) {
  // 1.5 units at a scale of 0.5: 0.75 pixels, drawn a pixel wide at three quarters.
  TestDrawing small{{0, 0, 50, 25}, {0, 0, 100, 50}};
  small.data.dd_Faithful = TRUE;
  small.attr(DDTAT_LINEWIDTH, bits(1.5f), 0).colours(GREEN, NONE).move(0, 21).line(40, 21).end();
  render_object(&sys.base, &small.data, &rp, nullptr);
  EXPECT_EQ(sys.calls_of({"Area"}), (Calls{"AreaMoveF 0,11", "AreaDrawF 20,11", "AreaDrawF 20,10", "AreaDrawF 0,10",
                                           "AreaEnd"}));
  EXPECT_EQ(sys.calls_of({"Opacity"}), (Calls{"Opacity 191", "Opacity 255"}));
}

TEST_F(FaithfulWalk, ThinOutlinesCoverTheirShareOfAPixel) {
  struct Case {
    float width;       // units, at scale 2; 0: no width record
    ULONG opacity;     // of the outline
    Calls calls;       // the pen opacities set, the last one back to opaque
  } cases[] = {{0, 255, {}},  // 1 unit, 2 pixels
               {0.25f, 255, {"Opacity 128", "Opacity 255"}},
               {0.25f, 128, {"Opacity 64", "Opacity 255"}},
               {0.5f, 255, {}},   // a whole pixel
               {3, 255, {}}};     // wide: filled pieces, fully opaque
  for (const Case &c : cases) {
    SCOPED_TRACE(c.width);
    FakeSystem s;
    TestDrawing t{{10, 20, 200, 100}, {0, 0, 100, 50}};
    t.data.dd_Faithful = TRUE;
    if (c.width > 0) t.attr(DDTAT_LINEWIDTH, bits(c.width), 0);
    if (c.opacity != 255) t.attr(DDTAT_OPACITY, c.opacity, 255);
    t.colours(GREEN, RED).move(0, 0).line(10, 0).line(10, 10).close().end();
    render_object(&s.base, &t.data, &rp, nullptr);
    EXPECT_EQ(s.calls_of({"Opacity"}), c.calls);
  }
}

TEST_F(FaithfulWalk, CurvesAreCutByATenthOfAPixelAtTheScaleDrawn) {
  // The same quarter circle drawn at three sizes: more pieces the larger it is drawn, the
  // last one ending exactly at the curve's end.
  size_t last = 0;
  for (WORD size : {10, 1000, 30000}) {
    SCOPED_TRACE(size);
    FakeSystem s;
    TestDrawing t{{0, 0, size, size}, {0, 0, 1, 1}};
    t.data.dd_Faithful = TRUE;
    t.colours(NONE, RED).move(0, 1).curve(0, 0.4477f, 0.4477f, 0, 1, 0).end();
    render_object(&s.base, &t.data, &rp, nullptr);
    const Calls draws = s.calls_of({"AreaDrawF"});
    EXPECT_GT(draws.size(), last);
    EXPECT_EQ(draws.back(), "AreaDrawF " + std::to_string(size) + ",0");
    last = draws.size();
  }
  EXPECT_LT(last, 400u);
}

TEST_F(FaithfulWalk, BoundsEndingInAFractionFillTheBoxExactly) {
  // Bounds 0 to 62.5 across a box of 250 pixels: scale 4, where the truncated extent of the
  // platform's drawing (62) gives 4.03; the far corner lands on the box's edge.
  for (bool faithful : {true, false}) {
    FakeSystem s;
    TestDrawing t{{0, 0, 250, 100}, {0, 0, 62.5f, 25}};
    t.data.dd_Faithful = faithful;
    t.colours(NONE, GREEN).move(0, 0).line(62.5f, 25).line(0, 25).close().end();
    render_object(&s.base, &t.data, &rp, nullptr);
    const Calls draws = s.calls_of({"AreaDraw"});
    ASSERT_FALSE(draws.empty());
    EXPECT_EQ(draws.front(), faithful ? "AreaDrawF 250,100" : "AreaDraw 252,100");
  }
}

TEST_F(FaithfulWalk, AShapeNeverEndedIsFinishedAtTheEndOfTheDrawing) {
  d.colours(GREEN, RED).move(0, 0).line(10, 0).line(10, 10).close();
  walk();
  EXPECT_EQ(sys.calls_of({"AreaEnd", "APen"}), (Calls{"APen ff0000", "AreaEnd", "APen ff00", "AreaEnd", "APen ff0000"}));
}

TEST_F(FaithfulWalk, AShapeOfAnyNumberOfPointsIsDrawnWholeAndNothingIsCounted) {
  // 40,000 points, far more than a vector list can count: every one is gathered, and the
  // drawing reports no shape cut short.
  d.data.dd_DrawnCut = 3;  // from an earlier draw
  d.colours(NONE, RED).move(0, 0);
  for (int i = 1; i <= 40000; i++) d.line(float(i % 100), float(i / 1000));
  d.close().end();
  sys.area_room = 100;  // the vector list would refuse all but 100
  walk();
  EXPECT_EQ(sys.calls_of({"AreaDrawF"}).size(), 40000u);
  EXPECT_EQ(sys.calls_of({"AreaEnd"}).size(), 1u);
  EXPECT_EQ(d.data.dd_DrawnCut, 0u);
  EXPECT_EQ(d.data.dd_DrawnCutPoints, 0u);
}

namespace {

drawing_test::SavedFile save(TestDrawing &d, FakeSystem &sys) {
  IFFHandle iff{};
  sys.iffparse.PushChunk(&iff, ID_DR2D, ID_FORM, IFFSIZE_UNKNOWN);
  EXPECT_EQ(render_object(&sys.base, &d.data, nullptr, &iff), 1);
  sys.iffparse.PopChunk(&iff);
  return drawing_test::decode_saved(sys.file);
}

}  // namespace

TEST(FaithfulSave, OnePolygonChunkPerShapeWithExplicitClosingPoints) {
  struct Case {
    const char *what;
    bool faithful;
    std::vector<std::vector<std::string>> chunks;
  } cases[] = {
      {"faithful", true,
       {{"CPLY", "ind2", "(0,0)", "(20,0)", "(20,20)", "(0,20)", "(0,0)", "ind2", "(5,5)", "(15,5)", "(15,15)", "(5,15)",
         "(5,5)"},
        {"OPLY", "ind2", "(0,0)", "(4,4)", "(0,0)", "ind2", "(9,9)", "(8,8)"}}},
      {"platform", false,
       {{"CPLY", "ind2", "(0,0)", "(20,0)", "(20,20)", "(0,20)"},
        {"CPLY", "ind2", "(5,5)", "(15,5)", "(15,15)", "(5,15)"},
        {"CPLY", "ind2", "(0,0)", "(4,4)", "(0,0)"},
        {"OPLY", "ind2", "(9,9)", "(8,8)"}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    FakeSystem sys;
    TestDrawing d{{0, 0, 100, 50}, {0, 0, 100, 50}};
    d.data.dd_Faithful = c.faithful;
    ring(d);
    // A subpath that already stands at its start gets no second point there; an open
    // last subpath makes the shape an OPLY.
    d.move(0, 0).line(4, 4).line(0, 0).close().move(9, 9).line(8, 8).end();
    std::vector<std::vector<std::string>> got;
    for (const auto &chunk : save(d, sys).chunks) {
      std::vector<std::string> t = {chunk.id};
      for (const std::string &e : entry_texts(chunk)) t.push_back(e);
      got.push_back(t);
    }
    EXPECT_EQ(got, c.chunks);
  }
}

// A faithful outline scales with the drawing whatever its width, so EdgeThick is the width
// in saved units; the classic save keeps 1.
TEST(FaithfulSave, EdgeThickIsTheWidthInForceScaled) {
  struct Case {
    bool faithful;
    float width;
  } cases[] = {{true, 3}, {true, 0.5f}, {true, 1}, {false, 3}};
  for (const Case &c : cases) {
    FakeSystem sys;
    TestDrawing d{{0, 0, 200, 150}, {0, 0, 100, 50}};  // scales 2 and 3, a mean of 2.5
    d.data.dd_Faithful = c.faithful;
    d.attr(DDTAT_LINEWIDTH, bits(c.width), 0).colours(GREEN, NONE).move(0, 0).line(1, 1).end();
    const auto file = save(d, sys);
    const auto *attr = file.find("ATTR");
    ASSERT_NE(attr, nullptr);
    EXPECT_FLOAT_EQ(decode_attr(attr->data.data(), attr->size).EdgeThick, c.faithful ? c.width * 2.5f : 1.0f)
        << c.width;
    EXPECT_EQ(file.ids(), (std::vector<std::string>{"ATTR", "OPLY"}));
  }
}

TEST_F(FaithfulWalk, OpacityRecordsSetThePenOpacityOfFillsAndOutlines) {
  // Fill half opaque, outline a quarter; a later record back to opaque; every shape drawn in
  // the opacity it began with, and the RastPort left opaque.
  d.attr(DDTAT_OPACITY, 64, 128).colours(GREEN, RED).move(0, 0).line(10, 0).line(10, 10).close().end();
  d.attr(DDTAT_OPACITY, 255, 300).colours(NONE, RED).move(0, 0).line(10, 0).line(10, 10).close().end();
  walk();
  EXPECT_EQ(sys.calls_of({"Opacity", "APen", "AreaEnd"}),
            (Calls{"APen ff0000", "Opacity 128", "AreaEnd", "APen ff00", "Opacity 64", "AreaEnd", "APen ff0000",
                   "Opacity 128", "Opacity 255", "APen ff0000", "AreaEnd"}));

  // The platform's drawing passes the record over, as any record of a type it does not know.
  FakeSystem classic;
  d.data.dd_Faithful = FALSE;
  render_object(&classic.base, &d.data, &rp, nullptr);
  EXPECT_TRUE(classic.calls_of({"Opacity", "SetRPAttrs"}).empty());
}

TEST(FaithfulSave, ColoursLessThanHalfOpaqueAreLeftOutOfTheAttr) {
  struct Case {
    bool faithful;
    ULONG outline, fill;  // opacities
    UBYTE fillType, dash;
  } cases[] = {{true, 255, 255, 1, 1}, {true, 127, 128, 1, 0}, {true, 200, 10, 0, 1}, {false, 0, 0, 1, 1}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.outline);
    FakeSystem sys;
    TestDrawing d{{0, 0, 100, 50}, {0, 0, 100, 50}};
    d.data.dd_Faithful = c.faithful;
    d.attr(DDTAT_OPACITY, c.outline, c.fill).colours(GREEN, RED).move(0, 0).line(1, 1).line(0, 1).close().end();
    const auto file = save(d, sys);
    const auto *attr = file.find("ATTR");
    ASSERT_NE(attr, nullptr);
    const Dr2dAttr a = decode_attr(attr->data.data(), attr->size);
    EXPECT_EQ(a.FillType, c.fillType);
    EXPECT_EQ(a.DashPattern != 0, c.dash != 0);
  }
}

TEST(FaithfulSave, NonzeroShapesAreSavedAsOutlinesThatParityFillsTheSame) {
  struct Case {
    const char *what;
    ULONG outline;
    bool inner_same_way;
    std::vector<std::string> ids;
  } cases[] = {
      // The inner square winds twice: the union, the outer square alone, is saved.
      {"filled", NONE, true, {"ATTR", "CPLY"}},
      // Outlined too: after the shape's own ATTR, the union filled, then both squares
      // outlined, then the colours again for what follows.
      {"filled and outlined", GREEN, true, {"ATTR", "ATTR", "CPLY", "ATTR", "CPLY", "ATTR"}},
      // A hole running the other way is a hole by both rules: saved as it is.
      {"a true hole", GREEN, false, {"ATTR", "CPLY"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    FakeSystem sys;
    TestDrawing d{{0, 0, 100, 50}, {0, 0, 100, 50}};
    d.data.dd_Faithful = TRUE;
    d.attr(DDTAT_FILLRULE, DDTFR_NONZERO, 0).colours(c.outline, RED);
    d.move(0, 0).line(40, 0).line(40, 40).line(0, 40).close();
    if (c.inner_same_way) d.move(10, 10).line(30, 10).line(30, 30).line(10, 30).close();
    else d.move(10, 10).line(10, 30).line(30, 30).line(30, 10).close();
    d.end();
    const auto file = save(d, sys);
    EXPECT_EQ(file.ids(), c.ids);
    std::vector<std::vector<std::string>> polys;
    for (const auto &chunk : file.chunks)
      if (chunk.id == "CPLY") polys.push_back(entry_texts(chunk));
    ASSERT_FALSE(polys.empty());
    const bool joined = c.inner_same_way;
    EXPECT_EQ(polys[0].size(), joined ? 6u : 12u);  // the outer square alone, closed, or both
    for (const char *corner : {"(0,0)", "(40,0)", "(40,40)", "(0,40)"})
      EXPECT_NE(std::find(polys[0].begin(), polys[0].end(), corner), polys[0].end()) << corner;
    if (c.outline != NONE && joined) {
      EXPECT_EQ(polys[1].size(), 12u);  // the original, outlined
    }
  }
}

TEST(FaithfulSave, ANonzeroShapeThatParityFillsAlikeKeepsItsCurves) {
  FakeSystem sys;
  TestDrawing d{{0, 0, 100, 50}, {0, 0, 100, 50}};
  d.data.dd_Faithful = TRUE;
  d.attr(DDTAT_FILLRULE, DDTFR_NONZERO, 0).colours(NONE, RED).move(0, 0).curve(10, 0, 20, 10, 20, 20).close().end();
  const auto file = save(d, sys);
  ASSERT_EQ(file.ids(), (std::vector<std::string>{"ATTR", "CPLY"}));
  const auto texts = entry_texts(*file.find("CPLY"));
  EXPECT_NE(std::find(texts.begin(), texts.end(), "ind1"), texts.end());
}
