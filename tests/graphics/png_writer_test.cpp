// The PNG writer: what libpng reads back is what was written; its deflate, what zlib
// inflates.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "png_deflate.h"
#include "png_writer.h"

namespace {

struct ReadBack {
  bool ok = false;
  png_uint_32 width = 0, height = 0;
  int bitDepth = 0, colourType = -1;
  std::vector<uint32_t> pixels;  // 0xFFRRGGBB
};

ReadBack Read(FILE *f) {
  ReadBack r;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  std::vector<png_byte> row;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return r;
  }
  png_init_io(png, f);
  png_read_info(png, info);
  int interlace, compression, filter;
  png_get_IHDR(png, info, &r.width, &r.height, &r.bitDepth, &r.colourType, &interlace, &compression, &filter);
  png_set_palette_to_rgb(png);
  png_set_packing(png);
  png_read_update_info(png, info);
  row.resize(png_get_rowbytes(png, info));
  const int channels = png_get_channels(png, info);
  for (png_uint_32 y = 0; y < r.height; y++) {
    png_read_row(png, row.data(), nullptr);
    for (png_uint_32 x = 0; x < r.width; x++) {
      const png_byte *p = &row[x * channels];
      r.pixels.push_back(0xFF000000u | p[0] << 16 | p[1] << 8 | p[2]);
    }
  }
  png_read_end(png, nullptr);  // the end of the zlib stream, its Adler-32 checked
  png_destroy_read_struct(&png, &info, nullptr);
  r.ok = true;
  return r;
}

}  // namespace

TEST(PngWriter, RoundTripsPaletteAndRgbPictures) {
  const struct {
    int colours;
    int colourType, bitDepth;
  } cases[] = {
      {1, PNG_COLOR_TYPE_PALETTE, 1},  {2, PNG_COLOR_TYPE_PALETTE, 1},  {3, PNG_COLOR_TYPE_PALETTE, 2},
      {16, PNG_COLOR_TYPE_PALETTE, 4}, {17, PNG_COLOR_TYPE_PALETTE, 8}, {256, PNG_COLOR_TYPE_PALETTE, 8},
      {257, PNG_COLOR_TYPE_RGB, 8},
  };
  const uint32_t W = 37, H = 29, stride = 40;
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.colours << " colours");
    // Colours in stripes and a scatter; top bytes vary and must not count.
    std::vector<uint32_t> pixels(stride * H, 0xDEADBEEFu);
    for (uint32_t y = 0; y < H; y++)
      for (uint32_t x = 0; x < W; x++) {
        const uint32_t k = (y * W + x) * 7 % c.colours;
        pixels[y * stride + x] = ((x & 3) << 24) | k << 12 | k;
      }
    FILE *f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(drawdt::WritePng(f, pixels.data(), W, H, stride));
    std::rewind(f);
    const ReadBack r = Read(f);
    std::fclose(f);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.width, W);
    EXPECT_EQ(r.height, H);
    EXPECT_EQ(r.colourType, c.colourType);
    EXPECT_EQ(r.bitDepth, c.bitDepth);
    for (uint32_t y = 0; y < H; y++)
      for (uint32_t x = 0; x < W; x++)
        ASSERT_EQ(r.pixels[y * W + x], 0xFF000000u | pixels[y * stride + x]) << x << "," << y;
  }
}

TEST(PngWriter, RefusesAnEmptyPicture) {
  FILE *f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  const uint32_t pixel = 0;
  EXPECT_FALSE(drawdt::WritePng(f, &pixel, 0, 1));
  EXPECT_FALSE(drawdt::WritePng(f, &pixel, 1, 0));
  std::fclose(f);
}

// RGB rows compressed in pieces side by side must decode as one picture, whatever the
// number of pieces, including more pieces than rows and rows of one pixel.
TEST(PngWriter, RgbPiecesDecodeToTheSamePixels) {
  const struct {
    uint32_t width, height, stride;
    unsigned pieces;
  } cases[] = {
      {301, 203, 310, 1}, {301, 203, 310, 2}, {301, 203, 301, 3}, {301, 203, 310, 7},
      {1, 5, 1, 9},       {640, 1, 640, 2},   {97, 400, 100, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " in " << c.pieces << " pieces");
    // Runs of one colour (long matches) beside noise (literals), and a top byte to ignore.
    std::vector<uint32_t> pixels(size_t(c.stride) * c.height);
    uint32_t noise = 12345;
    for (uint32_t y = 0; y < c.height; y++)
      for (uint32_t x = 0; x < c.stride; x++) {
        noise = noise * 1103515245u + 12345u;
        pixels[size_t(y) * c.stride + x] = (x < c.width / 2) ? 0x7F000000u | (y / 8) * 0x010203u : noise;
      }
    FILE *f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(drawdt::WriteRgbPng(f, pixels.data(), c.width, c.height, c.stride, c.pieces));
    std::rewind(f);
    const ReadBack r = Read(f);
    std::fclose(f);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.width, c.width);
    ASSERT_EQ(r.height, c.height);
    EXPECT_EQ(r.colourType, PNG_COLOR_TYPE_RGB);
    for (uint32_t y = 0; y < c.height; y++)
      for (uint32_t x = 0; x < c.width; x++)
        ASSERT_EQ(r.pixels[size_t(y) * c.width + x], 0xFF000000u | pixels[size_t(y) * c.stride + x]) << x << "," << y;
  }
}

// Bands of rows written one after another (each in pieces of its own, or compressed
// apart beforehand) make one picture.
TEST(PngWriter, RowsInBandsDecodeToTheSamePixels) {
  const uint32_t W = 53, H = 41;
  std::vector<uint32_t> pixels(W * H);
  for (uint32_t i = 0; i < W * H; i++) pixels[i] = (i / 7) * 0x030507u;
  for (const unsigned pieces : {1u, 3u, 0u}) {
    SCOPED_TRACE(testing::Message() << pieces << " pieces a band (0: compressed beforehand)");
    FILE *f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    drawdt::PngRows rows;
    rows.SetPieces(pieces);
    ASSERT_TRUE(rows.Begin(f, W, H));
    for (uint32_t top = 0, band = 1; top < H; top += band, band = band * 2 + 1) {
      const uint32_t n = std::min(band, H - top);
      if (pieces) {
        ASSERT_TRUE(rows.Write(&pixels[top * W], n, W));
        continue;
      }
      drawdt::DeflatedRows data;
      ASSERT_TRUE(drawdt::DeflateRows(&pixels[top * W], W, W, n, nullptr, data));
      ASSERT_TRUE(rows.WriteDeflated(data, n));
    }
    ASSERT_TRUE(rows.End());
    std::rewind(f);
    const ReadBack r = Read(f);
    std::fclose(f);
    ASSERT_TRUE(r.ok);
    for (uint32_t i = 0; i < W * H; i++) ASSERT_EQ(r.pixels[i], 0xFF000000u | pixels[i]) << i;
  }
}

// The deflate made for drawn pictures, inflated by zlib: the bytes of the PNG rows (a
// filter byte 0 and R, G, B a pixel) and their Adler-32, for pictures of long runs, of
// rows like the ones above, of noise, too wide for matches from above, and with a row
// above given from an earlier piece (the decoder holds it as history).
TEST(PngDeflate, InflatesToTheRowsBytes) {
  const struct {
    const char *what;
    uint32_t width, height;
    bool above;
  } cases[] = {
      {"one pixel", 1, 1, false},
      {"one colour", 500, 300, false},
      {"stripes", 87, 130, false},
      {"noise", 190, 190, false},
      {"blocks and noise", 301, 97, true},
      {"rows at the window's length", 10922, 3, true},
      {"rows past the window", 10923, 3, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const uint32_t stride = c.width + 3;
    std::vector<uint32_t> pixels(size_t(stride) * (c.height + 1));
    uint32_t noise = 99;
    for (uint32_t y = 0; y <= c.height; y++)
      for (uint32_t x = 0; x < stride; x++) {
        noise = noise * 1103515245u + 12345u;
        const std::string what = c.what;
        uint32_t p = 0x00F0E0D0u;  // one colour; alpha varies and is not written
        if (what == "stripes") p = (x / 5 + y / 7) % 3 * 0x00402010u;
        if (what == "noise") p = noise >> 4;
        if (what == "blocks and noise") p = x % 64 < 40 ? (x / 64 + y / 16) * 0x00111111u : noise >> 8;
        if (what == "rows at the window's length" || what == "rows past the window") p = (x * 7 / c.width) * 0x00102030u;
        pixels[size_t(y) * stride + x] = (noise & 0xFF000000u) | p;
      }
    // Row 0 is the row above, given or not; the rows compressed follow it.
    const uint32_t *first = pixels.data() + stride;
    drawdt::DeflatedRows out;
    ASSERT_TRUE(drawdt::DeflateRows(first, stride, c.width, c.height, c.above ? pixels.data() : nullptr, out));
    auto bytesOf = [&](const uint32_t *row) {
      std::vector<unsigned char> b{0};
      for (uint32_t x = 0; x < c.width; x++)
        b.insert(b.end(), {uint8_t(row[x] >> 16), uint8_t(row[x] >> 8), uint8_t(row[x])});
      return b;
    };
    std::vector<unsigned char> want;
    for (uint32_t y = 0; y < c.height; y++) {
      const auto b = bytesOf(first + size_t(y) * stride);
      want.insert(want.end(), b.begin(), b.end());
    }
    EXPECT_EQ(out.adler, adler32(adler32(0, nullptr, 0), want.data(), uInt(want.size())));
    // Raw inflate, with the row above as the history the matches may reach into.
    z_stream z{};
    ASSERT_EQ(inflateInit2(&z, -15), Z_OK);
    if (c.above) {
      const auto history = bytesOf(pixels.data());
      ASSERT_EQ(inflateSetDictionary(&z, history.data(), uInt(history.size())), Z_OK);
    }
    std::vector<unsigned char> got(want.size() + 16);
    z.next_in = out.data.data();
    z.avail_in = uInt(out.data.size());
    z.next_out = got.data();
    z.avail_out = uInt(got.size());
    const int r = inflate(&z, Z_SYNC_FLUSH);
    EXPECT_TRUE(r == Z_OK || r == Z_BUF_ERROR) << r;
    EXPECT_EQ(z.avail_in, 0u);  // every byte used; the data ends on a byte boundary
    got.resize(got.size() - z.avail_out);
    inflateEnd(&z);
    ASSERT_EQ(got.size(), want.size());
    EXPECT_TRUE(got == want);
    // Areas of one colour shrink to almost nothing.
    if (std::string(c.what) == "one colour") {
      EXPECT_LT(out.data.size(), want.size() / 100);
    }
  }
}
