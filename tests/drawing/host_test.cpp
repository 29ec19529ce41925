// Rendering into a real bitmap and saving to a real file, through the host's libraries.
#include <gtest/gtest.h>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <host/host.h>
#include "drawing_dr2d.h"
#include "drawing_fakes.h"

using drawing_test::entry_texts;
using drawing_test::fake_class;
using drawing_test::SavedFile;
using drawing_test::TestDrawing;
using Texts = std::vector<std::string>;

namespace {

// Pixels are read with an opaque top byte, which the drawing's colours lack. Cleared white can
// thus be told from untouched bitmap, which reads 0.
constexpr ULONG WHITE = 0xFFFFFFFF, RED = 0xFFFF0000, BLUE = 0xFF0000FF;

// Gives each test freshly opened libraries in a ClassBase and an 80 by 60 bitmap behind a RastPort
// without a layer. Tests that need clipping make their own layer on the same bitmap.
class RealHost : public ::testing::Test {
 protected:
  ClassBase base{};
  BitMap *bm = nullptr;
  RastPort rp{};
  std::vector<std::pair<Library *, Interface *>> opened;

  // Failures are recorded with EXPECT, since ASSERT can't be used in a function that returns a
  // value; SetUp stops on the null result. The pair is kept even when a part is null, and TearDown
  // tests each part.
  template <class I> I *open(const char *name) {
    ExecIFace *exec = host::Exec();
    Library *lib = exec->OpenLibrary(name, 0);
    EXPECT_NE(lib, nullptr) << name;
    Interface *iface = lib ? exec->GetInterface(lib, "main", 1, nullptr) : nullptr;
    opened.push_back({lib, iface});
    return reinterpret_cast<I *>(iface);
  }

  void SetUp() override {
    base.IExec = host::Exec();
    base.IGraphics = open<GraphicsIFace>("graphics.library");
    base.ILayers = open<LayersIFace>("layers.library");
    base.IIFFParse = open<IFFParseIFace>("iffparse.library");
    base.IDOS = open<DOSIFace>("dos.library");
    // This interface is a global, not a field of base, so TearDown has to reset it.
    INewlib = open<NewlibIFace>("newlib.library");
    ASSERT_TRUE(base.IGraphics && base.ILayers && base.IIFFParse && base.IDOS && INewlib);
    bm = base.IGraphics->AllocBitMap(80, 60);
    base.IGraphics->InitRastPort(&rp);
    rp.BitMap = bm;
  }

  void TearDown() override {
    // Disarms a failure still pending when a test stops early. The bitmap goes next, while the
    // graphics interface that frees it is still held; the libraries then close in reverse order of
    // opening.
    host::FailAllocation(0);
    if (base.IGraphics) base.IGraphics->FreeBitMap(bm);
    for (auto it = opened.rbegin(); it != opened.rend(); ++it) {
      if (it->second) base.IExec->DropInterface(it->second);
      if (it->first) base.IExec->CloseLibrary(it->first);
    }
    INewlib = nullptr;
  }

  ULONG at(int x, int y) const { return bm->Pixels[y * bm->Width + x]; }
  LONG render_into(RastPort *port, TestDrawing &d) {
    gpRender msg = {GM_RENDER, nullptr, port, GREDRAW_REDRAW};
    return render(&base, fake_class(), d.object(), &msg);
  }
};

// A box at (10, 5) of 40 by 20 for a drawing 40 by 20 units: scale 1. A red square from
// (0, 0) to (20, 10) with a blue outline, and a blue line far beyond the box.
void square_and_stray_line(TestDrawing &d) {
  d.colours(0x0000FF, 0xFF0000).move(0, 0).line(20, 0).line(20, 10).line(0, 10).close().end();
  // With the box at x = 10 the line ends at 79, the bitmap's last column, so it stays within the
  // bitmap even when nothing clips it.
  d.colours(0x0000FF, DRAWING_NOCOLOUR).move(0, 15).line(69, 15).end();
}

}  // namespace

TEST_F(RealHost, RendersIntoABitmapAndPutsTheRastPortBack) {
  TestDrawing d{{10, 5, 40, 20}, {0, 0, 40, 20}};
  square_and_stray_line(d);
  const long live = host::LiveAllocations();
  EXPECT_EQ(render_into(&rp, d), 0);
  EXPECT_EQ(at(15, 10), RED);     // inside the square
  EXPECT_EQ(at(10, 5), BLUE);     // its outlined corner
  EXPECT_EQ(at(40, 22), WHITE);   // cleared box
  EXPECT_EQ(at(50, 25), WHITE);   // the box rectangle's far corner is included
  EXPECT_EQ(at(51, 26), 0u);      // beyond it nothing was touched
  EXPECT_EQ(at(60, 20), BLUE);    // no layer: the stray line is not clipped
  // The port had neither before the call. Pointers left here would refer to drawing memory that
  // has been released.
  EXPECT_EQ(rp.AreaInfo, nullptr);
  EXPECT_EQ(rp.TmpRas, nullptr);
  EXPECT_EQ(rp.Flags & AREAOUTLINE, 0);
  EXPECT_EQ(host::LiveAllocations(), live);
}

TEST_F(RealHost, LayerClipsTheDrawingToTheBox) {
  // Rectangle edges are inclusive, so 79 and 59 cover the whole 80 by 60 bitmap.
  const Rectangle bounds = {0, 0, 79, 59};
  Layer *layer = base.ILayers->CreateLayer(bm, &bounds);
  ASSERT_NE(layer, nullptr);
  TestDrawing d{{10, 5, 40, 20}, {0, 0, 40, 20}};
  square_and_stray_line(d);
  render_into(layer->rp, d);
  EXPECT_EQ(at(15, 10), RED);
  EXPECT_EQ(at(45, 20), BLUE);  // the line inside the box
  EXPECT_EQ(at(60, 20), 0u);    // and clipped beyond it
  EXPECT_EQ(layer->ClipRegion, nullptr);
  // The layer uses bm, so it goes before TearDown frees the bitmap.
  base.ILayers->DeleteLayer(layer);
}

TEST_F(RealHost, FailedAllocationDrawsNothingAndKeepsNothing) {
  // Makes the first, second, third and fourth allocation fail in turn. The result is 0 as for a
  // success, so the untouched pixel is what shows that nothing was drawn; the bitmap is shared by
  // the rounds, so a stray pixel would remain visible.
  for (unsigned n = 1; n <= 4; n++) {
    TestDrawing d{{10, 5, 40, 20}, {0, 0, 40, 20}};
    square_and_stray_line(d);
    const long live = host::LiveAllocations();
    const RastPort before = rp;
    host::FailAllocation(n);
    EXPECT_EQ(render_into(&rp, d), 0);
    host::FailAllocation(0);
    EXPECT_EQ(at(15, 10), 0u) << n;
    EXPECT_EQ(rp.AreaInfo, before.AreaInfo);
    EXPECT_EQ(rp.APenColor, before.APenColor);
    EXPECT_EQ(host::LiveAllocations(), live) << n;
  }
}

TEST_F(RealHost, SavesADr2dFileThroughDos) {
  char path[] = "/tmp/drawing-save-XXXXXX";
  // mkstemp fills in the X's, so path must be a writable array. The descriptor is closed because
  // the library opens the file itself.
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);

  // The box is twice the drawing's size, so saved coordinates are doubled: (20, 10) becomes (40,
  // 20).
  TestDrawing d{{0, 0, 80, 40}, {0, 0, 40, 20}};
  d.data.dd_Name = const_cast<STRPTR>("saved");
  square_and_stray_line(d);
  d.move(1, 1).curve(2, 2, 3, 3, 4, 4);  // never ended
  const BPTR file = base.IDOS->Open(path, MODE_NEWFILE);
  ASSERT_NE(file, ZERO);
  dtWrite msg = {DTM_WRITE, nullptr, file, DTWM_IFF, nullptr};
  EXPECT_EQ(write(&base, fake_class(), d.object(), &msg), 1u);
  base.IDOS->Close(file);

  std::ifstream in(path, std::ios::binary);
  const std::vector<UBYTE> bytes{std::istreambuf_iterator<char>(in), {}};
  std::remove(path);
  const SavedFile f = drawing_test::decode_saved(bytes);
  ASSERT_TRUE(f.is_dr2d);
  // An IFF form's size leaves out its own eight bytes of identifier and length.
  EXPECT_EQ(f.formsize, bytes.size() - 8);
  // The line and the unfinished curve share their colours, so one ATTR serves both OPLY chunks.
  EXPECT_EQ(f.ids(), (Texts{"NAME", "ANNO", "DRHD", "DASH", "CMAP", "ATTR", "CPLY", "ATTR", "OPLY", "OPLY"}));
  // Five letters and the closing zero byte.
  EXPECT_EQ(f.find("NAME")->size, 6u);
  EXPECT_EQ(f.find("CMAP")->data, (std::vector<UBYTE>{0xFF, 0, 0, 0, 0, 0xFF}));
  EXPECT_EQ(entry_texts(*f.find("CPLY")), (Texts{"ind2", "(0,0)", "(40,0)", "(40,20)", "(0,20)"}));
  // The second OPLY is the path that was never ended. ind1 introduces the curve, whose start point
  // is repeated before its two control points and its end.
  EXPECT_EQ(entry_texts(*f.find("OPLY", 1)), (Texts{"ind2", "(2,2)", "ind1", "(2,2)", "(4,4)", "(6,6)", "(8,8)"}));
}
