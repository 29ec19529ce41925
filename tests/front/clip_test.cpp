// Clip paths and masks resolved into the drawing's clip and mask groups, and nested
// viewports clipped where what they hold reaches beyond them.
#include <gtest/gtest.h>
#include "recorder.h"

using front_test::doc;
using front_test::Case;
using front_test::check;
using front_test::kSize;
using front_test::records_of;

namespace {

// The records that begin a clip group; those of a black square at 0..10.
const std::string kClip = "clip; ";
// Colours are given outline first, then fill. In the expected strings a second shape with the same
// fill rule does not repeat it, but it is said again after "clip end". No separator ends the
// string, so whatever follows must bring its own.
const std::string kSquare = "nonzero; colours none 000000; M 0 0; L 10 0; L 10 10; L 0 10; Z; E";

TEST(ClipRecords, ClipPathsBecomeClipGroupsAroundWhatTheyClip) {
  const std::string clip = "<clipPath id=\"c\"><rect x=\"2\" y=\"3\" width=\"4\" height=\"5\"/></clipPath>";
  // The rectangle at (2, 3), 4 by 5, ends at (6, 8). A clip's shape has neither outline nor fill,
  // since it only marks out an area; "clip end" parts it from what it clips, and "group end"
  // closes the whole.
  const std::string clip_shape = "nonzero; colours none none; M 2 3; L 6 3; L 6 8; L 2 8; Z; E; clip end; ";
  // Clip shapes arrive with their transforms applied. A group's own transform moves its clip too:
  // x 2 to 6 becomes 12 to 16 under translate(10 0). A child's transform comes before the
  // clipPath's: x 0 to 1 is moved to 1 to 2, then doubled to 2 to 4. In box units, half of a width
  // of 40 from x = 10 ends at 30. A clip on the clipPath adds a group around the first, hence two
  // "group end" records.
  check({
      {"on a shape", doc(clip + "<rect width=\"10\" height=\"10\" clip-path=\"url(#c)\"/>"),
       kSize + kClip + clip_shape + kSquare + "; group end"},
      {"on a group, in its user space (its transform included)",
       doc(clip + "<g clip-path=\"url(#c)\" transform=\"translate(10 0)\"><rect width=\"10\" height=\"10\"/></g>"),
       kSize + kClip + "nonzero; colours none none; M 12 3; L 16 3; L 16 8; L 12 8; Z; E; clip end; " +
           "nonzero; colours none 000000; M 10 0; L 20 0; L 20 10; L 10 10; Z; E; group end"},
      {"a reference to nothing, or to what is no clipPath, counts as none",
       doc("<linearGradient id=\"g\"/><rect width=\"10\" height=\"10\" clip-path=\"url(#none)\"/>"
           "<rect width=\"10\" height=\"10\" clip-path=\"url(#g)\"/>"),
       kSize + kSquare + "; colours none 000000; M 0 0; L 10 0; L 10 10; L 0 10; Z; E"},
      {"the clip's own transform, each child's transform and clip-rule; hidden and undisplayed children left out",
       doc("<clipPath id=\"c\" transform=\"scale(2)\"><rect width=\"1\" height=\"1\" transform=\"translate(1 0)\""
           " clip-rule=\"evenodd\"/><rect width=\"9\" height=\"9\" visibility=\"hidden\"/>"
           "<rect width=\"9\" height=\"9\" display=\"none\"/></clipPath>"
           "<rect width=\"10\" height=\"10\" clip-path=\"url(#c)\"/>"),
       kSize + kClip + "evenodd; colours none none; M 2 0; L 4 0; L 4 2; L 2 2; Z; E; clip end; " + kSquare + "; group end"},
      {"objectBoundingBox units: the clip laid out in the element's box",
       doc("<clipPath id=\"c\" clipPathUnits=\"objectBoundingBox\"><rect width=\"0.5\" height=\"1\"/></clipPath>"
           "<rect x=\"10\" y=\"20\" width=\"40\" height=\"10\" clip-path=\"url(#c)\"/>"),
       kSize + kClip + "nonzero; colours none none; M 10 20; L 30 20; L 30 30; L 10 30; Z; E; clip end; " +
           "nonzero; colours none 000000; M 10 20; L 50 20; L 50 30; L 10 30; Z; E; group end"},
      {"a <use> of a shape inside the clip, moved by its x and y",
       doc("<defs><rect id=\"r\" width=\"1\" height=\"1\"/></defs><clipPath id=\"c\"><use xlink:href=\"#r\" x=\"5\"/>"
           "</clipPath><rect width=\"10\" height=\"10\" clip-path=\"url(#c)\"/>"),
       kSize + kClip + "nonzero; colours none none; M 5 0; L 6 0; L 6 1; L 5 1; Z; E; clip end; " + kSquare + "; group end"},
      {"a clip-path on the clipPath itself: its clip outside",
       doc("<clipPath id=\"outer\"><rect width=\"1\" height=\"1\"/></clipPath>"
           "<clipPath id=\"c\" clip-path=\"url(#outer)\"><rect width=\"2\" height=\"2\"/></clipPath>"
           "<rect width=\"10\" height=\"10\" clip-path=\"url(#c)\"/>"),
       kSize + kClip + "nonzero; colours none none; M 0 0; L 1 0; L 1 1; L 0 1; Z; E; clip end; " + kClip +
           "nonzero; colours none none; M 0 0; L 2 0; L 2 2; L 0 2; Z; E; clip end; " + kSquare + "; group end; group end"},
      {"a clip around nothing sends nothing",
       doc(clip + "<g clip-path=\"url(#c)\"/>"), "size 0 100 0 100"},
  });
}

// One mask gives two groups: the outer clips to the mask's region, the inner holds the mask's
// content up to "mask end" and then the element. With a region of zero width, neither the groups
// nor the element are sent.
TEST(ClipRecords, MasksBecomeARegionClipAndAMaskGroup) {
  // For a box 10 wide the default region starts at -1 and is 12 wide, so it ends at 11. Region and
  // content have separate units: in the second case the region stays at 0 to 50 while the
  // content's 0.5 becomes 5 in the box of 10.
  check({
      {"region of the bounding box by default (-10%, 120%), content in user units",
       doc("<mask id=\"m\"><rect width=\"10\" height=\"10\" fill=\"white\"/></mask>"
           "<rect width=\"10\" height=\"10\" mask=\"url(#m)\"/>"),
       kSize + kClip + "nonzero; colours none none; M -1 -1; L 11 -1; L 11 11; L -1 11; Z; E; clip end; mask; " +
           "nonzero; colours none ffffff; M 0 0; L 10 0; L 10 10; L 0 10; Z; E; mask end; " +
           "colours none 000000; M 0 0; L 10 0; L 10 10; L 0 10; Z; E; group end; group end"},
      {"user space region and content in the bounding box",
       doc("<mask id=\"m\" maskUnits=\"userSpaceOnUse\" x=\"0\" y=\"0\" width=\"50\" height=\"50\""
           " maskContentUnits=\"objectBoundingBox\"><rect width=\"0.5\" height=\"0.5\" fill=\"white\"/></mask>"
           "<rect width=\"10\" height=\"10\" mask=\"url(#m)\"/>"),
       kSize + kClip + "nonzero; colours none none; M 0 0; L 50 0; L 50 50; L 0 50; Z; E; clip end; mask; " +
           "nonzero; colours none ffffff; M 0 0; L 5 0; L 5 5; L 0 5; Z; E; mask end; " +
           "colours none 000000; M 0 0; L 10 0; L 10 10; L 0 10; Z; E; group end; group end"},
      {"a mask of no region: the element is not drawn",
       doc("<mask id=\"m\" width=\"0\"><rect width=\"10\" height=\"10\" fill=\"white\"/></mask>"
           "<rect width=\"10\" height=\"10\" mask=\"url(#m)\"/>"),
       "size 0 100 0 100"},
  });
}

TEST(ClipRecords, ANestedViewportIsClippedOnlyWhereItsContentReachesBeyondIt) {
  // The viewport covers 10 to 30 both ways; the element is left open for a case to fill and close.
  const std::string inside = "<svg x=\"10\" y=\"10\" width=\"20\" height=\"20\">";
  // The second rectangle fills the viewport exactly, so it is the outer half of its outline that
  // calls for the clip. The third reaches x = 100, far past 30, and has no clip because its
  // overflow is visible.
  check({
      {"within it: no clip", doc(inside + "<rect width=\"10\" height=\"10\"/></svg>"),
       kSize + "nonzero; colours none 000000; M 10 10; L 20 10; L 20 20; L 10 20; Z; E"},
      {"an outline that reaches past it is clipped",
       doc(inside + "<rect width=\"20\" height=\"20\" fill=\"none\" stroke=\"red\"/></svg>"),
       kSize + kClip + "nonzero; colours none none; M 10 10; L 30 10; L 30 30; L 10 30; Z; E; clip end; " +
           "colours ff0000 none; M 10 10; L 30 10; L 30 30; L 10 30; Z; E; group end"},
      {"overflow visible: never clipped",
       doc("<svg x=\"10\" y=\"10\" width=\"20\" height=\"20\" overflow=\"visible\"><rect width=\"90\" height=\"9\"/></svg>"),
       kSize + "nonzero; colours none 000000; M 10 10; L 100 10; L 100 19; L 10 19; Z; E"},
  });
}

TEST(ClipRecords, OpacityMaskAndClipNestInThatOrder) {
  const std::string svg =
      doc("<clipPath id=\"c\"><rect width=\"5\" height=\"5\"/></clipPath>"
          "<mask id=\"m\" maskUnits=\"userSpaceOnUse\"><rect width=\"1\" height=\"1\" fill=\"white\"/></mask>"
          "<g opacity=\"0.5\" clip-path=\"url(#c)\" mask=\"url(#m)\"><rect width=\"10\" height=\"10\"/></g>");
  const std::string records = records_of(svg);
  // An opacity of 0.5 is 127.5 of 255, rounded to 128. The mask has a clip of its own for its
  // region, which comes first, so the clip path's has to be looked for from the end.
  const size_t group = records.find("group 128"), mask = records.find("mask;"), clip = records.rfind("clip;");
  ASSERT_NE(group, std::string::npos) << records;
  ASSERT_NE(mask, std::string::npos) << records;
  EXPECT_LT(group, mask) << records;
  EXPECT_LT(mask, clip) << records;
  // Black picks out the group's own rectangle: the mask's is white and the clip's has no colours.
  EXPECT_LT(clip, records.find("colours none 000000")) << records;
  // From the inside out, these close the clip path, the mask, the mask region's clip and the
  // opacity group.
  EXPECT_TRUE(records.ends_with("group end; group end; group end; group end")) << records;
}

TEST(ClipRecords, ClipsAndMasksAreNoLongerListedAsNotDrawn) {
  // The records themselves are ignored here; the recorder is passed in for the diagnostics it
  // collects.
  front_test::Recorder r;
  records_of(doc("<clipPath id=\"c\"><rect width=\"5\" height=\"5\"/></clipPath><mask id=\"m\"/>"
                 "<rect width=\"10\" height=\"10\" clip-path=\"url(#c)\"/><rect width=\"1\" height=\"1\" mask=\"url(#m)\"/>"),
             &r);
  EXPECT_EQ(r.diagnostics.count(front::Diagnostic::clip_path), 0u);
  EXPECT_EQ(r.diagnostics.count(front::Diagnostic::mask), 0u);
}

}  // namespace
