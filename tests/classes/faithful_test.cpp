// Drawings made with DDTA_Faithful, through the real libraries: the attribute, what the
// loaders give such a drawing, pixels of both modes, and DR2D round trips.
#include <algorithm>
#include <fstream>
#include <iterator>
#include <interfaces/graphics.h>
#include "fixture.h"

namespace {

// A ring (a square with a square hole), an open path 4 units wide and a thick closed one.
const char kShapes[] =
    "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='50'>"
    "<path d='M0 0 H40 V40 H0 Z M10 10 V30 H30 V10 Z' fill='#000000'/>"
    "<path d='M50 10 H90 C95 20 95 30 90 40' fill='none' stroke='#ff0000' stroke-width='4'/>"
    "<path d='M60 20 H80 V30 H60 Z' fill='#0000ff' stroke='#00ff00' stroke-width='2'/></svg>";

class Faithful : public Classes {
 protected:
  GraphicsIFace *IGraphics = nullptr;
  BitMap *bm = nullptr;
  RastPort rp = {};

  void SetUp() override {
    Classes::SetUp();
    IGraphics = platform<GraphicsIFace>("graphics.library");
  }
  void TearDown() override {
    if (bm) IGraphics->FreeBitMap(bm);
    Classes::TearDown();
  }
  Object *open(const std::string &path, bool faithful) {
    return IDataTypes->NewDTObject(path.c_str(), DDTA_Faithful, faithful, TAG_END);
  }
  void layout(Object *o, int w, int h) {
    IIntuition->SetAttrs(o, GA_Left, 0, GA_Top, 0, GA_Width, w, GA_Height, h, TAG_END);
    GadgetInfo none = {};
    struct gpLayout lay = {GM_LAYOUT, &none, 1};
    IIntuition->IDoMethodA(o, reinterpret_cast<Msg>(&lay));
  }
  // Draws o into a new w x h bitmap, laid out edge to edge.
  void draw(Object *o, int w, int h, bool smooth) {
    if (bm) IGraphics->FreeBitMap(bm);
    bm = IGraphics->AllocBitMap(w, h);
    if (smooth) bm->Flags |= BMF_ANTIALIAS;
    IGraphics->InitRastPort(&rp);
    rp.BitMap = bm;
    layout(o, w, h);
    struct gpRender render = {GM_RENDER, nullptr, &rp, GREDRAW_REDRAW};
    IIntuition->IDoMethodA(o, reinterpret_cast<Msg>(&render));
  }
  ULONG at(int x, int y) { return IGraphics->ReadPixelColor(&rp, (WORD)x, (WORD)y) & 0xffffff; }
  std::string save(Object *o) {
    std::string out = tempFile("", ".dr2d");
    BPTR fh = IDOS->Open(out.c_str(), MODE_NEWFILE);
    struct dtWrite write = {DTM_WRITE, nullptr, fh, DTWM_IFF, nullptr};
    EXPECT_EQ(IIntuition->IDoMethodA(o, reinterpret_cast<Msg>(&write)), 1u);
    IDOS->Close(fh);
    return out;
  }
  static std::string bytes(const std::string &path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
  }
  // The file after its NAME chunk (FORM, size, DR2D, NAME and its data stripped).
  static std::string afterName(const std::string &file) {
    if (file.size() < 20 || file.compare(12, 4, "NAME") != 0) return file;
    size_t size = (UBYTE)file[16] << 24 | (UBYTE)file[17] << 16 | (UBYTE)file[18] << 8 | (UBYTE)file[19];
    return file.substr(20 + size + (size & 1));
  }
};

TEST_F(Faithful, AttributeIsTakenAtCreationAndLaterAndAnswered) {
  const std::string svg = tempFile(kShapes);
  for (bool given : {false, true}) {
    Object *o = open(svg, given);
    ASSERT_NE(o, nullptr);
    IPTR value = 7;
    EXPECT_EQ(IIntuition->GetAttr(DDTA_Faithful, o, &value), 1u);
    EXPECT_EQ(value, (IPTR)given);
    IIntuition->SetAttrs(o, DDTA_Faithful, !given, TAG_END);
    IIntuition->GetAttr(DDTA_Faithful, o, &value);
    EXPECT_EQ(value, (IPTR)!given);
    IDataTypes->DisposeDTObject(o);
  }
  Object *plain = IDataTypes->NewDTObject(svg.c_str(), TAG_END);
  IPTR value = 7;
  IIntuition->GetAttr(DDTA_Faithful, plain, &value);
  EXPECT_EQ(value, 0u);
  // Without the attribute the loader gives only the platform's records: no width record.
  for (const std::string &line : recordLines(plain)) EXPECT_NE(line.rfind("attr 1 ", 0), 0u) << line;
  IDataTypes->DisposeDTObject(plain);
}

TEST_F(Faithful, PixelsOfBothModes) {
  const std::string svg = tempFile(kShapes);
  struct Case {
    bool faithful;
    ULONG hole, besideLine, strokeOfFilled;
  } cases[] = {
      // the ring's hole is paper; a 4-unit line reaches 1.5 units beside its path; the
      // filled square is outlined 2 units wide in green
      {true, 0xffffff, 0xff0000, 0x00ff00},
      // the platform fills the hole and draws 1-pixel lines, on the shapes' first rows
      {false, 0x000000, 0xffffff, 0xffffff},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.faithful);
    Object *o = open(svg, c.faithful);
    ASSERT_NE(o, nullptr);
    draw(o, 100, 50, false);
    EXPECT_EQ(at(20, 20), c.hole);
    EXPECT_EQ(at(5, 5), 0u);
    EXPECT_EQ(at(70, 11), c.besideLine);   // 1 to 2 units below the line at y = 10
    EXPECT_EQ(at(70, 8), c.besideLine);    // and above it
    EXPECT_EQ(at(70, 19), c.strokeOfFilled);  // just outside the filled square's top edge
    EXPECT_EQ(at(70, 25), 0x0000ffu);
    IDataTypes->DisposeDTObject(o);
  }
}

TEST_F(Faithful, EdgeToEdgeSmoothDrawingFillsTheLastColumnAndBlendsSlantedEdges) {
  const char triangle[] =
      "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='40'>"
      "<path d='M0 0 H40 V40 Z' fill='#000000'/></svg>";
  Object *o = open(tempFile(triangle), true);
  ASSERT_NE(o, nullptr);
  draw(o, 40, 40, true);
  EXPECT_EQ(at(39, 0), 0u);    // the last column is drawn
  EXPECT_EQ(at(39, 38), 0u);
  EXPECT_EQ(at(0, 39), 0xffffffu);
  const ULONG diagonal = at(20, 20) & 0xff;  // half covered by the slanted edge
  EXPECT_GT(diagonal, 100u);
  EXPECT_LT(diagonal, 156u);
  draw(o, 40, 40, false);  // the same drawing without smoothing has no grey
  for (int x = 0; x < 40; x++) EXPECT_TRUE(at(x, 20) == 0u || at(x, 20) == 0xffffffu) << x;
  IDataTypes->DisposeDTObject(o);
}

TEST_F(Faithful, Dr2dRoundTripKeepsHolesAndWidthsAndASecondSaveIsTheSameFile) {
  Object *o = open(tempFile(kShapes), true);
  ASSERT_NE(o, nullptr);
  layout(o, 100, 50);
  const std::string first = save(o);
  IDataTypes->DisposeDTObject(o);

  Object *back = open(first, true);
  ASSERT_NE(back, nullptr);
  const std::vector<std::string> expected = {
      "attr 0 1000000 ff000000", "move 0 0", "line 40 0", "line 40 40", "line 0 40", "line 0 0", "close",
      "move 10 10", "line 10 30", "line 30 30", "line 30 10", "line 10 10", "close", "end",
      "attr 1 40800000 0", "attr 0 ffff0000 1000000", "move 50 10", "line 90 10", "curve 95 20 95 30 90 40", "end",
      "attr 1 40000000 0", "attr 0 ff00ff00 ff0000ff", "move 60 20", "line 80 20", "line 80 30", "line 60 30",
      "line 60 20", "close", "end"};
  EXPECT_EQ(recordLines(back), expected);
  draw(back, 100, 50, false);
  EXPECT_EQ(at(20, 20), 0xffffffu);   // the hole came back
  EXPECT_EQ(at(70, 11), 0xff0000u);   // and the width
  layout(back, 100, 50);
  const std::string second = save(back);
  IDataTypes->DisposeDTObject(back);
  EXPECT_EQ(afterName(bytes(second)), afterName(bytes(first)));

  // The platform's loader reads the same file as the platform's records: each curve after
  // a line to its own start, one path per polygon chunk, no width records.
  Object *classic = open(first, false);
  ASSERT_NE(classic, nullptr);
  const auto lines = recordLines(classic);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "line 90 10"), 2);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "close"), 2);
  for (const std::string &line : lines) EXPECT_NE(line.rfind("attr 1 ", 0), 0u) << line;
  IDataTypes->DisposeDTObject(classic);
}

}  // namespace
