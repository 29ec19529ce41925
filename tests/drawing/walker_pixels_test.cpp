// The faithful walker drawing into a real smooth bitmap of the host: the pixels that come
// out of fractions of a pixel, thin and wide outlines, fill rules and very large shapes.
#include <gtest/gtest.h>
#include <cstdlib>
#include <host/host.h>
#include <interfaces/graphics.h>
#include "drawing_fakes.h"
#include "pixels.h"

using drawing_test::FakeSystem;
using drawing_test::Pixels;
using drawing_test::TestDrawing;
using drawing_test::NONE;
using drawing_test::BLACK;
using drawing_test::bits;

TEST(WalkerPixels, EdgesFallWhereTheyAreWithExactCoverage) {
  Pixels p;
  p.d.colours(NONE, BLACK).move(10.25f, 10.25f).line(30.75f, 10.25f).line(30.75f, 30.75f).line(10.25f, 30.75f).close().end();
  p.draw();
  EXPECT_EQ(p.grey(20, 20), 0);
  EXPECT_NEAR(p.grey(10, 20), 64, 1);   // three quarters covered
  EXPECT_NEAR(p.grey(30, 20), 64, 1);
  EXPECT_NEAR(p.grey(20, 30), 64, 1);
  EXPECT_NEAR(p.grey(10, 10), 112, 1);  // nine sixteenths
  EXPECT_EQ(p.grey(9, 20), 255);
}

TEST(WalkerPixels, AThinLineCoversItsRowByItsWidth) {
  Pixels p;
  // 0.6 pixels wide along the middle of row 36: that row at 60%, its neighbours untouched.
  p.d.attr(DDTAT_LINEWIDTH, bits(0.6f), 0).colours(BLACK, NONE).move(10, 36.5f).line(90, 36.5f).end();
  p.draw();
  EXPECT_NEAR(p.grey(50, 36), 102, 1);
  EXPECT_EQ(p.grey(50, 35), 255);
  EXPECT_EQ(p.grey(50, 37), 255);
}

TEST(WalkerPixels, AWideTranslucentOutlineCoversEachPixelOnce) {
  Pixels p;
  // A half-opaque outline 6 wide round a square: its corners, where the pieces of the
  // outline overlap, are no darker than its sides.
  p.d.attr(DDTAT_LINEWIDTH, bits(6), 0).attr(DDTAT_OPACITY, 128, 255).colours(BLACK, NONE);
  p.d.move(20, 20).line(80, 20).line(80, 80).line(20, 80).close().end();
  p.draw();
  const int side = p.grey(50, 20);
  EXPECT_NEAR(side, 127, 2);
  EXPECT_EQ(p.grey(20, 20), side);
  EXPECT_EQ(p.grey(81, 81), side);
  EXPECT_EQ(p.grey(50, 50), 255);
}

TEST(WalkerPixels, FillRulesDecideTheInnerSquareOfTwoThatRunTheSameWay) {
  for (ULONG rule : {ULONG(DDTFR_EVENODD), ULONG(DDTFR_NONZERO)}) {
    SCOPED_TRACE(rule);
    Pixels p;
    p.d.attr(DDTAT_FILLRULE, rule, 0).colours(NONE, BLACK);
    p.d.move(10, 10).line(90, 10).line(90, 90).line(10, 90).close();
    p.d.move(30, 30).line(70, 30).line(70, 70).line(30, 70).close().end();
    p.draw();
    EXPECT_EQ(p.grey(20, 20), 0);
    EXPECT_EQ(p.grey(50, 50), rule == DDTFR_NONZERO ? 0 : 255);
    ULONG told = 99;
    p.gfx->GetRPAttrs(&p.rp, RPTAG_FillRule, &told, TAG_DONE);
    EXPECT_EQ(told, ULONG(RPFR_EVENODD)) << "the RastPort is left as it came";
  }
}

TEST(WalkerPixels, AShapeOfMoreThan32767PointsIsDrawnWhole) {
  Pixels p;
  // 40,000 points along the top edge, then the far corners: cut at 32,767 points, the shape
  // would end at the top edge and fill nothing below it.
  p.d.colours(NONE, BLACK).move(0, 10);
  for (int i = 1; i < 40000; i++) p.d.line(80.0f * float(i) / 40000.0f, 10.0f + float(i % 2) * 0.001f);
  p.d.line(90, 10).line(90, 90).line(0, 90).close().end();
  p.draw();
  EXPECT_EQ(p.grey(45, 50), 0);
  EXPECT_EQ(p.grey(89, 89), 0);
  EXPECT_EQ(p.grey(95, 50), 255);
}
