// The palette of a drawing: lookups compare red, green and blue only, the highest
// matching entry wins, and no more than 256 colours are kept; a faithful drawing's palette
// holds up to 65535. A classic palette needs no memory of its own (no base, no pool).
#include <gtest/gtest.h>
#include <cstring>
#include <random>
#include "drawing.h"
#include "drawing_fakes.h"

namespace {

TEST(Palette, LookupAndInsert) {
  DrawingData data = {};
  EXPECT_EQ(findcolour(&data, 0x000000), -1);
  EXPECT_EQ(addcolour(nullptr, &data, 0x00102030), 0);
  EXPECT_EQ(data.dd_NumColours, 1);
  EXPECT_EQ(addcolour(nullptr, &data, 0xff102030), 0) << "the top byte is no part of the colour";
  EXPECT_EQ(data.dd_NumColours, 1);
  EXPECT_EQ(addcolour(nullptr, &data, 0x00ffffff), 1);
  EXPECT_EQ(std::memcmp(data.dd_Palette[1], "\xff\xff\xff", 3), 0);
  EXPECT_EQ(findcolour(&data, 0xff000000), -1);
}

TEST(Palette, HighestMatchingIndexWins) {
  DrawingData data = {};
  data.dd_NumColours = 3;
  std::memcpy(data.dd_Palette[0], "\x01\x02\x03", 3);
  std::memcpy(data.dd_Palette[2], "\x01\x02\x03", 3);
  EXPECT_EQ(findcolour(&data, 0x010203), 2);
  EXPECT_EQ(addcolour(nullptr, &data, 0x010203), 2);
}

TEST(Palette, KeepsAtMost256Colours) {
  DrawingData data = {};
  for (ULONG i = 0; i < 256; i++) ASSERT_EQ(addcolour(nullptr, &data, i * 0x010101u), (LONG)i);
  EXPECT_EQ(addcolour(nullptr, &data, 0x123456), -1);
  EXPECT_EQ(data.dd_NumColours, 256);
  EXPECT_EQ(findcolour(&data, 0x123456), -1);
  EXPECT_EQ(addcolour(nullptr, &data, 0x050505), 5);
}

// Distinct colours 0x000000, 0x000007, 0x00000E, ... in steps of 7.
ULONG colour(ULONG i) { return i * 7; }

TEST(Palette, FaithfulKeepsUpTo65535ColoursAndFindsEachAtItsIndex) {
  drawing_test::FakeSystem sys;
  DrawingData data = {};
  data.dd_Faithful = TRUE;
  data.dd_Pool = sys.pool();
  for (ULONG i = 0; i < 65535; i++) ASSERT_EQ(addcolour(&sys.base, &data, colour(i) | 0xFF000000u), (LONG)i) << i;
  EXPECT_EQ(data.dd_NumColours, 65535);
  EXPECT_EQ(saved_colours(&data), 65535);
  EXPECT_EQ(addcolour(&sys.base, &data, colour(65535)), -1) << "no room left";
  EXPECT_EQ(data.dd_NumColours, 65535);
  for (ULONG i : {0u, 255u, 256u, 257u, 40000u, 65534u}) {
    EXPECT_EQ(findcolour(&data, colour(i)), (LONG)i) << i;
    EXPECT_EQ(addcolour(&sys.base, &data, colour(i)), (LONG)i) << i;
    const UBYTE *e = palette_entry(&data, (LONG)i);
    EXPECT_EQ((ULONG)e[0] << 16 | (ULONG)e[1] << 8 | e[2], colour(i)) << i;
  }
  EXPECT_EQ(findcolour(&data, colour(65535)), -1);

  // The same object saved the platform's way uses the first 256 entries only.
  data.dd_Faithful = FALSE;
  EXPECT_EQ(saved_colours(&data), 256);
  EXPECT_EQ(findcolour(&data, colour(255)), 255);
  EXPECT_EQ(findcolour(&data, colour(256)), -1);
  EXPECT_EQ(addcolour(&sys.base, &data, 0x123456), -1);
}

TEST(Palette, FaithfulLookupsKeepTheHighestIndexOfEntriesMadeBeforeIt) {
  drawing_test::FakeSystem sys;
  DrawingData data = {};
  data.dd_Pool = sys.pool();
  data.dd_NumColours = 3;
  std::memcpy(data.dd_Palette[0], "\x01\x02\x03", 3);
  std::memcpy(data.dd_Palette[2], "\x01\x02\x03", 3);
  data.dd_Faithful = TRUE;
  EXPECT_EQ(addcolour(&sys.base, &data, 0x040506), 3);
  EXPECT_EQ(findcolour(&data, 0x010203), 2);
  EXPECT_EQ(findcolour(&data, 0), 1);
}

TEST(Palette, ColoursWithoutRoomAreSavedAsTheNearestAndCountedOnce) {
  struct Case {
    const char *what;
    BOOL faithful;
    ULONG colours;  // white, then 0x000001, 0x000002, ...
  } cases[] = {{"classic", FALSE, 256}, {"faithful", TRUE, 65535}};
  for (const Case &c : cases) {
    drawing_test::FakeSystem sys;
    DrawingData data = {};
    data.dd_Faithful = c.faithful;
    data.dd_Pool = sys.pool();
    addcolour(&sys.base, &data, 0xFFFFFF);
    for (ULONG i = 1; i < c.colours; i++) addcolour(&sys.base, &data, i);
    ASSERT_EQ(addcolour(&sys.base, &data, 0xFFFFF0), -1) << c.what;
    EXPECT_EQ(saved_colour_index(&sys.base, &data, 5), 5) << c.what;
    EXPECT_EQ(saved_colour_index(&sys.base, &data, 0xFFFFF0), 0) << c.what;
    EXPECT_EQ(saved_colour_index(&sys.base, &data, 0xFFFFFFF0), 0) << c.what << ": the same colour";
    EXPECT_EQ(saved_colour_index(&sys.base, &data, 0xF0F0F0), 0) << c.what;
    // 0x000001 and 0x000100 are as near: the lower index.
    EXPECT_EQ(saved_colour_index(&sys.base, &data, 0x010000), 1) << c.what;
    EXPECT_EQ(data.dd_NumApproximated, 3u) << c.what << ": distinct colours, each once";
    forget_approximations(&sys.base, &data);
    EXPECT_EQ(data.dd_NumApproximated, 3u) << c.what << ": the count stays for OM_GET";
    EXPECT_EQ(data.dd_Approximated.cm_Size, 0u) << c.what;
  }
}

// Large palettes are searched by cells of colours: the answer is the nearest entry all the
// same (the lowest index of equals), wherever the colour lies, palettes clustered or spread.
TEST(Palette, TheNearestColourOfALargePaletteIsTheNearestOfAll) {
  std::mt19937 random(2026);
  for (ULONG spread : {0xFFu, 0x3Fu}) {  // all over, or all in one corner
    drawing_test::FakeSystem sys;
    DrawingData data = {};
    data.dd_Faithful = TRUE;
    data.dd_Pool = sys.pool();
    std::vector<ULONG> palette;
    while (palette.size() < 5000) {
      const ULONG c = (random() & spread) << 16 | (random() & spread) << 8 | (random() & spread);
      if (addcolour(&sys.base, &data, c) == (LONG)palette.size()) palette.push_back(c);
    }
    for (int q = 0; q < 3000; q++) {
      const ULONG c = random() & 0xFFFFFF;
      if (findcolour(&data, c) >= 0) continue;
      LONG want = -1;
      long want_distance = 0;
      for (size_t i = 0; i < palette.size(); i++) {
        const long dr = long(palette[i] >> 16) - long(c >> 16), dg = long(palette[i] >> 8 & 0xFF) - long(c >> 8 & 0xFF),
                   db = long(palette[i] & 0xFF) - long(c & 0xFF);
        const long d = dr * dr + dg * dg + db * db;
        if (want < 0 || d < want_distance) want = LONG(i), want_distance = d;
      }
      ASSERT_EQ(saved_colour_index(&sys.base, &data, c), want) << std::hex << c;
    }
    forget_approximations(&sys.base, &data);
    EXPECT_EQ(data.dd_NearCells, nullptr) << "the grid goes with the save";
  }
}

}  // namespace
