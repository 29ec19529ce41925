// Value syntax: colours, numbers, lengths.
#include <gtest/gtest.h>
#include <cmath>
#include "front/colour.h"
#include "front/text.h"

using namespace front;

namespace {

// Channels clamp and round: rgb(300,-5,0) gives ff0000, and 50% of 255 is 127.5, which becomes
// 0x80. Short hex doubles each digit, so the 8 in #0f08 is 0x88, and a hue of -120 wraps to 240,
// blue.
TEST(Colours, EveryForm) {
  struct Case {
    const char *text;
    uint32_t rgb;
    float alpha;
  } cases[] = {
      {"#f00", 0xff0000, 1},         {"#FfA500", 0xffa500, 1},        {"#0f08", 0x00ff00, 0x88 / 255.0f},
      {"#00ff0080", 0x00ff00, 0x80 / 255.0f},
      {"rgb(255, 0, 10)", 0xff000a, 1}, {"rgb(100%,50%,0%)", 0xff8000, 1}, {"rgb(300,-5,0)", 0xff0000, 1},
      {"rgba(0,0,255,0.5)", 0x0000ff, 0.5f}, {"rgb(0 0 255 / 25%)", 0x0000ff, 0.25f},
      {"hsl(120, 100%, 50%)", 0x00ff00, 1}, {"hsl(0,100%,25%)", 0x800000, 1}, {"hsl(-120deg 100% 50%)", 0x0000ff, 1},
      {"hsla(240,100%,50%,0.5)", 0x0000ff, 0.5f}, {"hsl(0, 0%, 100%)", 0xffffff, 1},
      {"red", 0xff0000, 1},          {"CornflowerBlue", 0x6495ed, 1}, {"rebeccapurple", 0x663399, 1},
      {" yellowgreen ", 0x9acd32, 1}, {"transparent", 0, 0},
  };
  for (const Case &c : cases) {
    Colour out;
    // A failed parse ends the whole test, so later cases do not run; the checks below let the loop
    // go on.
    ASSERT_TRUE(parse_colour(c.text, out)) << c.text;
    EXPECT_EQ(out.rgb, c.rgb) << c.text;
    EXPECT_NEAR(out.alpha, c.alpha, 1e-6) << c.text;
    EXPECT_FALSE(out.current) << c.text;
  }
  // Only the flag is checked here; rgb and alpha are left open for this keyword.
  Colour current;
  ASSERT_TRUE(parse_colour("currentcolor", current));
  EXPECT_TRUE(current.current);
  for (const char *bad : {"", "#", "#12", "#12345", "#ggg", "rgb(1,2)", "rgb(1,2,3", "notacolour", "hsl()",
                          "rgb(1,2,3,4,5)"}) {
    Colour out;
    EXPECT_FALSE(parse_colour(bad, out)) << bad;
  }
}

// Out-of-range exponents differ by direction: 1e-400 underflows to an accepted 0, while 1e400 is
// refused.
TEST(Numbers, TheSvgGrammar) {
  struct Case {
    const char *text;
    bool ok;
    double value;
  } cases[] = {
      {"0", true, 0},        {"007", true, 7},       {"-1.5", true, -1.5}, {"+2", true, 2},
      {".5", true, 0.5},     {"1.", true, 1},        {"1e3", true, 1000},  {"1E-2", true, 0.01},
      {"-.5e+1", true, -5},  {" 3 ", true, 3},       {"1e-400", true, 0},  {"1e400", false, 0},
      {"", false, 0},        {".", false, 0},        {"-", false, 0},      {"1e", false, 0},
      {"1x", false, 0},      {"0x10", false, 0},     {"inf", false, 0},    {"nan", false, 0},
  };
  for (const Case &c : cases) {
    // No case expects -99, so a success that leaves v unwritten fails the value check.
    double v = -99;
    EXPECT_EQ(parse_number(c.text, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    }
  }
  // Numbers that touch: "1.5.5" is 1.5 and .5; "1-2" is 1 and -2.
  Scanner scan("1.5.5-2e1em");
  double a, b, c;
  // The && keeps the reads in order, each starting where the last stopped. The third takes -2e1,
  // and the next e stays unread because no exponent digits follow it.
  ASSERT_TRUE(scan.number(a) && scan.number(b) && scan.number(c));
  EXPECT_DOUBLE_EQ(a, 1.5);
  EXPECT_DOUBLE_EQ(b, 0.5);
  EXPECT_DOUBLE_EQ(c, -20);
  EXPECT_EQ(scan.s.substr(scan.i), "em");
}

TEST(Lengths, UnitsAt96PerInch) {
  struct Case {
    const char *text;
    double user;
  } cases[] = {
      {"10", 10}, {"10px", 10}, {"72pt", 96}, {"1pc", 16}, {"25.4mm", 96}, {"2.54cm", 96}, {"1in", 96},
      {"2em", 32}, {"2ex", 16}, {"50%", 25}, {"1e1PX", 10},
  };
  for (const Case &c : cases) {
    Length l;
    ASSERT_TRUE(parse_length(c.text, l)) << c.text;
    // The 50 is what percentages are taken of, so 50% gives 25. With no font size passed, 2em
    // gives 32 and 2ex gives 16.
    EXPECT_NEAR(user_units(l, 50), c.user, 1e-9) << c.text;
  }
  for (const char *bad : {"", "px", "10 px", "10furlongs", "1e999"}) {
    Length l;
    EXPECT_FALSE(parse_length(bad, l)) << bad;
  }
}

}  // namespace
