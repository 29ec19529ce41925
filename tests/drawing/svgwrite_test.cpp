// The SVG writer against a recording dos Write: the document, classic and faithful shapes,
// and failed writes.
#include <gtest/gtest.h>
#include <cmath>
#include <regex>
#include "drawing_fakes.h"

using drawing_test::FakeSystem;
using drawing_test::TestDrawing;
using drawing_test::NONE;
using drawing_test::bits;

namespace {

// Saves with the classic rules unless told otherwise. The file handle is just a number that is not
// null, as the text ends up in sys.written. The result is 1 for a whole document and 0 after a
// failed write.
ULONG save(FakeSystem &sys, TestDrawing &d, bool faithful = false) {
  return save_svg(&sys.base, &d.data, faithful, (BPTR)0x1234);
}

// The <path> lines of the document, one per element.
std::vector<std::string> paths(const std::string &doc) {
  std::vector<std::string> out;
  // Relies on the writer ending each element with a line break. If the last one is cut short, find
  // gives npos and substr takes the rest of the text.
  for (size_t at = doc.find("<path"); at != std::string::npos; at = doc.find("<path", at + 1))
    out.push_back(doc.substr(at, doc.find('\n', at) - at));
  return out;
}

}  // namespace

TEST(SvgWrite, WritesTheDocumentWithSizeBoundsAndOnePathPerShape) {
  FakeSystem sys;
  // The first rectangle, the box, is empty and plays no part; the size comes from the bounds:
  // 110.5 - 10.5 = 100 wide and 70.25 - 20 = 50.25 high. The viewBox starts at 10.5 20, so the
  // points are written without being moved.
  TestDrawing d{{0, 0, 0, 0}, {10.5f, 20, 110.5f, 70.25f}};
  // The outline colour comes first, then the fill. The top byte of 0xFF0000FF does not reach the
  // text, which says #0000ff.
  d.colours(0xFF0000FF, 0x00FF00).move(11, 21).line(12.5f, 21).curve(13, 22, 14, 23, 15.125f, 24).close().end();
  // With NONE as the fill, the path says fill="none" and has no fill-rule.
  d.colours(0x123456, NONE).move(-1, 0.1f).line(2, 3).end();
  EXPECT_EQ(save(sys, d), 1u);
  EXPECT_EQ(sys.written,
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
            "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"100\" height=\"50.25\" "
            "viewBox=\"10.5 20 100 50.25\">\n"
            "<path fill=\"#00ff00\" fill-rule=\"evenodd\" stroke=\"#0000ff\" stroke-width=\"1\" "
            "vector-effect=\"non-scaling-stroke\" d=\"M 11 21 L 12.5 21 C 13 22 14 23 15.125 24 Z\"/>\n"
            "<path fill=\"none\" stroke=\"#123456\" stroke-width=\"1\" vector-effect=\"non-scaling-stroke\" "
            "d=\"M -1 0.1 L 2 3\"/>\n"
            "</svg>\n");
  EXPECT_TRUE(sys.live.empty());
}

TEST(SvgWrite, ClassicFillsEachClosedPartAloneAndOutlinesOnlyTheFirst) {
  FakeSystem sys;
  TestDrawing d{{0, 0, 0, 0}, {0, 0, 10, 10}};
  // One shape of two closed parts gives two paths here: the first with fill and outline, the
  // second with the fill alone.
  d.colours(0xFF, 0xFF00).move(0, 0).line(9, 0).line(9, 9).close().move(2, 2).line(4, 2).line(4, 4).close().end();
  d.colours(NONE, 0xFF00).move(1, 1).line(2, 2).end();  // filled, never closed
  save(sys, d);
  const auto p = paths(sys.written);
  ASSERT_EQ(p.size(), 3u);
  EXPECT_NE(p[0].find("stroke=\"#0000ff\""), std::string::npos);
  EXPECT_NE(p[0].find("d=\"M 0 0 L 9 0 L 9 9 Z\""), std::string::npos);
  EXPECT_NE(p[1].find("fill=\"#00ff00\" fill-rule=\"evenodd\" stroke=\"none\" d=\"M 2 2 L 4 2 L 4 4 Z\""),
            std::string::npos);
  // The open shape is still written as a filled path, without a Z, since a fill closes itself.
  EXPECT_NE(p[2].find("stroke=\"none\" d=\"M 1 1 L 2 2\""), std::string::npos);
}

TEST(SvgWrite, FaithfulWritesShapesWholeWithTheirLineWidths) {
  FakeSystem sys;
  TestDrawing d{{0, 0, 0, 0}, {0, 0, 10, 10}};
  // The second triangle lies inside the first, so it is a hole under the even-odd rule. That works
  // only while both stay in one path.
  d.colours(0xFF, 0xFF00).move(0, 0).line(9, 0).line(9, 9).close().move(2, 2).line(4, 2).line(4, 4).close().end();
  d.attr(DDTAT_LINEWIDTH, bits(2.5f), 0).colours(0xFF, NONE).move(1, 1).line(2, 2).end();
  // No colours are set here or in the next shape: they carry over from the shape before, as the
  // line width does until another record changes it.
  d.attr(DDTAT_LINEWIDTH, bits(1.0f), 0).move(3, 3).line(4, 4).end();
  d.attr(DDTAT_LINEWIDTH, bits(NAN), 0).move(5, 5).line(6, 6).end();
  d.attr(DDTAT_LINEWIDTH, bits(3.0f), 0).colours(NONE, 0xFF).move(7, 7).line(8, 8).end();
  save(sys, d, true);
  const auto p = paths(sys.written);
  // Five shapes, five paths; the classic rules would split the first one in two.
  ASSERT_EQ(p.size(), 5u);
  // A drawing's outlines start one unit wide, and scale with it like every width.
  EXPECT_NE(p[0].find("fill-rule=\"evenodd\" stroke=\"#0000ff\" stroke-width=\"1\" "
                      "d=\"M 0 0 L 9 0 L 9 9 Z M 2 2 L 4 2 L 4 4 Z\""),
            std::string::npos);
  EXPECT_NE(p[1].find("stroke-width=\"2.5\" d=\"M 1 1 L 2 2\""), std::string::npos);  // no vector-effect
  // One unit scales too; a width that is no number is a hairline, as the drawing draws it.
  EXPECT_NE(p[2].find("stroke-width=\"1\" d="), std::string::npos);
  EXPECT_NE(p[3].find("stroke-width=\"1\" vector-effect=\"non-scaling-stroke\""), std::string::npos);
  // A width without an outline is kept, so that it reads back.
  EXPECT_NE(p[4].find("stroke=\"none\" stroke-width=\"3\" d="), std::string::npos);

  // The classic drawing passes line width records over.
  FakeSystem classic;
  // The same drawing once more, so that only the faithful flag differs.
  save(classic, d, false);
  EXPECT_EQ(classic.written.find("stroke-width=\"2.5\""), std::string::npos);
}

TEST(SvgWrite, FaithfulFillsFollowTheirFillRuleRecords) {
  FakeSystem sys;
  TestDrawing d{{0, 0, 0, 0}, {0, 0, 10, 10}};
  d.colours(NONE, 0xFF00).move(0, 0).line(9, 0).line(9, 9).close().end();
  d.attr(DDTAT_FILLRULE, DDTFR_NONZERO, 0).colours(NONE, 0xFF00).move(0, 0).line(9, 0).line(9, 9).close().end();
  // The rule set before stays in force, which is why the third expected value is nonzero and not
  // the starting even-odd.
  d.attr(DDTAT_FILLRULE, 7, 0).move(1, 1).line(2, 2).line(1, 2).close().end();  // not a rule: no change
  d.attr(DDTAT_FILLRULE, DDTFR_EVENODD, 0).move(1, 1).line(2, 2).line(1, 2).close().end();
  save(sys, d, true);
  const auto p = paths(sys.written);
  ASSERT_EQ(p.size(), 4u);
  const char *rules[] = {"evenodd", "nonzero", "nonzero", "evenodd"};
  for (size_t i = 0; i < 4; i++)
    EXPECT_NE(p[i].find(std::string("fill-rule=\"") + rules[i] + "\""), std::string::npos) << i;
  // The classic drawing passes the records over.
  FakeSystem classic;
  save(classic, d, false);
  EXPECT_EQ(classic.written.find("nonzero"), std::string::npos);
}

TEST(SvgWrite, PathsStartWhereTheWalkStandsAndOddRecordsAreValidSvg) {
  FakeSystem sys;
  TestDrawing d{{0, 0, 0, 0}, {0, 0, 10, 10}};
  d.colours(0xFF, NONE).move(1, 2).line(3, 4).end();
  // The walk keeps its position across the end of a shape, so a path without a move has to begin
  // with an M at that point to be valid.
  d.line(5, 6).step(3, 7, 7).step(9).end();  // no move: starts at (3, 4); types 3 and 9 pass over
  d.close().end();                           // nothing drawn: no path
  // Neither value can be written as a number in SVG: NAN becomes 0 and INFINITY the largest float,
  // spelled out in full.
  d.attr(5, 0, 0).move(NAN, INFINITY).line(1, 1);  // never ended
  save(sys, d);
  const auto p = paths(sys.written);
  // The first shape, the one without a move and the one never ended; the shape with only a close
  // adds none.
  ASSERT_EQ(p.size(), 3u);
  EXPECT_NE(p[1].find("d=\"M 3 4 L 5 6\""), std::string::npos);
  // The closing "/>" is part of the check: a shape that is never ended must still give a complete
  // element.
  EXPECT_NE(p[2].find("d=\"M 0 340282350000000000000000000000000000000 L 1 1\"/>"), std::string::npos);
  EXPECT_EQ(sys.written.substr(sys.written.size() - 7), "</svg>\n");
}

// The size is the bounds' extent, unrounded, of any magnitude; the viewBox needs an extent.
TEST(SvgWrite, SizeIsTheExactExtentAndTheViewBoxTheBounds) {
  struct Case {
    // Left, top, right, bottom: {-10, -2.5, 90, 47.5} is 90 + 10 = 100 wide and 47.5 + 2.5 = 50
    // high.
    ddtHeader bounds;
    // Where the text ends in ">" right after the height or the version, it also proves that no
    // viewBox follows. Reversed bounds give the size 4 without its sign but no viewBox; bounds
    // that are not finite give neither.
    const char *svg;
  } cases[] = {
      {{0, 0, 40.7f, 30}, "version=\"1.1\" width=\"40.7\" height=\"30\" viewBox=\"0 0 40.7 30\">"},
      {{0, 0, 3e9f, 0.5f}, "width=\"3000000000\" height=\"0.5\" viewBox=\"0 0 3000000000 0.5\">"},
      {{-10, -2.5f, 90, 47.5f}, "width=\"100\" height=\"50\" viewBox=\"-10 -2.5 100 50\">"},
      {{0, 0, 1e-7f, 2e-7f}, "width=\"0.0000001\" height=\"0.0000002\" viewBox=\"0 0 0.0000001 0.0000002\">"},
      {{0, 0, 0, 0}, "version=\"1.1\" width=\"0\" height=\"0\">"},  // never sized
      {{0, 0, 20, 0}, "version=\"1.1\" width=\"20\" height=\"0\">"},  // a line across
      {{5, 5, 1, 1}, "version=\"1.1\" width=\"4\" height=\"4\">"},    // reversed
      {{0, 0, INFINITY, 1}, "version=\"1.1\">"},
      {{0, NAN, 1, 1}, "version=\"1.1\">"},
  };
  for (const Case &c : cases) {
    FakeSystem sys;
    TestDrawing d{{0, 0, 0, 0}, c.bounds};
    EXPECT_EQ(save(sys, d, true), 1u);
    EXPECT_NE(sys.written.find(c.svg), std::string::npos) << sys.written;
  }
}

// Every number is a plain decimal: some readers take "1e6" as 1, or as 0.
TEST(SvgWrite, NumbersHaveNoExponent) {
  FakeSystem sys;
  TestDrawing d{{0, 0, 0, 0}, {0, 0, 5e6f, 5e6f}};
  // The fill's opacity is 1 of 255, which is written as 0.003921569.
  d.attr(DDTAT_LINEWIDTH, bits(1e6f), 0).attr(DDTAT_OPACITY, 255, 1);
  // Values from 1e-38 to 2e38, where the usual shortest formats would change to an exponent.
  d.colours(0xFF, 0xFF00).move(1e-7f, 4e6f).curve(1e-10f, 2e9f, 3e-5f, 1.5e7f, 2e38f, 1e-38f).end();
  save(sys, d, true);
  // Looks for a digit or point, an e and another digit. A colour such as #00e100 would match as
  // well, so the colours in this test must have no e.
  EXPECT_FALSE(std::regex_search(sys.written, std::regex("[0-9.][eE][-+]?[0-9]"))) << sys.written;
  EXPECT_NE(sys.written.find("width=\"5000000\""), std::string::npos) << sys.written;
  EXPECT_NE(sys.written.find("stroke-width=\"1000000\""), std::string::npos) << sys.written;
  EXPECT_NE(sys.written.find("fill-opacity=\"0.003921569\""), std::string::npos) << sys.written;
  EXPECT_NE(sys.written.find("d=\"M 0.0000001 4000000 C 0.0000000001 2000000000 0.00003 15000000 "
                             "200000000000000000000000000000000000000 0.00000000000000000000000000000000000001\""),
            std::string::npos)
      << sys.written;
}

TEST(SvgWrite, AFailedWriteStopsTheDocumentAndGivesZero) {
  TestDrawing d{{0, 0, 0, 0}, {0, 0, 10, 10}};
  d.colours(0xFF, 0xFF00).move(0, 0).line(9, 0).close().end();
  FakeSystem whole;
  ASSERT_EQ(save(whole, d), 1u);
  // The successful run gives the number of writes, so each of them fails once, from the first line
  // to the closing tag.
  for (unsigned n = 1; n <= whole.writes; n++) {
    FakeSystem sys;
    sys.fail_write = n;
    EXPECT_EQ(save(sys, d), 0u) << n;
    // The failed write is counted too, so n means that it was the last one tried.
    EXPECT_EQ(sys.writes, n) << "nothing is written after a failure";
  }
  // Here each write succeeds and only the flush fails: text still held in a buffer may not have
  // reached the file, so the result must be 0 all the same.
  FakeSystem flush;
  flush.fail_flush = true;
  EXPECT_EQ(save(flush, d), 0u);
}
