// Filters of a RastPort: the content drawn twice (over black, over white), the primitives
// run at the end, the result blended over what lay under it.
#include <graphics/filter.h>

#include <cmath>
#include <cstdlib>

#include "canvas.h"

namespace {


int Channel(ULONG pixel, int shift) { return int((pixel >> shift) & 0xFF); }

// A primitive over the whole of a 40 by 40 picture; it points at values, which must outlive it.
FilterPrimitive Primitive(ULONG kind, const std::vector<float> &values, ULONG mode = 0, ULONG in = FPI_PREVIOUS,
                          ULONG in2 = FPI_PREVIOUS, ULONG flags = 0) {
  FilterPrimitive p = {};
  p.fp_Kind = kind;
  p.fp_Mode = mode;
  p.fp_Flags = flags;
  p.fp_In = in;
  p.fp_In2 = in2;
  p.fp_Region[2] = p.fp_Region[3] = 40;
  p.fp_Values = values.data();
  p.fp_NumValues = ULONG(values.size());
  return p;
}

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

}  // namespace

TEST(Filters, PrimitivesChangeWhatWasDrawn) {
  const std::vector<float> offset = {5, 3}, blur = {2, 2}, flood = {0, 0, 1, 0.5f};
  // Red to green, opacity kept (over unpremultiplied values).
  const std::vector<float> swap = {0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0};
  const std::vector<float> none, radius = {2, 2}, merge = {float(FPI_RESULT + 0), float(FPI_SOURCE)};
  struct Case {
    const char *name;
    std::vector<FilterPrimitive> primitives;
    int x, y;
    ULONG expected;  // within a few levels per channel
  }
  const cases[] = {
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
  };
  for (const Case &c : cases) {
    FilterCanvas cv;
    EXPECT_EQ(cv.Filter(c.primitives), 2u) << c.name;
    const ULONG got = cv.At(c.x, c.y);
    for (int shift = 0; shift <= 16; shift += 8)
      EXPECT_NEAR(Channel(got, shift), Channel(c.expected, shift), 6) << c.name << std::hex << " got " << got;
  }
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
