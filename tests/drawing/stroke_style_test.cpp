// The line style record (caps, joins, mitre limit): drawn by the faithful walker into a real
// smooth bitmap, and written by the SVG writer.
#include <gtest/gtest.h>
#include <cstdlib>
#include <string>
#include <vector>
#include <host/host.h>
#include <interfaces/graphics.h>
#include "drawing_fakes.h"
#include "pixels.h"

using drawing_test::FakeSystem;
using drawing_test::Pixels;
using drawing_test::TestDrawing;
using drawing_test::NONE;
using drawing_test::bits;

TEST(StrokeStyle, CapsAreDrawnAsTheRecordSaysAndAWalkStartsButt) {
  // A line 20 wide from (20, 50) to (80, 50). Left of its start: (15, 50) is inside a square
  // or round cap; (12, 42) inside the square only; (5, 50) outside both.
  struct Case {
    const char *what;
    bool record;
    ULONG cap;
    bool at15, at12_42;
  } cases[] = {{"no record: butt", false, 0, false, false},
               {"butt", true, DDTLC_BUTT, false, false},
               {"square", true, DDTLC_SQUARE, true, true},
               {"round", true, DDTLC_ROUND, true, false},
               {"unknown cap: butt", true, 7, false, false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Pixels p;
    p.d.attr(DDTAT_LINEWIDTH, bits(20), 0);
    if (c.record) p.d.attr(DDTAT_LINESTYLE, DDTL_STYLE(c.cap, DDTLJ_MITRE), bits(4));
    p.d.colours(0x000000, NONE).move(20, 50).line(80, 50).end();
    p.draw();
    EXPECT_TRUE(p.black(25, 50));
    EXPECT_EQ(p.black(15, 50), c.at15);
    EXPECT_EQ(p.black(12, 42), c.at12_42);
    EXPECT_FALSE(p.black(5, 50));
  }
}

TEST(StrokeStyle, JoinsAndTheMitreLimitShapeTheCorner) {
  // A right angle at (50, 50), 20 wide: the mitre's point (60, 40) is sqrt 2 widths out
  // (within a limit of 1.5), a bevel cuts the corner, a round join stays within 10 of it.
  struct Case {
    const char *what;
    ULONG join;
    float limit;
    bool corner;    // (58, 42): inside a mitre alone
    bool rounded;   // (56, 44): inside a mitre or a round join, not a bevel
  } cases[] = {{"mitre", DDTLJ_MITRE, 4, true, true},
               {"mitre past its limit: bevelled", DDTLJ_MITRE, 1.4f, false, false},
               {"bevel", DDTLJ_BEVEL, 4, false, false},
               {"round", DDTLJ_ROUND, 4, false, true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Pixels p;
    p.d.attr(DDTAT_LINEWIDTH, bits(20), 0);
    p.d.attr(DDTAT_LINESTYLE, DDTL_STYLE(DDTLC_BUTT, c.join), bits(c.limit));
    p.d.colours(0x000000, NONE).move(10, 50).line(50, 50).line(50, 90).end();
    p.draw();
    EXPECT_TRUE(p.black(45, 55));
    EXPECT_EQ(p.black(58, 42), c.corner);
    EXPECT_EQ(p.black(56, 44), c.rounded);
  }
}

TEST(StrokeStyle, TheSvgWriterWritesWhatDiffersFromButtMiterAndFour) {
  struct Case {
    const char *what;
    ULONG style;
    float limit;
    const char *expected;  // the attributes between stroke-width and d
  } cases[] = {
      {"the start", DDTL_STYLE(DDTLC_BUTT, DDTLJ_MITRE), 4, ""},
      {"round and bevel", DDTL_STYLE(DDTLC_ROUND, DDTLJ_BEVEL), 4, " stroke-linecap=\"round\" stroke-linejoin=\"bevel\""},
      {"square, round, a limit", DDTL_STYLE(DDTLC_SQUARE, DDTLJ_ROUND), 2.5f,
       " stroke-linecap=\"square\" stroke-linejoin=\"round\" stroke-miterlimit=\"2.5\""},
      {"unknown values as the walk reads them", DDTL_STYLE(9, 9), 0.5f, " stroke-miterlimit=\"1\""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    for (bool faithful : {true, false}) {
      FakeSystem sys;
      TestDrawing d{{0, 0, 0, 0}, {0, 0, 10, 10}};
      d.attr(DDTAT_LINESTYLE, c.style, bits(c.limit)).colours(0xFF, NONE).move(1, 1).line(5, 5).end();
      ASSERT_EQ(save_svg(&sys.base, &d.data, faithful, (BPTR)0x1234), 1u);
      const std::string path = sys.written.substr(sys.written.find("<path"));
      // The classic drawing's outlines are hairlines: no line style.
      const std::string expected = faithful ? "stroke-width=\"1\"" + std::string(c.expected) + " d=\""
                                            : "stroke-width=\"1\" vector-effect=\"non-scaling-stroke\" d=\"";
      EXPECT_NE(path.find(expected), std::string::npos) << path;
    }
  }
}

TEST(StrokeStyle, APenStretchesTheOutlineAsItsMapSays) {
  // The pen (2, 0), (0, 0.5): an outline 8 wide is 2 pixels tall across a level line and 16
  // pixels wide across an upright one. The round pen draws both 8 wide; so does a pen record
  // whose pair never comes, or a map of no area.
  struct Case {
    const char *what;
    std::vector<float> pen;  // values of the pen records, two by two
    float level_half, upright_half;
  } cases[] = {{"no pen", {}, 4, 4},
               {"stretched", {2, 0, 0, 0.5f}, 1, 8},
               {"pair cut short", {2, 0}, 4, 4},
               {"no area", {1, 1, 1, 1}, 4, 4},
               {"a turn is round", {0, 1, -1, 0}, 4, 4}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Pixels p;
    p.d.attr(DDTAT_LINEWIDTH, bits(8), 0);
    for (size_t i = 0; i + 1 < c.pen.size(); i += 2) p.d.attr(DDTAT_PEN, bits(c.pen[i]), bits(c.pen[i + 1]));
    p.d.colours(0x000000, NONE).move(10, 30).line(90, 30).end();
    p.d.colours(0x000000, NONE).move(50, 45).line(50, 95).end();
    p.draw();
    // Inside and just outside each outline's half width.
    EXPECT_TRUE(p.black(30, int(30 - c.level_half + 0.5f)));
    EXPECT_FALSE(p.black(30, int(30 - c.level_half - 1.5f)));
    EXPECT_TRUE(p.black(int(50 - c.upright_half + 0.5f), 70));
    EXPECT_FALSE(p.black(int(50 - c.upright_half - 1.5f), 70));
  }
}

TEST(StrokeStyle, TheSvgWriterWritesAStretchedOutlineInItsPensSpace) {
  FakeSystem sys;
  TestDrawing d{{0, 0, 0, 0}, {0, 0, 10, 10}};
  d.attr(DDTAT_PEN, bits(2), bits(0)).attr(DDTAT_PEN, bits(0), bits(0.5f));
  d.colours(0xFF, NONE).move(2, 1).line(6, 4).end();
  ASSERT_EQ(save_svg(&sys.base, &d.data, true, (BPTR)0x1234), 1u);
  const std::string path = sys.written.substr(sys.written.find("<path"));
  EXPECT_NE(path.find("transform=\"matrix(2 0 0 0.5 0 0)\" d=\"M 1 2 L 3 8\""), std::string::npos) << path;
  // A shape without an outline keeps its points as they are.
  FakeSystem sys2;
  TestDrawing d2{{0, 0, 0, 0}, {0, 0, 10, 10}};
  d2.attr(DDTAT_PEN, bits(2), bits(0)).attr(DDTAT_PEN, bits(0), bits(0.5f));
  d2.colours(NONE, 0xFF).move(2, 1).line(6, 4).end();
  ASSERT_EQ(save_svg(&sys2.base, &d2.data, true, (BPTR)0x1234), 1u);
  EXPECT_NE(sys2.written.find("d=\"M 2 1 L 6 4"), std::string::npos) << sys2.written;
}
