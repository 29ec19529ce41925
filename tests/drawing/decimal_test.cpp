// Decimal text of floats: shortest, and read back as the same float.
#include <gtest/gtest.h>
#include <charconv>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include "decimal.h"

namespace {

std::string text_of(float v) {
  char buf[DECIMAL_MAX];
  const int n = format_decimal(buf, v);
  EXPECT_EQ(n, (int)std::strlen(buf));
  EXPECT_LT(n, (int)DECIMAL_MAX);
  return buf;
}

uint32_t bits(float f) {
  uint32_t b;
  std::memcpy(&b, &f, 4);
  return b;
}

// Significant digits of a decimal text: digits of the mantissa without leading zeros or
// trailing zeros of the fraction.
int significant(const std::string &s) {
  std::string m = s.substr(0, s.find_first_of("eE"));
  m.erase(std::remove(m.begin(), m.end(), '-'), m.end());
  const auto dot = m.find('.');
  std::string digits = m;
  digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
  digits.erase(0, digits.find_first_not_of('0'));
  if (dot == std::string::npos) digits.erase(digits.find_last_not_of('0') + 1);  // 1200: 2 digits
  else digits.erase(digits.find_last_not_of('0') + 1);
  return (int)digits.size();
}

}  // namespace

TEST(Decimal, WritesTheShortestPlainOrExponentText) {
  struct Case {
    float value;
    const char *text;
  } cases[] = {
      {0.0f, "0"},          {-0.0f, "-0"},          {1.0f, "1"},
      {-2.5f, "-2.5"},      {0.1f, "0.1"},          {123.456f, "123.456"},
      {1200.0f, "1200"},    {0.001f, "0.001"},      {1.5e-7f, "1.5e-7"},
      {1e20f, "1e20"},      {16777216.0f, "16777216"}, {16777217.0f, "16777216"},
      {FLT_MAX, "3.4028235e38"}, {-FLT_MAX, "-3.4028235e38"}, {FLT_MIN, "1.1754944e-38"},
      {1e-45f, "1e-45"},    {0.3f, "0.3"},          {2.0f / 3.0f, "0.6666667"},
      {100000.0f, "100000"}, {1e-5f, "0.00001"},
  };
  for (const Case &c : cases) EXPECT_EQ(text_of(c.value), c.text) << c.text;
}

TEST(Decimal, NumbersWithoutDecimalFormAreWrittenAsTheirNearestNumber) {
  EXPECT_EQ(text_of(NAN), "0");
  EXPECT_EQ(text_of(INFINITY), "3.4028235e38");
  EXPECT_EQ(text_of(-INFINITY), "-3.4028235e38");
}

// Floats from every binade: each text reads back as the same float and has no more
// significant digits than the shortest text the C++ library gives.
TEST(Decimal, EveryTextReadsBackAndIsShortest) {
  std::mt19937 random(12345);
  int longer = 0;
  for (int i = 0; i < 300000; i++) {
    uint32_t b = random();
    if ((b & 0x7f800000u) == 0x7f800000u) continue;  // NaN and infinities: above
    float f;
    std::memcpy(&f, &b, 4);
    const std::string s = text_of(f);
    const float back = std::strtof(s.c_str(), nullptr);
    ASSERT_EQ(bits(back), bits(f)) << s;
    char ref[32];
    const auto r = std::to_chars(ref, ref + sizeof ref, f);
    const int want = significant(std::string(ref, r.ptr));
    ASSERT_LE(significant(s), want + 1) << s << " vs " << std::string(ref, r.ptr);
    if (significant(s) > want) longer++;
  }
  // The safety margin may cost a digit only where a shorter decimal lies within a hair of
  // the rounding interval's edge.
  EXPECT_LE(longer, 3);
}

namespace {

std::string plain_of(float v) {
  char buf[PLAIN_DECIMAL_MAX];
  const int n = format_plain_decimal(buf, v);
  EXPECT_EQ(n, (int)std::strlen(buf));
  EXPECT_LT(n, (int)PLAIN_DECIMAL_MAX);
  return buf;
}

}  // namespace

TEST(Decimal, PlainTextHasTheSameDigitsWithoutAnExponent) {
  struct Case {
    float value;
    const char *text;
  } cases[] = {
      {0.0f, "0"},
      {117.7f, "117.7"},
      {3e9f, "3000000000"},
      {1e20f, "100000000000000000000"},
      {1.5e-7f, "0.00000015"},
      {-2.5e-3f, "-0.0025"},
      {-FLT_MAX, "-340282350000000000000000000000000000000"},
      {1e-45f, "0.000000000000000000000000000000000000000000001"},
      {FLT_MIN, "0.000000000000000000000000000000000000011754944"},
      {INFINITY, "340282350000000000000000000000000000000"},
      {NAN, "0"},
  };
  for (const Case &c : cases) EXPECT_EQ(plain_of(c.value), c.text) << c.text;
}

// Read back by strtof, and by atof then rounded to float as some length parsers do, every
// plain text gives the same float.
TEST(Decimal, EveryPlainTextReadsBack) {
  std::mt19937 random(54321);
  for (int i = 0; i < 300000; i++) {
    uint32_t b = random();
    if ((b & 0x7f800000u) == 0x7f800000u) continue;
    float f;
    std::memcpy(&f, &b, 4);
    const std::string s = plain_of(f);
    ASSERT_EQ(s.find_first_of("eE"), std::string::npos) << s;
    ASSERT_EQ(bits(std::strtof(s.c_str(), nullptr)), bits(f)) << s;
    ASSERT_EQ(bits((float)std::atof(s.c_str())), bits(f)) << s;
  }
}
