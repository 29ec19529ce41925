// Layers and clip regions: drawing through a layer's RastPort stays inside.
#include "canvas.h"

namespace {

// Draws through a layer's RastPort and checks on the bitmap beneath that the pixels are shifted by
// the layer's origin and cut to the layer, its clip region and the bitmap's band of rows.
// LayerCanvas puts a 20 by 20 layer at (10,5) on a 40 by 40 bitmap, leaving a margin on every side
// where stray pixels would show. Calls on the layer's RastPort and its regions use layer
// coordinates, while At, Count and Inside look at the bitmap. An installed region stays the test's
// property: the fixture disposes of the one in its region field, after deleting the layer that may
// still refer to it.
struct LayerCanvas : Canvas {
  LayerCanvas() : Canvas(40, 40) {
    const Rectangle bounds{10, 5, 29, 24};
    layer = ifaces.layers->CreateLayer(bm, &bounds);
    // The layer's RastPort has no area buffers of its own here, so it borrows the canvas's;
    // Polygon's filled shapes need them.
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
    // This fill alone covers the whole layer, so the calls after it add nothing inside; they are
    // there to show up if they leak outside.
    g->RectFill(lrp, -50, -50, 100, 100);
    g->Move(lrp, -30, -20);
    g->Draw(lrp, 60, 70);
    Polygon(lrp, {-40, 10, 90, -30, 50, 90}, colour);
    // Column 25 is beyond the layer's last column, 19, but at 35 on the bitmap, so an unclipped
    // pixel would be seen rather than lost.
    for (int y = -5; y < 30; y++) g->WritePixel(lrp, 25, y);
  }
  // Takes bitmap coordinates, with both corners of the layer included.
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
  // Corners are included, so this is 2 by 3 pixels, from (10,5) to (11,7) on the bitmap.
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
  // The rectangles are in layer coordinates and x and y in the bitmap's, hence the 10 and 5 taken
  // off. Inside then cuts the third rectangle, which runs to 40, at the layer's edge.
  auto inRegion = [&](int x, int y) {
    for (const Rectangle &r : rects)
      if (x - 10 >= r.MinX && x - 10 <= r.MaxX && y - 5 >= r.MinY && y - 5 <= r.MaxY) return cv.Inside(x, y);
    return false;
  };
  for (int y = 0; y < 40; y++)
    for (int x = 0; x < 40; x++) ASSERT_EQ(cv.At(x, y) == kBlue, inRegion(x, y)) << x << "," << y;
  // 24 + 25 - 6 + 25 = 68: the first two rectangles share columns 5 to 7 of rows 4 and 5, counted
  // once, and the third keeps 5 by 5 within the layer.
  EXPECT_EQ(cv.Count(kBlue), 6 * 4 + 5 * 5 - 3 * 2 + 5 * 5);
}

TEST(Layers, EmptyRegionHidesEverything) {
  LayerCanvas cv;
  cv.region = cv.g->NewRegion();
  const Rectangle r{0, 0, 19, 19};
  cv.g->OrRectRegion(cv.region, &r);
  // An installed region with no rectangles must hide everything, unlike a null region, which lifts
  // the clipping.
  cv.g->ClearRegion(cv.region);
  cv.ifaces.layers->InstallClipRegion(cv.layer, cv.region);
  cv.Scribble(kBlue);
  EXPECT_EQ(cv.Count(kBlue), 0);
}

TEST(Layers, InstallClipRegionReturnsThePreviousRegion) {
  LayerCanvas cv;
  Region *first = cv.g->NewRegion(), *second = cv.g->NewRegion();
  LayersIFace *l = cv.ifaces.layers;
  // The returned pointer is how a caller gets its earlier region back, to restore or dispose of
  // it; null means none was installed.
  EXPECT_EQ(l->InstallClipRegion(cv.layer, first), nullptr);
  EXPECT_EQ(l->InstallClipRegion(cv.layer, second), first);
  EXPECT_EQ(l->InstallClipRegion(cv.layer, nullptr), second);
  EXPECT_EQ(l->InstallClipRegion(cv.layer, nullptr), nullptr);
  // Without a region the whole layer is drawable again.
  cv.Scribble(kGreen);
  EXPECT_EQ(cv.Count(kGreen), 20 * 20);
  // Both regions are uninstalled by now. They were kept out of cv.region, so the destructor
  // doesn't dispose of them again.
  cv.g->DisposeRegion(first);
  cv.g->DisposeRegion(second);
}

TEST(Layers, DrawBoundsTellWhatTheRastPortReachesInItsOwnCoordinates) {
  // The layer lies at (10,5)-(29,24) of a 40 x 40 bitmap; a region can narrow it, a band of
  // rows (the bitmap's top row moved) can cut it, and an empty region leaves nothing.
  struct Case {
    const char *what;
    int topRow, rows;
    std::vector<Rectangle> region;  // none: no region installed
    bool emptyRegion;
    // In layer coordinates. Bitmap rows 10 to 19 become 5 to 14, as the layer starts at row 5. A
    // MinX above MaxX stands for nothing to draw on.
    Rectangle want;
  };
  const Case cases[] = {
      {"the layer", 0, 40, {}, false, {0, 0, 19, 19}},
      {"a region within it", 0, 40, {{2, 2, 7, 5}, {5, 4, 9, 8}}, false, {2, 2, 9, 8}},
      {"a region beyond it", 0, 40, {{15, 15, 40, 40}}, false, {15, 15, 19, 19}},
      {"a band of rows 10 to 19", 10, 10, {}, false, {0, 5, 19, 14}},
      {"a band below the layer", 30, 10, {}, false, {0, 0, -1, -1}},
      {"an empty region", 0, 40, {{0, 0, 19, 19}}, true, {0, 0, -1, -1}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    LayerCanvas cv;
    // The bitmap now stands for rows TopRow to TopRow + Height - 1 of the picture; the layer keeps
    // its place in the picture.
    cv.bm->TopRow = c.topRow;
    cv.bm->Height = c.rows;
    if (!c.region.empty()) {
      cv.region = cv.g->NewRegion();
      for (const Rectangle &r : c.region) cv.g->OrRectRegion(cv.region, &r);
      if (c.emptyRegion) cv.g->ClearRegion(cv.region);
      cv.ifaces.layers->InstallClipRegion(cv.layer, cv.region);
    }
    // Filled with 99 so that a call that writes nothing fails in the empty cases too: 99 is not
    // greater than 99.
    Rectangle got = {99, 99, 99, 99};
    cv.g->GetRPAttrs(cv.layer->rp, RPTAG_DrawBounds, &got, TAG_END);
    // For empty bounds the order of the two values is what counts, not the values themselves.
    if (c.want.MinX > c.want.MaxX) {
      EXPECT_GT(got.MinX, got.MaxX);
    } else {
      EXPECT_EQ(got.MinX, c.want.MinX);
      EXPECT_EQ(got.MinY, c.want.MinY);
      EXPECT_EQ(got.MaxX, c.want.MaxX);
      EXPECT_EQ(got.MaxY, c.want.MaxY);
    }
    cv.ifaces.layers->InstallClipRegion(cv.layer, nullptr);
    // The canvas gets its real rows back before the destructor deletes the layer.
    cv.bm->TopRow = 0;
    cv.bm->Height = 40;
  }
}

// Without a layer there is no origin to take off, so the rows stay the picture's own: 16 to 16 + 8
// - 1 = 23.
TEST(Layers, DrawBoundsOfABitmapWithoutALayerAreItsRows) {
  Canvas cv(30, 8);
  cv.bm->TopRow = 16;
  Rectangle got = {};
  cv.g->GetRPAttrs(&cv.rp, RPTAG_DrawBounds, &got, TAG_END);
  EXPECT_EQ(got.MinX, 0);
  EXPECT_EQ(got.MinY, 16);
  EXPECT_EQ(got.MaxX, 29);
  EXPECT_EQ(got.MaxY, 23);
}
