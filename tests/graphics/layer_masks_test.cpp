// Layers bounded by a box (RPTAG_LayerBounds) and their masks (RPTAG_BeginMask,
// RPTAG_EndMask): what shows of a layer, pixel by pixel.
#include "canvas.h"

namespace {

// Draws black through layers and masks onto white paper and reads pixels back to see how much came
// through. MaskCanvas is 20 by 10 with smooth edges on; Fill sets the pen before its rectangle, so
// a fill's colour doesn't depend on earlier calls, and Rgb drops the top byte before comparing.
// Layers and masks are opened and closed by tags on the one RastPort, so the same Fill lands in
// the paper, a layer or a mask depending on what is open. A mask is painted and ended before the
// layer's content is drawn, and EndLayer brings the result to the paper.
struct MaskCanvas : Canvas {
  MaskCanvas() : Canvas(20, 10) {
    bm->Flags |= BMF_ANTIALIAS;
    g->SetRPAttrs(&rp, RPTAG_APenColor, 0xFFFFFFu, TAG_END);
    g->RectFill(&rp, 0, 0, 19, 9);
  }
  void Fill(ULONG colour, int x0, int y0, int x1, int y1) {
    g->SetRPAttrs(&rp, RPTAG_APenColor, colour, TAG_END);
    g->RectFill(&rp, x0, y0, x1, y1);
  }
  ULONG Rgb(int x, int y) const { return At(x, y) & 0xFFFFFFu; }
};

}  // namespace

TEST(LayerMasks, ALayerBoundedByABoxChangesNothingBeyondIt) {
  MaskCanvas cv;
  const Rectangle box{5, 2, 9, 7};
  // The bounds stand before BeginLayer in the tag list. Both corners belong to the box: columns 5
  // to 9 and rows 2 to 7, 30 pixels.
  cv.g->SetRPAttrs(&cv.rp, RPTAG_LayerBounds, &box, RPTAG_BeginLayer, 255, TAG_END);
  cv.Fill(0x000000, 0, 0, 19, 9);
  cv.g->SetRPAttrs(&cv.rp, RPTAG_EndLayer, 0, TAG_END);
  for (int y = 0; y < 10; y++)
    for (int x = 0; x < 20; x++) {
      const bool inside = x >= 5 && x <= 9 && y >= 2 && y <= 7;
      ASSERT_EQ(cv.Rgb(x, y), inside ? 0u : 0xFFFFFFu) << x << "," << y;
    }
  // Ending the layer must leave the RastPort on the canvas's own bitmap with no layer open, or
  // later drawing would miss the paper.
  EXPECT_EQ(cv.rp.BitMap, cv.bm);
  EXPECT_EQ(cv.rp.Layers, nullptr);
}

TEST(LayerMasks, TheMasksLuminanceSaysHowMuchOfTheLayerShows) {
  struct Case {
    const char *what;
    ULONG mask_colour;
    // Green at 182 of 255 shows that the channels are weighted; a plain average would give 85.
    int shown;  // of 255, inside the mask's rectangle
  } cases[] = {
      {"white", 0xFFFFFF, 255}, {"black", 0x000000, 0}, {"grey", 0x808080, 128}, {"green", 0x00FF00, 182},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    MaskCanvas cv;
    cv.g->SetRPAttrs(&cv.rp, RPTAG_BeginLayer, 255, RPTAG_BeginMask, 0, TAG_END);
    cv.Fill(c.mask_colour, 0, 0, 9, 9);
    cv.g->SetRPAttrs(&cv.rp, RPTAG_EndMask, 0, TAG_END);
    cv.Fill(0x000000, 0, 0, 19, 9);
    cv.g->SetRPAttrs(&cv.rp, RPTAG_EndLayer, 0, TAG_END);
    // Black shown at a strength of s over white leaves 255 - s: green's 182 leaves 73. The
    // tolerance of 1 allows for rounding.
    EXPECT_NEAR(int(cv.Rgb(5, 5) & 0xFF), 255 - c.shown, 1);
    EXPECT_EQ(cv.Rgb(15, 5), 0xFFFFFFu) << "beyond the mask's shape nothing shows";
    EXPECT_EQ(cv.rp.Layers, nullptr);
  }
}

TEST(LayerMasks, TwoMasksOfALayerMultiplyAndAMaskWithoutALayerDrawsNowhere) {
  MaskCanvas cv;
  cv.g->SetRPAttrs(&cv.rp, RPTAG_BeginMask, 0, TAG_END);  // no layer to take it
  cv.Fill(0x000000, 0, 0, 19, 9);
  cv.g->SetRPAttrs(&cv.rp, RPTAG_EndMask, 0, TAG_END);
  EXPECT_EQ(cv.Rgb(5, 5), 0xFFFFFFu);
  cv.g->SetRPAttrs(&cv.rp, RPTAG_BeginLayer, 255, RPTAG_BeginMask, 0, TAG_END);
  cv.Fill(0xFFFFFF, 0, 0, 9, 9);
  // One call ends the first mask and begins the second, so the tags must take effect in list
  // order.
  cv.g->SetRPAttrs(&cv.rp, RPTAG_EndMask, 0, RPTAG_BeginMask, 0, TAG_END);
  cv.Fill(0xFFFFFF, 5, 0, 19, 9);
  cv.g->SetRPAttrs(&cv.rp, RPTAG_EndMask, 0, TAG_END);
  cv.Fill(0x000000, 0, 0, 19, 9);
  cv.g->SetRPAttrs(&cv.rp, RPTAG_EndLayer, 0, TAG_END);
  // The first mask spans x 0 to 9 and the second 5 to 19, so their product is non-zero at 5 to 9
  // alone. Of the samples, x = 2 lies in the first, 15 in the second and 7 in both.
  EXPECT_EQ(cv.Rgb(2, 5), 0xFFFFFFu);
  EXPECT_EQ(cv.Rgb(7, 5), 0u) << "where both masks let it through";
  EXPECT_EQ(cv.Rgb(15, 5), 0xFFFFFFu);
  EXPECT_EQ(cv.rp.Layers, nullptr);
}
