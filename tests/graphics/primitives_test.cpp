// Pens, lines, pixels and rectangles.
#include "canvas.h"

#include <algorithm>
#include <cstdlib>

// Checks lines, filled rectangles, single pixels and pen colours by counting the pixels of a
// colour and looking at chosen ones. The cases build a fresh Canvas, so a count holds just what
// the calls under test drew. The pen colour is set through SetRPAttrs before drawing, and lines
// start from the position that Move leaves in the RastPort.
struct LineCase {
  int x0, y0, x1, y1;
};

TEST(Draw, DrawsBothEndPointsAndMovesThePen) {
  const LineCase cases[] = {
      {2, 5, 17, 5}, {17, 5, 2, 5}, {4, 1, 4, 18}, {1, 1, 18, 18}, {18, 2, 3, 7}, {5, 18, 7, 0}, {9, 9, 9, 9},
  };
  for (const LineCase &c : cases) {
    SCOPED_TRACE(testing::Message() << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1);
    Canvas cv(20, 20);
    cv.g->SetRPAttrs(&cv.rp, RPTAG_APenColor, kRed, TAG_END);
    cv.g->Move(&cv.rp, c.x0, c.y0);
    cv.g->Draw(&cv.rp, c.x1, c.y1);
    EXPECT_EQ(cv.At(c.x0, c.y0), kRed);
    EXPECT_EQ(cv.At(c.x1, c.y1), kRed);
    // A line has one pixel per step along its longer axis, plus the first: (18,2) to (3,7) has 15
    // + 1 = 16. A line from a point to itself has one.
    EXPECT_EQ(cv.Count(kRed), std::max(std::abs(c.x1 - c.x0), std::abs(c.y1 - c.y0)) + 1);
    EXPECT_EQ(cv.rp.cp_x, c.x1);
    EXPECT_EQ(cv.rp.cp_y, c.y1);
  }
}

TEST(RectFill, FillsCornersIncluded) {
  const struct {
    // The expected count after clipping: (-3,-3) to (2,1) keeps columns 0 to 2 and rows 0 and 1, 6
    // pixels. A maximum below its minimum draws nothing; the corners are not swapped.
    int x0, y0, x1, y1, pixels;
  } cases[] = {
      {2, 3, 7, 5, 6 * 3},
      {4, 4, 4, 4, 1},
      {5, 2, 4, 8, 0},        // max < min across
      {2, 5, 8, 4, 0},        // max < min down
      {-3, -3, 2, 1, 3 * 2},  // clipped to the bitmap
      {0, 0, 30, 30, 100},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.x0 << "," << c.y0 << " .. " << c.x1 << "," << c.y1);
    Canvas cv(10, 10);
    cv.g->SetRPAttrs(&cv.rp, RPTAG_APenColor, kBlue, TAG_END);
    cv.g->RectFill(&cv.rp, c.x0, c.y0, c.x1, c.y1);
    EXPECT_EQ(cv.Count(kBlue), c.pixels);
    // Corners can be looked up only where the rectangle is not empty and lies wholly on the
    // bitmap.
    if (c.pixels && c.x0 >= 0 && c.y0 >= 0 && c.x1 < 10 && c.y1 < 10) {
      EXPECT_EQ(cv.At(c.x0, c.y0), kBlue);
      EXPECT_EQ(cv.At(c.x1, c.y1), kBlue);
    }
  }
}

TEST(WritePixel, SetsInsideAndRefusesOutside) {
  Canvas cv(4, 4);
  cv.g->SetRPAttrs(&cv.rp, RPTAG_APenColor, kGreen, TAG_END);
  EXPECT_EQ(cv.g->WritePixel(&cv.rp, 3, 2), 0);
  EXPECT_EQ(cv.g->ReadPixelColor(&cv.rp, 3, 2), kGreen);
  // Column 4 is the first past the right edge. Besides returning -1, the refused calls must leave
  // the bitmap alone, which the count of 1 confirms.
  EXPECT_EQ(cv.g->WritePixel(&cv.rp, 4, 0), -1);
  EXPECT_EQ(cv.g->WritePixel(&cv.rp, 0, -1), -1);
  EXPECT_EQ(cv.Count(kGreen), 1);
}

TEST(Pens, TopByteOfAColourIsIgnored) {
  Canvas a(4, 1), b(4, 1);
  a.g->SetRPAttrs(&a.rp, RPTAG_APenColor, 0x00123456u, TAG_END);
  b.g->SetRPAttrs(&b.rp, RPTAG_APenColor, 0x7F123456u, TAG_END);
  a.g->RectFill(&a.rp, 0, 0, 3, 0);
  b.g->RectFill(&b.rp, 0, 0, 3, 0);
  // Both pens end up with a top byte of 0xFF, whether it was given as 0x00 or 0x7F, so whole
  // pixels can be compared.
  EXPECT_EQ(a.At(2, 0), 0xFF123456u);
  EXPECT_EQ(b.At(2, 0), 0xFF123456u);
}

TEST(Pens, AttrsRoundTripAndOutlinePenSwitchesOutlineOn) {
  Canvas cv(1, 1);
  EXPECT_FALSE(cv.rp.Flags & AREAOUTLINE);
  cv.g->SetRPAttrs(&cv.rp, RPTAG_APenColor, 0x00102030u, RPTAG_BPenColor, kGreen, TAG_END);
  EXPECT_FALSE(cv.rp.Flags & AREAOUTLINE);
  // Setting the outline pen turns AREAOUTLINE on as a side effect; the A and B pens above must
  // not.
  cv.g->SetRPAttrs(&cv.rp, RPTAG_OPenColor, kBlue, TAG_END);
  EXPECT_TRUE(cv.rp.Flags & AREAOUTLINE);
  ULONG a = 0, b = 0, o = 0;
  // Here the tags carry addresses to store into. The A pen comes back as stored, with the top byte
  // 0xFF and not the 0x00 it was set with.
  cv.g->GetRPAttrs(&cv.rp, RPTAG_APenColor, &a, RPTAG_BPenColor, &b, RPTAG_OPenColor, &o, TAG_END);
  EXPECT_EQ(a, 0xFF102030u);
  EXPECT_EQ(b, kGreen);
  EXPECT_EQ(o, kBlue);
}
