// The C API (drawdt/drawdt.h) as an application uses it: opening from files and memory,
// what a drawing tells of itself, drawing into the caller's pixels at a size or with a
// transform, the default and the classic drawing, saving in each format, errors, and two
// threads at once.
#include <gtest/gtest.h>
#include <drawdt/drawdt.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// Opens small SVG drawings of known colours through the C functions and checks single pixels,
// saved bytes and error codes. The fixture writes the inputs to temporary files and deletes them
// afterwards; render asks for the picture's size, makes a buffer of it and draws into that. The
// tests close the drawings they open and give saved bytes back with drawdt_free. The function
// declared here is compiled as C and linked under its C name, which shows that the header serves
// both languages.
extern "C" int drawdt_from_c(const char *path, int *width, int *height, unsigned char *corner);

namespace {

// 40 x 20: the left half red, a blue square of 10 at (25, 5); nothing else.
const char kSvg[] =
    "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='20'>"
    "<rect x='0' y='0' width='20' height='20' fill='#ff0000'/>"
    "<rect x='25' y='5' width='10' height='10' fill='#0000ff'/></svg>";
// All of it black, to see the edges of the picture.
const char kBlack[] =
    "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>"
    "<rect x='0' y='0' width='10' height='10' fill='#000000'/></svg>";

class Api : public ::testing::Test {
 protected:
  // Paths made by file(), removed in TearDown, which runs even when an ASSERT has ended the test
  // early.
  std::vector<std::string> files;
  void TearDown() override {
    for (auto &f : files) std::remove(f.c_str());
  }
  // Writes content to a new file and returns its path. mkstemps replaces the six X's inside name
  // itself, and the suffix length tells it which tail to leave alone. The checks are EXPECT
  // because ASSERT cannot be used in a function that returns a value.
  std::string file(const std::string &content, const char *suffix = "") {
    std::string name = std::string("/tmp/drawdt-api-XXXXXX") + suffix;
    int fd = mkstemps(name.data(), (int)std::strlen(suffix));
    EXPECT_GE(fd, 0);
    EXPECT_EQ(write(fd, content.data(), content.size()), (ssize_t)content.size());
    close(fd);
    files.push_back(name);
    return name;
  }
  static std::string read(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

// Pixels in rows without gaps, four bytes each in the order red, green, blue, alpha.
struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgba;
  unsigned pixel(int x, int y) const {  // 0xRRGGBBAA
    // No range check: x and y must lie inside the picture. Opaque red, bytes ff 00 00 ff, gives
    // 0xff0000ff; the first byte is made unsigned before the shift so that 0xff does not run into
    // the sign bit of an int.
    const unsigned char *p = &rgba[(size_t(y) * width + x) * 4];
    return unsigned(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
  }
};

// A side of 0 is left to the library: both 0 give the drawing's own size, and one 0 follows from
// the other side in proportion.
Picture render(drawdt_drawing *d, int width, int height) {
  Picture p;
  p.width = width, p.height = height;
  // Takes the wanted size and replaces it with the real one: 80 x 0 becomes 80 x 40 for kSvg.
  EXPECT_EQ(drawdt_picture_size(d, &p.width, &p.height), DRAWDT_OK);
  p.rgba.assign(size_t(p.width) * p.height * 4, 0);
  // Gets the size as it was asked for, not the one worked out above, so both calls must agree on
  // it or the buffer would not fit. The last 0 means rows without gaps.
  EXPECT_EQ(drawdt_render(d, p.rgba.data(), width, height, 0), DRAWDT_OK) << drawdt_last_error();
  return p;
}

TEST_F(Api, OpensAFileAndTellsItsSizes) {
  drawdt_drawing *d = nullptr;
  // The temporary path string lives until the end of the whole expression, so its c_str() is good
  // for the call.
  ASSERT_EQ(drawdt_open_file(file(kSvg).c_str(), DRAWDT_DEFAULT, &d), DRAWDT_OK) << drawdt_last_error();
  int w = 0, h = 0;
  drawdt_pixel_size(d, &w, &h);
  EXPECT_EQ(w, 40);
  EXPECT_EQ(h, 20);
  // left and top start at -1 and the others at 0, so bounds that were never filled in would differ
  // from the size.
  float fw = 0, fh = 0, left = -1, top = -1, right = 0, bottom = 0;
  drawdt_size(d, &fw, &fh);
  drawdt_bounds(d, &left, &top, &right, &bottom);
  EXPECT_FLOAT_EQ(right - left, fw);
  EXPECT_FLOAT_EQ(bottom - top, fh);
  EXPECT_GT(fw, 0);
  EXPECT_GT(fh, 0);
  EXPECT_EQ(drawdt_not_drawn(d), nullptr) << "everything is drawn";
  EXPECT_EQ(drawdt_cut_short(d), 0);
  drawdt_close(d);
}

TEST_F(Api, DrawsAtItsOwnSizeOrAnyOtherInProportion) {
  drawdt_drawing *d = nullptr;
  ASSERT_EQ(drawdt_open_file(file(kSvg).c_str(), DRAWDT_DEFAULT, &d), DRAWDT_OK);
  // The size asked for, then the size expected; 0 x 10 gives 20 x 10 because the drawing is twice
  // as wide as high.
  struct Case {
    int width, height, wantW, wantH;
  } cases[] = {{0, 0, 40, 20}, {80, 0, 80, 40}, {0, 10, 20, 10}, {30, 30, 30, 30}};
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    Picture p = render(d, c.width, c.height);
    ASSERT_EQ(p.width, c.wantW);
    ASSERT_EQ(p.height, c.wantH);
    // A quarter and three quarters across, halfway down: at 40 x 20 that is (10, 10) in the red
    // half and (30, 10) in the blue square, which covers 25 to 35.
    const int x = p.width / 4, y = p.height / 2;
    EXPECT_EQ(p.pixel(x, y), 0xff0000ffu) << "the red half, opaque";
    EXPECT_EQ(p.pixel(p.width * 3 / 4, p.height / 2), 0x0000ffffu) << "the blue square";
    EXPECT_EQ(p.pixel(p.width - 1, 0), 0xffffffffu) << "white around it";
  }
  drawdt_close(d);
}

TEST_F(Api, RowsMayBeWiderThanThePicture) {
  drawdt_drawing *d = nullptr;
  ASSERT_EQ(drawdt_open_file(file(kSvg).c_str(), DRAWDT_DEFAULT, &d), DRAWDT_OK);
  // 160 bytes of pixels and 12 spare bytes make rows of 172. The fill value 0x5a shows later
  // whether the spare bytes were touched.
  const size_t stride = 40 * 4 + 12;
  std::vector<unsigned char> rgba(stride * 20, 0x5a);
  ASSERT_EQ(drawdt_render(d, rgba.data(), 40, 20, stride), DRAWDT_OK);
  EXPECT_EQ(rgba[stride * 10 + 4 * 5], 0xff) << "red of a pixel in row 10";
  EXPECT_EQ(rgba[stride * 10 + 40 * 4], 0x5a) << "the bytes past a row's pixels are left alone";
  // One byte less than a row of 40 pixels needs is refused.
  EXPECT_EQ(drawdt_render(d, rgba.data(), 40, 20, 40 * 4 - 1), DRAWDT_ERROR_ARGUMENT);
  drawdt_close(d);
}

TEST_F(Api, ClassicDrawingLeavesTheLastColumnAndRowWhite) {
  const std::string path = file(kBlack);
  for (int mode : {DRAWDT_DEFAULT, DRAWDT_CLASSIC}) {
    SCOPED_TRACE(mode);
    drawdt_drawing *d = nullptr;
    ASSERT_EQ(drawdt_open_file(path.c_str(), mode, &d), DRAWDT_OK);
    Picture p = render(d, 0, 0);
    // Only the classic mode leaves column 9 and row 9 white; the default fills all ten.
    const unsigned edge = mode == DRAWDT_CLASSIC ? 0xffffffffu : 0x000000ffu;
    EXPECT_EQ(p.pixel(0, 0), 0x000000ffu);
    EXPECT_EQ(p.pixel(9, 5), edge) << "the last column";
    EXPECT_EQ(p.pixel(5, 9), edge) << "the last row";
    drawdt_close(d);
  }
}

TEST_F(Api, ATransformPlacesAndScalesTheDrawing) {
  drawdt_drawing *d = nullptr;
  ASSERT_EQ(drawdt_open_file(file(kBlack).c_str(), DRAWDT_DEFAULT, &d), DRAWDT_OK);
  float left, top, right, bottom;
  drawdt_bounds(d, &left, &top, &right, &bottom);
  // Twice as big, its top left corner at (10, 5).
  const float transform[4] = {2, 2, 10 - 2 * left, 5 - 2 * top};
  // Starts as zeros, which black() takes for black, so the EXPECT_FALSE checks also prove that the
  // background is written and not just the shape.
  std::vector<unsigned char> rgba(64 * 32 * 4);
  ASSERT_EQ(drawdt_render_transform(d, rgba.data(), 64, 32, 0, transform), DRAWDT_OK) << drawdt_last_error();
  // Looks at the red byte alone, enough to tell black from white.
  auto black = [&](int x, int y) { return rgba[(size_t(y) * 64 + x) * 4] == 0; };
  // Ten units at scale 2 cover 20 pixels: columns 10 to 29 and rows 5 to 24. The points tested are
  // the two outermost corners and one pixel beyond each side.
  EXPECT_TRUE(black(10, 5));
  EXPECT_TRUE(black(29, 24));
  EXPECT_FALSE(black(9, 5));
  EXPECT_FALSE(black(10, 4));
  EXPECT_FALSE(black(30, 10));
  EXPECT_FALSE(black(15, 25));
  // A negative scale, which would mirror the drawing, is refused.
  const float flipped[4] = {-1, 1, 0, 0};
  EXPECT_EQ(drawdt_render_transform(d, rgba.data(), 64, 32, 0, flipped), DRAWDT_ERROR_ARGUMENT);
  drawdt_close(d);
}

TEST_F(Api, OpensFromMemoryAsFromAFile) {
  const std::string bytes = kSvg;
  drawdt_drawing *fromFile = nullptr, *fromMemory = nullptr;
  ASSERT_EQ(drawdt_open_file(file(bytes).c_str(), DRAWDT_DEFAULT, &fromFile), DRAWDT_OK);
  std::string copy = bytes;
  ASSERT_EQ(drawdt_open_memory(copy.data(), copy.size(), DRAWDT_DEFAULT, &fromMemory), DRAWDT_OK)
      << drawdt_last_error();
  copy.assign(copy.size(), 'x');  // the caller's bytes may go at once
  EXPECT_EQ(render(fromFile, 0, 0).rgba, render(fromMemory, 0, 0).rgba);
  drawdt_close(fromFile);
  drawdt_close(fromMemory);
}

TEST_F(Api, SavesEachFormatToMemoryAndFile) {
  drawdt_drawing *d = nullptr;
  ASSERT_EQ(drawdt_open_file(file(kSvg).c_str(), DRAWDT_DEFAULT, &d), DRAWDT_OK);
  struct Case {
    int format;
    std::string starts;
  } cases[] = {{DRAWDT_DR2D, "FORM"}, {DRAWDT_SVG, "<"}, {DRAWDT_PNG, "\x89PNG\r\n\x1a\n"}};
  // 80 x 0 is saved as 80 x 40. The two vector formats are also loaded again and drawn; PNG is
  // checked by its header only.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.format);
    void *bytes = nullptr;
    size_t size = 0;
    ASSERT_EQ(drawdt_save_memory(d, c.format, 80, 0, &bytes, &size), DRAWDT_OK) << drawdt_last_error();
    // Copied before the library's block is freed, as the checks below still need the bytes.
    const std::string saved(static_cast<char *>(bytes), size);
    drawdt_free(bytes);
    EXPECT_EQ(saved.substr(0, c.starts.size()), c.starts);
    // Saved to a file, the same bytes; loaded again, the same drawing.
    const std::string path = file("old content");
    ASSERT_EQ(drawdt_save(d, path.c_str(), c.format, 80, 0), DRAWDT_OK) << drawdt_last_error();
    EXPECT_EQ(read(path), saved);
    // The expected string is given its length of 8 because it holds zero bytes; 0x50 is 80 and
    // 0x28 is 40.
    if (c.format == DRAWDT_PNG) {
      // IHDR: width and height, big-endian, at byte 16.
      EXPECT_EQ(saved.substr(16, 8), std::string("\0\0\0\x50\0\0\0\x28", 8)) << "80 x 40";
      continue;
    }
    drawdt_drawing *again = nullptr;
    ASSERT_EQ(drawdt_open_memory(saved.data(), saved.size(), DRAWDT_DEFAULT, &again), DRAWDT_OK)
        << drawdt_last_error();
    Picture p = render(again, 80, 40);
    EXPECT_EQ(p.pixel(20, 20), 0xff0000ffu);
    EXPECT_EQ(p.pixel(60, 20), 0x0000ffffu);
    if (c.format == DRAWDT_DR2D) {
      int w = 0, h = 0;
      drawdt_pixel_size(again, &w, &h);
      EXPECT_EQ(w, 80) << "DR2D is laid out at the size it was saved at";
      EXPECT_EQ(h, 40);
    }
    drawdt_close(again);
  }
  drawdt_close(d);
}

TEST_F(Api, AFailedSaveLeavesTheFileAsItWas) {
  drawdt_drawing *d = nullptr;
  ASSERT_EQ(drawdt_open_file(file(kSvg).c_str(), DRAWDT_DEFAULT, &d), DRAWDT_OK);
  // The folder does not exist, so the file cannot be created; the message must name the path.
  EXPECT_EQ(drawdt_save(d, "/nonexistent-folder/x.dr2d", DRAWDT_DR2D, 0, 0), DRAWDT_ERROR_WRITE);
  EXPECT_NE(std::string(drawdt_last_error()).find("/nonexistent-folder/x.dr2d"), std::string::npos);
  const std::string kept = file("keep me");
  // An unknown format and a width of 40000 are turned down before the existing file is touched,
  // which the read below confirms.
  EXPECT_EQ(drawdt_save(d, kept.c_str(), 99, 0, 0), DRAWDT_ERROR_ARGUMENT);
  EXPECT_EQ(drawdt_save(d, kept.c_str(), DRAWDT_PNG, 40000, 10), DRAWDT_ERROR_ARGUMENT);
  EXPECT_EQ(read(kept), "keep me");
  drawdt_close(d);
}

TEST_F(Api, ErrorsAreCodesWithMessagesNamingTheInput) {
  struct Case {
    std::string content;  // empty: a file that does not exist
    int error;
  } cases[] = {
      {"", DRAWDT_ERROR_NOT_FOUND},
      {"just some text, no drawing\n", DRAWDT_ERROR_KIND},
  };
  for (const Case &c : cases) {
    const std::string path = c.content.empty() ? "/tmp/drawdt-api-no-such-file.svg" : file(c.content);
    SCOPED_TRACE(path);
    // Starts as a pointer that is not null, so the null check below proves that a failed open
    // clears it. It is never followed.
    drawdt_drawing *d = reinterpret_cast<drawdt_drawing *>(&cases);
    EXPECT_EQ(drawdt_open_file(path.c_str(), DRAWDT_DEFAULT, &d), c.error);
    EXPECT_EQ(d, nullptr);
    EXPECT_NE(std::string(drawdt_last_error()).find(path), std::string::npos) << drawdt_last_error();
    // The message holds the general words for the code as well as the path.
    EXPECT_NE(std::string(drawdt_last_error()).find(drawdt_strerror(c.error)), std::string::npos);
  }
  drawdt_drawing *d = nullptr;
  EXPECT_EQ(drawdt_open_file(nullptr, DRAWDT_DEFAULT, &d), DRAWDT_ERROR_ARGUMENT);
  EXPECT_EQ(drawdt_open_file(file(kSvg).c_str(), 7, &d), DRAWDT_ERROR_ARGUMENT);
  EXPECT_EQ(d, nullptr);
  EXPECT_EQ(drawdt_open_memory(nullptr, 10, DRAWDT_DEFAULT, &d), DRAWDT_ERROR_ARGUMENT);
  EXPECT_EQ(drawdt_open_memory("x", 1, DRAWDT_DEFAULT, nullptr), DRAWDT_ERROR_ARGUMENT);
  EXPECT_EQ(drawdt_render(nullptr, nullptr, 1, 1, 0), DRAWDT_ERROR_ARGUMENT);
  // Closing null must do nothing; getting past this line is the check.
  drawdt_close(nullptr);

  // Every code has words of its own.
  std::vector<std::string> words;
  // Walks the codes as consecutive numbers, so a code added after DRAWDT_ERROR_LIBRARY is not
  // covered until this end changes.
  for (int e = DRAWDT_OK; e <= DRAWDT_ERROR_LIBRARY; e++) words.push_back(drawdt_strerror(e));
  for (size_t i = 0; i < words.size(); i++)
    for (size_t j = i + 1; j < words.size(); j++) EXPECT_NE(words[i], words[j]);
  EXPECT_STREQ(drawdt_strerror(-1), "unknown error");
}

TEST_F(Api, TheClassLibrariesAreFoundBesideTheLibrary) {
  // Compared as text: another spelling of the same folder, such as one with a slash at the end,
  // would fail.
  EXPECT_EQ(std::string(drawdt_library_folder()), DRAWDT_BUILD_DIR);
}

TEST_F(Api, UsableFromC) {
  int w = 0, h = 0;
  unsigned char corner[4] = {};
  // The result is the number of the step that failed: 1 open, 2 size, 3 draw, 4 save, 5 fewer than
  // 12 bytes saved. The corner is the top left pixel, in the red half.
  EXPECT_EQ(drawdt_from_c(file(kSvg).c_str(), &w, &h, corner), 0) << drawdt_last_error();
  EXPECT_EQ(w, 40);
  EXPECT_EQ(h, 20);
  EXPECT_EQ(std::vector<unsigned char>(corner, corner + 4), (std::vector<unsigned char>{255, 0, 0, 255}));
}

// Two threads, each with a drawing of its own (one from a file, one from memory), open,
// draw and save at the same time, and get what one thread alone gets.
TEST_F(Api, TwoThreadsWithADrawingEach) {
  const std::string path = file(kSvg);
  const std::string black = kBlack;
  // Returns the pixels followed by the DR2D bytes, or an error text, so that the main thread does
  // the comparing. Both threads share path and black, which nobody changes.
  auto work = [&](bool memory) {
    drawdt_drawing *d = nullptr;
    int opened = memory ? drawdt_open_memory(black.data(), black.size(), DRAWDT_DEFAULT, &d)
                        : drawdt_open_file(path.c_str(), DRAWDT_DEFAULT, &d);
    if (opened != DRAWDT_OK) return std::string("open failed: ") + drawdt_last_error();
    std::vector<unsigned char> rgba(64 * 48 * 4);
    std::string result;
    for (int i = 0; i < 20; i++) {
      if (drawdt_render(d, rgba.data(), 64, 48, 0) != DRAWDT_OK) return std::string(drawdt_last_error());
      void *bytes = nullptr;
      size_t size = 0;
      if (drawdt_save_memory(d, DRAWDT_DR2D, 64, 48, &bytes, &size) != DRAWDT_OK) return std::string("save failed");
      std::string now(reinterpret_cast<char *>(rgba.data()), rgba.size());
      now.append(static_cast<char *>(bytes), size);
      drawdt_free(bytes);
      // From the second round on, each result must match the one before it, byte for byte.
      if (i > 0 && now != result) return std::string("a different picture on round ") + std::to_string(i);
      result = now;
    }
    drawdt_close(d);
    return result;
  };
  // The reference results are made before either thread starts.
  const std::string aloneFile = work(false), aloneMemory = work(true);
  std::string inFile, inMemory;
  std::thread a([&] { inFile = work(false); });
  std::thread b([&] { inMemory = work(true); });
  a.join();
  b.join();
  // More than the 12288 bytes of pixels, so this is a result and not an error text that might also
  // match.
  EXPECT_GT(aloneFile.size(), 64u * 48 * 4) << aloneFile;
  // EXPECT_TRUE keeps the binary data out of the test log; the first 80 bytes are enough to show
  // an error text.
  EXPECT_TRUE(inFile == aloneFile) << inFile.substr(0, 80);
  EXPECT_TRUE(inMemory == aloneMemory) << inMemory.substr(0, 80);
  // The two drawings must differ, or a mix-up between the threads would go unnoticed.
  EXPECT_NE(aloneFile, aloneMemory);
}

// Errors are kept per thread: a failure in one thread does not change another's message.
TEST_F(Api, EachThreadKeepsItsOwnMessage) {
  drawdt_drawing *d = nullptr;
  EXPECT_EQ(drawdt_open_file("/tmp/drawdt-api-first-missing", DRAWDT_DEFAULT, &d), DRAWDT_ERROR_NOT_FOUND);
  // Joined before the message is read, so the second failure has certainly happened; a shared
  // message would now name the second path.
  std::thread([] {
    drawdt_drawing *other = nullptr;
    drawdt_open_file("/tmp/drawdt-api-second-missing", DRAWDT_DEFAULT, &other);
  }).join();
  EXPECT_NE(std::string(drawdt_last_error()).find("first-missing"), std::string::npos) << drawdt_last_error();
}

}  // namespace
