// Images through the real libraries: files beside the document and the ones refused, their
// pixels drawn, and what DR2D and SVG saves make of them.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <png.h>
#include <interfaces/graphics.h>
#include "fixture.h"

namespace {

namespace fs = std::filesystem;

// A PNG of 2 x 2 opaque pixels: red, green / blue, white.
std::string four_pixels() {
  const unsigned char rgba[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
  png_image image = {};
  image.version = PNG_IMAGE_VERSION;
  image.width = image.height = 2;
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  // This libpng macro takes the variables themselves and only measures: size receives the bytes
  // needed. The write below sets size to the bytes really written, and the string is cut to that.
  png_image_write_get_memory_size(image, size, 0, rgba, 0, nullptr);
  std::string out(size, '\0');
  EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, rgba, 0, nullptr));
  out.resize(size);
  return out;
}

// Each test gets its own folder tree with the same picture in three places: beside the document,
// in a subfolder and outside the document's folder. A symbolic link inside the folder points to
// the outside one.
class Images : public Classes {
 protected:
  GraphicsIFace *IGraphics = nullptr;
  BitMap *bm = nullptr;
  RastPort rp = {};
  fs::path top, folder;  // top holds the document's folder and a file outside it

  void SetUp() override {
    Classes::SetUp();
    IGraphics = platform<GraphicsIFace>("graphics.library");
    char name[] = "/tmp/drawdt-images-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    // mkdtemp has replaced the X characters in name by now, so top is the folder really made.
    top = name;
    folder = top / "doc";
    fs::create_directories(folder / "sub");
    const std::string png = four_pixels();
    for (const fs::path &p : {folder / "pic.png", folder / "sub" / "pic.png", top / "outside.png"}) std::ofstream(p) << png;
    fs::create_symlink(top / "outside.png", folder / "link.png");
  }
  void TearDown() override {
    // Must come before the base TearDown, which drops the interface that IGraphics points to.
    if (bm) IGraphics->FreeBitMap(bm);
    fs::remove_all(top);
    Classes::TearDown();
  }
  // A 40 x 40 document of four 20 x 20 images, drawn as squares of their pixels.
  std::string document() {
    // Written into folder because the links are relative to it. The quarters are pic.png,
    // link.png, ../outside.png and sub/pic.png, in reading order. With pixelated rendering each of
    // the 2 x 2 pixels becomes a flat 10 x 10 block, so points at 5 and 15 within a quarter lie
    // well inside one colour.
    const fs::path p = folder / "images.svg";
    std::ofstream(p) << "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='40' "
                        "height='40' image-rendering='pixelated'>"
                        "<image width='20' height='20' xlink:href='pic.png'/>"
                        "<image x='20' width='20' height='20' xlink:href='link.png'/>"
                        "<image y='20' width='20' height='20' xlink:href='../outside.png'/>"
                        "<image x='20' y='20' width='20' height='20' xlink:href='sub/pic.png'/></svg>";
    return p.string();
  }
  // For one call per test: bm takes the new bitmap and TearDown frees that one. The box is set and
  // laid out before rendering, at the document's own size, so document units and pixels agree.
  void draw(Object *o) {
    bm = IGraphics->AllocBitMap(40, 40);
    bm->Flags |= BMF_ANTIALIAS;
    IGraphics->InitRastPort(&rp);
    rp.BitMap = bm;
    IIntuition->SetAttrs(o, GA_Left, 0, GA_Top, 0, GA_Width, 40, GA_Height, 40, TAG_END);
    GadgetInfo none = {};
    struct gpLayout lay = {GM_LAYOUT, &none, 1};
    IIntuition->IDoMethodA(o, reinterpret_cast<Msg>(&lay));
    struct gpRender render = {GM_RENDER, nullptr, &rp, GREDRAW_REDRAW};
    IIntuition->IDoMethodA(o, reinterpret_cast<Msg>(&render));
  }
  // The mask drops the top byte, leaving a value to compare with 0xRRGGBB.
  ULONG at(int x, int y) { return IGraphics->ReadPixelColor(&rp, (WORD)x, (WORD)y) & 0xffffff; }
  // Both save methods take the same dtWrite message and differ only in the method ID. The file is
  // closed before its path is returned, so the caller can read it at once; tempFile has listed it
  // for removal.
  std::string write(Object *o, ULONG method) {
    const std::string out = tempFile("", method == DTM_WRITE ? ".dr2d" : ".svg");
    BPTR fh = IDOS->Open(out.c_str(), MODE_NEWFILE);
    struct dtWrite msg = {method, nullptr, fh, DTWM_IFF, nullptr};
    EXPECT_EQ(IIntuition->IDoMethodA(o, reinterpret_cast<Msg>(&msg)), 1u);
    IDOS->Close(fh);
    return out;
  }
};

TEST_F(Images, FilesInsideTheFolderAreDrawnAndLinksOrClimbsOutAreNot) {
  Object *o = IDataTypes->NewDTObject(document().c_str(), DDTA_Faithful, TRUE, TAG_END);
  ASSERT_NE(o, nullptr);
  STRPTR notDrawn = nullptr;
  IIntuition->GetAttr(DDTA_NotDrawn, o, reinterpret_cast<IPTR *>(&notDrawn));
  ASSERT_NE(notDrawn, nullptr);
  EXPECT_STREQ(notDrawn, "2 images");
  // The base SetUp starts the capture and empties it, so this text comes from this test alone.
  const std::string debug = host::TakeCapturedDebug();
  EXPECT_NE(debug.find("<image>: an image outside the document's folder"), std::string::npos) << debug;
  draw(o);
  // Paper is white, like the picture's last pixel, so the refused images are checked at their
  // first pixel: (25, 5) and (5, 25) would be red if the picture had been drawn.
  struct Case {
    int x, y;
    ULONG rgb;
  } cases[] = {
      {5, 5, 0xff0000}, {15, 5, 0x00ff00}, {5, 15, 0x0000ff}, {15, 15, 0xffffff},  // pic.png
      {25, 25, 0xff0000}, {35, 35, 0xffffff}, {35, 25, 0x00ff00},                  // sub/pic.png
      {25, 5, 0xffffff}, {5, 25, 0xffffff},  // the link and the climb out: paper
  };
  for (const Case &c : cases) EXPECT_EQ(at(c.x, c.y), c.rgb) << c.x << "," << c.y;
  IDataTypes->DisposeDTObject(o);
}

TEST_F(Images, SavedAsAverageColoursInDr2dAndAsPngInSvg) {
  Object *o = IDataTypes->NewDTObject(document().c_str(), DDTA_Faithful, TRUE, TAG_END);
  ASSERT_NE(o, nullptr);
  // The path is not needed here; the save is made for the DDTA_Approximated text read next. It
  // counts two images, as the other two of the four were refused at loading.
  write(o, DTM_WRITE);
  STRPTR approximated = nullptr;
  IIntuition->GetAttr(DDTA_Approximated, o, reinterpret_cast<IPTR *>(&approximated));
  ASSERT_NE(approximated, nullptr);
  EXPECT_STREQ(approximated, "2 images as rectangles of their average colours");
  const std::string svg = write(o, DDTM_WRITESVG);
  std::ifstream in(svg);
  const std::string text{std::istreambuf_iterator<char>(in), {}};
  // The pixelated setting of the document is written out as optimizeSpeed. The pixels must be
  // inside the file as data, since it is saved away from the document's folder and its pictures.
  EXPECT_NE(text.find("image-rendering=\"optimizeSpeed\""), std::string::npos);
  EXPECT_NE(text.find("xlink:href=\"data:image/png;base64,"), std::string::npos);
  // Read back, the saved SVG holds the same images, pixel for pixel.
  Object *back = IDataTypes->NewDTObject(svg.c_str(), DDTA_Faithful, TRUE, TAG_END);
  ASSERT_NE(back, nullptr);
  // The image records: types 20 to 22.
  auto image_lines = [&](Object *drawing) {
    // Keeps lines such as "attr 20 ..." and drops "attr 2 ...", which has a space where the second
    // digit is tested. The length test comes first so that the indexing stays inside the line.
    std::vector<std::string> lines;
    for (const std::string &line : recordLines(drawing))
      if (line.size() > 8 && line.rfind("attr 2", 0) == 0 && line[6] >= '0' && line[6] <= '2' && line[7] == ' ')
        lines.push_back(line);
    return lines;
  };
  const std::vector<std::string> images = image_lines(o), again = image_lines(back);
  // Eight records for each of the two images, 16 in all. Without this count the comparison below
  // would also pass on two empty lists.
  EXPECT_EQ(images.size(), 2u * (1 + 5 + 2));
  EXPECT_EQ(again, images);
  IDataTypes->DisposeDTObject(back);
  IDataTypes->DisposeDTObject(o);
}

TEST_F(Images, ThePlatformsDrawingShowsNothingOfAnImage) {
  Object *o = IDataTypes->NewDTObject(document().c_str(), TAG_END);
  ASSERT_NE(o, nullptr);
  draw(o);
  // The 64 points cover all four quarters and include (5, 5) and (25, 25), which are red when the
  // same document is drawn with DDTA_Faithful.
  for (int y = 0; y < 40; y += 5)
    for (int x = 0; x < 40; x += 5) EXPECT_EQ(at(x, y), 0xffffffu) << x << "," << y;
  IDataTypes->DisposeDTObject(o);
}

}  // namespace
