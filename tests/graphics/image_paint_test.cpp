// Image paints (RPTAG_Paint with a struct ImagePaint): where the image's pixels land, how they
// repeat or stop, and how they are sampled.
#include <graphics/paint.h>

#include <cmath>
#include <iterator>

#include "canvas.h"

namespace {

// 2 x 2 pixels, premultiplied, in rows of 3 whose last pixel is not the image's:
//   red          half-opaque red
//   blue         clear
const ULONG kImage[] = {0xFFFF0000u, 0x80800000u, 0xFF00FF00u,  //
                        0xFF0000FFu, 0x00000000u, 0xFF00FF00u};
constexpr ULONG kPink = 0xFFFF7F7Fu;  // half-opaque red over white

ImagePaint Paint(ULONG repeat, ULONG sampling, std::initializer_list<float> matrix, const ULONG *pixels = kImage,
                 ULONG width = 2, ULONG height = 2, ULONG modulo = 3) {
  ImagePaint p{GPK_IMAGE, repeat, {}, width, height, modulo, pixels, sampling};
  std::copy(matrix.begin(), matrix.end(), p.ip_Matrix);
  return p;
}

// Fills all of a white 20 x 20 canvas with the paint.
struct Painted : SmoothCanvas {
  explicit Painted(const ImagePaint &paint) : SmoothCanvas(20, 20) {
    g->SetRPAttrs(&rp, RPTAG_Paint, &paint, TAG_END);
    Polygon({0, 0, 20, 0, 20, 20, 0, 20}, kBlack);
    g->SetRPAttrs(&rp, RPTAG_Paint, nullptr, TAG_END);
  }
};

}  // namespace

TEST(ImagePaint, PixelsLandWhereTheMatrixPutsThem) {
  struct Case {
    const char *what;
    ULONG repeat;
    std::initializer_list<float> matrix;
    int x, y;
    ULONG seen;
  };
  // Scaled 4 times, its corner at (2, 2) unless said otherwise.
  const Case cases[] = {
      {"top left", IPR_NONE, {4, 0, 0, 4, 2, 2}, 3, 3, kRed},
      {"top right, over the paper", IPR_NONE, {4, 0, 0, 4, 2, 2}, 8, 3, kPink},
      {"bottom left", IPR_NONE, {4, 0, 0, 4, 2, 2}, 5, 9, kBlue},
      {"a clear pixel leaves the paper", IPR_NONE, {4, 0, 0, 4, 2, 2}, 8, 8, kWhite},
      {"the row's spare pixel is not the image's", IPR_NONE, {4, 0, 0, 4, 2, 2}, 11, 3, kWhite},
      {"nothing before it", IPR_NONE, {4, 0, 0, 4, 2, 2}, 1, 1, kWhite},
      {"nothing below it", IPR_NONE, {4, 0, 0, 4, 2, 2}, 3, 10, kWhite},
      {"repeated to the right", IPR_REPEAT, {4, 0, 0, 4, 2, 2}, 11, 3, kRed},
      {"repeated far below", IPR_REPEAT, {4, 0, 0, 4, 2, 2}, 3, 15, kBlue},
      {"repeated further below", IPR_REPEAT, {4, 0, 0, 4, 2, 2}, 3, 19, kRed},
      {"repeated up and left", IPR_REPEAT, {4, 0, 0, 4, 2, 2}, 1, 1, kWhite},
      {"repeated up", IPR_REPEAT, {4, 0, 0, 4, 2, 2}, 5, 1, kBlue},
      // Turned a quarter: x' = 12 - 4 y, y' = 4 x + 2, so the top row runs downwards
      // from (8..12, 2) and the left column leftwards.
      {"turned: top left", IPR_NONE, {0, 4, -4, 0, 12, 2}, 10, 3, kRed},
      {"turned: top right", IPR_NONE, {0, 4, -4, 0, 12, 2}, 10, 7, kPink},
      {"turned: bottom left", IPR_NONE, {0, 4, -4, 0, 12, 2}, 6, 3, kBlue},
      {"turned: nothing past it", IPR_NONE, {0, 4, -4, 0, 12, 2}, 13, 3, kWhite},
  };
  for (const Case &c : cases) {
    Painted cv(Paint(c.repeat, IPS_PIXELATED, c.matrix));
    EXPECT_EQ(cv.Seen(c.x, c.y), c.seen) << c.what;
  }
}

TEST(ImagePaint, SmoothSamplingBlendsNeighboursAndPixelatedDoesNot) {
  // Black and white side by side, 10 pixels each: smooth sampling grows from black to white
  // between the two pixels' centres (x 5 to 15), keeps to the edge pixels beyond them and
  // stops at the image's edge; pixelated sampling jumps at x = 10.
  const ULONG pixels[] = {0xFF000000u, 0xFFFFFFFFu};
  Painted smooth(Paint(IPR_NONE, IPS_SMOOTH, {10, 0, 0, 10, 0, 0}, pixels, 2, 1, 0));
  Painted pixelated(Paint(IPR_NONE, IPS_PIXELATED, {10, 0, 0, 10, 0, 0}, pixels, 2, 1, 0));
  EXPECT_EQ(smooth.Seen(2, 5), kBlack);
  EXPECT_EQ(smooth.Seen(18, 5), kWhite);
  EXPECT_NEAR(smooth.Grey(9, 5), 115, 3);   // u 0.95: 45% of the way
  EXPECT_NEAR(smooth.Grey(10, 5), 140, 3);  // u 1.05: 55%
  for (int x = 5; x < 15; x++) EXPECT_LT(smooth.Grey(x, 5), smooth.Grey(x + 1, 5)) << x;
  EXPECT_EQ(pixelated.Seen(9, 5), kBlack);
  EXPECT_EQ(pixelated.Seen(10, 5), kWhite);
  // Below the one row of the image: nothing (the white paper), and no black bleeding in.
  EXPECT_EQ(smooth.Seen(2, 12), kWhite);
  // Repeated, the blend goes on across the seam from the white pixel to the next black one.
  Painted tiled(Paint(IPR_REPEAT, IPS_SMOOTH, {10, 0, 0, 10, 0, 0}, pixels, 2, 1, 0));
  EXPECT_NEAR(tiled.Grey(19, 5), 140, 3);  // u 1.95: 45% from white on to black
  EXPECT_NEAR(tiled.Grey(0, 5), 115, 3);   // u 0.05: 55% from the white before it
  // Half-opaque pixels blended with clear ones keep their colour: no dark fringe.
  const ULONG faint[] = {0x80800000u, 0x00000000u};
  Painted fringe(Paint(IPR_NONE, IPS_SMOOTH, {10, 0, 0, 10, 0, 0}, faint, 2, 1, 0));
  const ULONG seen = fringe.Seen(10, 5);
  EXPECT_EQ(seen >> 16 & 0xFF, 255u);
  EXPECT_EQ(seen >> 8 & 0xFF, seen & 0xFF);
  EXPECT_GT(seen & 0xFF, 0x7Fu);  // lighter than the half-opaque pixel itself
}

TEST(ImagePaint, PaintsThatCannotBeDrawnPaintNothing) {
  const ULONG one[] = {0xFF000000u};
  const ImagePaint bad[] = {
      Paint(IPR_REPEAT, IPS_SMOOTH, {1, 0, 0, 1, 0, 0}, nullptr, 1, 1, 0),   // no pixels
      Paint(IPR_REPEAT, IPS_SMOOTH, {1, 0, 0, 1, 0, 0}, one, 0, 1, 0),       // no width
      Paint(IPR_REPEAT, IPS_SMOOTH, {1, 0, 0, 1, 0, 0}, one, 1, 40000, 0),   // too tall
      Paint(IPR_REPEAT, IPS_SMOOTH, {1, 0, 0, 1, 0, 0}, one, 2, 1, 1),       // rows overlap
      Paint(IPR_REPEAT, IPS_SMOOTH, {1, 2, 2, 4, 0, 0}, one, 1, 1, 0),       // flat matrix
      Paint(IPR_REPEAT, IPS_SMOOTH, {1, 0, 0, NAN, 0, 0}, one, 1, 1, 0),     // no number
      Paint(IPR_REPEAT, IPS_SMOOTH, {1e-30f, 0, 0, 1e-30f, 0, 0}, one, 1, 1, 0),  // no inverse
  };
  for (size_t i = 0; i < std::size(bad); i++) {
    Painted cv(bad[i]);
    EXPECT_EQ(cv.Count(kWhite), 400) << "paint " << i;
  }
  // After a paint, NULL gives the pen its colour back; a gradient still paints as one.
  SmoothCanvas cv(20, 20);
  const ImagePaint image = Paint(IPR_REPEAT, IPS_PIXELATED, {1, 0, 0, 1, 0, 0}, one, 1, 1, 0);
  cv.g->SetRPAttrs(&cv.rp, RPTAG_Paint, &image, TAG_END);
  cv.g->SetRPAttrs(&cv.rp, RPTAG_Paint, nullptr, TAG_END);
  cv.Polygon({0, 0, 10, 0, 10, 10, 0, 10}, kRed);
  EXPECT_EQ(cv.Seen(5, 5), kRed);
  const GradientStop stops[] = {{0, kBlue}, {1, kBlue}};
  GradientPaint gradient{GPK_LINEAR, GPS_PAD, {1, 0, 0, 1, 0, 0}, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 2, stops};
  cv.g->SetRPAttrs(&cv.rp, RPTAG_Paint, &gradient, TAG_END);
  cv.Polygon({10, 10, 20, 10, 20, 20, 10, 20}, kRed);
  cv.g->SetRPAttrs(&cv.rp, RPTAG_Paint, nullptr, TAG_END);
  EXPECT_EQ(cv.Seen(15, 15), kBlue);
}
