// The alpha plane of a smooth bitmap (BMF_ALPHA): how opaque each pixel is over the ground
// that RectFill lays, kept through every way of drawing.
#include "canvas.h"

#include <graphics/paint.h>

#include <algorithm>
#include <functional>
#include <string>

namespace {

// A smooth canvas cleared to white by RectFill, optionally with an alpha plane.
struct GroundCanvas : Canvas {
  GroundCanvas(int w, int h, bool alpha) : Canvas(w, h) {
    bm->Flags |= BMF_ANTIALIAS;
    if (alpha) {
      EXPECT_TRUE(g->AddAlphaPlane(bm));
    }
    g->SetRPAttrs(&rp, RPTAG_APenColor, kWhite, TAG_END);
    g->RectFill(&rp, 0, 0, w - 1, h - 1);
  }
  int Alpha(int x, int y) const { return bm->Alpha[y * width + x]; }
  // One polygon at float coordinates, in colour, by the RastPort's other settings.
  void PolygonF(const std::vector<float> &xy, ULONG colour) {
    g->SetRPAttrs(&rp, RPTAG_APenColor, colour, TAG_END);
    g->AreaMoveF(&rp, xy[0], xy[1]);
    for (size_t i = 2; i < xy.size(); i += 2) g->AreaDrawF(&rp, xy[i], xy[i + 1]);
    EXPECT_EQ(g->AreaEnd(&rp), 0);
  }
};

// What a case draws: into a canvas, in its colours or (mask) all in black.
using Scene = std::function<void(GroundCanvas &, bool mask)>;

ULONG Colour(ULONG c, bool mask) { return mask ? kBlack : c; }

const GradientStop kStops[] = {{0.0f, 0xFFFF0000u}, {1.0f, 0x400000FFu}};
const GradientStop kBlackStops[] = {{0.0f, 0xFF000000u}, {1.0f, 0x40000000u}};

}  // namespace

TEST(AlphaPlane, AddingOneFlagsTheBitmapAndRectFillLaysATransparentGround) {
  Canvas cv(4, 3);
  ASSERT_EQ(cv.bm->Alpha, nullptr);  // none unless asked for
  ASSERT_TRUE(cv.g->AddAlphaPlane(cv.bm));
  ASSERT_NE(cv.bm->Alpha, nullptr);
  EXPECT_EQ(cv.bm->Flags & (BMF_ANTIALIAS | BMF_ALPHA), ULONG(BMF_ANTIALIAS | BMF_ALPHA));
  std::fill(cv.bm->Alpha, cv.bm->Alpha + 12, UBYTE(7));
  cv.g->SetRPAttrs(&cv.rp, RPTAG_APenColor, kRed, TAG_END);
  cv.g->RectFill(&cv.rp, 1, 0, 2, 1);
  EXPECT_EQ(cv.bm->Alpha[1], 0);
  EXPECT_EQ(cv.bm->Alpha[6], 0);
  EXPECT_EQ(cv.bm->Alpha[0], 7);   // outside the rectangle: as it was
  EXPECT_EQ(cv.bm->Alpha[10], 7);
  // A pixel set with the pen is opaque.
  EXPECT_EQ(cv.g->WritePixel(&cv.rp, 3, 2), 0);
  EXPECT_EQ(cv.bm->Alpha[11], 255);
}

// Whatever is drawn, the alpha plane says what a second drawing of the same shapes in black
// on white says by its whiteness: the share of each pixel left uncovered (within rounding).
TEST(AlphaPlane, AgreesWithTheDrawingInBlackForEveryWayOfDrawing) {
  struct Case {
    std::string name;
    Scene draw;
  } cases[] = {
      {"an opaque triangle's edges",
       [](GroundCanvas &c, bool m) { c.PolygonF({1.3f, 1.0f, 18.6f, 2.2f, 6.1f, 17.7f}, Colour(kRed, m)); }},
      {"a translucent shape over an opaque one",
       [](GroundCanvas &c, bool m) {
         c.PolygonF({2.5f, 2.5f, 12.5f, 2.5f, 12.5f, 12.5f, 2.5f, 12.5f}, Colour(kBlue, m));
         c.g->SetRPAttrs(&c.rp, RPTAG_PenOpacity, 100, TAG_END);
         c.PolygonF({7.2f, 7.2f, 18.4f, 7.9f, 9.0f, 18.3f}, Colour(kGreen, m));
         c.g->SetRPAttrs(&c.rp, RPTAG_PenOpacity, 255, TAG_END);
       }},
      {"two shapes sharing a slanted edge",
       [](GroundCanvas &c, bool m) {
         c.PolygonF({0.0f, 0.0f, 20.0f, 0.0f, 20.0f, 3.0f, 0.0f, 17.0f}, Colour(kRed, m));
         c.PolygonF({0.0f, 17.0f, 20.0f, 3.0f, 20.0f, 20.0f, 0.0f, 20.0f}, Colour(kBlue, m));
       }},
      {"a gradient with a translucent stop",
       [](GroundCanvas &c, bool m) {
         GradientPaint p = {};
         p.gp_Kind = GPK_LINEAR;
         p.gp_X1 = 2, p.gp_Y1 = 0, p.gp_X2 = 18, p.gp_Y2 = 0;
         const float identity[6] = {1, 0, 0, 1, 0, 0};
         std::copy(identity, identity + 6, p.gp_Matrix);
         p.gp_Stops = m ? kBlackStops : kStops;
         p.gp_NumStops = 2;
         c.g->SetRPAttrs(&c.rp, RPTAG_Paint, &p, TAG_END);
         c.PolygonF({1.5f, 1.5f, 18.5f, 3.5f, 10.0f, 18.5f}, kBlack);
         c.g->SetRPAttrs(&c.rp, RPTAG_Paint, 0, TAG_END);
       }},
      {"a translucent layer of overlapping shapes",
       [](GroundCanvas &c, bool m) {
         c.g->SetRPAttrs(&c.rp, RPTAG_BeginLayer, 140, TAG_END);
         c.PolygonF({2.2f, 2.2f, 14.0f, 2.2f, 14.0f, 14.0f, 2.2f, 14.0f}, Colour(kRed, m));
         c.PolygonF({6.6f, 6.6f, 18.1f, 6.6f, 18.1f, 18.1f, 6.6f, 18.1f}, Colour(kBlue, m));
         c.g->SetRPAttrs(&c.rp, RPTAG_EndLayer, 0, TAG_END);
       }},
      {"lines", [](GroundCanvas &c, bool m) {
         c.g->SetRPAttrs(&c.rp, RPTAG_APenColor, Colour(kGreen, m), TAG_END);
         c.g->Move(&c.rp, 1, 3);
         c.g->Draw(&c.rp, 18, 11);
       }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    GroundCanvas drawn(20, 20, true), mask(20, 20, false);
    c.draw(drawn, false);
    c.draw(mask, true);
    int covered = 0;
    for (int y = 0; y < 20; y++)
      for (int x = 0; x < 20; x++) {
        const int uncovered = int(mask.At(x, y) >> 8 & 0xFF);
        ASSERT_NEAR(drawn.Alpha(x, y), 255 - uncovered, 1) << "at " << x << ", " << y;
        covered += drawn.Alpha(x, y) > 0;
      }
    EXPECT_GT(covered, 0);
    // The colours are those of the same drawing without the plane.
    GroundCanvas plain(20, 20, false);
    c.draw(plain, false);
    EXPECT_TRUE(std::equal(plain.bm->Pixels, plain.bm->Pixels + 400, drawn.bm->Pixels));
  }
}

TEST(AlphaPlane, PartlyCoveredPixelsHoldTheirShareAndAPremultipliedColour) {
  GroundCanvas cv(8, 4, true);
  cv.PolygonF({0.0f, 0.0f, 2.5f, 0.0f, 2.5f, 4.0f, 0.0f, 4.0f}, kRed);  // half of column 2
  EXPECT_EQ(cv.Alpha(0, 1), 255);
  EXPECT_NEAR(cv.Alpha(2, 1), 128, 1);
  EXPECT_EQ(cv.Alpha(3, 1), 0);
  // On white: the red laid over half the pixel, premultiplied, plus the white left showing.
  const ULONG p = cv.At(2, 1);
  const int a = cv.Alpha(2, 1);
  EXPECT_NEAR(int(p >> 16 & 0xFF) - (255 - a), a, 1);  // red: 255 a / 255
  EXPECT_NEAR(int(p & 0xFF) - (255 - a), 0, 1);        // blue: none of the shape's
}

TEST(AlphaPlane, ALayerSkippedForWantOfDepthStillKeepsThePlane) {
  // Layers past the depth limit are drawn straight: the plane follows the shapes anyway.
  GroundCanvas cv(10, 10, true);
  for (int i = 0; i < 40; i++) cv.g->SetRPAttrs(&cv.rp, RPTAG_BeginLayer, 255, TAG_END);
  cv.PolygonF({0.0f, 0.0f, 10.0f, 0.0f, 10.0f, 5.0f, 0.0f, 5.0f}, kBlue);
  for (int i = 0; i < 40; i++) cv.g->SetRPAttrs(&cv.rp, RPTAG_EndLayer, 0, TAG_END);
  EXPECT_EQ(cv.Alpha(4, 2), 255);
  EXPECT_EQ(cv.Alpha(4, 7), 0);
  EXPECT_EQ(cv.bm->Alpha, cv.rp.BitMap->Alpha);  // the RastPort is back on the bitmap
}
