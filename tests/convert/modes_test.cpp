// drawdt's two ways of drawing, from the outside: by default as the document means it
// (holes, line widths, smooth edges, edge to edge, stable DR2D round trips), and with
// --classic as the platform's classes draw and save.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "convert_run.h"

namespace {

const std::string drawdt = std::string(DRAWDT_BUILD_DIR) + "/drawdt";

struct Temp {
  std::string dir;
  Temp() {
    char name[] = "/tmp/drawdt-modes-XXXXXX";
    dir = mkdtemp(name);
  }
  ~Temp() { std::system(("rm -rf " + dir).c_str()); }
  std::string file(const std::string &name, const std::string &content = "") {
    const std::string path = dir + "/" + name;
    if (!content.empty()) std::ofstream(path) << content;
    return path;
  }
};

struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  unsigned grey(int x, int y) const { return rgb[3 * (size_t(y) * width + x)]; }
};

Picture read_png(const std::string &path) {
  Picture p;
  png_image image = {};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return p;
  image.format = PNG_FORMAT_RGB;
  p.rgb.resize(PNG_IMAGE_SIZE(image));
  // Seen on white: a picture with a transparent background is put on white.
  const png_color white = {255, 255, 255};
  if (png_image_finish_read(&image, &white, p.rgb.data(), 0, nullptr)) {
    p.width = int(image.width);
    p.height = int(image.height);
  }
  return p;
}

size_t count(const std::string &text, const std::string &word) {
  size_t n = 0;
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) n++;
  return n;
}

// A black ground over the whole picture with a white slanted triangle, and a ring 2 units
// wide in outline.
const char kDrawing[] =
    "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='30'>"
    "<path d='M0 0 H40 V30 H0 Z' fill='#000000'/>"
    "<path d='M2 2 L30 5 L6 25 Z' fill='#ffffff'/>"
    "<path d='M24 14 H34 V24 H24 Z M27 17 V21 H31 V17 Z' fill='#808080' stroke='#ffffff' stroke-width='2'/></svg>";

}  // namespace

TEST(Modes, RenderFillsThePictureSmoothlyOrAsThePlatformDoes) {
  Temp t;
  const std::string svg = t.file("d.svg", kDrawing);
  for (bool classic : {false, true}) {
    SCOPED_TRACE(classic);
    const std::string png = t.file(classic ? "c.png" : "f.png");
    run(drawdt + " render " + svg + " -o " + png + (classic ? " --classic" : ""));
    const Picture p = read_png(png);
    ASSERT_EQ(p.width, 40);
    ASSERT_EQ(p.height, 30);
    // The ground reaches the last column and row only edge to edge.
    EXPECT_EQ(p.grey(39, 15), classic ? 255u : 0u);
    EXPECT_EQ(p.grey(20, 29), classic ? 255u : 0u);
    int blended = 0;
    for (int y = 0; y < 30; y++)
      for (int x = 0; x < 40; x++) blended += p.grey(x, y) != 0 && p.grey(x, y) != 255 && p.grey(x, y) != 128;
    if (classic) EXPECT_EQ(blended, 0);
    else EXPECT_GT(blended, 20);  // the triangle's slanted edges
    // The ring's hole shows the ground; the platform fills it.
    EXPECT_EQ(p.grey(29, 19), classic ? 128u : 0u);
  }
}

TEST(Modes, RecordsAndDr2dOfBothModes) {
  Temp t;
  const std::string svg = t.file("d.svg", kDrawing);
  const std::string faithful = run(drawdt + " records " + svg), classic = run(drawdt + " records --classic " + svg);
  EXPECT_EQ(count(faithful, "attr 1 0x40000000 0x00000000"), 1u);  // the ring's width, 2.0
  EXPECT_EQ(count(classic, "attr 1 "), 0u);
  EXPECT_EQ(count(faithful, "attr 0 "), count(classic, "attr 0 "));

  const std::string f = t.file("f.dr2d"), c = t.file("c.dr2d");
  run(drawdt + " convert " + svg + " -o " + f);
  run(drawdt + " convert --classic " + svg + " -o " + c);
  std::ifstream fs(f, std::ios::binary), cs(c, std::ios::binary);
  const std::string fb{std::istreambuf_iterator<char>(fs), {}}, cb{std::istreambuf_iterator<char>(cs), {}};
  EXPECT_EQ(count(fb, "CPLY"), 3u);  // one per shape
  EXPECT_EQ(count(cb, "CPLY"), 4u);  // one per closed subpath
}

TEST(Modes, LighthouseRoundTripsKeepTheirRecordsOnlyByDefault) {
  Temp t;
  for (bool classic : {false, true}) {
    SCOPED_TRACE(classic);
    const std::string mode = classic ? " --classic" : "";
    std::string from = std::string(DRAWDT_SOURCE_DIR) + "/examples/lighthouse.svg";
    std::vector<size_t> lines;
    for (int trip = 0; trip < 3; trip++) {
      const std::string to = t.file(std::to_string(classic) + "-" + std::to_string(trip) + ".dr2d");
      run(drawdt + " convert" + mode + " " + from + " -o " + to);
      lines.push_back(count(run(drawdt + " records" + mode + " " + to), "\n"));
      from = to;
    }
    if (classic) {
      EXPECT_LT(lines[0], lines[1]);  // a line before every curve, each time
      EXPECT_LT(lines[1], lines[2]);
    } else {
      EXPECT_EQ(lines[0], lines[1]);
      EXPECT_EQ(lines[1], lines[2]);
    }
  }
}

TEST(Modes, ABigPictureIsDrawnInBandsWithoutASeam) {
  // 3000 x 3000 pixels are drawn in bands: every row of a triangle must come out whole.
  Temp t;
  const std::string svg = t.file("t.svg",
                                 "<svg xmlns='http://www.w3.org/2000/svg' width='30' height='30'>"
                                 "<path d='M0 0 H30 L0 30 Z' fill='#000000'/></svg>");
  const std::string png = t.file("t.png");
  run(drawdt + " render " + svg + " -o " + png + " --size 3000x3000");
  const Picture p = read_png(png);
  ASSERT_EQ(p.height, 3000);
  for (int y = 0; y < 3000; y += 7) {
    int black = 0;
    for (int x = 0; x < 3000; x++) black += p.grey(x, y) < 128;
    // Row y holds the triangle up to x = 3000 - y - 0.5.
    ASSERT_NEAR(black, 3000 - y - 0.5, 1.0) << "row " << y;
  }
}

TEST(Modes, APictureDrawnInBandsOnThreadsHasThePixelsOfOneDrawnWhole) {
  // On its own a picture this big is drawn in bands on every processor, each band
  // compressed apart; in a batch it is drawn whole on one. The pixels must not differ.
  Temp t;
  const std::string tiger = std::string(DRAWDT_TESTDATA) + "/data/tiger.svg";
  const std::string alone = t.file("alone.png"), batch = t.dir + "/batch";
  run(drawdt + " render " + tiger + " -o " + alone + " --size 1000x800");
  run(drawdt + " render " + tiger + " --outdir " + batch + " --size 1000x800 -q");
  const Picture a = read_png(alone), b = read_png(batch + "/tiger.png");
  ASSERT_EQ(a.width, 1000);
  ASSERT_EQ(b.width, 1000);
  ASSERT_EQ(a.height, b.height);
  EXPECT_TRUE(a.rgb == b.rgb);
}

TEST(Modes, AnImageOnATransparentGroundKeepsItsColours) {
  // A 1 x 1 yellow PNG (made by the test through libpng) drawn over the whole picture: its
  // colour, not the opacity of its channels, must come out.
  const unsigned char yellow[] = {255, 240, 20, 255};
  png_image image = {};
  image.version = PNG_IMAGE_VERSION;
  image.width = image.height = 1;
  image.format = PNG_FORMAT_RGBA;
  Temp t;
  const std::string pixel = t.file("pixel.png");
  ASSERT_TRUE(png_image_write_to_file(&image, pixel.c_str(), 0, yellow, 0, nullptr));
  const std::string svg = t.file("i.svg", "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
                                           "width='8' height='8'><image width='8' height='8' xlink:href='pixel.png'/></svg>");
  const std::string png = t.file("i.png");
  const std::string out = run(drawdt + " render " + svg + " -o " + png + " 2>&1");
  EXPECT_EQ(out.find("nothing to draw"), std::string::npos) << out;
  const Picture p = read_png(png);
  ASSERT_EQ(p.width, 8);
  const unsigned char *at = &p.rgb[(4 * 8 + 4) * 3];
  EXPECT_EQ(at[0], 255);
  EXPECT_EQ(at[1], 240);
  EXPECT_EQ(at[2], 20);
}
