// The walker of a faithful drawing: whole shapes, outlines of every subpath, wide lines,
// nearest pixel corners, one polygon chunk per shape and the line width in ATTR.
#include <gtest/gtest.h>
#include <cstring>
#include "drawing_dr2d.h"
#include "drawing_fakes.h"

using drawing_test::entry_texts;
using drawing_test::area_port;
using drawing_test::FakeSystem;
using drawing_test::TestDrawing;
using Calls = std::vector<std::string>;

namespace {

constexpr ULONG NONE = DRAWING_NOCOLOUR;
constexpr ULONG RED = 0xFF0000, GREEN = 0x00FF00;

ULONG bits(float f) {
  ULONG b;
  std::memcpy(&b, &f, sizeof b);
  return b;
}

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

TEST_F(FaithfulWalk, AShapeIsFilledWholeThenEverySubpathIsOutlined) {
  ring(d.colours(GREEN, RED));
  walk();
  EXPECT_EQ(sys.calls, (Calls{"APen ff0000", "OPen ff00",
                              // one fill for both subpaths, not outlined by the fill
                              "AreaMove 10,20", "AreaDraw 50,20", "AreaDraw 50,60", "AreaDraw 10,60",
                              "AreaMove 20,30", "AreaDraw 40,30", "AreaDraw 40,50", "AreaDraw 20,50", "AreaEnd",
                              // then both outlines, closed, in the outline colour
                              "APen ff00", "Move 10,20", "Draw 50,20", "Draw 50,60", "Draw 10,60", "Draw 10,20",
                              "Move 20,30", "Draw 40,30", "Draw 40,50", "Draw 20,50", "Draw 20,30",
                              "APen ff0000"}));
}

TEST_F(FaithfulWalk, TheAttributeOffKeepsThePlatformsDrawing) {
  d.data.dd_Faithful = FALSE;
  ring(d.colours(GREEN, RED)).attr(DDTAT_LINEWIDTH, bits(5), 0).colours(GREEN, NONE).move(0, 0).line(10, 0).end();
  walk();
  EXPECT_EQ(sys.calls_of({"AreaEnd", "Draw"}), (Calls{"AreaEnd outlined", "AreaEnd", "Draw 30,20"}));
}

TEST_F(FaithfulWalk, WideOpenPathIsSegmentsAndAMitredJoinWithButtEnds) {
  // 2 units at scale 2: 4 pixels, 2 each side.
  d.attr(DDTAT_LINEWIDTH, bits(2), 0).colours(GREEN, NONE).move(0, 0).line(10, 0).line(10, 10).end();
  walk();
  EXPECT_EQ(sys.calls_of({"Area"}),
            (Calls{"AreaMove 10,22", "AreaDraw 30,22", "AreaDraw 30,18", "AreaDraw 10,18", "AreaEnd",
                   "AreaMove 30,20", "AreaDraw 30,18", "AreaDraw 32,18", "AreaDraw 32,20", "AreaEnd",  // mitre
                   "AreaMove 28,20", "AreaDraw 28,40", "AreaDraw 32,40", "AreaDraw 32,20", "AreaEnd"}));
  EXPECT_TRUE(sys.calls_of({"Draw", "Move"}).empty());
}

TEST_F(FaithfulWalk, SharpTurnsBeyondTheMitreLimitAreBevelled) {
  d.attr(DDTAT_LINEWIDTH, bits(2), 0).colours(GREEN, NONE).move(0, 0).line(20, 0).line(0, 1).end();
  walk();
  const Calls area = sys.calls_of({"Area"});
  // quad, bevel triangle, quad
  ASSERT_EQ(area.size(), 4u + 1 + 3 + 1 + 4 + 1);
  EXPECT_EQ(area[5], "AreaMove 50,20");
  EXPECT_EQ(area[8], "AreaEnd");
}

TEST_F(FaithfulWalk, WideClosedPathIsJoinedAtItsStartAndWidthsLastUntilTheNextRecord) {
  d.attr(DDTAT_LINEWIDTH, bits(2), 0).colours(GREEN, RED).move(0, 0).line(10, 0).line(10, 10).line(0, 10).close().end();
  d.attr(DDTAT_LINEWIDTH, bits(1), 0).colours(GREEN, NONE).move(0, 0).line(10, 0).end();
  walk();
  Calls ends = sys.calls_of({"AreaEnd"});
  EXPECT_EQ(ends.size(), 1u + 4 + 4);  // the fill, four sides, four mitred corners
  EXPECT_EQ(sys.calls_of({"Draw"}), (Calls{"Draw 30,20"}));  // 1 unit is a hairline
}

TEST_F(FaithfulWalk, AnOutlineAtMostAPixelWideIsDrawnAsALine) {
  // 1.5 units at a scale of 0.5 would be 0.75 pixels: pieces rounded to pixel corners
  // could have no area at all.
  TestDrawing small{{0, 0, 50, 25}, {0, 0, 100, 50}};
  small.data.dd_Faithful = TRUE;
  small.attr(DDTAT_LINEWIDTH, bits(1.5f), 0).colours(GREEN, NONE).move(0, 20).line(40, 20).end();
  render_object(&sys.base, &small.data, &rp, nullptr);
  EXPECT_EQ(sys.calls_of({"Move", "Draw", "Area"}), (Calls{"Move 0,10", "Draw 20,10"}));
  // ... with three quarters of the outline's opacity, as much as the true outline covers.
  EXPECT_EQ(sys.calls_of({"Opacity"}), (Calls{"Opacity 191", "Opacity 255"}));
}

TEST_F(FaithfulWalk, ThinOutlinesCoverTheirShareOfAPixel) {
  struct Case {
    float width;       // units, at scale 2; 0: no width record
    ULONG opacity;     // of the outline
    Calls calls;       // the pen opacities set, the last one back to opaque
  } cases[] = {{0, 255, {}},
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

TEST_F(FaithfulWalk, PointsGoToTheNearestPixelCorner) {
  d.colours(GREEN, NONE).move(0.2f, 0.3f).line(10.3f, 0.2f).end();  // 0.4, 0.6 and 20.6, 0.4 in pixels
  walk();
  EXPECT_EQ(sys.calls_of({"Move", "Draw"}), (Calls{"Move 10,21", "Draw 31,20"}));
}

TEST_F(FaithfulWalk, BoundsEndingInAFractionFillTheBoxExactly) {
  // Bounds 0 to 62.5 across a box of 250 pixels: scale 4, where the truncated extent of the
  // platform's drawing (62) gives 4.03; the far corner lands on the box's edge.
  for (bool faithful : {true, false}) {
    FakeSystem s;
    TestDrawing t{{0, 0, 250, 100}, {0, 0, 62.5f, 25}};
    t.data.dd_Faithful = faithful;
    t.colours(GREEN, NONE).move(0, 0).line(62.5f, 25).end();
    render_object(&s.base, &t.data, &rp, nullptr);
    EXPECT_EQ(s.calls_of({"Draw"}), (Calls{faithful ? "Draw 250,100" : "Draw 252,100"}));
  }
}

TEST_F(FaithfulWalk, AShapeNeverEndedIsFinishedAtTheEndOfTheDrawing) {
  d.colours(GREEN, RED).move(0, 0).line(10, 0).line(10, 10).close();
  walk();
  EXPECT_EQ(sys.calls_of({"AreaEnd", "Draw"}), (Calls{"AreaEnd", "Draw 30,20", "Draw 30,40", "Draw 10,20"}));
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

TEST(FaithfulSave, EdgeThickIsTheWidthInForceScaledOrOneForAHairline) {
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
    EXPECT_FLOAT_EQ(decode_attr(attr->data.data(), attr->size).EdgeThick, c.faithful && c.width > 1 ? c.width * 2.5f : 1.0f)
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
            (Calls{"APen ff0000", "Opacity 128", "AreaEnd", "APen ff00", "Opacity 64", "APen ff0000", "Opacity 128",
                   "Opacity 255", "APen ff0000", "AreaEnd"}));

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
