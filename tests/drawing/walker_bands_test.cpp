// The faithful walker drawing a picture band by band into a real smooth bitmap of the host:
// every band comes out as the same rows of the picture drawn whole, also where a shape's
// points all lie outside a band that its outline or its curves still reach (a band passes
// over the shapes it cannot see).
#include <gtest/gtest.h>
#include <cstdlib>
#include <functional>
#include <host/host.h>
#include <interfaces/graphics.h>
#include "drawing_fakes.h"

using drawing_test::FakeSystem;
using drawing_test::TestDrawing;
using drawing_test::NONE;
using drawing_test::BLACK;
using drawing_test::bits;

namespace {

constexpr int SIZE = 100;  // pixels and drawing units, both ways

// A white smooth bitmap of rows top .. top + rows - 1 of a picture SIZE pixels square.
struct Band {
  FakeSystem sys;
  GraphicsIFace *gfx = reinterpret_cast<GraphicsIFace *>(host::MakeGraphicsMain(nullptr));
  BitMap *bm;
  std::vector<UBYTE> vectors = std::vector<UBYTE>(5 * 100);
  AreaInfo area{};
  TmpRas tmpras{};
  RastPort rp{};

  Band(int top, int rows) : bm(gfx->AllocBitMap(SIZE, ULONG(rows))) {
    sys.base.IGraphics = gfx;
    bm->TopRow = top;
    bm->Flags |= BMF_ANTIALIAS;
    gfx->InitRastPort(&rp);
    rp.BitMap = bm;
    gfx->InitArea(&area, vectors.data(), 100);
    gfx->InitTmpRas(&tmpras, vectors.data(), 1);
    rp.AreaInfo = &area;
    rp.TmpRas = &tmpras;
    gfx->SetRPAttrs(&rp, RPTAG_APenColor, 0xFFFFFFFFu, TAG_DONE);
    gfx->RectFill(&rp, 0, WORD(top), SIZE - 1, WORD(top + rows - 1));
    gfx->SetRPAttrs(&rp, RPTAG_APenColor, 0xFF000000u, TAG_DONE);
  }
  ~Band() {
    gfx->FreeBitMap(bm);
    std::free(gfx);
  }
  void draw(TestDrawing &d) { render_object(&sys.base, &d.data, &rp, nullptr); }
  ULONG at(int x, int y) { return gfx->ReadPixelColor(&rp, WORD(x), WORD(y)); }
};

}  // namespace

TEST(WalkerBands, EveryBandIsTheRowsOfThePictureDrawnWhole) {
  struct Case {
    const char *what;
    std::function<void(TestDrawing &)> make;
    int reachedX, reachedY;  // a pixel that the case darkens
  };
  const Case cases[] = {
      {"a mitre reaching far below the points of a wide outline",
       [](TestDrawing &d) {
         // Its corner at (50, 30) is sharp enough for a mitre of almost 4 widths: 8 units
         // wide, the tip lies near row 45.
         d.attr(DDTAT_LINEWIDTH, bits(8), 0).colours(BLACK, NONE).move(44.7f, 10).line(50, 30).line(55.3f, 10).end();
       },
       50, 43},
      {"a mitre under a limit of 20 reaching further still",
       [](TestDrawing &d) {
         // A corner of about 11 degrees: its mitre, some 10 widths long, stays whole under
         // the limit of 20 and reaches from row 30 to about row 50 (6 units wide).
         d.attr(DDTAT_LINESTYLE, DDTL_STYLE(DDTLC_BUTT, DDTLJ_MITRE), bits(20))
             .attr(DDTAT_LINEWIDTH, bits(6), 0)
             .colours(BLACK, NONE)
             .move(48, 10)
             .line(50, 30)
             .line(52, 10)
             .end();
       },
       50, 46},
      {"a curve bulging below its end points",
       [](TestDrawing &d) { d.colours(NONE, BLACK).move(10, 20).curve(20, 70, 40, 70, 50, 20).close().end(); },
       30, 55},
      {"a thin outline half a pixel from a band's edge",
       [](TestDrawing &d) {
         d.attr(DDTAT_LINEWIDTH, bits(0.5f), 0).colours(BLACK, NONE).move(10, 39.9f).line(90, 39.9f).end();
       },
       50, 40},
      {"translucent shapes across the bands, and a shape with no points in any band",
       [](TestDrawing &d) {
         d.attr(DDTAT_OPACITY, 128, 128).colours(BLACK, BLACK);
         d.move(5.5f, 5.5f).line(95.5f, 33.3f).line(60.2f, 97.1f).close().end();
         d.attr(DDTAT_LINEWIDTH, bits(3), 0).move(20, 90).line(80, 45.5f).line(30, 41).end();
         d.move(-50, -50).line(-10, -50).line(-10, -10).close().end();
       },
       50, 41},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    TestDrawing d{{0, 0, SIZE, SIZE}, {0, 0, SIZE, SIZE}};
    d.data.dd_Faithful = TRUE;
    c.make(d);
    Band whole(0, SIZE);
    whole.draw(d);
    EXPECT_NE(whole.at(c.reachedX, c.reachedY) & 0xFFFFFFu, 0xFFFFFFu) << "the case reaches its pixel";
    for (int rows : {10, 7}) {
      for (int top = 0; top < SIZE; top += rows) {
        const int n = std::min(rows, SIZE - top);
        Band band(top, n);
        band.draw(d);
        for (int y = top; y < top + n; y++)
          for (int x = 0; x < SIZE; x++) ASSERT_EQ(band.at(x, y), whole.at(x, y)) << x << "," << y << " rows " << rows;
      }
    }
  }
}
