// A white smooth bitmap of 100 by 100 pixels, drawn into through the host's graphics, with
// a drawing 100 units square: a unit is a pixel. The drawing is faithful unless asked.
#pragma once
#include <cstdlib>
#include <vector>
#include <host/host.h>
#include <interfaces/graphics.h>
#include "drawing_fakes.h"

namespace drawing_test {

struct Pixels {
  FakeSystem sys;
  GraphicsIFace *gfx = reinterpret_cast<GraphicsIFace *>(host::MakeGraphicsMain(nullptr));
  BitMap *bm = gfx->AllocBitMap(100, 100);
  std::vector<UBYTE> vectors = std::vector<UBYTE>(5 * 100);
  AreaInfo area{};
  TmpRas tmpras{};
  RastPort rp{};
  TestDrawing d{{0, 0, 100, 100}, {0, 0, 100, 100}};

  explicit Pixels(bool faithful = true) {
    sys.base.IGraphics = gfx;
    gfx->InitRastPort(&rp);
    rp.BitMap = bm;
    bm->Flags |= BMF_ANTIALIAS;
    gfx->InitArea(&area, vectors.data(), 100);
    gfx->InitTmpRas(&tmpras, vectors.data(), 1);
    rp.AreaInfo = &area;
    rp.TmpRas = &tmpras;
    gfx->SetRPAttrs(&rp, RPTAG_APenColor, 0xFFFFFFFFu, TAG_DONE);
    gfx->RectFill(&rp, 0, 0, 99, 99);
    d.data.dd_Faithful = faithful ? TRUE : FALSE;
  }
  Pixels(const Pixels &) = delete;
  Pixels &operator=(const Pixels &) = delete;
  ~Pixels() {
    gfx->FreeBitMap(bm);
    std::free(gfx);
  }
  void draw() { render_object(&sys.base, &d.data, &rp, nullptr); }
  ULONG rgb(int x, int y) { return gfx->ReadPixelColor(&rp, WORD(x), WORD(y)) & 0xFFFFFF; }
  int grey(int x, int y) { return int(rgb(x, y) & 0xFF); }
  bool black(int x, int y) { return grey(x, y) < 64; }
};

}  // namespace drawing_test
