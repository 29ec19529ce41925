// Whole documents to records: the order and contents of what the drawing receives.
#include <gtest/gtest.h>
#include "recorder.h"

using front_test::doc;
using front_test::Case;
using front_test::check;
using front_test::records_of;

namespace {


// Each case compares the whole text, so a record too many, missing or out of order fails. Width,
// opacity and fill rule are sent when they differ from what is in force, while colours come with
// each shape, even when they repeat. The even-odd case has no fill rule record because that rule
// is in force at the start, which is also why the first nonzero shape sends one. An outline width
// of 1 is likewise not sent.
TEST(Records, ShapesAndTheirAttributes) {
  // Opacities are scaled to 0..255 and rounded, so 0.5 gives 128. For scale(4 1) the area scale is
  // 4 and its root 2: the width 3 is sent as 6, and the pen keeps what is left of each axis, 4/2 =
  // 2 and 1/2 = 0.5. The polygon has seven numbers, so three points and a 5 left over. In the last
  // case the pairs after the first of M are lines, and the path without z has no Z record although
  // it is filled.
  check({
      {"default paint: black fill, no outline, nonzero",
       doc("<rect width=\"10\" height=\"5\"/>"),
       "size 0 100 0 100; nonzero; colours none 000000; M 0 0; L 10 0; L 10 5; L 0 5; Z; E"},
      {"width and opacity sent when they change, not again",
       doc("<g stroke=\"red\" stroke-width=\"2\" fill=\"none\" stroke-opacity=\"0.5\">"
           "<line x1=\"1\" y1=\"2\" x2=\"3\" y2=\"4\"/><line x2=\"1\" y2=\"1\"/></g>"),
       "size 0 100 0 100; width 2; opacity 128 255; colours ff0000 none; M 1 2; L 3 4; E; "
       "colours ff0000 none; M 0 0; L 1 1; E"},
      {"translucent groups are groups, nested; fill and stroke opacity stay the shape's",
       doc("<g opacity=\"0.5\"><g opacity=\"0.5\"><rect width=\"1\" height=\"1\" fill-opacity=\"0.5\" stroke=\"blue\""
           " stroke-opacity=\"100%\"/></g></g>"),
       "size 0 100 0 100; group 128; group 128; opacity 255 128; nonzero; colours 0000ff 000000; "
       "M 0 0; L 1 0; L 1 1; L 0 1; Z; E; group end; group end"},
      {"even-odd fill rule",
       doc("<path d=\"M0 0H4V4z\" fill-rule=\"evenodd\"/>"),
       "size 0 100 0 100; colours none 000000; M 0 0; L 4 0; L 4 4; Z; E"},
      {"width scaled by the square root of the area scale, the pen by the rest",
       doc("<path d=\"M0 0H1\" stroke=\"#000\" stroke-width=\"3\" transform=\"scale(4 1)\"/>"),
       "size 0 100 0 100; width 6; pen 2 0; pen 0 0.5; nonzero; colours 000000 000000; M 0 0; L 4 0; E"},
      {"nothing painted, nothing sent; a zero-width outline is none",
       doc("<rect width=\"1\" height=\"1\" fill=\"none\"/><rect width=\"1\" height=\"1\" fill=\"none\" stroke=\"red\""
           " stroke-width=\"0\"/><rect width=\"1\" height=\"1\" fill=\"transparent\"/>"),
       "size 0 100 0 100"},
      {"shapes of zero size are not drawn",
       doc("<rect width=\"0\" height=\"5\"/><circle r=\"0\"/><ellipse rx=\"0\" ry=\"3\"/><path d=\"\"/>"),
       "size 0 100 0 100"},
      {"points: odd last number left out, polygon closed",
       doc("<polygon points=\"0,0 10,0 10,10 5\"/>"),
       "size 0 100 0 100; nonzero; colours none 000000; M 0 0; L 10 0; L 10 10; Z; E"},
      {"a number out of range drops the path; the next shape is drawn",
       doc("<path d=\"M0 0L1e999 0\"/><path d=\"M0 0L1 0\" transform=\"scale(1e300)\"/><path d=\"M0 0 1 1 0 1\"/>"),
       "size 0 100 0 100; nonzero; colours none 000000; M 0 0; L 1 1; L 0 1; E"},
  });
}

// The size record comes first and is sent even when nothing is drawn. An inch is 96 units, so
// 72pt, 25.4mm and 2.54cm are 96 as well. Percentages on the root have no outer viewport to refer
// to: the side is taken from the viewBox as it is, so a height of 50% still gives 20 and not 10.
TEST(Records, RootSizeAndViewBox) {
  // With a width of 60 and a viewBox of 30 x 20 the height is 60 * 20 / 30 = 40. For the 10 x 10
  // viewBox in 200 x 100 the smaller of the scales 20 and 10 is used; the content is then 100
  // wide, and half of the 100 left over moves it to x = 50. The two zero-width cases differ only
  // in the viewBox: with one, the shape is dropped, without one it is sent unscaled.
  check({
      {"units at 96 per inch", doc("", "width=\"1in\" height=\"72pt\""), "size 0 96 0 96"},
      {"mm and cm", doc("", "width=\"25.4mm\" height=\"2.54cm\""), "size 0 96 0 96"},
      {"a viewBox alone sizes the document", doc("", "viewBox=\"0 0 30 20\""), "size 0 30 0 20"},
      {"percentages take the viewBox", doc("", "width=\"100%\" height=\"50%\" viewBox=\"0 0 30 20\""), "size 0 30 0 20"},
      {"one side given: the other in the viewBox's proportions", doc("", "width=\"60\" viewBox=\"0 0 30 20\""),
       "size 0 60 0 40"},
      {"no size at all: the options' viewport", doc("", ""), "size 0 1000 0 1000"},
      {"the viewBox maps into the size, centred (xMidYMid meet)",
       doc("<rect width=\"10\" height=\"10\"/>", "width=\"200\" height=\"100\" viewBox=\"0 0 10 10\""),
       "size 0 200 0 100; nonzero; colours none 000000; M 50 0; L 150 0; L 150 100; L 50 100; Z; E"},
      {"a zero size with a viewBox sends nothing",
       doc("<rect width=\"10\" height=\"10\"/>", "width=\"0\" height=\"10\" viewBox=\"0 0 10 10\""), "size 0 0 0 10"},
      {"without one, its shapes as they are (a drawing of no extent reads back whole)",
       doc("<rect width=\"10\" height=\"10\"/>", "width=\"0\" height=\"10\""),
       "size 0 0 0 10; nonzero; colours none 000000; M 0 0; L 10 0; L 10 10; L 0 10; Z; E"},
  });
}

// A paint that can't be used falls back to the colour written after the reference, or to none, and
// a shape left without fill and outline sends nothing, not even its fill rule. currentColor is
// inherited as the keyword, not as the colour it had on the group, so the rect's own color gives
// 0000ff and not red.
TEST(Records, PaintsAndFallbacks) {
  // The average of red and blue is 127.5 in each of the two channels, rounded to 80 hex. It leaves
  // opacity out: the fully transparent blue stop counts as much as the red one, though its own
  // record carries alpha 00. The gradient follows the colours and precedes the outline of the
  // shape. With the unit square as bounding box its matrix is the identity, (1 0); (0 1); (0 0),
  // so the default coordinates are seen unchanged.
  check({
      {"a missing reference paints with its fallback",
       doc("<rect width=\"1\" height=\"1\" fill=\"url(#missing) green\"/>"),
       "size 0 100 0 100; nonzero; colours none 008000; M 0 0; L 1 0; L 1 1; L 0 1; Z; E"},
      {"a missing reference without fallback paints nothing",
       doc("<rect width=\"1\" height=\"1\" fill=\"url(#missing)\"/>"), "size 0 100 0 100"},
      {"currentColor from the color property where it is used",
       doc("<g color=\"red\" fill=\"currentColor\"><rect width=\"1\" height=\"1\" color=\"#00f\"/></g>"),
       "size 0 100 0 100; nonzero; colours none 0000ff; M 0 0; L 1 0; L 1 1; L 0 1; Z; E"},
      {"a gradient: the average of its stops stands for it, the stops carry their opacity",
       doc("<linearGradient id=\"g\"><stop offset=\"0\" stop-color=\"#ff0000\"/>"
           "<stop offset=\"1\" stop-color=\"#0000ff\" stop-opacity=\"0\"/></linearGradient>"
           "<rect width=\"1\" height=\"1\" fill=\"url(#g)\"/>"),
       "size 0 100 0 100; nonzero; colours none 800080; fill linear pad 2; (0 0); (1 0); (1 0); (0 1); (0 0); "
       "stop 0 ffff0000; stop 1 000000ff; M 0 0; L 1 0; L 1 1; L 0 1; Z; E"},
      {"stops through an href chain",
       doc("<linearGradient id=\"a\"><stop stop-color=\"lime\"/></linearGradient>"
           "<radialGradient id=\"b\" xlink:href=\"#a\"/><rect width=\"1\" height=\"1\" fill=\"url(#b)\"/>"),
       "size 0 100 0 100; nonzero; colours none 00ff00; fill radial pad 1; (0.5 0.5); (0.5 0.5); (0.5 0); "
       "(1 0); (0 1); (0 0); stop 0 ff00ff00; M 0 0; L 1 0; L 1 1; L 0 1; Z; E"},
      {"a gradient without stops paints nothing",
       doc("<linearGradient id=\"g\"/><rect width=\"1\" height=\"1\" fill=\"url(#g)\"/>"), "size 0 100 0 100"},
  });
}

// The gradient's points are sent in its own units and the matrix that places them follows, with
// the translation as its last pair. In bounding box units the matrix maps the unit square to the
// box and then applies the shape's transform; in user space it holds the gradient's transform.
TEST(Records, GradientsResolvedToDrawingUnits) {
  // Black has no offset and so sits at 0, white at 1. Their average is 808080, the colour expected
  // wherever these stops are used.
  const std::string stops = "<stop stop-color=\"#000\"/><stop offset=\"100%\" stop-color=\"#fff\"/>";
  // The leading space belongs to the separator: the expected texts it is added to end in ";".
  const std::string square = " M 0 0; L 10 0; L 10 10; L 0 10; Z; E";
  // A box at (2, 4) of 4 x 2 under scale(2) gives (8 0); (0 4); (4 8). Offsets of -1 and 150% are
  // clamped to 0 and 1. Through the chain x2 = 9 comes from the gradient itself and x1 = 3 from
  // the one it refers to. The focus x of 15 lies outside the circle around (5, 5) with radius 4,
  // so it moves to (9, 5); fr stays 1, as the pair (4 1) shows. The line has a box of no height,
  // which can't scale a gradient, and its outline is dropped.
  check({
      {"user space: percentages of the viewport, the transform and the spread",
       doc("<linearGradient id=\"g\" gradientUnits=\"userSpaceOnUse\" x1=\"10%\" x2=\"50\" "
           "gradientTransform=\"translate(5 0)\" spreadMethod=\"repeat\">" + stops + "</linearGradient>"
           "<rect width=\"10\" height=\"10\" fill=\"url(#g)\"/>"),
       "size 0 100 0 100; nonzero; colours none 808080; fill linear repeat 2; (10 0); (50 0); (1 0); (0 1); (5 0); "
       "stop 0 ff000000; stop 1 ffffffff;" + square},
      {"the bounding box and the shape's transform; stops clamped, offsets from percentages",
       doc("<linearGradient id=\"g\" x1=\"0.5\" y2=\"1\"><stop offset=\"-1\" stop-color=\"red\"/>"
           "<stop offset=\"150%\" stop-color=\"blue\"/></linearGradient>"
           "<rect x=\"2\" y=\"4\" width=\"4\" height=\"2\" fill=\"url(#g)\" transform=\"scale(2)\"/>"),
       "size 0 100 0 100; nonzero; colours none 800080; fill linear pad 2; (0.5 0); (1 1); (8 0); (0 4); (4 8); "
       "stop 0 ffff0000; stop 1 ff0000ff; M 4 8; L 12 8; L 12 12; L 4 12; Z; E"},
      {"attributes through an href chain, each from the first gradient that has it",
       doc("<linearGradient id=\"a\" x1=\"3\" x2=\"7\" gradientUnits=\"userSpaceOnUse\" spreadMethod=\"reflect\">" +
           stops + "</linearGradient><linearGradient id=\"b\" xlink:href=\"#a\" x2=\"9\"/>"
           "<rect width=\"10\" height=\"10\" fill=\"url(#b)\"/>"),
       "size 0 100 0 100; nonzero; colours none 808080; fill linear reflect 2; (3 0); (9 0); (1 0); (0 1); (0 0); "
       "stop 0 ff000000; stop 1 ffffffff;" + square},
      {"radial: the focus defaults to the centre, fr to 0; a focus outside the circle moves onto it",
       doc("<radialGradient id=\"a\" gradientUnits=\"userSpaceOnUse\" cx=\"5\" cy=\"5\" r=\"4\">" + stops +
           "</radialGradient><radialGradient id=\"b\" xlink:href=\"#a\" fx=\"15\" fr=\"1\"/>"
           "<rect width=\"10\" height=\"10\" fill=\"url(#a)\" stroke=\"url(#b)\"/>"),
       "size 0 100 0 100; nonzero; colours 808080 808080; fill radial pad 2; (5 5); (5 5); (4 0); (1 0); (0 1); "
       "(0 0); stop 0 ff000000; stop 1 ffffffff; outline radial pad 2; (5 5); (9 5); (4 1); (1 0); (0 1); (0 0); "
       "stop 0 ff000000; stop 1 ffffffff;" + square},
      {"stop colours: currentColor, inherit, stop-opacity",
       doc("<linearGradient id=\"g\" color=\"lime\" stop-color=\"blue\"><stop stop-color=\"currentColor\"/>"
           "<stop offset=\"1\" stop-color=\"inherit\" stop-opacity=\"0.5\"/></linearGradient>"
           "<rect width=\"10\" height=\"10\" fill=\"url(#g)\"/>"),
       "size 0 100 0 100; nonzero; colours none 008080; fill linear pad 2; (0 0); (1 0); (10 0); (0 10); (0 0); "
       "stop 0 ff00ff00; stop 1 800000ff;" + square},
      {"the bounding box of a shape without height paints nothing",
       doc("<linearGradient id=\"g\">" + stops + "</linearGradient>"
           "<line x2=\"10\" stroke=\"url(#g)\" fill=\"none\"/>"),
       "size 0 100 0 100"},
  });
}

// Opacity on an element applies to its finished picture. With fill or outline alone, multiplying
// it into that paint gives the same result without a group. With both, the fill would show through
// the inner half of the outline, so the shape gets a group.
TEST(Records, GroupOpacity) {
  // The outline without colours or fill rule, since those differ from case to case.
  const std::string square = "M 0 0; L 1 0; L 1 1; L 0 1; Z; E";
  // In the first case only the fill is drawn, hence 255 for the outline and 128 for the fill. The
  // use and the symbol each give a group, so 0.5 applies twice. In the last case 0.25 * 255 =
  // 63.75 is sent as 64 for the root, and the inner group leaves no group or group end record, as
  // its rect has no width.
  check({
      {"a shape with fill or outline alone folds its opacity in",
       doc("<rect width=\"1\" height=\"1\" opacity=\"0.5\"/>"),
       "size 0 100 0 100; opacity 255 128; nonzero; colours none 000000; " + square},
      {"a shape with both is a group of its own",
       doc("<rect width=\"1\" height=\"1\" opacity=\"0.5\" stroke=\"red\"/>"),
       "size 0 100 0 100; group 128; nonzero; colours ff0000 000000; " + square + "; group end"},
      {"a translucent <use> and symbol are groups",
       doc("<symbol id=\"s\" opacity=\"0.5\"><rect width=\"1\" height=\"1\"/></symbol>"
           "<use xlink:href=\"#s\" opacity=\"0.5\"/>"),
       "size 0 100 0 100; group 128; group 128; nonzero; colours none 000000; " + square +
           "; group end; group end"},
      {"a group with nothing drawn in it sends nothing; the root is a group",
       doc("<g opacity=\"0.5\"><rect width=\"0\" height=\"1\"/></g><rect width=\"1\" height=\"1\"/>",
           "width=\"100\" height=\"100\" opacity=\"0.25\""),
       "size 0 100 0 100; group 64; nonzero; colours none 000000; " + square + "; group end"},
  });
}

// A pattern is sent between the shape's colours and its outline: the tile's corner, its size,
// three pairs of matrix, then the content's records up to "pattern end".
TEST(Records, PatternsSendTheirTileAndContent) {
  // A 10 x 10 square filled by a pattern whose content is a 1 x 1 red square; the content
  // starts from a walk's defaults (no nonzero record kept from outside, a width of its own)
  // and what is in force outside is sent again after it.
  const std::string square = "M 0 0; L 10 0; L 10 10; L 0 10; Z; E";
  // The content for a tile at the origin without scaling. The cases that move or scale it spell
  // out their own coordinates.
  const std::string content = "nonzero; colours none ff0000; M 0 0; L 1 0; L 1 1; L 0 1; Z; E";
  const std::string red = "<rect width=\"1\" height=\"1\" fill=\"red\"/>";
  // The tile is 0.5 * 10 by 0.25 * 10, so (5 2.5), while the content keeps its own units. In the
  // second case x and y move the content to (1, 2), but scale(2) shows only in the matrix:
  // applying it to the content too would scale twice. In the third the 1 x 1 viewBox fills the 2 x
  // 2 tile, so the unit square comes out 2 wide. The last case sends the fill rule once for its
  // two shapes, but the colours for each.
  check({
      {"bounding box units: the tile a share of the box, its corner the content's origin",
       doc("<pattern id=\"p\" width=\"0.5\" height=\"0.25\">" + red + "</pattern>"
           "<rect width=\"10\" height=\"10\" fill=\"url(#p) blue\"/>"),
       "size 0 100 0 100; nonzero; colours none ff0000; fill pattern; (0 0); (5 2.5); (1 0); (0 1); (0 0); " +
           content + "; pattern end; " + square},
      {"user space units, a transform, x and y; the content moved to the tile's corner",
       doc("<pattern id=\"p\" patternUnits=\"userSpaceOnUse\" x=\"1\" y=\"2\" width=\"4\" height=\"4\""
           " patternTransform=\"scale(2)\">" + red + "</pattern>"
           "<rect width=\"10\" height=\"10\" fill=\"url(#p)\"/>"),
       "size 0 100 0 100; nonzero; colours none ff0000; fill pattern; (1 2); (4 4); (2 0); (0 2); (0 0); "
       "nonzero; colours none ff0000; M 1 2; L 2 2; L 2 3; L 1 3; Z; E; pattern end; " + square},
      {"attributes and content through href; a viewBox scales the content into the tile",
       doc("<pattern id=\"a\" patternUnits=\"userSpaceOnUse\" width=\"2\" height=\"2\">" + red + "</pattern>"
           "<pattern id=\"p\" href=\"#a\" viewBox=\"0 0 1 1\"/>"
           "<rect width=\"10\" height=\"10\" fill=\"url(#p)\"/>"),
       "size 0 100 0 100; nonzero; colours none ff0000; fill pattern; (0 0); (2 2); (1 0); (0 1); (0 0); "
       "nonzero; colours none ff0000; M 0 0; L 2 0; L 2 2; L 0 2; Z; E; pattern end; " + square},
      {"a tile without width, and a pattern without content, paint the fallback",
       doc("<pattern id=\"z\" width=\"0\" height=\"1\">" + red + "</pattern><pattern id=\"e\"/>"
           "<rect width=\"10\" height=\"10\" fill=\"url(#z) blue\"/>"
           "<rect width=\"10\" height=\"10\" fill=\"url(#e) blue\"/>"),
       "size 0 100 0 100; nonzero; colours none 0000ff; " + square + "; colours none 0000ff; " + square},
  });
  // A pattern whose content is filled by itself stops at the cycle; nesting stops at its bound.
  front_test::Recorder r;
  // The returned text is not needed: the recorder has both the records and the counts.
  records_of(doc("<pattern id=\"p\" width=\"1\" height=\"1\"><rect width=\"1\" height=\"1\" fill=\"url(#p) red\"/>"
                 "<rect width=\"1\" height=\"1\" fill=\"blue\"/></pattern>"
                 "<rect width=\"10\" height=\"10\" fill=\"url(#p)\"/>"),
             &r);
  // The cycle is met once, at the first rect inside the pattern.
  EXPECT_EQ(r.diagnostics[front::Diagnostic::use_cycle], 1);
  EXPECT_NE(r.records.find("fill pattern"), std::string::npos);
  // There is no second pattern record. The search starts one character past the first match, and
  // the check above matters to it: without a first match, npos + 1 wraps to 0 and this line would
  // pass on text with no pattern at all.
  EXPECT_EQ(r.records.find("fill pattern", r.records.find("fill pattern") + 1), std::string::npos);
}

// Each kind is expected with its exact count. The clip-path, the mask and the marker name ids that
// no element has, which counts as not having them.
TEST(Records, DiagnosticsCountWhatIsNotDrawn) {
  front_test::Recorder r;
  // The image has no source, the pattern has no content, the filter takes FillPaint as its input,
  // and 1e400 is beyond a double. Each of these adds one diagnostic; the two text elements and the
  // gradient add none.
  const std::string svg =
      doc("<text>a</text><text>b</text><image/><linearGradient id=\"g\"><stop/></linearGradient>"
          "<pattern id=\"p\"/><filter id=\"f\"><feOffset in=\"FillPaint\"/></filter>"
          "<rect width=\"1\" height=\"1\" fill=\"url(#g)\" clip-path=\"url(#c)\"/>"
          "<rect width=\"1\" height=\"1\" fill=\"url(#p) red\" mask=\"url(#m)\" filter=\"url(#f)\"/>"
          "<path d=\"M0 0L1 1\" stroke=\"red\" marker-end=\"url(#m)\"/><path d=\"M0 0L1e400 1\"/>");
  // Called for the counts; the text it returns is also in the recorder.
  records_of(svg, &r);
  using D = front::Diagnostic;
  // Gradients, markers and text are drawn (and a marker, clip-path or mask that names no
  // element is none): not listed; a filter of an input that is not built is.
  const std::map<D, int> expected = {{D::image, 1}, {D::pattern, 1}, {D::filter, 1}, {D::bad_path, 1}};
  // Comparing the whole map also catches kinds that should not be reported. It has to come before
  // any lookup with [], which would add entries of 0 and break the equality.
  EXPECT_EQ(r.diagnostics, expected);
  EXPECT_NE(r.records.find("colours none ff0000"), std::string::npos);  // the pattern's fallback
}

}  // namespace
