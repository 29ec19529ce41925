// Clip paths and masks: drawn as masked layers by the faithful walker into a real smooth
// bitmap of the host, passed over by the platform's walker, and saved as SVG and DR2D.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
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
using drawing_test::BLACK;
using drawing_test::square;
using drawing_test::save_dr2d;

namespace {

// A clip group's head: its shapes, squares given as x0, y0, x1, y1, filled by rule.
void clip(TestDrawing &d, std::initializer_list<std::array<float, 4>> squares, ULONG rule = DDTFR_NONZERO) {
  // The head opens a group but doesn't end it: each call needs its own DDTAT_GROUPEND after the
  // content, as DDTAT_CLIPPATHEND ends just the list of shapes.
  d.colours(NONE, NONE).attr(DDTAT_CLIPPATH, 0, 0).attr(DDTAT_FILLRULE, rule, 0);
  for (const auto &s : squares) square(d, s[0], s[1], s[2], s[3]);
  d.attr(DDTAT_CLIPPATHEND, 0, 0);
}

}  // namespace

TEST(ClipPixels, ContentShowsOnlyWhereTheClipIsFilled) {
  struct Case {
    const char *what;
    void (*head)(TestDrawing &);
    int groups;  // ends after the content
    // The bitmap starts white and the content is one black square over all of it, so 0 means the
    // clip let the content through and 255 that it held it back.
    int at_15, at_35, at_75;  // grey at (x, 50)
  } cases[] = {
      {"one square", [](TestDrawing &d) { clip(d, {{30, 0, 60, 100}}); }, 1, 255, 0, 255},
      {"two shapes together", [](TestDrawing &d) { clip(d, {{10, 0, 20, 100}, {30, 0, 40, 100}}); }, 1, 0, 0, 255},
      {"even-odd keeps a hole open",
       [](TestDrawing &d) {
         d.colours(NONE, NONE).attr(DDTAT_CLIPPATH, 0, 0).attr(DDTAT_FILLRULE, DDTFR_EVENODD, 0);
         // No end() follows this outline, so the inner one joins the same shape. Both run the same
         // way round: at x = 35 the winding count is 2, which even-odd leaves open and nonzero
         // would fill.
         d.move(0, 0).line(100, 0).line(100, 100).line(0, 100).close();
         d.move(30, 0).line(40, 0).line(40, 100).line(30, 100).close().end();
         d.attr(DDTAT_CLIPPATHEND, 0, 0);
       },
       1, 0, 255, 0},
      {"nested clips intersect",
       [](TestDrawing &d) {
         // The squares share x from 30 to 40, so 35 comes out black while 15 lies in the first
         // alone and 75 in the second alone.
         clip(d, {{0, 0, 40, 100}});
         clip(d, {{30, 0, 100, 100}});
       },
       2, 255, 0, 255},
      {"a clip of no shapes lets nothing through", [](TestDrawing &d) { clip(d, {}); }, 1, 255, 255, 255},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Pixels p;
    c.head(p.d);
    p.d.colours(NONE, BLACK);
    square(p.d, 0, 0, 100, 100);
    // One end for each clip() call in the head; the nested case opened two groups.
    for (int i = 0; i < c.groups; i++) p.d.attr(DDTAT_GROUPEND, 0, 0);
    p.draw();
    EXPECT_EQ(p.grey(15, 50), c.at_15);
    EXPECT_EQ(p.grey(35, 50), c.at_35);
    EXPECT_EQ(p.grey(75, 50), c.at_75);
    EXPECT_EQ(p.rp.BitMap, p.bm) << "every layer ended";
    EXPECT_EQ(p.rp.Layers, nullptr);
  }
}

TEST(ClipPixels, AClipsEdgeIsAntialiasedAndItsColoursDoNotLeak) {
  Pixels p;
  p.d.colours(NONE, 0xFF0000);  // in force before the clip, and after it
  // The edge at 30.5 runs through the middle of pixel column 30, so black at half coverage over
  // white gives about 127.
  clip(p.d, {{0, 0, 30.5f, 100}});
  p.d.colours(NONE, BLACK);
  square(p.d, 0, 0, 100, 100);
  p.d.attr(DDTAT_GROUPEND, 0, 0);
  // This spot lies inside the clip too, so the content has already made it black. Were the earlier
  // 0xFF0000 put back at the group's end, this square would turn it red.
  square(p.d, 0, 90, 10, 100);  // the colours record inside the group still holds
  p.draw();
  EXPECT_NEAR(p.grey(30, 50), 127, 2) << "half the pixel inside the clip";
  EXPECT_EQ(p.gfx->ReadPixelColor(&p.rp, 5, 95) & 0xFFFFFF, 0u);
}

// The expected value is luminance times opacity. Red weighs about 0.2126, so 255 * 0.2126 gives
// 54; white at opacity 128 gives 128, the same as opaque grey 0x80.
TEST(MaskPixels, ContentShowsByTheMasksLuminanceTimesItsOpacity) {
  struct Case {
    const char *what;
    ULONG colour, opacity;
    int shown;  // of 255: how dark the black square comes out inside the mask
  } cases[] = {
      {"white", 0xFFFFFF, 255, 255},
      {"grey", 0x808080, 255, 128},
      {"red by its luminance", 0xFF0000, 255, 54},
      {"half-opaque white", 0xFFFFFF, 128, 128},
      {"black hides", 0x000000, 255, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Pixels p;
    // The second opacity value belongs to the fill, as the second colour does; the mask's square
    // has no outline.
    p.d.attr(DDTAT_MASK, 0, 0).attr(DDTAT_OPACITY, 255, c.opacity).colours(NONE, c.colour);
    square(p.d, 0, 0, 50, 100);
    // Opacity goes back to 255 for the content, so that the grey measured comes from the mask
    // alone and isn't reduced a second time.
    p.d.attr(DDTAT_MASKEND, 0, 0).attr(DDTAT_OPACITY, 255, 255).colours(NONE, BLACK);
    square(p.d, 0, 0, 100, 100);
    p.d.attr(DDTAT_GROUPEND, 0, 0);
    p.draw();
    EXPECT_NEAR(p.grey(25, 50), 255 - c.shown, 2);
    EXPECT_EQ(p.grey(75, 50), 255) << "outside the mask's shapes";
    EXPECT_EQ(p.rp.Layers, nullptr);
  }
}

TEST(MaskPixels, ADrawingThatEndsInsideAMaskEndsItAndItsGroups) {
  Pixels p;
  // Neither the mask nor the group inside it is ended by a record: the walker has to close both
  // when the records run out, or the RastPort would be left with open layers.
  p.d.attr(DDTAT_MASK, 0, 0).attr(DDTAT_GROUP, 128, 0).colours(NONE, 0xFFFFFF);
  square(p.d, 0, 0, 50, 100);
  p.draw();
  EXPECT_EQ(p.grey(25, 50), 255) << "a mask's shapes are never drawn into the picture";
  EXPECT_EQ(p.rp.BitMap, p.bm);
  EXPECT_EQ(p.rp.Layers, nullptr);
}

TEST(ClipPixels, ThePlatformsDrawingPassesClipsAndMasksOverAndDrawsTheContent) {
  Pixels p(false);
  clip(p.d, {{0, 0, 10, 10}});
  p.d.colours(NONE, BLACK);
  // The square lies wholly outside the clip's 10 by 10 corner, so a black centre shows that this
  // walker doesn't apply the clip.
  square(p.d, 20, 20, 80, 80);
  p.d.attr(DDTAT_GROUPEND, 0, 0);
  p.draw();
  EXPECT_EQ(p.grey(5, 5), 255) << "the clip's shape is drawn in no colour";
  EXPECT_EQ(p.grey(50, 50), 0);
}

namespace {

// Asks the object through OM_GET for its account of what the save left out or changed. The result
// stays null if the get stores nothing, which the caller checks before comparing text.
const char *approximated(TestDrawing &d) {
  IPTR text = 0;
  opGet get = {OM_GET, DDTA_Approximated, &text};
  getattr(fake_class(), d.object(), &get);
  return reinterpret_cast<const char *>(text);
}

// The extent across of the points of a polygon chunk.
std::pair<float, float> across(const drawing_test::SavedChunk &c) {
  // The bounds start inverted, so the first point replaces both; a polygon without points returns
  // lo above hi.
  float lo = 1e30f, hi = -1e30f;
  const ULONG size = ULONG(c.data.size());
  for (ULONG i = 0, n = poly_count(c.data.data(), size); i < n; i++) {
    const Dr2dEntry e = poly_entry(c.data.data(), size, i);
    // An indicator entry marks a break or a curve and holds no point, so its x would spoil the
    // extent.
    if (e.indicator) continue;
    lo = std::min(lo, e.x);
    hi = std::max(hi, e.x);
  }
  return {lo, hi};
}

}  // namespace

TEST(ClipSave, Dr2dCutsFillsToTheClipAndSaysWhatItCouldNot) {
  FakeSystem sys;
  TestDrawing d{{0, 0, 100, 100}, {0, 0, 100, 100}};
  d.data.dd_Faithful = TRUE;
  clip(d, {{20, 0, 50, 100}});
  d.colours(BLACK, BLACK);  // filled and outlined: the outline is saved whole
  square(d, 0, 0, 100, 100);
  d.attr(DDTAT_GROUPEND, 0, 0);
  d.attr(DDTAT_MASK, 0, 0).colours(NONE, 0xFFFFFF);
  square(d, 0, 0, 100, 100);
  // The group end below closes this clip and not the mask, so the next square must still be left
  // out. Neither the clip nor its content adds to the approximation text.
  clip(d, {{0, 0, 10, 10}});  // a clip group among the mask's records: left out with them
  square(d, 0, 0, 100, 100);
  d.attr(DDTAT_GROUPEND, 0, 0);
  square(d, 0, 0, 100, 100);  // still the mask's
  d.attr(DDTAT_MASKEND, 0, 0).colours(NONE, BLACK);
  square(d, 0, 0, 100, 100);
  d.attr(DDTAT_GROUPEND, 0, 0);
  ASSERT_EQ(save_dr2d(sys, d), 1u);
  const drawing_test::SavedFile f = drawing_test::decode_saved(sys.file);
  // These point into f.chunks, so f must stay alive and unchanged while they are used.
  std::vector<const drawing_test::SavedChunk *> polys;
  for (const auto &c : f.chunks)
    if (c.id == "CPLY" || c.id == "OPLY") polys.push_back(&c);
  // The clipped fill, the whole outline, the masked square unmasked; the clip's shape and
  // the mask's are not saved.
  ASSERT_EQ(polys.size(), 3u) << ::testing::PrintToString(f.ids());
  const auto whole = across(*polys[2]), cut = across(*polys[0]), outline = across(*polys[1]);
  // One drawing unit in the file's own coordinates, measured on the uncut square 100 units wide.
  // The clip's edges at 20 and 50 can then be checked whatever scale the file uses.
  const float unit = (whole.second - whole.first) / 100;
  EXPECT_NEAR(cut.first, whole.first + 20 * unit, unit / 100);
  EXPECT_NEAR(cut.second, whole.first + 50 * unit, unit / 100);
  EXPECT_EQ(outline, whole);
  ASSERT_NE(approximated(d), nullptr);
  // The mask counts once however many shapes it held, and the outline is named because it kept its
  // full width while its fill was cut.
  EXPECT_STREQ(approximated(d), "1 mask left out, 1 outline not cut to its clip");
}

TEST(ClipSave, SvgWritesClipPathsAndMasksInDrawingUnits) {
  FakeSystem sys;
  // An empty box makes the save use the drawing's own extent at scale 1, so the numbers in the
  // text are the ones given here.
  TestDrawing d{{0, 0, 0, 0}, {0, 0, 100, 100}};
  d.data.dd_Faithful = TRUE;
  clip(d, {{20, 0, 50, 100}}, DDTFR_EVENODD);
  d.attr(DDTAT_MASK, 0, 0).colours(NONE, 0xFFFFFF);
  square(d, 0, 0, 10, 10);
  d.attr(DDTAT_MASKEND, 0, 0).colours(NONE, BLACK);
  square(d, 0, 0, 100, 100);
  // The first end closes the mask's group and the second the clip's around it.
  d.attr(DDTAT_GROUPEND, 0, 0).attr(DDTAT_GROUPEND, 0, 0);
  // The file handle is a dummy: the fake system collects the text in sys.written.
  ASSERT_EQ(save_svg(&sys.base, &d.data, true, (BPTR)0x1234), 1u);
  const std::string &doc = sys.written;
  // userSpaceOnUse makes the coordinates drawing units instead of fractions of a bounding box. The
  // mask's region reaches one drawing size beyond each side: from -100 to 200, hence a width of
  // 300.
  EXPECT_NE(doc.find("<clipPath id=\"c1\" clipPathUnits=\"userSpaceOnUse\">\n"
                     "<path clip-rule=\"evenodd\" d=\"M 20 0 L 50 0 L 50 100 L 20 100 Z\"/>\n"
                     "</clipPath>\n<g clip-path=\"url(#c1)\">\n"
                     "<mask id=\"m1\" maskUnits=\"userSpaceOnUse\" maskContentUnits=\"userSpaceOnUse\" "
                     "x=\"-100\" y=\"-100\" width=\"300\" height=\"300\">\n<path fill=\"#ffffff\""),
            std::string::npos)
      << doc;
  EXPECT_NE(doc.find("</mask>\n<g mask=\"url(#m1)\">\n<path fill=\"#000000\""), std::string::npos) << doc;
  EXPECT_NE(doc.find("</g>\n</g>\n</svg>"), std::string::npos) << doc;
}
