// Layers and clip regions: drawing through a layer's RastPort stays inside.
#include "canvas.h"

namespace {

struct LayerCanvas : Canvas {
  LayerCanvas() : Canvas(40, 40) {
    const Rectangle bounds{10, 5, 29, 24};
    layer = ifaces.layers->CreateLayer(bm, &bounds);
    layer->rp->AreaInfo = &area;
    layer->rp->TmpRas = &tmp;
  }
  ~LayerCanvas() {
    ifaces.layers->DeleteLayer(layer);
    if (region) g->DisposeRegion(region);
  }
  // Draws with every kind of call, far beyond the layer on all sides.
  void Scribble(ULONG colour) {
    RastPort *lrp = layer->rp;
    g->SetRPAttrs(lrp, RPTAG_APenColor, colour, TAG_END);
    g->RectFill(lrp, -50, -50, 100, 100);
    g->Move(lrp, -30, -20);
    g->Draw(lrp, 60, 70);
    Polygon(lrp, {-40, 10, 90, -30, 50, 90}, colour);
    for (int y = -5; y < 30; y++) g->WritePixel(lrp, 25, y);
  }
  bool Inside(int x, int y) const { return x >= 10 && x <= 29 && y >= 5 && y <= 24; }
  Layer *layer = nullptr;
  Region *region = nullptr;
};

}  // namespace

TEST(Layers, RastPortDrawsRelativeToTheLayer) {
  LayerCanvas cv;
  ASSERT_NE(cv.layer, nullptr);
  EXPECT_EQ(cv.layer->rp->Layer, cv.layer);
  EXPECT_EQ(cv.layer->rp->BitMap, cv.bm);
  cv.g->SetRPAttrs(cv.layer->rp, RPTAG_APenColor, kRed, TAG_END);
  cv.g->RectFill(cv.layer->rp, 0, 0, 1, 2);
  EXPECT_EQ(cv.Count(kRed), 6);
  EXPECT_EQ(cv.At(10, 5), kRed);
  EXPECT_EQ(cv.At(11, 7), kRed);
  EXPECT_EQ(cv.g->ReadPixelColor(cv.layer->rp, 1, 2), kRed);
}

TEST(Layers, DrawingIsClippedToTheLayer) {
  LayerCanvas cv;
  cv.Scribble(kRed);
  EXPECT_EQ(cv.Count(kRed), 20 * 20);
  for (int y = 0; y < 40; y++)
    for (int x = 0; x < 40; x++) ASSERT_EQ(cv.At(x, y) == kRed, cv.Inside(x, y)) << x << "," << y;
}

TEST(Layers, DrawingIsClippedToTheInstalledRegion) {
  LayerCanvas cv;
  cv.region = cv.g->NewRegion();
  // Overlapping rectangles (union), one reaching beyond the layer.
  const Rectangle rects[] = {{2, 2, 7, 5}, {5, 4, 9, 8}, {15, 15, 40, 40}};
  for (const Rectangle &r : rects) EXPECT_TRUE(cv.g->OrRectRegion(cv.region, &r));
  EXPECT_EQ(cv.ifaces.layers->InstallClipRegion(cv.layer, cv.region), nullptr);
  cv.Scribble(kBlue);
  auto inRegion = [&](int x, int y) {
    for (const Rectangle &r : rects)
      if (x - 10 >= r.MinX && x - 10 <= r.MaxX && y - 5 >= r.MinY && y - 5 <= r.MaxY) return cv.Inside(x, y);
    return false;
  };
  for (int y = 0; y < 40; y++)
    for (int x = 0; x < 40; x++) ASSERT_EQ(cv.At(x, y) == kBlue, inRegion(x, y)) << x << "," << y;
  EXPECT_EQ(cv.Count(kBlue), 6 * 4 + 5 * 5 - 3 * 2 + 5 * 5);
}

TEST(Layers, EmptyRegionHidesEverything) {
  LayerCanvas cv;
  cv.region = cv.g->NewRegion();
  const Rectangle r{0, 0, 19, 19};
  cv.g->OrRectRegion(cv.region, &r);
  cv.g->ClearRegion(cv.region);
  cv.ifaces.layers->InstallClipRegion(cv.layer, cv.region);
  cv.Scribble(kBlue);
  EXPECT_EQ(cv.Count(kBlue), 0);
}

TEST(Layers, InstallClipRegionReturnsThePreviousRegion) {
  LayerCanvas cv;
  Region *first = cv.g->NewRegion(), *second = cv.g->NewRegion();
  LayersIFace *l = cv.ifaces.layers;
  EXPECT_EQ(l->InstallClipRegion(cv.layer, first), nullptr);
  EXPECT_EQ(l->InstallClipRegion(cv.layer, second), first);
  EXPECT_EQ(l->InstallClipRegion(cv.layer, nullptr), second);
  EXPECT_EQ(l->InstallClipRegion(cv.layer, nullptr), nullptr);
  // Without a region the whole layer is drawable again.
  cv.Scribble(kGreen);
  EXPECT_EQ(cv.Count(kGreen), 20 * 20);
  cv.g->DisposeRegion(first);
  cv.g->DisposeRegion(second);
}
