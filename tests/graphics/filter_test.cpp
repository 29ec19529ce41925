// Filters of a RastPort: the content drawn twice (over black, over white), the primitives
// run at the end, the result blended over what lay under it.
#include <graphics/filter.h>

#include <cmath>
#include <cstdlib>

#include "canvas.h"
#include "filter_primitive.h"

namespace {

int Channel(ULONG pixel, int shift) { return int((pixel >> shift) & 0xFF); }

using graphics_test::Primitive;

struct FilterCanvas : Canvas {
  FilterCanvas() : Canvas(40, 40) {
    bm->Flags |= BMF_ANTIALIAS;
    for (int i = 0; i < 40 * 40; i++) bm->Pixels[i] = kWhite;
  }
  // The red square 10..19 drawn through the program, as a walker would: twice.
  ULONG Filter(const std::vector<FilterPrimitive> &primitives, float region_x1 = 40) {
    FilterProgram program = {{1, 1, 0, 0}, {0, 0, region_x1, 40}, 0, ULONG(primitives.size()), primitives.data()};
    g->SetRPAttrs(&rp, RPTAG_BeginFilter, &program, TAG_END);
    ULONG passes = 0;
    g->GetRPAttrs(&rp, RPTAG_FilterPass, &passes, TAG_END);
    Polygon({10, 10, 20, 10, 20, 20, 10, 20}, kRed);
    if (passes == 2) {
      g->SetRPAttrs(&rp, RPTAG_FilterPass, 0, TAG_END);
      Polygon({10, 10, 20, 10, 20, 20, 10, 20}, kRed);
    }
    g->SetRPAttrs(&rp, RPTAG_EndFilter, 0, TAG_END);
    EXPECT_EQ(rp.BitMap, bm);
    return passes;
  }
};

// A filter program and the pixel it leaves at (x, y), within a few levels per channel.
struct PixelCase {
  const char *name;
  std::vector<FilterPrimitive> primitives;
  int x, y;
  ULONG expected;
};

void ExpectPixels(const std::vector<PixelCase> &cases) {
  for (const PixelCase &c : cases) {
    FilterCanvas cv;
    EXPECT_EQ(cv.Filter(c.primitives), 2u) << c.name;
    const ULONG got = cv.At(c.x, c.y);
    for (int shift = 0; shift <= 16; shift += 8)
      EXPECT_NEAR(Channel(got, shift), Channel(c.expected, shift), 6) << c.name << std::hex << " got " << got;
  }
}

}  // namespace

TEST(Filters, PrimitivesChangeWhatWasDrawn) {
  const std::vector<float> offset = {5, 3}, blur = {2, 2}, flood = {0, 0, 1, 0.5f};
  // Red to green, opacity kept (over unpremultiplied values).
  const std::vector<float> swap = {0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0};
  const std::vector<float> none, radius = {2, 2}, merge = {float(FPI_RESULT + 0), float(FPI_SOURCE)};
  ExpectPixels({
      {"offset moves", {Primitive(FPK_OFFSET, offset)}, 22, 21, kRed},
      {"offset leaves", {Primitive(FPK_OFFSET, offset)}, 11, 11, kWhite},
      {"flood covers", {Primitive(FPK_FLOOD, flood)}, 2, 2, 0xFF7F7FFFu},
      // A quarter of the colour a pixel and a half out (the exact Gaussian gives 198, three boxes 192).
      {"blur spreads", {Primitive(FPK_BLUR, blur)}, 21, 15, 0xFFFFC4C4u},
      {"blur keeps the middle", {Primitive(FPK_BLUR, blur)}, 15, 15, kRed},
      {"colour matrix", {Primitive(FPK_COLORMATRIX, swap)}, 15, 15, 0xFF00FF00u},
      // The flood kept where the source is opaque.
      {"composite in",
       {Primitive(FPK_FLOOD, flood), Primitive(FPK_COMPOSITE, none, FPC_IN, FPI_PREVIOUS, FPI_SOURCEALPHA)},
       15, 15, 0xFF7F7FFFu},
      {"composite in outside",
       {Primitive(FPK_FLOOD, flood), Primitive(FPK_COMPOSITE, none, FPC_IN, FPI_PREVIOUS, FPI_SOURCEALPHA)},
       5, 5, kWhite},
      // The source over the flood, a named result read back.
      {"merge",
       {Primitive(FPK_FLOOD, flood), Primitive(FPK_MERGE, merge)}, 15, 15, kRed},
      {"merge under", {Primitive(FPK_FLOOD, flood), Primitive(FPK_MERGE, merge)},
       5, 5, 0xFF7F7FFFu},
      {"dilate", {Primitive(FPK_MORPHOLOGY, radius, 1)}, 21, 21, kRed},
      {"erode", {Primitive(FPK_MORPHOLOGY, radius, 0)}, 11, 11, kWhite},
  });
}

TEST(Filters, ResultIsCutToTheRegion) {
  FilterCanvas cv;
  const std::vector<float> offset = {5, 0};
  cv.Filter({Primitive(FPK_OFFSET, offset)}, 22);
  EXPECT_EQ(cv.At(21, 15), kRed);
  EXPECT_EQ(cv.At(23, 15), kWhite);  // beyond the region: neither the result nor the content
}

TEST(Filters, WhatCannotBeFilteredIsDrawnStraight) {
  const std::vector<float> offset = {5, 3}, one = {1};
  // An input of a primitive that comes later; a kind of no meaning.
  const std::vector<std::vector<FilterPrimitive>> programs = {
      {Primitive(FPK_OFFSET, offset, 0, FPI_RESULT + 1), Primitive(FPK_OFFSET, offset)},
      {Primitive(99, offset)},
      {Primitive(FPK_BLUR, one)},  // a value missing
  };
  for (const auto &primitives : programs) {
    FilterCanvas cv;
    EXPECT_EQ(cv.Filter(primitives), 1u);
    EXPECT_EQ(cv.At(15, 15), kRed);
    EXPECT_EQ(cv.At(22, 21), kWhite);
  }
  FilterCanvas plain;
  plain.bm->Flags = 0;  // no smooth bitmap, no filter
  EXPECT_EQ(plain.Filter({Primitive(FPK_OFFSET, offset)}), 1u);
  EXPECT_EQ(plain.At(15, 15), kRed);
}

// A picture drawn in bands through a layer over the whole is filtered as the whole is: the
// blur reaches across the bands' edge.
TEST(Filters, BandsAreFilteredAsTheWhole) {
  const std::vector<float> blur = {3, 3};
  const std::vector<FilterPrimitive> primitives = {Primitive(FPK_BLUR, blur)};
  FilterCanvas whole;
  whole.Filter(primitives);

  FilterCanvas banded;
  const Rectangle bounds{0, 0, 39, 39};
  Layer *layer = banded.ifaces.layers->CreateLayer(banded.bm, &bounds);
  ASSERT_NE(layer, nullptr);
  layer->rp->AreaInfo = &banded.area;
  layer->rp->TmpRas = &banded.tmp;
  BitMap *band = banded.bm;
  std::vector<ULONG> picture(40 * 40);
  for (int top : {0, 10, 20, 30}) {
    band->TopRow = top;
    band->Height = 10;
    for (ULONG i = 0; i < band->Width * band->Height; i++) band->Pixels[i] = kWhite;
    FilterProgram program = {{1, 1, 0, 0}, {0, 0, 40, 40}, 0, 1, primitives.data()};
    GraphicsIFace *g = banded.g;
    g->SetRPAttrs(layer->rp, RPTAG_BeginFilter, &program, TAG_END);
    banded.Polygon(layer->rp, {10, 10, 20, 10, 20, 20, 10, 20}, kRed);
    g->SetRPAttrs(layer->rp, RPTAG_FilterPass, 0, TAG_END);
    banded.Polygon(layer->rp, {10, 10, 20, 10, 20, 20, 10, 20}, kRed);
    g->SetRPAttrs(layer->rp, RPTAG_EndFilter, 0, TAG_END);
    for (ULONG y = 0; y < band->Height; y++)
      for (int x = 0; x < 40; x++) picture[size_t(top + int(y)) * 40 + size_t(x)] = band->Pixels[y * 40 + size_t(x)];
  }
  banded.ifaces.layers->DeleteLayer(layer);
  band->TopRow = 0;
  band->Height = 40;
  for (int y = 0; y < 40; y++)
    for (int x = 0; x < 40; x++) ASSERT_EQ(picture[size_t(y) * 40 + size_t(x)] | 0xFF000000u, whole.At(x, y) | 0xFF000000u) << x << "," << y;
}

// A picture of its own stretched over its rectangle, and convolutions: the kernel turned half
// round, its target, the edges, the divisor and bias, the opacity kept.
TEST(Filters, PicturesAndConvolutions) {
  // 2 by 2 pixels over (20, 20)-(40, 40): blue, green; clear, red half opaque (premultiplied).
  const ULONG pixels[4] = {0xFF0000FFu, 0xFF00FF00u, 0, 0x80800000u};
  const std::vector<float> picture = {20, 20, 40, 40, 2, 2};
  FilterPrimitive image = Primitive(FPK_IMAGE, picture);
  image.fp_Pixels = pixels;
  auto convolve = [](ULONG edge, const std::vector<float> &values) {
    return Primitive(FPK_CONVOLVE, values, edge);
  };
  // columns, rows, target x, y, divisor, bias, keep opacity, kernel unit x, y, kernel
  const std::vector<float> box = {3, 3, 1, 1, 9, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  const std::vector<float> right = {3, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1};  // turned: the pixel left
  const std::vector<float> late = {3, 1, 2, 0, 1, 0, 0, 0, 0, 0, 0, 1};   // target last: two left
  const std::vector<float> zero_kept = {1, 1, 0, 0, 1, 0, 1, 0, 0, 0};
  const std::vector<float> zero = {1, 1, 0, 0, 1, 0, 0, 0, 0, 0};
  const std::vector<float> flood = {0, 0, 1, 1};
  ExpectPixels({
      {"picture's first pixel", {image}, 25, 25, 0xFF0000FFu},
      {"picture's second pixel", {image}, 35, 25, 0xFF00FF00u},
      {"picture's clear pixel", {image}, 25, 35, kWhite},
      {"picture's translucent pixel", {image}, 35, 35, 0xFFFF7F7Fu},
      {"nothing of the picture or the source outside it", {image}, 15, 15, kWhite},
      {"box kernel at an edge", {convolve(FPE_DUPLICATE, box)}, 10, 15, 0xFFFF5555u},
      {"box kernel inside", {convolve(FPE_DUPLICATE, box)}, 15, 15, kRed},
      {"kernel turned half round", {convolve(FPE_DUPLICATE, right)}, 20, 15, kRed},
      {"kernel turned half round, behind", {convolve(FPE_DUPLICATE, right)}, 10, 15, kWhite},
      {"target at the end", {convolve(FPE_DUPLICATE, late)}, 21, 15, kRed},
      {"opacity kept", {convolve(FPE_DUPLICATE, zero_kept)}, 15, 15, 0xFF000000u},
      {"opacity convolved", {convolve(FPE_DUPLICATE, zero)}, 15, 15, kWhite},
      {"edges repeated", {Primitive(FPK_FLOOD, flood), convolve(FPE_DUPLICATE, box)}, 0, 0, 0xFF0000FFu},
      {"edges wrapped", {Primitive(FPK_FLOOD, flood), convolve(FPE_WRAP, box)}, 0, 0, 0xFF0000FFu},
      // Four of the nine cells over the picture: 4/9 blue over white.
      {"edges clear", {Primitive(FPK_FLOOD, flood), convolve(FPE_NONE, box)}, 0, 0, 0xFF8D8DFFu},
  });
}

TEST(Filters, PicturesAndConvolutionsThatMakeNoSenseAreNotRun) {
  const std::vector<float> picture = {20, 20, 40, 40, 2, 2};
  FilterPrimitive no_pixels = Primitive(FPK_IMAGE, picture);  // no pixels given
  const std::vector<float> short_kernel = {3, 3, 1, 1, 9, 0, 0, 0, 0, 1, 1, 1};
  const std::vector<float> target_outside = {1, 1, 1, 0, 1, 0, 0, 0, 0, 1};
  const std::vector<float> no_divisor = {1, 1, 0, 0, 0, 0, 0, 0, 0, 1};
  const std::vector<std::vector<FilterPrimitive>> programs = {
      {no_pixels},
      {Primitive(FPK_CONVOLVE, short_kernel)},
      {Primitive(FPK_CONVOLVE, target_outside)},
      {Primitive(FPK_CONVOLVE, no_divisor)},
      {Primitive(FPK_CONVOLVE, target_outside, FPE_NONE + 1)},
  };
  for (const auto &primitives : programs) {
    FilterCanvas cv;
    EXPECT_EQ(cv.Filter(primitives), 1u);
    EXPECT_EQ(cv.At(15, 15), kRed);
  }
}

// What lay under the filter is an input: its colours, and its opacity alone; with an alpha
// plane, only what was drawn there counts, less the white it was drawn over.
TEST(Filters, WhatLiesUnderIsAnInput) {
  const std::vector<float> down = {0, 10};
  struct Case {
    const char *name;
    ULONG in;
    bool alpha_plane;
    // at (32, 16), below the blue; at (2, 36), under nothing drawn; at (15, 15), in the source
    ULONG expected_moved, expected_empty, expected_source;
  } const cases[] = {
      {"image", FPI_BACKGROUND, false, 0xFF0000FFu, kWhite, kWhite},
      {"opacity", FPI_BACKGROUNDALPHA, false, 0xFF000000u, 0xFF000000u, 0xFF000000u},
      {"image over a clear ground", FPI_BACKGROUND, true, 0xFF0000FFu, kWhite, kWhite},
      {"opacity over a clear ground", FPI_BACKGROUNDALPHA, true, 0xFF000000u, kWhite, kWhite},
  };
  for (const Case &c : cases) {
    FilterCanvas cv;
    if (c.alpha_plane) {
      ASSERT_TRUE(cv.g->AddAlphaPlane(cv.bm));
    }
    for (int y = 4; y < 9; y++)
      for (int x = 30; x < 36; x++) {
        cv.bm->Pixels[y * 40 + x] = 0xFF0000FFu;
        if (c.alpha_plane) cv.bm->Alpha[y * 40 + x] = 255;
      }
    cv.Filter({Primitive(FPK_OFFSET, down, 0, c.in)});
    EXPECT_EQ(cv.At(32, 16) | 0xFF000000u, c.expected_moved) << c.name;
    EXPECT_EQ(cv.At(2, 36) | 0xFF000000u, c.expected_empty) << c.name;
    EXPECT_EQ(cv.At(15, 15) | 0xFF000000u, c.expected_source) << c.name << ": the source is not read";
  }
}
