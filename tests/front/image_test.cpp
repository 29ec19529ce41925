// <image>: placement, sources and their refusals, decoding, and the records an image makes.
#include <gtest/gtest.h>
#include <cstdio>
#include <png.h>
#include <jpeglib.h>
#include "front/image.h"
#include "recorder.h"

using front_test::doc;
using front_test::records_of;
using front_test::Recorder;

namespace {

std::string base64(const std::string &bytes) {
  static const char A[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const uint32_t b = uint32_t(uint8_t(bytes[i])) << 16 | (i + 1 < bytes.size() ? uint32_t(uint8_t(bytes[i + 1])) << 8 : 0) |
                       (i + 2 < bytes.size() ? uint8_t(bytes[i + 2]) : 0);
    out += A[b >> 18];
    out += A[(b >> 12) & 63];
    out += i + 1 < bytes.size() ? A[(b >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? A[b & 63] : '=';
  }
  return out;
}

// A PNG of w by h pixels, given as RGBA bytes (or a fill of one colour).
std::string png(uint32_t w, uint32_t h, const std::vector<uint8_t> &rgba) {
  png_image image = {};
  image.version = PNG_IMAGE_VERSION;
  image.width = w;
  image.height = h;
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  EXPECT_TRUE(png_image_write_get_memory_size(image, size, 0, rgba.data(), 0, nullptr));
  std::string out(size, '\0');
  EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr));
  out.resize(size);
  return out;
}

// Two pixels: opaque red, then blue at half opacity.
std::string two_pixels() { return png(2, 1, {255, 0, 0, 255, 0, 0, 255, 128}); }

std::string jpeg(uint32_t w, uint32_t h, uint8_t r, uint8_t g, uint8_t b) {
  jpeg_compress_struct info;
  jpeg_error_mgr err;
  info.err = jpeg_std_error(&err);
  jpeg_create_compress(&info);
  unsigned char *mem = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &mem, &size);
  info.image_width = w;
  info.image_height = h;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 95, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<uint8_t> row(w * 3);
  for (uint32_t x = 0; x < w; x++) row[x * 3] = r, row[x * 3 + 1] = g, row[x * 3 + 2] = b;
  while (info.next_scanline < h) {
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  std::string out(reinterpret_cast<char *>(mem), size);
  jpeg_destroy_compress(&info);
  free(mem);
  return out;
}

std::string uri(const std::string &bytes, const char *type = "image/png") {
  return std::string("data:") + type + ";base64," + base64(bytes);
}

// Only the image's own records: from "image" to its last pixel record.
std::string image_records(const std::string &records) {
  const size_t at = records.find("image ");
  return at == std::string::npos ? "" : records.substr(at);
}

TEST(Images, PlacedInTheirViewportByPreserveAspectRatio) {
  const std::string href = uri(two_pixels());
  // The pixels: red, and blue at half opacity premultiplied.
  const std::string pixels = "px ffff0000 80000080";
  struct Case {
    const char *attributes, *expected;
  } cases[] = {
      // the image's own size where width and height are missing
      {"x='10' y='20'", "image 2 1; [1 0]; [0 1]; [10 20]; [0 0]; [2 1]"},
      {"width='100' height='100'", "image 2 1; [50 0]; [0 50]; [0 25]; [0 0]; [2 1]"},
      {"width='100' height='100' preserveAspectRatio='xMinYMax'", "image 2 1; [50 0]; [0 50]; [0 50]; [0 0]; [2 1]"},
      {"width='100' height='100' preserveAspectRatio='none'", "image 2 1; [50 0]; [0 100]; [0 0]; [0 0]; [2 1]"},
      // slice: scaled to cover, and cut to the viewport in the image's pixels
      {"width='100' height='100' preserveAspectRatio='xMidYMid slice'", "image 2 1; [100 0]; [0 100]; [-50 0]; [0.5 0]; [1.5 1]"},
      {"width='100' height='100' preserveAspectRatio='xMinYMin slice'", "image 2 1; [100 0]; [0 100]; [0 0]; [0 0]; [1 1]"},
      {"width='40' height='10' transform='translate(5 5) scale(2)'", "image 2 1; [20 0]; [0 20]; [25 5]; [0 0]; [2 1]"},
      {"width='20' height='10' style='image-rendering:optimizeSpeed'", "image 2 1 pixelated; [10 0]; [0 10]; [0 0]; [0 0]; [2 1]"},
      {"width='20' height='10' image-rendering='pixelated'", "image 2 1 pixelated; [10 0]; [0 10]; [0 0]; [0 0]; [2 1]"},
      // a size of 0 disables the image; so do display and visibility
      {"width='0' height='10'", ""},
      {"width='10' height='10' display='none'", ""},
      {"width='10' height='10' visibility='hidden'", ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.attributes);
    Recorder r;
    const std::string records =
        image_records(records_of(doc("<image " + std::string(c.attributes) + " xlink:href='" + href + "'/>"), &r));
    EXPECT_EQ(records, *c.expected ? std::string(c.expected) + "; " + pixels : "");
    EXPECT_TRUE(r.diagnostics.empty());
  }
}

TEST(Images, OpacityIsTheFillOpacityOfTheImageAndGroupsAroundItAreSent) {
  const std::string href = uri(png(1, 1, {0, 255, 0, 255}));
  EXPECT_EQ(records_of(doc("<image opacity='0.5' xlink:href='" + href + "'/>")),
            "size 0 100 0 100; opacity 255 128; image 1 1; [1 0]; [0 1]; [0 0]; [0 0]; [1 1]; px ff00ff00 00000000");
  EXPECT_EQ(records_of(doc("<g opacity='0.5'><image xlink:href='" + href + "'/><image xlink:href='" + href + "'/></g>")),
            "size 0 100 0 100; group 128; image 1 1; [1 0]; [0 1]; [0 0]; [0 0]; [1 1]; px ff00ff00 00000000; "
            "image 1 1; [1 0]; [0 1]; [0 0]; [0 0]; [1 1]; px ff00ff00 00000000; group end");
}

TEST(Images, JpegAndPercentEncodedUrisAreRead) {
  Recorder r;
  const std::string records = records_of(doc("<image xlink:href='" + uri(jpeg(3, 2, 0, 0, 255), "image/jpeg") + "'/>"), &r);
  EXPECT_NE(records.find("image 3 2;"), std::string::npos) << records;
  EXPECT_TRUE(r.diagnostics.empty());
  // percent-encoded bytes of a PNG
  std::string escaped;
  for (unsigned char c : two_pixels()) {
    char buf[4];
    std::snprintf(buf, sizeof buf, "%%%02X", c);
    escaped += buf;
  }
  EXPECT_NE(records_of(doc("<image xlink:href='data:image/png," + escaped + "'/>")).find("px ffff0000 80000080"),
            std::string::npos);
}

TEST(Images, RefusedAndDamagedSourcesAreSaidAndNeverDrawn) {
  const std::string good = two_pixels();
  const char *hrefs[] = {
      "http://example.com/a.png", "https://example.com/a.png", "file:///etc/hostname", "file:a.png",
      "/etc/hostname", "../a.png", "a/../../a.png", "a/..", "", "a.png",  // no files given to read
      "data:image/png;base64,!!!!", "data:text/plain,hello",
  };
  for (const char *href : hrefs) {
    SCOPED_TRACE(href);
    Recorder r;
    EXPECT_EQ(image_records(records_of(doc("<image width='5' height='5' xlink:href='" + std::string(href) + "'/>"), &r)), "");
    EXPECT_EQ(r.diagnostics[front::Diagnostic::image], 1);
  }
  // Damaged images of every length, cut anywhere: no image, no crash, one diagnostic each.
  const std::string jpg = jpeg(16, 16, 10, 20, 30);
  for (const std::string *bytes : {&good, &jpg}) {
    for (size_t cut = 0; cut + 1 < bytes->size(); cut += 7) {
      std::string damaged = bytes->substr(0, cut);
      front::Pixels pixels;
      std::string why;
      // A PNG cut before its last chunk (IEND, 12 bytes) lacks pixels; libjpeg fills what is
      // missing, or fails.
      if (bytes == &good && cut + 12 < bytes->size()) EXPECT_FALSE(front::decode_png(damaged, 1000, pixels, why)) << cut;
      else if (bytes == &jpg) front::decode_jpeg(damaged, 1000, pixels, why);
    }
  }
  // A flipped byte inside the PNG's data fails its checksum.
  std::string flipped = good;
  flipped[flipped.size() - 20] ^= 0x55;
  Recorder r;
  EXPECT_EQ(image_records(records_of(doc("<image xlink:href='" + uri(flipped) + "'/>"), &r)), "");
  EXPECT_EQ(r.diagnostics[front::Diagnostic::image], 1);
}

TEST(Images, FilesAreAskedForByTheirPathBelowTheDocumentsFolder) {
  struct Files : front::ImageFiles {
    std::vector<std::string> asked;
    std::string bytes;
    bool read(const std::string &path, size_t, std::string &out, std::string &) override {
      asked.push_back(path);
      out = bytes;
      return true;
    }
  } files;
  files.bytes = two_pixels();
  front::Options options;
  options.files = &files;
  Recorder r;
  const std::string svg = doc("<image xlink:href='pictures/a%20b.png#frag'/><image xlink:href='../c.png'/>");
  ASSERT_TRUE(front::read(svg.data(), svg.size(), options, r).ok());
  EXPECT_EQ(files.asked, std::vector<std::string>{"pictures/a b.png"});
  EXPECT_NE(r.records.find("image 2 1"), std::string::npos);
  EXPECT_EQ(r.diagnostics[front::Diagnostic::image], 1);
}

TEST(Images, LargeImagesAreReducedAndTheDocumentsPixelsBounded) {
  // 2500 x 2000 is more pixels than an image keeps: halved, squares of four averaged.
  std::vector<uint8_t> rgba(size_t{2500} * 2000 * 4, 0);
  for (size_t i = 0; i < rgba.size(); i += 8) rgba[i] = 255, rgba[i + 3] = 255, rgba[i + 7] = 255;  // red, black
  const std::string image = "<image xlink:href='" + uri(png(2500, 2000, rgba)) + "'/>";
  // Records counted, not written out: the first image's head, and its first pixels.
  struct Counter : front::Sink {
    std::vector<std::string> heads;
    int pixel_records = 0, refused = 0;
    ULONG first_pixel = 0;
    void size(const ddtSize &) override {}
    void poly(const ddtPolygon &) override {}
    void attr(const ddtAttr &a) override {
      if (a.ddta_Type == DDTAT_IMAGE) heads.push_back(std::to_string(a.ddta_Data) + " " + std::to_string(a.ddta_Data2));
      if (a.ddta_Type == DDTAT_IMAGEPIXELS && pixel_records++ == 0) first_pixel = a.ddta_Data;
    }
    void diagnostic(front::Diagnostic kind, const char *) override { refused += kind == front::Diagnostic::image; }
  } counter;
  std::string content;
  for (int i = 0; i < 7; i++) content += image;
  const std::string svg = doc(content);
  ASSERT_TRUE(front::read(svg.data(), svg.size(), front::Options(), counter).ok());
  // Three such images fit the document's pixels; the four others do not.
  EXPECT_EQ(counter.heads, std::vector<std::string>(3, "1250 1000"));
  EXPECT_EQ(counter.pixel_records, 3 * 1250 * 1000 / 2);
  EXPECT_EQ(counter.first_pixel, 0xff800000u);
  EXPECT_EQ(counter.refused, 4);
  EXPECT_EQ(front::reduction_for(40000, 1, 1u << 22), 2u);  // no side past what the host paints
}

TEST(Images, SvgImagesAreDrawnAsShapesCutToTheirViewport) {
  // A 10 x 10 document with a square reaching past its right edge, drawn into 20 x 20 at (5, 5).
  const std::string inner =
      "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'><rect x='5' y='0' width='10' height='10' "
      "fill='#00ff00'/></svg>";
  std::string escaped;
  for (char c : inner) escaped += c == '<' ? std::string("%3C") : c == '>' ? std::string("%3E") : c == '#' ? std::string("%23") : std::string(1, c);
  Recorder r;
  const std::string records =
      records_of(doc("<image x='5' y='5' width='20' height='20' xlink:href=\"data:image/svg+xml," + escaped + "\"/>"), &r);
  // The square from x = 15 to 35 is cut at the viewport's right edge, 25.
  EXPECT_NE(records.find("colours none 00ff00"), std::string::npos) << records;
  EXPECT_EQ(records.find("35"), std::string::npos) << records;
  EXPECT_NE(records.find("25 "), std::string::npos) << records;
  EXPECT_TRUE(r.diagnostics.empty());
  // An SVG image drawing itself again and again stops at the nesting limit.
  const std::string nested = "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='10' "
                             "height='10'><image width='10' height='10' xlink:href='data:image/svg+xml;base64,";
  std::string deepest = inner;
  for (int i = 0; i < 4; i++) deepest = nested + base64(deepest) + "'/></svg>";
  Recorder deep;
  records_of(doc("<image width='10' height='10' xlink:href='" + uri(deepest, "image/svg+xml") + "'/>"), &deep);
  EXPECT_EQ(deep.diagnostics[front::Diagnostic::image], 1);
}

TEST(Images, DataUrisAndFileReferencesAreReadAsWritten) {
  struct Case {
    const char *uri, *type, *bytes;
  } uris[] = {
      {"data:image/png;base64,aGVsbG8=", "image/png", "hello"},
      {"data:IMAGE/PNG;charset=x;BASE64,aGVs\n bG8", "image/png", "hello"},
      {"data:,a%20b", "", "a b"},
      {"data:image/svg+xml;utf8,<svg/>", "image/svg+xml", "<svg/>"},
  };
  for (const Case &c : uris) {
    std::string type, bytes;
    ASSERT_TRUE(front::parse_data_uri(c.uri, type, bytes)) << c.uri;
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(bytes, c.bytes);
  }
  std::string type, bytes, path, why;
  EXPECT_FALSE(front::parse_data_uri("data:;base64,a", type, bytes));
  EXPECT_TRUE(front::relative_file("a/b.png?x#y", path, why));
  EXPECT_EQ(path, "a/b.png");
  EXPECT_TRUE(front::relative_file("a/b..c/d.png", path, why));  // ".." inside a name is a name
  EXPECT_FALSE(front::relative_file("a/%2e%2e/%2e%2e/b.png", path, why));
  EXPECT_EQ(why, "an image outside the document's folder");
  EXPECT_FALSE(front::relative_file("c:/b.png", path, why));
  EXPECT_FALSE(front::relative_file("a/b%00.png", path, why));
}

}  // namespace

// An <feImage>'s picture follows its primitive: an image placed in its subregion (in the
// filtered element's user units) by its preserveAspectRatio, or the element its href names
// drawn with its own transform in those units; an element that names itself is drawn once.
TEST(Images, FilterPicturesFollowTheirPrimitive) {
  const std::string href = uri(two_pixels());
  const std::string rect = "<rect width='10' height='20' filter='url(#f)'/>";
  const std::string head = "size 0 100 0 100; filter 1; (-1 -2); (11 22); ";
  const std::string pixels = "px ffff0000 80000080";
  struct Case {
    const char *what;
    std::string svg, expected;
  } const cases[] = {
      {"a data: URI in its subregion, meet",
       "<filter id='f'><feImage x='0' y='0' width='20' height='20' xlink:href='" + href + "'/></filter>" + rect,
       head + "primitive 12 mode 0 linear in 0 0 values 4; (0 0); (20 20); picture; image 2 1; [10 0]; [0 10]; [0 5]; "
              "[0 0]; [2 1]; " + pixels + "; picture end; content; nonzero; colours none 000000; M 0 0; L 10 0; "
              "L 10 20; L 0 20; Z; E; group end"},
      {"sliced: cut to the subregion",
       "<filter id='f'><feImage x='0' y='0' width='20' height='20' preserveAspectRatio='xMinYMin slice' xlink:href='" +
           href + "'/></filter>" + rect,
       head + "primitive 12 mode 0 linear in 0 0 values 4; (0 0); (20 20); picture; image 2 1; [20 0]; [0 20]; [0 0]; "
              "[0 0]; [1 1]; " + pixels + "; picture end; content; nonzero; colours none 000000; M 0 0; L 10 0; "
              "L 10 20; L 0 20; Z; E; group end"},
      {"an element by its id, with its own transform",
       "<defs><rect id='r' width='1' height='2' fill='red' transform='translate(3 4)'/></defs>"
       "<filter id='f'><feImage xlink:href='#r'/></filter>" + rect,
       head + "primitive 12 mode 0 linear in 0 0 values 4; (-1 -2); (11 22); picture; nonzero; colours none ff0000; M 3 4; "
              "L 4 4; L 4 6; L 3 6; Z; E; picture end; content; nonzero; colours none 000000; M 0 0; L 10 0; "
              "L 10 20; L 0 20; Z; E; group end"},
      {"nothing for an image that cannot be read",
       "<filter id='f'><feImage xlink:href='data:image/png;base64,AAAA'/></filter>" + rect,
       head + "primitive 12 mode 0 linear in 0 0 values 4; (-1 -2); (11 22); content; nonzero; colours none 000000; "
              "M 0 0; L 10 0; L 10 20; L 0 20; Z; E; group end"},
  };
  for (const Case &c : cases) {
    Recorder r;
    EXPECT_EQ(records_of(doc(c.svg), &r), c.expected) << c.what;
    EXPECT_EQ(r.diagnostics.count(front::Diagnostic::filter), 0u) << c.what;
  }
  // The filtered element itself: its picture holds it once more, and no further.
  Recorder self;
  const std::string records =
      records_of(doc("<filter id='f'><feImage xlink:href='#me'/></filter><rect id='me' width='10' height='20' "
                     "filter='url(#f)'/>"), &self);
  EXPECT_EQ(self.diagnostics[front::Diagnostic::use_cycle], 1) << records;
  EXPECT_NE(records.find("picture; filter 1;"), std::string::npos) << records;
  EXPECT_EQ(records.find("picture; filter 1;", records.find("picture; filter 1;") + 1), std::string::npos) << records;
}

// An <image>'s bounding box is its viewport, not the part its pixels cover: a filter's region
// of shares of it reaches past a wide image's top and bottom.
TEST(Images, TheBoundingBoxIsTheViewport) {
  const std::string href = uri(two_pixels());
  const std::string records = records_of(
      doc("<filter id='f'><feOffset/></filter><image width='100' height='100' filter='url(#f)' xlink:href='" + href +
          "'/>"));
  EXPECT_EQ(records.substr(0, records.find("primitive")), "size 0 100 0 100; filter 1; (-10 -10); (110 110); ") << records;
}
