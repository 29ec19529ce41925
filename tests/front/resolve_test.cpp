// What is drawn: <use> and <symbol>, nested viewports, <defs>, display and visibility,
// <switch>, and the bounds on references.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "recorder.h"

using front_test::doc;
using front_test::records_of;

namespace {

// A unit square's records after the size, with its fill colour, moved by (x, y).
std::string square(int x, int y, const char *fill = "000000") {
  auto n = [](int v) { return std::to_string(v); };
  // The colours are part of the text because they are sent again for each shape: square(12, 3) is
  // "colours none 000000; M 12 3; L 13 3; L 13 4; L 12 4; Z; E".
  return std::string("colours none ") + fill + "; M " + n(x) + " " + n(y) + "; L " + n(x + 1) + " " + n(y) + "; L " +
         n(x + 1) + " " + n(y + 1) + "; L " + n(x) + " " + n(y + 1) + "; Z; E";
}
// Unlike the constant of the same name in recorder.h this one includes the fill rule, which is
// sent once, before the first filled shape. Cases that draw nothing therefore spell out the bare
// size.
const std::string kSize = "size 0 100 0 100; nonzero; ";
// Has an id so that it can be drawn in place and be the target of a use as well.
const std::string kUnit = "<rect id=\"u\" width=\"1\" height=\"1\"/>";

struct Case {
  const char *what;
  std::string svg, records;
};

// A use draws its target as if it were the use's own child: properties are inherited from the use,
// and its x and y act as a further move inside its transform.
TEST(Resolve, UseSymbolAndViewports) {
  // translate(10) and x = 2 put the first instance at 12. A use of a use adds both moves, giving
  // (2, 2). A viewBox scales: 1 x 1 into 3 x 3 at (10, 20) ends at (13, 23), and a symbol without
  // a size fills the 100 x 100 viewport, so a viewBox of 10 gives a scale of 10.
  const Case cases[] = {
      {"use draws its target again, moved by x and y and its transform",
       doc(kUnit + "<use xlink:href=\"#u\" x=\"2\" y=\"3\" transform=\"translate(10)\"/>"),
       kSize + square(0, 0) + "; " + square(12, 3)},
      {"href without xlink", doc(kUnit + "<use href=\"#u\" x=\"5\"/>"), kSize + square(0, 0) + "; " + square(5, 0)},
      {"the instance inherits from the use, not from the target's parent",
       doc("<g fill=\"red\"><rect id=\"u\" width=\"1\" height=\"1\"/></g><use href=\"#u\" fill=\"lime\" x=\"5\"/>"),
       kSize + square(0, 0, "ff0000") + "; " + square(5, 0, "00ff00")},
      {"use of a use", doc(kUnit + "<use id=\"v\" href=\"#u\" x=\"2\"/><use href=\"#v\" y=\"2\"/>"),
       kSize + square(0, 0) + "; " + square(2, 0) + "; " + square(2, 2)},
      {"defs are drawn only through use", doc("<defs>" + kUnit + "</defs><use href=\"#u\" x=\"4\"/>"),
       kSize + square(4, 0)},
      {"a symbol is drawn only through use, through its viewBox into the use's size",
       doc("<symbol id=\"s\" viewBox=\"0 0 1 1\"><rect width=\"1\" height=\"1\"/></symbol>"
           "<use href=\"#s\" x=\"10\" y=\"20\" width=\"3\" height=\"3\"/>"),
       kSize + "colours none 000000; M 10 20; L 13 20; L 13 23; L 10 23; Z; E"},
      {"a symbol without a size on its use fills the viewport (100%)",
       doc("<symbol id=\"s\" viewBox=\"0 0 10 10\"><rect width=\"1\" height=\"1\"/></symbol><use href=\"#s\"/>"),
       kSize + "colours none 000000; M 0 0; L 10 0; L 10 10; L 0 10; Z; E"},
      {"a nested svg: x, y and its viewBox",
       doc("<svg x=\"10\" y=\"10\" width=\"20\" height=\"20\" viewBox=\"0 0 2 2\"><rect width=\"1\" height=\"1\"/></svg>"),
       kSize + "colours none 000000; M 10 10; L 20 10; L 20 20; L 10 20; Z; E"},
      {"a use of an svg: the use's size wins",
       doc("<defs><svg id=\"s\" width=\"20\" height=\"20\" viewBox=\"0 0 1 1\"><rect width=\"1\" height=\"1\"/></svg></defs>"
           "<use href=\"#s\" width=\"2\" height=\"2\"/>"),
       kSize + "colours none 000000; M 0 0; L 2 0; L 2 2; L 0 2; Z; E"},
      {"a use of nothing, or of something outside the document",
       doc("<use href=\"#missing\"/><use href=\"other.svg#u\"/>"), "size 0 100 0 100"},
  };
  for (const Case &c : cases) EXPECT_EQ(records_of(c.svg), c.records) << c.what;
}

// display:none removes the whole subtree, and a child can't undo it. visibility is merely
// inherited, so a child can set itself visible again.
TEST(Resolve, DisplayVisibilityAndSwitch) {
  // Each rect in a switch has its own x, so the expected square tells which child was taken. In
  // the language case the second entry, en-GB, matches and fr does not; the rect at 2 would hold
  // too but comes later. A group can be the child taken, and then its content is drawn.
  const Case cases[] = {
      {"display:none hides an element and its children, visible ones too",
       doc("<g style=\"display:none\"><rect width=\"1\" height=\"1\" display=\"inline\"/></g>" + kUnit),
       kSize + square(0, 0)},
      {"display:none in a sheet", doc("<style>.layer{display:none}</style><g class=\"layer\">" + kUnit + "</g>"),
       "size 0 100 0 100"},
      {"a used element that is display:none is not drawn",
       doc("<rect id=\"u\" width=\"1\" height=\"1\" display=\"none\"/><use href=\"#u\"/>"), "size 0 100 0 100"},
      {"visibility:hidden hides the shape, a visible child is drawn",
       doc("<g visibility=\"hidden\"><rect width=\"1\" height=\"1\"/><rect x=\"2\" width=\"1\" height=\"1\" "
           "visibility=\"visible\"/></g>"),
       kSize + square(2, 0)},
      {"switch draws its first child whose conditions hold",
       doc("<switch><rect systemLanguage=\"fr\" width=\"1\" height=\"1\"/><rect x=\"1\" systemLanguage=\"de, en-GB\" "
           "width=\"1\" height=\"1\"/><rect x=\"2\" width=\"1\" height=\"1\"/></switch>"),
       kSize + square(1, 0)},
      {"requiredExtensions never hold; a static feature does",
       doc("<switch><rect requiredExtensions=\"http://example.org/x\" width=\"1\" height=\"1\"/>"
           "<rect x=\"3\" requiredFeatures=\"http://www.w3.org/TR/SVG11/feature#Shape\" width=\"1\" height=\"1\"/>"
           "</switch>"),
       kSize + square(3, 0)},
      {"an empty requiredFeatures fails, a child without conditions is taken",
       doc("<switch><rect requiredFeatures=\"\" width=\"1\" height=\"1\"/><g><rect x=\"4\" width=\"1\" height=\"1\"/></g>"
           "<rect x=\"5\" width=\"1\" height=\"1\"/></switch>"),
       kSize + square(4, 0)},
      {"unknown elements and what they hold are not drawn",
       doc("<foo><rect width=\"1\" height=\"1\"/></foo><x:g xmlns:x=\"urn:x\"><rect width=\"1\" height=\"1\"/></x:g>"),
       "size 0 100 0 100"},
  };
  for (const Case &c : cases) EXPECT_EQ(records_of(c.svg), c.records) << c.what;
}

TEST(Resolve, ReferenceLoopsAreRefused) {
  struct Loop {
    const char *what;
    std::string svg;
    // The kind of diagnostic expected at least once.
    front::Diagnostic diagnostic;
  } cases[] = {
      {"a use of itself", doc("<use id=\"a\" href=\"#a\"/>"), front::Diagnostic::use_cycle},
      {"two uses of each other", doc("<use id=\"a\" href=\"#b\"/><use id=\"b\" href=\"#a\"/>"),
       front::Diagnostic::use_cycle},
      {"a use of its own group", doc("<g id=\"g\">" + kUnit + "<use href=\"#g\"/></g>"), front::Diagnostic::use_cycle},
  };
  for (const Loop &c : cases) {
    front_test::Recorder r;
    records_of(c.svg, &r);
    // At least one, not an exact number: of two uses of each other both are children of the root,
    // so the loop can be entered from either.
    EXPECT_GT(r.diagnostics[c.diagnostic], 0) << c.what;
  }
  // The group is drawn once: its use of itself is refused.
  EXPECT_EQ(records_of(doc("<g id=\"g\">" + kUnit + "<use href=\"#g\" x=\"5\"/></g>")), kSize + square(0, 0));
}

// Two separate limits: the depth of a chain of references, and the total number of elements
// walked, which shallow references can multiply without getting deep.
TEST(Resolve, DeepAndExpandingReferencesAreBounded) {
  // A chain of 300 uses, each of the one before: refused past 256 levels.
  std::string chain = "<rect id=\"u0\" width=\"1\" height=\"1\"/>";
  // u0 is the rect, and each use refers to the id before it, so a use of u255 passes through 255
  // more uses.
  for (int i = 1; i <= 300; i++)
    chain += "<use id=\"u" + std::to_string(i) + "\" href=\"#u" + std::to_string(i - 1) + "\"/>";
  front_test::Recorder r;
  // The use of u255 is 256 levels deep, that of u300 is 301.
  records_of(doc("<defs>" + chain + "</defs><use href=\"#u255\"/><use href=\"#u300\"/>"), &r);
  // Reported once, for the chain of 301; the chain of 256 is still within the bound.
  EXPECT_EQ(r.diagnostics[front::Diagnostic::use_depth], 1);
  // One square, from the first use. The refused chain sends nothing.
  EXPECT_EQ(r.records, kSize + square(0, 0));

  // Ten uses of ten uses of ... (10^9 shapes) stop at the element budget.
  std::string tree = "<rect id=\"l0\" width=\"1\" height=\"1\"/>";
  // Each level holds ten uses of the one below, so l9 stands for 10^9 rects at a depth of only
  // nine groups and their uses.
  for (int level = 1; level <= 9; level++) {
    tree += "<g id=\"l" + std::to_string(level) + "\">";
    for (int i = 0; i < 10; i++) tree += "<use href=\"#l" + std::to_string(level - 1) + "\"/>";
    tree += "</g>";
  }
  front_test::Recorder big;
  records_of(doc("<defs>" + tree + "</defs><use href=\"#l9\"/>"), &big);
  // One report for the whole document, although the walk is cut inside many nested uses.
  EXPECT_EQ(big.diagnostics[front::Diagnostic::element_budget], 1);
  size_t shapes = 0;
  // Each shape ends with one E record, so counting these counts the shapes.
  for (size_t at = big.records.find("; E"); at != std::string::npos; at = big.records.find("; E", at + 1)) shapes++;
  // What was drawn before the budget ran out is kept; the upper bound shows that the walk really
  // stopped.
  EXPECT_GT(shapes, 10000u);
  EXPECT_LT(shapes, 250001u);
}

}  // namespace

namespace {

TEST(Resolve, DeepTreesThroughUseAreCutAtTheWalkBound) {
  // Two groups nested 1000 deep (near the parser's bound), the inner one using the other:
  // 2000 levels, past the walk's bound, which stops there and says so.
  std::string a, b = "<g id=\"deep\">";
  // Both strings grow in the same loop, so the two trees have the same depth; b has one more
  // group, the one with the id.
  for (int i = 0; i < 1000; i++) a += "<g>", b += "<g>";
  // The use sits in the innermost group of a, so the depth of b is added to that of a. Each tree
  // alone stays within what the parser accepts.
  a += "<use href=\"#deep\"/>";
  b += "<rect width=\"1\" height=\"1\"/>";
  for (int i = 0; i < 1000; i++) a += "</g>", b += "</g>";
  b += "</g>";
  front_test::Recorder r;
  // The rect in front shows that cutting the deep branch leaves the rest of the drawing as it is.
  // The rect at the bottom of b is not reached, and the defs do not draw it by themselves.
  EXPECT_EQ(records_of(doc("<rect width=\"1\" height=\"1\"/>" + a + "<defs>" + b + "</defs>"), &r),
            kSize + square(0, 0));
  // The walk's own depth bound is reported under the same kind as a chain of uses that is too
  // long.
  EXPECT_EQ(r.diagnostics[front::Diagnostic::use_depth], 1);
}

}  // namespace
