// GM_RENDER against recording graphics, layers and exec.
#include <gtest/gtest.h>
#include <cstring>
#include "drawing_fakes.h"

using drawing_test::fake_class;
using drawing_test::FakeSystem;
using drawing_test::TestDrawing;
using Calls = std::vector<std::string>;

namespace {

// The box is as large as the drawing's bounds, so the scale is 1 and a drawing point (x, y) lands
// at (10 + x, 20 + y): (100, 50) becomes 110,70. The expected calls below rest on that, so
// changing either rectangle changes them too.
struct Render : ::testing::Test {
  FakeSystem sys;
  TestDrawing d{{10, 20, 100, 50}, {0, 0, 100, 50}};
  RastPort rp{};

  Render() { d.colours(0x00FF00, 0xFF0000).move(0, 0).line(100, 0).line(100, 50); }  // no close
  LONG render_now() {
    gpRender msg = {GM_RENDER, nullptr, &rp, GREDRAW_REDRAW};
    return render(&sys.base, fake_class(), d.object(), &msg);
  }
};

}  // namespace

TEST_F(Render, LendsAreaBuffersClearsTheBoxAndTakesEverythingBack) {
  TmpRas own{};
  rp.TmpRas = &own;  // a TmpRas without an AreaInfo: both are lent
  EXPECT_EQ(render_now(), 0);
  // In order: the vector buffer (5000 vectors of 5 bytes), the AreaInfo, a raster of one byte per
  // pixel of the box, and the TmpRas. The failure cases further down count allocations in this
  // order.
  EXPECT_EQ(sys.alloc_sizes, (std::vector<ULONG>{25000, sizeof(AreaInfo), 100 * 50, sizeof(TmpRas)}));
  const Calls expected_start = {"InitArea 5000", "InitTmpRas 5000", "APen ffffffff",
                                "RectFill 10,20 110,70 pen ffffffff", "APen ff000000", "APen ff0000"};
  // Stops the test here if too few calls came, since the next line would otherwise build a range
  // past the end of the list.
  ASSERT_GE(sys.calls.size(), expected_start.size());
  EXPECT_EQ(Calls(sys.calls.begin(), sys.calls.begin() + expected_start.size()), expected_start);
  // Two lines and no third back to 110,20's start at 10,20: an open shape gets no closing line of
  // its own.
  EXPECT_EQ(sys.calls_of({"AreaDraw"}), (Calls{"AreaDraw 110,20", "AreaDraw 110,70"}));
  EXPECT_TRUE(sys.calls_of({"no area buffers", "NewRegion", "InstallClipRegion"}).empty());
  EXPECT_EQ(rp.AreaInfo, nullptr);
  EXPECT_EQ(rp.TmpRas, &own);
  EXPECT_EQ(rp.Flags & AREAOUTLINE, 0);  // set by the outline colour, cleared afterwards
  // A finished drawing leaves its fill colour in the pen; the pen is not put back.
  EXPECT_EQ(rp.APenColor, 0xFF0000u);
  EXPECT_TRUE(sys.live.empty());
}

TEST_F(Render, RastPortWithItsOwnAreaBuffersKeepsThem) {
  AreaInfo info{};
  TmpRas tmpras{};
  rp.AreaInfo = &info;
  rp.TmpRas = &tmpras;
  render_now();
  EXPECT_TRUE(sys.alloc_sizes.empty());
  EXPECT_TRUE(sys.calls_of({"InitArea", "InitTmpRas", "no area buffers"}).empty());
  // Shows that something was drawn; a render that gave up early would pass the checks above.
  EXPECT_FALSE(sys.calls_of({"AreaMove"}).empty());
  EXPECT_EQ(rp.AreaInfo, &info);
  EXPECT_EQ(rp.TmpRas, &tmpras);
}

TEST_F(Render, LayerGetsTheBoxAsClipRegionAndItsOwnRegionBack) {
  Region own{};
  Layer layer{};
  layer.ClipRegion = &own;
  rp.Layer = &layer;
  render_now();
  // The order matters: the region holds the box before it is installed, it is installed before the
  // box is cleared, and the layer has its own region back before the new one is disposed of.
  // Disposing first would leave the layer with a freed region.
  EXPECT_EQ(sys.calls_of({"NewRegion", "OrRectRegion", "InstallClipRegion", "DisposeRegion", "RectFill"}),
            (Calls{"NewRegion", "OrRectRegion 10,20 110,70", "InstallClipRegion new",
                   "RectFill 10,20 110,70 pen ffffffff", "InstallClipRegion other", "DisposeRegion new"}));
  EXPECT_EQ(layer.ClipRegion, &own);
  EXPECT_TRUE(sys.regions.empty());
}

TEST_F(Render, FailuresAndEmptyBoxesLeaveTheRastPortAsItWas) {
  struct Case {
    const char *what;
    IBox box;
    // Which allocation fails, counted from 1; 0 lets them all succeed.
    unsigned fail_alloc;
    bool fail_region;
  } cases[] = {
      {"vector buffer", {10, 20, 100, 50}, 1, false}, {"AreaInfo", {10, 20, 100, 50}, 2, false},
      {"raster", {10, 20, 100, 50}, 3, false},        {"TmpRas", {10, 20, 100, 50}, 4, false},
      {"no region", {10, 20, 100, 50}, 0, true},      {"width 0", {10, 20, 0, 50}, 0, false},
      {"height 0", {10, 20, 100, 0}, 0, false},       {"negative width", {10, 20, -5, 50}, 0, false},
  };
  for (const Case &c : cases) {
    // A fresh system per case, so that the allocation count starts again.
    FakeSystem local;
    local.fail_alloc = c.fail_alloc;
    local.fail_new_region = c.fail_region;
    TestDrawing drawing{c.box, {0, 0, 100, 50}};
    drawing.colours(0x00FF00, 0xFF0000).move(0, 0).line(100, 0);
    Layer layer{};
    TmpRas own{};
    RastPort port{};
    port.Layer = &layer;
    port.TmpRas = &own;
    // The flag and the pen colour start with values that a drawing would change, so a render that
    // touched them shows in the byte comparison.
    port.Flags = AREAOUTLINE;
    port.APenColor = 0x123456;
    const RastPort before = port;
    gpRender msg = {GM_RENDER, nullptr, &port, GREDRAW_UPDATE};
    // The result is 0 after a successful render as well, so the checks that follow are what tell
    // the two apart.
    EXPECT_EQ(render(&local.base, fake_class(), drawing.object(), &msg), 0) << c.what;
    EXPECT_EQ(std::memcmp(&port, &before, sizeof port), 0) << c.what;
    EXPECT_TRUE(local.calls_of({"RectFill", "APen", "Move", "AreaMove", "InstallClipRegion"}).empty()) << c.what;
    // With the third allocation failing, for example, the two made before it must have been freed.
    EXPECT_TRUE(local.live.empty()) << c.what;
    EXPECT_TRUE(local.regions.empty()) << c.what;
    EXPECT_EQ(layer.ClipRegion, nullptr) << c.what;
  }
}

TEST_F(Render, NoRastPortDoesNothing) {
  gpRender msg = {GM_RENDER, nullptr, nullptr, GREDRAW_REDRAW};
  EXPECT_EQ(render(&sys.base, fake_class(), d.object(), &msg), 0);
  EXPECT_TRUE(sys.calls.empty());
  EXPECT_TRUE(sys.alloc_sizes.empty());
}

TEST_F(Render, AFaithfulDrawingsLargestShapeIsDrawnWholeWithThePlatformsBuffers) {
  // 4000 curves: far more points than the lent vector list holds; the faithful drawing
  // gathers them elsewhere, so both drawings lend the same 5000 vectors.
  for (bool faithful : {false, true}) {
    FakeSystem local;
    TestDrawing drawing{{10, 20, 100, 50}, {0, 0, 100, 50}};
    drawing.data.dd_Faithful = faithful;
    drawing.colours(0x00FF00, 0xFF0000).move(0, 0);
    // The end points run from x = 3 to 52 and start over, so each curve ends somewhere else than
    // the one before.
    for (int i = 0; i < 4000; i++) drawing.curve(1, 1, 2, 2, float(3 + i % 50), 3);
    drawing.close().end();
    RastPort port{};
    gpRender msg = {GM_RENDER, nullptr, &port, GREDRAW_REDRAW};
    render(&local.base, fake_class(), drawing.object(), &msg);
    ASSERT_FALSE(local.alloc_sizes.empty());
    EXPECT_EQ(local.alloc_sizes[0], 5000u * 5) << faithful;
    if (faithful) {
      // At least one line per curve, so no curve was dropped for want of room.
      EXPECT_GE(local.calls_of({"AreaDrawF"}).size(), 4000u);
    }
  }
}
