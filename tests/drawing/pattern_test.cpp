// Patterns: a tile drawn once and repeated by the faithful walker into a real smooth bitmap
// of the host, passed over by the platform's walker, and saved as SVG and DR2D.
#include <gtest/gtest.h>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <host/host.h>
#include <interfaces/graphics.h>
#include "drawing_dr2d.h"
#include "drawing_fakes.h"
#include "pixels.h"

using drawing_test::fake_class;
using drawing_test::FakeSystem;
using drawing_test::Pixels;
using drawing_test::TestDrawing;
using drawing_test::NONE;
using drawing_test::RED;
using drawing_test::BLUE;
using drawing_test::GREEN;
using drawing_test::WHITE;
using drawing_test::bits;
using drawing_test::square;
using drawing_test::save_svg_of;
using drawing_test::save_dr2d;

namespace {

// A pattern's first records: the head and its geometry (the tile, then the transform).
void begin_pattern(TestDrawing &d, ULONG head, std::initializer_list<float> geometry) {
  d.attr(DDTAT_PATTERN, head, 0);
  const float *v = geometry.begin();
  for (size_t i = 0; i + 1 < geometry.size(); i += 2) d.attr(DDTAT_PATTERNGEOMETRY, bits(v[i]), bits(v[i + 1]));
}

// A tile of 10 x 10 units at (x, y) whose left half is red; the right half is clear.
void half_red(TestDrawing &d, ULONG head, float x, float y, std::initializer_list<float> transform = {1, 0, 0, 1, 0, 0}) {
  std::vector<float> g = {x, y, 10, 10};
  g.insert(g.end(), transform.begin(), transform.end());
  d.attr(DDTAT_PATTERN, head, 0);
  for (size_t i = 0; i + 1 < g.size(); i += 2) d.attr(DDTAT_PATTERNGEOMETRY, bits(g[i]), bits(g[i + 1]));
  d.colours(NONE, RED);
  square(d, x, y, x + 5, y + 10);
  d.attr(DDTAT_PATTERNEND, 0, 0);
}

}  // namespace

TEST(PatternPixels, TheTileRepeatsAcrossTheShapeClearWhereItDrawsNothing) {
  struct Case {
    const char *what;
    float x, y;
    std::initializer_list<float> transform;
    int red_x, clear_x, y_at;  // a pixel inside a red half and one inside a clear half
  };
  const Case cases[] = {
      {"at the origin", 0, 0, {1, 0, 0, 1, 0, 0}, 42, 47, 50},
      {"the tile's corner moved", 3, 0, {1, 0, 0, 1, 0, 0}, 45, 50, 50},
      {"the pattern's transform: twice as large", 0, 0, {2, 0, 0, 2, 0, 0}, 45, 55, 50},
      {"the pattern's transform: moved", 0, 0, {1, 0, 0, 1, 5, 0}, 47, 52, 50},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Pixels p;
    p.d.colours(NONE, GREEN);  // the colour that stands for the pattern
    half_red(p.d, 0, c.x, c.y, c.transform);
    square(p.d, 20, 20, 80, 80);
    p.draw();
    EXPECT_EQ(p.rgb(c.red_x, c.y_at), RED);
    EXPECT_EQ(p.rgb(c.clear_x, c.y_at), WHITE) << "the paper shows through";
    EXPECT_EQ(p.rgb(10, 50), WHITE) << "outside the shape";
  }
}

TEST(PatternPixels, PatternsPaintOutlinesNestAndEndWithTheNextColourRecord) {
  Pixels p;
  // An outline 10 units wide painted by the pattern; the fill blue.
  p.d.attr(DDTAT_LINEWIDTH, bits(10), 0).colours(GREEN, BLUE);
  half_red(p.d, DDTGF_OUTLINE, 0, 0);
  square(p.d, 20, 20, 80, 80);
  // Content of its own is no part of what is in force outside: the fill stays blue, the
  // width 10 below.
  p.d.colours(NONE, GREEN);
  begin_pattern(p.d, 0, {0, 0, 20, 20});
  p.d.colours(NONE, GREEN);
  half_red(p.d, 0, 0, 0);  // the content filled by a pattern of its own
  square(p.d, 0, 0, 20, 20);
  p.d.attr(DDTAT_PATTERNEND, 0, 0);
  square(p.d, 0, 90, 100, 100);
  p.draw();
  EXPECT_EQ(p.rgb(22, 42), RED) << "the outline's left edge, in a red half";
  EXPECT_EQ(p.rgb(22, 47), RED);
  EXPECT_EQ(p.rgb(50, 50), BLUE) << "the fill in its colour";
  EXPECT_EQ(p.rgb(2, 95), RED) << "the nested pattern";
  EXPECT_EQ(p.rgb(7, 95), WHITE);
}

TEST(PatternPixels, ThePlatformsDrawingPassesThePatternOverAndDrawsItsColour) {
  Pixels p(false);
  p.d.colours(NONE, GREEN);
  half_red(p.d, 0, 0, 0);
  square(p.d, 20, 20, 80, 80);
  p.draw();
  EXPECT_EQ(p.rgb(42, 50), GREEN);
  EXPECT_EQ(p.rgb(2, 2), WHITE) << "the tile's content is not drawn";
}

// The area filled in each colour by a saved DR2D file: each CPLY's polygons (by parity, as
// DR2D fills) in the fill colour of the ATTR before it.
std::map<ULONG, double> filled_areas(const drawing_test::SavedFile &f) {
  std::map<ULONG, double> areas;
  const drawing_test::SavedChunk *cmap = f.find("CMAP");
  ULONG fill = NONE;
  for (const drawing_test::SavedChunk &c : f.chunks) {
    if (c.id == "ATTR") {
      const Dr2dAttr a = decode_attr(c.data.data(), ULONG(c.data.size()));
      fill = a.FillType == 1 ? cmap_colour(cmap->data.data(), ULONG(cmap->data.size()), a.FillValue) & 0xFFFFFF : NONE;
    }
    if (c.id != "CPLY" || fill == NONE) continue;
    const ULONG size = ULONG(c.data.size());
    std::vector<std::vector<Dr2dEntry>> polygons(1);
    for (ULONG i = 0, n = poly_count(c.data.data(), size); i < n; i++) {
      const Dr2dEntry e = poly_entry(c.data.data(), size, i);
      if (e.indicator) polygons.emplace_back();
      else polygons.back().push_back(e);
    }
    double area = 0;
    for (const auto &p : polygons)
      for (size_t i = 0; i < p.size(); i++) {
        const Dr2dEntry &a = p[i], &b = p[(i + 1) % p.size()];
        area += (double(a.x) * b.y - double(b.x) * a.y) / 2;
      }
    areas[fill] += std::fabs(area);
  }
  return areas;
}

TEST(PatternSave, SvgWritesAPatternElementAndDr2dItsTilesCutToTheShape) {
  FakeSystem sys;
  TestDrawing d{{0, 0, 100, 100}, {0, 0, 100, 100}};
  d.data.dd_Faithful = TRUE;
  d.colours(NONE, GREEN);
  half_red(d, 0, 0, 0, {2, 0, 0, 2, 1, 0});
  square(d, 20, 20, 80, 80);
  d.colours(NONE, BLUE);
  square(d, 0, 0, 10, 10);
  ASSERT_EQ(save_svg_of(sys, d), 1u);
  EXPECT_NE(sys.written.find("<pattern id=\"p1\" patternUnits=\"userSpaceOnUse\" x=\"0\" y=\"0\" width=\"10\" "
                             "height=\"10\" patternTransform=\"matrix(2 0 0 2 1 0)\">\n"
                             "<path fill=\"#ff0000\" fill-rule=\"evenodd\" stroke=\"none\" stroke-width=\"1\" "
                             "d=\"M 0 0 L 5 0 L 5 10 L 0 10 Z\"/>\n</pattern>\n<path fill=\"url(#p1)\""),
            std::string::npos)
      << sys.written;
  EXPECT_NE(sys.written.find("<path fill=\"#0000ff\""), std::string::npos) << "the colour record ends the pattern";

  // DR2D: the tiles are 20 units wide from x = 1, red from 1 to 11 in each; within the
  // square (20 to 80) that is three red strips 10 wide and 60 high.
  FakeSystem dr2d;
  ASSERT_EQ(save_dr2d(dr2d, d), 1u);
  const std::map<ULONG, double> areas = filled_areas(drawing_test::decode_saved(dr2d.file));
  ASSERT_TRUE(areas.count(RED));
  EXPECT_NEAR(areas.at(RED), 3 * 10 * 60, 1.0);
  EXPECT_FALSE(areas.count(GREEN)) << "the stand-in colour is not saved where the tiles are";
  EXPECT_NEAR(areas.at(BLUE), 100, 0.5);
  IPTR text = 0;
  opGet get = {OM_GET, DDTA_Approximated, &text};
  ASSERT_EQ(getattr(fake_class(), d.object(), &get), 1u);
  EXPECT_EQ(text, 0u) << reinterpret_cast<const char *>(text);
}

TEST(PatternSave, Dr2dTakesTheStandInColourPastTheTileBound) {
  // Tiles a thousandth of a unit wide: millions over the square.
  TestDrawing d{{0, 0, 100, 100}, {0, 0, 100, 100}};
  d.data.dd_Faithful = TRUE;
  d.colours(NONE, GREEN);
  half_red(d, 0, 0, 0, {0.0001f, 0, 0, 0.0001f, 0, 0});
  square(d, 20, 20, 80, 80);
  FakeSystem dr2d;
  ASSERT_EQ(save_dr2d(dr2d, d), 1u);
  const std::map<ULONG, double> areas = filled_areas(drawing_test::decode_saved(dr2d.file));
  EXPECT_NEAR(areas.at(GREEN), 3600, 0.5);
  EXPECT_FALSE(areas.count(RED));
  IPTR text = 0;
  opGet get = {OM_GET, DDTA_Approximated, &text};
  ASSERT_EQ(getattr(fake_class(), d.object(), &get), 1u);
  ASSERT_NE(text, 0u);
  EXPECT_STREQ(reinterpret_cast<const char *>(text), "1 pattern as its average colour");
}
