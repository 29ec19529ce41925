// The palette of a drawing: lookups compare red, green and blue only, the highest
// matching entry wins, and no more than 256 colours are kept.
#include <gtest/gtest.h>
#include <cstring>
#include "drawing.h"

namespace {

TEST(Palette, LookupAndInsert) {
  DrawingData data = {};
  EXPECT_EQ(findcolour(&data, 0x000000), -1);
  EXPECT_EQ(addcolour(&data, 0x00102030), 0);
  EXPECT_EQ(data.dd_NumColours, 1);
  EXPECT_EQ(addcolour(&data, 0xff102030), 0) << "the top byte is no part of the colour";
  EXPECT_EQ(data.dd_NumColours, 1);
  EXPECT_EQ(addcolour(&data, 0x00ffffff), 1);
  EXPECT_EQ(std::memcmp(data.dd_Palette[1], "\xff\xff\xff", 3), 0);
  EXPECT_EQ(findcolour(&data, 0xff000000), -1);
}

TEST(Palette, HighestMatchingIndexWins) {
  DrawingData data = {};
  data.dd_NumColours = 3;
  std::memcpy(data.dd_Palette[0], "\x01\x02\x03", 3);
  std::memcpy(data.dd_Palette[2], "\x01\x02\x03", 3);
  EXPECT_EQ(findcolour(&data, 0x010203), 2);
  EXPECT_EQ(addcolour(&data, 0x010203), 2);
}

TEST(Palette, KeepsAtMost256Colours) {
  DrawingData data = {};
  for (ULONG i = 0; i < 256; i++) ASSERT_EQ(addcolour(&data, i * 0x010101u), (LONG)i);
  EXPECT_EQ(addcolour(&data, 0x123456), -1);
  EXPECT_EQ(data.dd_NumColours, 256);
  EXPECT_EQ(findcolour(&data, 0x123456), -1);
  EXPECT_EQ(addcolour(&data, 0x050505), 5);
}

}  // namespace
