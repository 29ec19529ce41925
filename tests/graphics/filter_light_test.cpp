// Light, noise and displacement primitives of a RastPort's filter, seen in the pixels
// blended back over white.
#include <graphics/filter.h>

#include <vector>

#include "canvas.h"
#include "filter_primitive.h"

namespace {

int Channel(ULONG pixel, int shift) { return int((pixel >> shift) & 0xFF); }
int Red(ULONG pixel) { return Channel(pixel, 16); }

using graphics_test::Primitive;

// Lighting values: surface scale, constant, exponent, colour, no kernel unit, the light's.
std::vector<float> Light(float surface, float constant, float exponent, std::vector<float> rgb,
                         std::vector<float> light) {
  std::vector<float> v = {surface, constant, exponent};
  v.insert(v.end(), rgb.begin(), rgb.end());
  v.insert(v.end(), {0, 0});
  v.insert(v.end(), light.begin(), light.end());
  return v;
}

// A white 80 by 80 picture; the red square 20..39 (in pixels) drawn through a program whose
// units are half a pixel's size (its matrix scales by 2) and whose region is 0..40.
struct LightCanvas : Canvas {
  LightCanvas() : Canvas(80, 80) {
    bm->Flags |= BMF_ANTIALIAS;
    for (int i = 0; i < 80 * 80; i++) bm->Pixels[i] = kWhite;
  }
  ULONG Filter(const std::vector<FilterPrimitive> &primitives) {
    FilterProgram program = {{2, 2, 0, 0}, {0, 0, 40, 40}, 0, ULONG(primitives.size()), primitives.data()};
    g->SetRPAttrs(&rp, RPTAG_BeginFilter, &program, TAG_END);
    ULONG passes = 0;
    g->GetRPAttrs(&rp, RPTAG_FilterPass, &passes, TAG_END);
    for (ULONG pass = 0; pass < passes; pass++) {
      if (pass) g->SetRPAttrs(&rp, RPTAG_FilterPass, 0, TAG_END);
      Polygon({20, 20, 40, 20, 40, 40, 20, 40}, kRed);
    }
    g->SetRPAttrs(&rp, RPTAG_EndFilter, 0, TAG_END);
    return passes;
  }
};

}  // namespace

// The square's opacity is a plateau: lit from the right and above, its right edge faces the
// light and is brighter than the flat ground, its left edge darker.
TEST(FilterLights, DiffuseSurfaceFacesTheLight) {
  const std::vector<float> overhead = Light(5, 0.5f, 0, {1, 1, 1}, {0, 90});
  const std::vector<float> side = Light(5, 1, 0, {1, 1, 1}, {0, 45});
  LightCanvas flat;
  ASSERT_EQ(flat.Filter({Primitive(FPK_DIFFUSE, overhead, FPL_DISTANT)}), 2u);
  // Straight from above a flat surface: the constant times the light, opaque, everywhere.
  EXPECT_NEAR(Red(flat.At(5, 5)), 128, 2);
  EXPECT_NEAR(Red(flat.At(30, 30)), 128, 2);
  LightCanvas lit;
  lit.Filter({Primitive(FPK_DIFFUSE, side, FPL_DISTANT)});
  const int ground = Red(lit.At(5, 30)), right = Red(lit.At(39, 30)), left = Red(lit.At(20, 30));
  EXPECT_NEAR(ground, 180, 2);  // cos 45 degrees
  EXPECT_GT(right, ground + 20);
  EXPECT_LT(left, ground - 40);
}

// A point light is placed through the program's matrix: the spot right under it, at twice its
// position in pixels, is the brightest.
TEST(FilterLights, PointAndSpotLightsArePlacedThroughTheMatrix) {
  const std::vector<float> point = Light(0, 1, 0, {1, 1, 1}, {30, 10, 5});
  LightCanvas c;
  c.Filter({Primitive(FPK_DIFFUSE, point, FPL_POINT)});
  EXPECT_NEAR(Red(c.At(60, 20)), 255, 2);
  EXPECT_LT(Red(c.At(40, 20)), 160);
  EXPECT_LT(Red(c.At(60, 40)), 160);
  // A spot aimed straight down with a cone of 30 degrees: its height is 10 pixels (5 units
  // scaled by the matrix's mean scale, 2), so the pool of light reaches under 6 pixels from
  // its axis.
  const std::vector<float> spot = Light(0, 1, 0, {1, 1, 1}, {30, 10, 5, 30, 10, 0, 1, 30});
  LightCanvas s;
  s.Filter({Primitive(FPK_DIFFUSE, spot, FPL_SPOT)});
  EXPECT_GT(Red(s.At(60, 20)), 240);
  EXPECT_GT(Red(s.At(63, 20)), 100);
  EXPECT_EQ(s.At(66, 20), kBlack);
  EXPECT_EQ(s.At(60, 27), kBlack);
}

// A specular highlight is as opaque as its brightest channel: blue light leaves the ground
// blue where it shines and white (clear) where the exponent dims it to nothing.
TEST(FilterLights, SpecularHighlightIsTranslucent) {
  const std::vector<float> shine = Light(0, 1, 1, {0, 0, 1}, {0, 90});
  LightCanvas c;
  c.Filter({Primitive(FPK_SPECULAR, shine, FPL_DISTANT)});
  EXPECT_EQ(c.At(5, 5), kBlue);
  const std::vector<float> grazing = Light(0, 1, 128, {0, 0, 1}, {0, 0});
  LightCanvas g;
  g.Filter({Primitive(FPK_SPECULAR, grazing, FPL_DISTANT)});
  EXPECT_EQ(g.At(5, 5), kWhite);
}

TEST(FilterLights, NoiseFollowsItsFrequencySeedAndTile) {
  // Noise units are the program's; values: matrix, frequencies, octaves, seed, stitch, tile.
  auto noise = [](float freq, float seed, float stitch) {
    return std::vector<float>{1, 0, 0, 1, 0, 0, freq, freq, 2, seed, stitch, 0, 0, 8, 8};
  };
  // At frequency 0 the noise is 0: fractal noise is half of everything (half opaque grey over
  // white), turbulence is clear.
  const std::vector<float> flat = noise(0, 0, 0);
  LightCanvas fractal, turbulence;
  fractal.Filter({Primitive(FPK_TURBULENCE, flat, 1)});
  turbulence.Filter({Primitive(FPK_TURBULENCE, flat, 0)});
  EXPECT_NEAR(Red(fractal.At(30, 30)), 191, 2);
  EXPECT_EQ(turbulence.At(30, 30), kWhite);

  // Stitched to a tile 8 units (16 pixels) wide, the noise just past the tile's edge (a cell
  // of 4 units) is the noise at its start, so that tiles meet without a seam; unstitched, at
  // a frequency that fits no whole number of cells into the tile, it is not; another seed
  // gives other noise.
  const std::vector<float> stitched = noise(0.3f, 7, 1), loose = noise(0.3f, 7, 0), other = noise(0.3f, 8, 1);
  LightCanvas a, b, c;
  a.Filter({Primitive(FPK_TURBULENCE, stitched, 1)});
  b.Filter({Primitive(FPK_TURBULENCE, loose, 1)});
  c.Filter({Primitive(FPK_TURBULENCE, other, 1)});
  int repeats = 0, loose_repeats = 0, same_as_other = 0;
  for (int y = 0; y < 8; y++)
    for (int x = 0; x < 8; x++) {
      repeats += a.At(x, y) == a.At(x + 16, y) && a.At(x, y) == a.At(x, y + 16);
      loose_repeats += b.At(x, y) == b.At(x + 16, y);
      same_as_other += a.At(x, y) == c.At(x, y);
    }
  EXPECT_EQ(repeats, 8 * 8);
  EXPECT_LT(loose_repeats, 16);
  EXPECT_LT(same_as_other, 16);
}

// The map's red (full) moves the picture by half the scale one way across x, its blue (none)
// by half the other way across y.
TEST(FilterLights, DisplacementMovesByTheMap) {
  const std::vector<float> flood = {1, 0, 0, 1}, scale = {5, 5};
  const ULONG red_x_blue_y = 0 | 2 << 4;
  LightCanvas c;
  c.Filter({Primitive(FPK_FLOOD, flood),
            Primitive(FPK_DISPLACE, scale, red_x_blue_y, FPI_SOURCE, FPI_RESULT + 0)});
  // The square 20..39 seen 5 pixels to the left and 5 down.
  EXPECT_EQ(c.At(16, 43), kRed);
  EXPECT_EQ(c.At(33, 26), kRed);
  EXPECT_EQ(c.At(36, 30), kWhite);
  EXPECT_EQ(c.At(30, 22), kWhite);
}

TEST(FilterLights, ValuesOutOfBoundsAreDrawnStraight) {
  const std::vector<float> short_spot = Light(1, 1, 0, {1, 1, 1}, {0, 0, 1});
  const std::vector<float> negative_unit = {1, 1, 0, 1, 1, 1, -1, 1, 0, 45};
  const std::vector<float> scale = {5, 5};
  const std::vector<std::vector<FilterPrimitive>> programs = {
      {Primitive(FPK_DIFFUSE, short_spot, FPL_SPOT)},
      {Primitive(FPK_SPECULAR, negative_unit, FPL_DISTANT)},
      {Primitive(FPK_DIFFUSE, negative_unit, 7)},
      {Primitive(FPK_DISPLACE, scale, 4, FPI_SOURCE, FPI_SOURCE)},  // no channel 4
  };
  for (const auto &primitives : programs) {
    LightCanvas c;
    EXPECT_EQ(c.Filter(primitives), 1u);
    EXPECT_EQ(c.At(30, 30), kRed);
    EXPECT_EQ(c.At(5, 5), kWhite);
  }
}
