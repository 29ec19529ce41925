// Gradients and groups: drawn per pixel and as layers by the faithful walker into a real
// smooth bitmap of the host, passed over by the platform's walker, and saved as SVG and DR2D.
#include <gtest/gtest.h>
#include <cmath>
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
using drawing_test::GREY;
using drawing_test::bits;
using drawing_test::square;
using drawing_test::save_svg_of;
using drawing_test::save_dr2d;

namespace {

// The top byte of argb is the stop's opacity, so 0x80000000 is black at 128 of 255.
struct Stop {
  float offset;
  ULONG argb;
};

// A gradient's records: the head, the geometry (pairs of values, the matrix last) and stops.
void gradient(TestDrawing &d, ULONG head, std::initializer_list<float> geometry, std::initializer_list<Stop> stops) {
  // The head record also tells how many stop records follow the geometry, so an empty list gives a
  // count of 0 and no stop records.
  d.attr(DDTAT_GRADIENT, head, ULONG(stops.size()));
  const float *v = geometry.begin();
  // Two values go into each record: a linear gradient with its matrix has ten values and takes
  // five records, a radial one has twelve and takes six. Some callers leave the matrix out. The
  // values must be even in number, as the loop stops before a last one without a partner.
  for (size_t i = 0; i + 1 < geometry.size(); i += 2) d.attr(DDTAT_GRADIENTGEOMETRY, bits(v[i]), bits(v[i + 1]));
  for (const Stop &s : stops) d.attr(DDTAT_GRADIENTSTOP, bits(s.offset), s.argb);
}

// Black to white from x = x1 to x = x2, across a drawing 100 units wide.
void black_to_white(TestDrawing &d, ULONG spread, float x1, float x2) {
  // The spread sits above the low eight bits of the head, which hold the kind. The last six values
  // are the identity matrix, so x1 and x2 are in the drawing's own units.
  gradient(d, DDTGK_LINEAR | spread << 8, {x1, 0, x2, 0, 1, 0, 0, 1, 0, 0},
           {{0, 0xFF000000}, {1, 0xFFFFFFFF}});
}

}  // namespace

TEST(GradientPixels, ALinearGradientColoursEachPixelByItsCentreWithEverySpread) {
  // Black at x = 40 to white at x = 60: pixel 70's centre lies at offset 1.525.
  struct Case {
    ULONG spread;
    // The greys are the offset times 255: pixel 50's centre, 50.5, lies at 10.5 / 20 = 0.525,
    // which gives 134, and 0.475 gives 121. Padding holds -0.475 at 0 and 1.525 at 1.
    int at30, at50, at70;
  } cases[] = {
      {DDTGS_PAD, 0, 134, 255},
      {DDTGS_REFLECT, 121, 134, 121},  // 1.525 reflects to 0.475; -0.475 to 0.475
      {DDTGS_REPEAT, 134, 134, 134},   // 1.525 repeats as 0.525; -0.475 as 0.525
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.spread);
    Pixels p;
    p.d.colours(NONE, GREY);
    black_to_white(p.d, c.spread, 40, 60);
    square(p.d, 0, 0, 100, 100);
    p.draw();
    EXPECT_NEAR(p.grey(30, 50), c.at30, 2);
    EXPECT_NEAR(p.grey(50, 50), c.at50, 2);
    EXPECT_NEAR(p.grey(70, 50), c.at70, 2);
    EXPECT_EQ(p.rgb(50, 50) >> 16, p.rgb(50, 50) & 0xFF) << "a grey: channels alike";
  }
}

TEST(GradientPixels, ARadialGradientRunsFromItsFocusToItsCircle) {
  struct Case {
    const char *what;
    float fx, fy, fr;
    // With the focus at x = 30 the ray to the right meets the circle at x = 90, 60 units on. The
    // centre pixel is 20.5 units along it, 0.342 or grey 87, and pixel 69 is 39.5 units along,
    // 0.658 or grey 168. With a focal circle of 20, both pixels lie inside it and take the first
    // stop.
    int centre, right_20, outside;
  } cases[] = {
      {"focus at the centre", 50, 50, 0, 0, 128, 255},
      {"focus left of the centre", 30, 50, 0, 87, 168, 255},
      {"a focal circle", 50, 50, 20, 0, 0, 255},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Pixels p;
    p.d.colours(NONE, GREY);
    // The values are the centre, the focus, the radius of 40, the focal radius and the identity
    // matrix. Pixel (95, 95) is about 64 units from the centre, past the circle, so it takes the
    // last stop.
    gradient(p.d, DDTGK_RADIAL, {50, 50, c.fx, c.fy, 40, c.fr, 1, 0, 0, 1, 0, 0}, {{0, 0xFF000000}, {1, 0xFFFFFFFF}});
    square(p.d, 0, 0, 100, 100);
    p.draw();
    EXPECT_NEAR(p.grey(50, 50), c.centre, 6);
    EXPECT_NEAR(p.grey(69, 50), c.right_20, 6);
    EXPECT_EQ(p.grey(95, 95), c.outside);
  }
}

TEST(GradientPixels, TheGradientsTransformAndTheDrawingsScaleBothApply) {
  // A gradient from x = 0 to 25 stretched twice as wide, in a drawing of 50 units drawn 100
  // pixels wide: black to white across the whole bitmap.
  Pixels p;
  // Fifty units over a bitmap 100 pixels wide make each unit two pixels.
  p.d.data.dd_Header = {0, 0, 50, 50};
  p.d.colours(NONE, GREY);
  gradient(p.d, DDTGK_LINEAR, {0, 0, 25, 0, 2, 0, 0, 1, 0, 0}, {{0, 0xFF000000}, {1, 0xFFFFFFFF}});
  square(p.d, 0, 0, 50, 50);
  p.draw();
  EXPECT_NEAR(p.grey(25, 10), 64, 2);
  // Pixel 75's centre lies at 75.5 of 100 pixels, grey 192. If the matrix or the scale were left
  // out, the gradient would end at pixel 50 and this pixel would be white.
  EXPECT_NEAR(p.grey(75, 90), 192, 2);
}

TEST(GradientPixels, StopOpacityAndFillOpacityMultiply) {
  // Black stops half opaque, the fill half opaque too: a quarter of black over white.
  Pixels p;
  // 128 / 255 taken twice is about 0.252, which leaves 255 * 0.748 = 191 of the white. Both stops
  // are alike, so the place of the pixel does not matter.
  p.d.attr(DDTAT_OPACITY, 255, 128).colours(NONE, BLACK);
  gradient(p.d, DDTGK_LINEAR, {0, 0, 100, 0}, {{0, 0x80000000}, {1, 0x80000000}});
  square(p.d, 0, 0, 100, 100);
  p.draw();
  EXPECT_NEAR(p.grey(50, 50), 191, 2);
}

TEST(GradientPixels, AColourRecordEndsTheGradientAndOutlinesTakeTheirOwn) {
  Pixels p;
  p.d.colours(NONE, GREY);
  black_to_white(p.d, DDTGS_PAD, 0, 100);
  square(p.d, 0, 0, 100, 50);
  // The colour record must come after the first square, since it ends the gradient for all that
  // follows.
  p.d.colours(NONE, 0x0000FF);
  square(p.d, 0, 50, 100, 100);
  // An outline 10 wide painted by a gradient, the fill by the colour.
  p.d.attr(DDTAT_LINEWIDTH, bits(10), 0).colours(GREY, NONE);
  gradient(p.d, DDTGK_LINEAR | DDTGF_OUTLINE, {0, 0, 100, 0}, {{0, 0xFFFF0000}, {1, 0xFFFF0000}});
  // The line is 10 wide round y = 75, so it covers 70 to 80: pixel (50, 75) is on it and pixel
  // (50, 90) still shows the blue square.
  p.d.move(10, 75).line(90, 75).end();
  p.draw();
  EXPECT_NEAR(p.grey(75, 25), 192, 2);
  EXPECT_EQ(p.rgb(50, 90), 0x0000FFu);
  EXPECT_EQ(p.rgb(50, 75), 0xFF0000u);
}

TEST(GradientPixels, AGradientWithoutStopsPaintsNothingAndOneStopPaintsItsColour) {
  Pixels p;
  p.d.colours(NONE, GREY);
  // The grey set before stands for the gradient but must not be painted in its place, so the upper
  // half stays white paper.
  gradient(p.d, DDTGK_LINEAR, {0, 0, 100, 0}, {});
  square(p.d, 0, 0, 100, 50);
  // A new gradient replaces the one in force with no colour record between them. The pixel
  // checked, x = 10, lies before the only stop at 0.5 and still takes its colour.
  gradient(p.d, DDTGK_LINEAR, {0, 0, 100, 0}, {{0.5f, 0xFF00FF00}});
  square(p.d, 0, 50, 100, 100);
  p.draw();
  EXPECT_EQ(p.rgb(50, 25), 0xFFFFFFu);
  EXPECT_EQ(p.rgb(10, 75), 0x00FF00u);
}

TEST(GradientPixels, ThePlatformsDrawingPassesGradientAndGroupRecordsOver) {
  Pixels p(false);
  // If the group's opacity of 10 were heeded, the square would come out almost white, about 250.
  // If the gradient were heeded, pixels 20 and 80 would differ.
  p.d.attr(DDTAT_GROUP, 10, 0).colours(NONE, GREY);
  black_to_white(p.d, DDTGS_PAD, 0, 100);
  square(p.d, 0, 0, 100, 100);
  p.d.attr(DDTAT_GROUPEND, 0, 0);
  p.draw();
  EXPECT_EQ(p.rgb(20, 50), ULONG(GREY));
  EXPECT_EQ(p.rgb(80, 50), ULONG(GREY));
}

TEST(GroupPixels, AGroupIsBlendedOnceSoItsShapesDoNotShowThroughEachOther) {
  struct Case {
    const char *what;
    std::vector<ULONG> groups;  // opacities of the nested groups round both squares
    ULONG shape_opacity;
    int alone, overlap;
  } cases[] = {
      {"no group, half-opaque shapes", {}, 128, 127, 63},
      {"a half-opaque group", {128}, 255, 127, 127},
      {"two nested half-opaque groups", {128, 128}, 255, 191, 191},
      {"an opaque group", {255}, 255, 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Pixels p;
    for (ULONG o : c.groups) p.d.attr(DDTAT_GROUP, o, 0);
    p.d.attr(DDTAT_OPACITY, 255, c.shape_opacity).colours(NONE, BLACK);
    // The squares share 40 to 60 both ways: pixel (20, 20) lies in the first alone and pixel (50,
    // 50) in both.
    square(p.d, 10, 10, 60, 60);
    square(p.d, 40, 40, 90, 90);
    for (size_t i = 0; i < c.groups.size(); i++) p.d.attr(DDTAT_GROUPEND, 0, 0);
    p.draw();
    EXPECT_NEAR(p.grey(20, 20), c.alone, 2);
    EXPECT_NEAR(p.grey(50, 50), c.overlap, 2);
    EXPECT_EQ(p.grey(95, 5), 255);
    // The drawing must hand back its own bitmap with no layer left in the list, or later drawing
    // through p.rp would land elsewhere.
    EXPECT_EQ(p.rp.BitMap, p.bm) << "every layer ended";
    EXPECT_EQ(p.rp.Layers, nullptr);
  }
}

TEST(GroupPixels, ADrawingThatEndsInsideAGroupStillBlendsIt) {
  Pixels p;
  // No DDTAT_GROUPEND follows, so the end of the records has to blend the open layer. A lost layer
  // would leave 255 at the pixel, and a shape drawn straight would leave 0.
  p.d.attr(DDTAT_GROUP, 128, 0).colours(NONE, BLACK);
  square(p.d, 10, 10, 60, 60);
  p.draw();
  EXPECT_NEAR(p.grey(20, 20), 127, 2);
  EXPECT_EQ(p.rp.BitMap, p.bm);
}

TEST(GroupPixels, GroupsPastTheLayerDepthAreDrawnStraightAndAllEnd) {
  // 40 nested groups, each a little translucent: the 32 outermost blend, the rest are drawn
  // straight into the layer under them.
  Pixels p;
  for (int i = 0; i < 40; i++) p.d.attr(DDTAT_GROUP, 254, 0);
  p.d.colours(NONE, BLACK);
  square(p.d, 10, 10, 60, 60);
  // The eight groups without a layer have end records too. Each end must be matched to its own
  // group, or one of these would end a layer that is still in use.
  for (int i = 0; i < 40; i++) p.d.attr(DDTAT_GROUPEND, 0, 0);
  p.draw();
  // Each blend keeps 254/255 of the black, and 32 of them keep 0.882, which gives a grey of about
  // 30. Blending all 40 would give 37, outside the tolerance.
  const double kept = 255.0 * (1.0 - std::pow(254.0 / 255.0, 32));
  EXPECT_NEAR(p.grey(20, 20), kept, 3);
  EXPECT_EQ(p.rp.BitMap, p.bm);
  EXPECT_EQ(p.rp.Layers, nullptr);
}

TEST(GroupPixels, ALayerCoversOnlyTheBandDrawn) {
  // The bitmap is the band of rows 50 to 99 of a taller picture: the group's layer is that
  // band, and the shapes in it land in the band's rows.
  Pixels p;
  // Rows are counted in the whole picture. Rows 80 and 95 both lie in the band, the first within
  // the square, which ends at 90, and the second below it.
  p.bm->TopRow = 50;
  p.bm->Height = 50;
  p.d.attr(DDTAT_GROUP, 128, 0).colours(NONE, BLACK);
  square(p.d, 10, 10, 90, 90);
  p.d.attr(DDTAT_GROUPEND, 0, 0);
  p.draw();
  EXPECT_NEAR(p.grey(50, 80), 127, 2);
  EXPECT_EQ(p.grey(50, 95), 255);
}

TEST(GradientSave, SvgGetsGradientElementsInDrawingUnitsAndGroups) {
  FakeSystem sys;
  TestDrawing d{{0, 0, 0, 0}, {0, 0, 100, 100}};
  // 51 / 255 is the 0.2 expected on the group element, just as the second stop's 0x80 is 128 / 255
  // = 0.5019608.
  d.attr(DDTAT_GROUP, 51, 0).colours(NONE, GREY);
  gradient(d, DDTGK_RADIAL | DDTGS_REFLECT << 8, {50, 50, 40, 50, 30, 0, 2, 0, 0, 1, 5, 0},
           {{0, 0xFF000000}, {1, 0x80FFFFFF}});
  square(d, 0, 0, 10, 10);
  square(d, 20, 0, 30, 10);  // the same gradient: no second element
  d.attr(DDTAT_GROUPEND, 0, 0).colours(NONE, GREY);
  square(d, 0, 20, 10, 30);
  ASSERT_EQ(save_svg_of(sys, d), 1u);
  const std::string &doc = sys.written;
  EXPECT_NE(doc.find("<g opacity=\"0.2\">\n"
                     "<radialGradient id=\"g1\" gradientUnits=\"userSpaceOnUse\" cx=\"50\" cy=\"50\" fx=\"40\" "
                     "fy=\"50\" r=\"30\" fr=\"0\" spreadMethod=\"reflect\" gradientTransform=\"matrix(2 0 0 1 5 0)\">\n"
                     "<stop offset=\"0\" stop-color=\"#000000\"/>\n"
                     "<stop offset=\"1\" stop-color=\"#ffffff\" stop-opacity=\"0.5019608\"/>\n"
                     "</radialGradient>\n"
                     "<path fill=\"url(#g1)\""),
            std::string::npos)
      << doc;
  EXPECT_EQ(doc.find("id=\"g2\""), std::string::npos);
  // The path must follow the closing tag directly, so this also shows that nothing, such as
  // another gradient, is written between them.
  EXPECT_NE(doc.find("</g>\n<path fill=\"#808080\""), std::string::npos) << "the colour record ends the gradient";
}

namespace {

// The colours (0xRRGGBB) of the fills of a saved file's polygons, in order, from its ATTRs
// and CMAP; NONE for a polygon without fill.
std::vector<ULONG> polygon_fills(const drawing_test::SavedFile &f) {
  // The file must hold a CMAP chunk, since what find returns is used at once.
  const std::vector<UBYTE> &cmap = f.find("CMAP")->data;
  std::vector<ULONG> fills;
  ULONG fill = NONE;
  for (const drawing_test::SavedChunk &c : f.chunks) {
    if (c.id == "ATTR") {
      // Bytes 4 and 5 are the colour's number, high byte first, and each colour takes three bytes:
      // number 2 starts at byte 6.
      const size_t i = size_t(c.data[4] << 8 | c.data[5]) * 3;
      // Only a fill type of 1 is read as a colour. Any other type, or a number past the end of the
      // palette, counts as no fill.
      fill = c.data[0] == 1 && i + 2 < cmap.size() ? ULONG(cmap[i] << 16 | cmap[i + 1] << 8 | cmap[i + 2]) : NONE;
    }
    // An ATTR holds until the next one, so several polygons can share it. There is one entry per
    // polygon chunk, not per shape: a gradient cut into bands gives many.
    if (c.id == "CPLY" || c.id == "OPLY") fills.push_back(fill);
  }
  return fills;
}

}  // namespace

TEST(GradientSave, Dr2dCutsAGradientIntoBandsFoldsGroupOpacityAndSaysSo) {
  FakeSystem sys;
  TestDrawing d{{0, 0, 100, 100}, {0, 0, 100, 100}};
  d.data.dd_Faithful = TRUE;
  // Black to blue across the whole drawing, on a square of its first tenth: a few bands,
  // bluer from left to right.
  d.colours(NONE, 0x123456);
  gradient(d, DDTGK_LINEAR, {0, 0, 100, 0}, {{0, 0xFF000000}, {1, 0xFF0000FF}});
  square(d, 0, 0, 10, 10);
  // A group a third opaque: the opaque fill inside it comes out a third opaque, and is left
  // out, as a save leaves out what is less than half opaque.
  d.attr(DDTAT_GROUP, 85, 0).colours(NONE, 0xFF0000);
  square(d, 0, 20, 10, 30);
  d.attr(DDTAT_GROUPEND, 0, 0);
  ASSERT_EQ(save_dr2d(sys, d), 1u);
  const std::vector<ULONG> fills = polygon_fills(drawing_test::decode_saved(sys.file));
  // At least three bands, and then the group's shape as the last entry.
  ASSERT_GE(fills.size(), 4u);
  // Stopping two short of the end keeps fills[i + 1] among the bands, away from the group's NONE.
  for (size_t i = 0; i + 2 < fills.size(); i++) {
    EXPECT_EQ(fills[i] & 0xFFFF00, 0u) << i;
    EXPECT_LT(fills[i], fills[i + 1]) << "bluer to the right";
  }
  // The square covers offsets 0 to 0.1 only, so its bluest band is near 0.1 * 255 = 25. A gradient
  // squeezed into the square would reach 255 and fail here.
  EXPECT_LT(fills[fills.size() - 2], 0x40u);
  EXPECT_EQ(fills.back(), NONE) << "the group's shape: no fill";
  IPTR text = 0;
  opGet get = {OM_GET, DDTA_Approximated, &text};
  // The text tells of the last save, so it is asked for after save_dr2d. It counts gradients and
  // groups, not the bands they were cut into.
  ASSERT_EQ(getattr(fake_class(), d.object(), &get), 1u);
  ASSERT_NE(text, 0u);
  EXPECT_STREQ(reinterpret_cast<const char *>(text),
               "1 gradient as bands of colour, 1 group's opacity folded into its shapes");
}

TEST(GradientSave, ASaveWithNothingApproximatedSaysNothing) {
  FakeSystem sys;
  TestDrawing d{{0, 0, 100, 100}, {0, 0, 100, 100}};
  d.data.dd_Faithful = TRUE;
  // An opacity of 255 changes nothing when folded into the shapes, so the group is not reported.
  d.attr(DDTAT_GROUP, 255, 0).colours(NONE, GREY);
  square(d, 0, 0, 10, 10);
  d.attr(DDTAT_GROUPEND, 0, 0);
  ASSERT_EQ(save_dr2d(sys, d), 1u);
  // Starting at 1 shows that the 0 was really stored by getattr.
  IPTR text = 1;
  opGet get = {OM_GET, DDTA_Approximated, &text};
  ASSERT_EQ(getattr(fake_class(), d.object(), &get), 1u);
  EXPECT_EQ(text, 0u);
}

TEST(GradientSave, Dr2dBandsOfARadialGradientFollowItsRings) {
  FakeSystem sys;
  TestDrawing d{{0, 0, 100, 100}, {0, 0, 100, 100}};
  d.data.dd_Faithful = TRUE;
  d.colours(NONE, GREY);
  gradient(d, DDTGK_RADIAL, {50, 50, 50, 50, 50, 0}, {{0, 0xFFFFFFFF}, {1, 0xFF000000}});
  // The square's corners are about 71 units from the centre and the circle's radius is 50, so the
  // corners take the last stop, black. The fills run from the centre outwards, which the first and
  // last checks rely on.
  square(d, 0, 0, 100, 100);
  ASSERT_EQ(save_dr2d(sys, d), 1u);
  const std::vector<ULONG> fills = polygon_fills(drawing_test::decode_saved(sys.file));
  ASSERT_GE(fills.size(), 10u);
  EXPECT_GT(fills.front() & 0xFF, 0xF0u) << "white at the centre";
  EXPECT_EQ(fills.back(), 0u) << "black past the circle";
}

namespace {

// A filter of one offset primitive (dx, dy) over the region x0..x1, y0..y1 around a black
// square 20..40, then a grey square 60..80 after the filter's end.
void offset_filter(TestDrawing &d, float dx, float dy, float x0 = 0, float x1 = 100, float y0 = 0, float y1 = 100) {
  d.attr(DDTAT_FILTER, 1, 0).attr(DDTAT_FILTERVALUE, bits(x0), bits(y0)).attr(DDTAT_FILTERVALUE, bits(x1), bits(y1));
  // The upper half of the second value counts the floats that follow: four for the primitive's
  // region and two for the offset. It must agree with the records below.
  d.attr(DDTAT_FILTERPRIMITIVE, DDTFK_OFFSET, DDTFI_PREVIOUS | 6u << 16);
  d.attr(DDTAT_FILTERVALUE, bits(x0), bits(y0)).attr(DDTAT_FILTERVALUE, bits(x1), bits(y1));
  d.attr(DDTAT_FILTERVALUE, bits(dx), bits(dy)).attr(DDTAT_FILTERCONTENT, 0, 0);
  // The opacity is set within the content but stays in force after the filter's end, so the grey
  // square is half opaque too.
  d.attr(DDTAT_OPACITY, 255, 128).colours(NONE, BLACK);
  square(d, 20, 20, 40, 40);
  d.attr(DDTAT_GROUPEND, 0, 0).colours(NONE, GREY);
  square(d, 60, 60, 80, 80);
}

}  // namespace

TEST(FilterPixels, TheContentIsFilteredWithItsOpacityAndWhatFollowsIsDrawnOnce) {
  Pixels p;
  offset_filter(p.d, 10, 5);
  p.draw();
  // The square moves from 20..40 to 30..50 across and 25..45 down. Pixel (45, 40) is only in the
  // new place and pixel (25, 22) only in the old one.
  EXPECT_NEAR(p.grey(45, 40), 127, 3) << "the half-opaque square, moved";
  EXPECT_EQ(p.grey(25, 22), 255) << "nothing where it was";
  // Grey 128 at half opacity over white gives 255 - 127 * 0.502 = 191, or 0xBF. A second drawing
  // of the square would be darker.
  EXPECT_EQ(p.rgb(70, 70), 0xBFBFBFu) << "the shape after it, in the opacity in force, as after any group";
  EXPECT_EQ(p.rp.BitMap, p.bm);
  EXPECT_EQ(p.rp.Filters, nullptr);
}

TEST(FilterPixels, RecordsThatMakeNoFilterDrawTheContentAsItIs) {
  struct Case {
    const char *what;
    ULONG primitives;  // as the DDTAT_FILTER says: one follows
  } cases[] = {{"more primitives said than follow", 2}, {"none said", 0}};
  for (const Case &c : cases) {
    Pixels p;
    offset_filter(p.d, 10, 5);
    // The records are built whole and then only the count in the head is changed, so it no longer
    // agrees with the one primitive present. The content must then appear in its old place, still
    // half opaque.
    for (ddtAttr &a : p.d.attrs)
      if (a.ddta_Type == DDTAT_FILTER) a.ddta_Data = c.primitives;
    p.draw();
    EXPECT_NEAR(p.grey(25, 22), 127, 3) << c.what;
    EXPECT_EQ(p.grey(45, 42), 255) << c.what;
  }
}

TEST(FilterPixels, ThePlatformsDrawingPassesFilterRecordsOver) {
  Pixels p(false);
  offset_filter(p.d, 10, 5);
  p.draw();
  // The platform's walker passes the opacity record over as well, so this is 0 and not 127.
  EXPECT_EQ(p.grey(25, 22), 0) << "the square where it is, opaque";
  EXPECT_EQ(p.grey(45, 42), 255);
}

TEST(FilterSave, Dr2dSavesTheContentUnfilteredAndSaysSo) {
  FakeSystem sys;
  TestDrawing d{{0, 0, 100, 100}, {0, 0, 100, 100}};
  d.data.dd_Faithful = TRUE;
  offset_filter(d, 10, 5);
  ASSERT_EQ(save_dr2d(sys, d), 1u);
  const std::vector<ULONG> fills = polygon_fills(drawing_test::decode_saved(sys.file));
  // An opacity of 128 is just over half, so the black square keeps its fill, unlike the shape in a
  // group of 85 above.
  EXPECT_EQ(fills, (std::vector<ULONG>{BLACK, GREY}));
  IPTR text = 0;
  opGet get = {OM_GET, DDTA_Approximated, &text};
  ASSERT_EQ(getattr(fake_class(), d.object(), &get), 1u);
  ASSERT_NE(text, 0u);
  EXPECT_STREQ(reinterpret_cast<const char *>(text), "1 filter left out");
}

TEST(FilterSave, SvgGetsAFilterElementAndAGroupThatNamesIt) {
  FakeSystem sys;
  TestDrawing d{{0, 0, 0, 0}, {0, 0, 100, 100}};
  // The bounds are x from 0 to 50 and y from 10 to 60, so the width and height written are both
  // 50.
  offset_filter(d, 10, 5, 0, 50, 10, 60);
  ASSERT_EQ(save_svg_of(sys, d), 1u);
  const std::string &doc = sys.written;
  EXPECT_NE(doc.find("<filter id=\"f1\" filterUnits=\"userSpaceOnUse\" primitiveUnits=\"userSpaceOnUse\" x=\"0\" "
                     "y=\"10\" width=\"50\" height=\"50\">\n"
                     "<feOffset result=\"r0\" color-interpolation-filters=\"sRGB\" x=\"0\" y=\"10\" width=\"50\" "
                     "height=\"50\" dx=\"10\" dy=\"5\"/>\n</filter>\n<g filter=\"url(#f1)\">\n"),
            std::string::npos)
      << doc;
  const size_t group_end = doc.find("</g>");
  ASSERT_NE(group_end, std::string::npos);
  EXPECT_LT(doc.find("M 20 20"), group_end) << "the content inside the group";
  EXPECT_GT(doc.find("M 60 60"), group_end) << "what follows after it";
}

namespace {

// A filter over 0..100 whose one primitive is an image: its picture a black square 60..80 and
// then a grey one 0..10 (the picture's own opacity and line state are its own), and its
// content a black square 20..40, then a grey square 85..95 after the filter's end.
void picture_filter(TestDrawing &d, bool picture = true) {
  d.attr(DDTAT_FILTER, 1, 0).attr(DDTAT_FILTERVALUE, bits(0), bits(0)).attr(DDTAT_FILTERVALUE, bits(100), bits(100));
  // An image primitive has only the four floats of its region. The picture's records come after
  // them and are not counted.
  d.attr(DDTAT_FILTERPRIMITIVE, DDTFK_IMAGE, DDTFI_PREVIOUS | 4u << 16);
  d.attr(DDTAT_FILTERVALUE, bits(0), bits(0)).attr(DDTAT_FILTERVALUE, bits(100), bits(100));
  if (picture) {
    d.attr(DDTAT_FILTERIMAGE, 0, 0).attr(DDTAT_OPACITY, 255, 255).colours(NONE, BLACK);
    square(d, 60, 60, 80, 80);
    d.colours(NONE, GREY);
    square(d, 0, 0, 10, 10);
    d.attr(DDTAT_FILTERIMAGEEND, 0, 0);
  }
  // The content starts from the colours in force before the picture, so it sets its own.
  d.attr(DDTAT_FILTERCONTENT, 0, 0).colours(NONE, BLACK);
  square(d, 20, 20, 40, 40);
  d.attr(DDTAT_GROUPEND, 0, 0).colours(NONE, GREY);
  square(d, 85, 85, 95, 95);
}

}  // namespace

TEST(FilterPixels, AnImagePrimitiveIsItsPictureAloneAndEveryWalkPassesItsRecordsOver) {
  Pixels p;
  picture_filter(p.d);
  p.draw();
  EXPECT_EQ(p.grey(70, 70), 0) << "the picture";
  EXPECT_EQ(p.rgb(5, 5), 0x808080u) << "all of the picture";
  EXPECT_EQ(p.grey(30, 30), 255) << "not the content, which the primitive does not read";
  EXPECT_EQ(p.rgb(90, 90), 0x808080u) << "what follows, in what was in force before the picture";

  // The primitive is still valid without a picture: the filter applies and gives nothing, and the
  // content does not show in its place.
  Pixels without;
  picture_filter(without.d, false);
  without.draw();
  EXPECT_EQ(without.grey(70, 70), 255) << "no picture: a clear result";
  EXPECT_EQ(without.grey(30, 30), 255);

  Pixels classic(false);
  picture_filter(classic.d);
  classic.draw();
  EXPECT_EQ(classic.grey(70, 70), 255) << "the platform's drawing passes the picture over";
  EXPECT_EQ(classic.grey(30, 30), 0) << "and draws the content";
}

TEST(FilterSave, SvgGetsAnImagePrimitiveNamingItsPictureAndAConvolution) {
  FakeSystem sys;
  TestDrawing d{{0, 0, 0, 0}, {0, 0, 100, 100}};
  picture_filter(d);
  ASSERT_EQ(save_svg_of(sys, d), 1u);
  const std::string &doc = sys.written;
  const size_t defs = doc.find("<defs><g id=\"i1\">\n");
  ASSERT_NE(defs, std::string::npos) << doc;
  // The picture must be defined inside the defs element, before the primitive that names it by its
  // id.
  EXPECT_LT(defs, doc.find("M 60 60")) << doc;
  EXPECT_LT(doc.find("M 60 60"), doc.find("</g></defs>")) << doc;
  EXPECT_NE(doc.find("<feImage result=\"r0\" color-interpolation-filters=\"sRGB\" x=\"0\" y=\"0\" width=\"100\" "
                     "height=\"100\" href=\"#i1\"/>"),
            std::string::npos)
      << doc;

  FakeSystem conv_sys;
  TestDrawing conv{{0, 0, 0, 0}, {0, 0, 100, 100}};
  // The region comes first, then the order of 3 by 1, and further on the divisor 2, the bias 0.5
  // and the 1 for preserveAlpha. The last three are the kernel. The sixteen values fill eight
  // records and match the count in the primitive's record.
  const float v[] = {0, 0, 100, 100, 3, 1, 0, 0, 2, 0.5f, 1, 0, 0, 1, 2, 3};
  conv.attr(DDTAT_FILTER, 1, 0).attr(DDTAT_FILTERVALUE, bits(0), bits(0)).attr(DDTAT_FILTERVALUE, bits(100), bits(100));
  // The edge mode sits above the kind's low eight bits, as the spread does in a gradient's head.
  conv.attr(DDTAT_FILTERPRIMITIVE, DDTFK_CONVOLVE | DDTFE_WRAP << 8, DDTFI_SOURCE | 16u << 16);
  for (int i = 0; i < 16; i += 2) conv.attr(DDTAT_FILTERVALUE, bits(v[i]), bits(v[i + 1]));
  conv.attr(DDTAT_FILTERCONTENT, 0, 0).colours(NONE, BLACK);
  square(conv, 20, 20, 40, 40);
  conv.attr(DDTAT_GROUPEND, 0, 0);
  ASSERT_EQ(save_svg_of(conv_sys, conv), 1u);
  EXPECT_NE(conv_sys.written.find("<feConvolveMatrix result=\"r0\" color-interpolation-filters=\"sRGB\" x=\"0\" y=\"0\" "
                                  "width=\"100\" height=\"100\" in=\"SourceGraphic\" order=\"3 1\" targetX=\"0\" "
                                  "targetY=\"0\" divisor=\"2\" bias=\"0.5\" preserveAlpha=\"true\" edgeMode=\"wrap\" "
                                  "kernelMatrix=\"1 2 3\"/>"),
            std::string::npos)
      << conv_sys.written;
}

TEST(FilterSave, Dr2dLeavesAnImagePrimitivesPictureOutOfShapesAndPalette) {
  FakeSystem sys;
  TestDrawing d{{0, 0, 100, 100}, {0, 0, 100, 100}};
  d.data.dd_Faithful = TRUE;
  // The picture in a colour of its own, which nothing saved uses.
  d.attr(DDTAT_FILTER, 1, 0).attr(DDTAT_FILTERVALUE, bits(0), bits(0)).attr(DDTAT_FILTERVALUE, bits(100), bits(100));
  d.attr(DDTAT_FILTERPRIMITIVE, DDTFK_IMAGE, DDTFI_PREVIOUS | 4u << 16);
  d.attr(DDTAT_FILTERVALUE, bits(0), bits(0)).attr(DDTAT_FILTERVALUE, bits(100), bits(100));
  d.attr(DDTAT_FILTERIMAGE, 0, 0).colours(NONE, 0xFF0000);
  square(d, 60, 60, 80, 80);
  d.attr(DDTAT_FILTERIMAGEEND, 0, 0).attr(DDTAT_FILTERCONTENT, 0, 0).colours(NONE, BLACK);
  square(d, 20, 20, 40, 40);
  d.attr(DDTAT_GROUPEND, 0, 0).colours(NONE, GREY);
  square(d, 85, 85, 95, 95);
  ASSERT_EQ(save_dr2d(sys, d), 1u);
  const drawing_test::SavedFile f = drawing_test::decode_saved(sys.file);
  EXPECT_EQ(polygon_fills(f), (std::vector<ULONG>{BLACK, GREY}));
  const drawing_test::SavedChunk *cmap = f.find("CMAP");
  ASSERT_NE(cmap, nullptr);
  // Three bytes for each colour: black and grey take six, and the picture's red would make it
  // nine.
  EXPECT_EQ(cmap->data.size(), 6u) << "two colours, the picture's none";
}
