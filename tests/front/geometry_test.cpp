// Geometry on its own: transform lists, path data, arcs, basic shapes, viewBox mapping.
#include <gtest/gtest.h>
#include <cmath>
#include <string>
#include "front/geometry.h"
#include "recorder.h"

using namespace front;
using front_test::num;

namespace {

// Tests the geometry functions by turning their results into short text and comparing it with
// tables of expected text. Paths go through this function, one letter and its points for each
// step, and matrices through matrix_text; numbers are written by num, so the tables hold rounded
// values such as 0.895. Arcs are the exception: their points are measured against the ellipse, as
// the exact cubics matter less than lying on it. Where a function can refuse its input, the tests
// also check what it leaves in its output.
std::string text_of(const Path &path) {
  std::string s;
  for (const Step &st : path) {
    if (!s.empty()) s += "; ";
    switch (st.kind) {
      case Step::move: s += "M " + num(st.p[0].x) + " " + num(st.p[0].y); break;
      case Step::line: s += "L " + num(st.p[0].x) + " " + num(st.p[0].y); break;
      case Step::curve:
        s += "C " + num(st.p[0].x) + " " + num(st.p[0].y) + " " + num(st.p[1].x) + " " + num(st.p[1].y) + " " +
             num(st.p[2].x) + " " + num(st.p[2].y);
        break;
      case Step::close: s += "Z"; break;
    }
  }
  return s;
}

// The order is that of SVG's matrix(a b c d e f): x becomes a x + c y + e, and y becomes b x + d y
// + f. So rotate(90), written 0 1 -1 0 0 0, takes (1, 0) to (0, 1).
std::string matrix_text(const Matrix &m) {
  return num(m.a) + " " + num(m.b) + " " + num(m.c) + " " + num(m.d) + " " + num(m.e) + " " + num(m.f);
}

// In a list the last transform meets the point first: "translate(10 0) scale(2)" keeps e at 10,
// while "scale(2),translate(10 0)" doubles it to 20. A rotation about (10, 10) moves that point to
// the origin, turns, and moves back, which leaves e = 10 + 10 = 20 and f = -10 + 10 = 0.
TEST(Transforms, EveryForm) {
  struct Case {
    const char *text, *matrix;
  } cases[] = {
      {"", "1 0 0 1 0 0"},
      {"translate(10)", "1 0 0 1 10 0"},
      {"translate(10,-5)", "1 0 0 1 10 -5"},
      {"scale(2)", "2 0 0 2 0 0"},
      {"scale(2 3)", "2 0 0 3 0 0"},
      {"rotate(90)", "0 1 -1 0 0 0"},
      {"rotate(90 10 10)", "0 1 -1 0 20 0"},
      {"skewX(45)", "1 0 1 1 0 0"},
      {"skewY(45)", "1 1 0 1 0 0"},
      {"matrix(1 2 3 4 5 6)", "1 2 3 4 5 6"},
      {"translate(10 0) scale(2)", "2 0 0 2 10 0"},
      {"scale(2),translate(10 0)", "2 0 0 2 20 0"},
      {"  translate( 1e1 , .5e1 )  ", "1 0 0 1 10 5"},
  };
  for (const Case &c : cases) {
    Matrix m;
    ASSERT_TRUE(parse_transform(c.text, m)) << c.text;
    EXPECT_EQ(matrix_text(m), c.matrix) << c.text;
  }
  // Wrong counts of arguments, an unknown name, text left over, and a product out of range: each
  // scale(1e200) is finite, but together they give 1e400, more than a double holds.
  for (const char *bad : {"translate", "translate(1 2 3)", "rotate(1 2)", "scale()", "skewX(1 2)", "matrix(1 2 3)",
                          "shear(1)", "translate(1) x", "scale(1e200) scale(1e200)"}) {
    // Starts from something other than the identity, so that a reset would show as well as a
    // half-read list: "translate(1) x" has a good first item before it fails.
    Matrix m = Matrix::translate(7, 7);
    EXPECT_FALSE(parse_transform(bad, m)) << bad;
    EXPECT_EQ(m.e, 7) << bad;  // left as it was
  }
}

// S mirrors the last control about the current point: after C 1 2 3 4 5 6 it is (2*5 - 3, 2*6 - 4)
// = (7, 8). A quadratic becomes a cubic with controls two thirds of the way from each end to its
// own: Q3 3 6 0 gives (2, 2) and (4, 2). T then mirrors (3, 3) about (6, 0) to (9, -3), hence (8,
// -2) and (10, -2).
TEST(PathData, TheFullGrammar) {
  struct Case {
    const char *d, *path;
  } cases[] = {
      {"M1 2L3 4", "M 1 2; L 3 4"},
      {"m1 2 3 4 5 6", "M 1 2; L 4 6; L 9 12"},  // implicit lines after a move, relative
      {"M1,2,3,4", "M 1 2; L 3 4"},
      {"M0 0H5V5h-5v-5z", "M 0 0; L 5 0; L 5 5; L 0 5; L 0 0; Z"},
      {"M0 0L10 0ZL5 5", "M 0 0; L 10 0; Z; M 0 0; L 5 5"},  // drawing on after a close
      {"M0 0L10 0zm1 1l1 0", "M 0 0; L 10 0; Z; M 1 1; L 2 1"},
      {"M0 0C1 2 3 4 5 6S9 10 11 12", "M 0 0; C 1 2 3 4 5 6; C 7 8 9 10 11 12"},
      {"M0 0S1 1 2 2", "M 0 0; C 0 0 1 1 2 2"},  // no curve before: the first control is the point
      {"M0 0Q3 3 6 0", "M 0 0; C 2 2 4 2 6 0"},
      {"M0 0Q3 3 6 0T12 0", "M 0 0; C 2 2 4 2 6 0; C 8 -2 10 -2 12 0"},
      {"M0 0t6 0", "M 0 0; C 0 0 2 0 6 0"},  // no quadratic before: a straight one
      {"M-1-2l.5.5", "M -1 -2; L -0.5 -1.5"},
      {"M0 0L1 1 L", "M 0 0; L 1 1"},  // stops at the error, keeping what came before
      {"M0 0L1 1 X 5 5", "M 0 0; L 1 1"},
      {"L1 1M0 0", ""},                // a path starts with a move
      {"M0 0A5 5 0 0 1 0 0", "M 0 0"},  // an arc to its own start is nothing
      {"M0 0A0 5 0 0 1 10 0", "M 0 0; L 10 0"},  // a zero radius is a line
  };
  for (const Case &c : cases) {
    Path p;
    // True even for the rows with a syntax error: the path up to the error counts as the result,
    // and an empty path is a valid one.
    EXPECT_TRUE(parse_path_data(c.d, p)) << c.d;
    EXPECT_EQ(text_of(p), c.path) << c.d;
  }
  // A number too large for a double is a failure, unlike a syntax error, and drops the whole path,
  // even the good M0 0 before it.
  for (const char *bad : {"M0 0L1e999 0", "M1e309 0"}) {
    Path p;
    EXPECT_FALSE(parse_path_data(bad, p)) << bad;
    EXPECT_TRUE(p.empty()) << bad;
  }
}

// An arc is cut into pieces of at most a quarter turn, so a half takes two curves and three
// quarters take three. Radii of 1 cannot span a chord of 10, so they grow to 5, the least that
// can.
TEST(PathData, ArcsBecomeCubicsOnTheEllipse) {
  struct Case {
    const char *d;
    size_t curves;
    double cx, cy, rx, ry;  // the ellipse the points must lie on (axis-aligned)
  } cases[] = {
      {"M0 0A5 5 0 0 1 10 0", 2, 5, 0, 5, 5},           // half circle, clockwise (downwards in y)
      {"M0 0a5 5 0 1 0 10 0", 2, 5, 0, 5, 5},
      {"M0 0A1 1 0 0 1 10 0", 2, 5, 0, 5, 5},           // radii too small are scaled up
      {"M0 0A10 5 0 0 1 20 0", 2, 10, 0, 10, 5},
      {"M10 0A10 10 0 1 1 0 10", 3, 10, 10, 10, 10},    // three quarters, large arc
      {"M0 0A5 5 0 1110 0", 2, 5, 0, 5, 5},             // compact flags
  };
  for (const Case &c : cases) {
    Path p;
    ASSERT_TRUE(parse_path_data(c.d, p)) << c.d;
    // One more than the curves, for the move at the front. It has to stop the test here, as the
    // loop below indexes the steps.
    ASSERT_EQ(p.size(), c.curves + 1) << c.d;
    for (size_t i = 1; i < p.size(); i++) {
      ASSERT_EQ(p[i].kind, Step::curve) << c.d;
      const Point e = p[i].p[2];
      // Divided by the radii, the ellipse becomes the unit circle, so one check serves every row:
      // the end (10, 0) about (5, 0) with radii of 5 gives 1 and 0, whose squares add up to 1.
      const double dx = (e.x - c.cx) / c.rx, dy = (e.y - c.cy) / c.ry;
      EXPECT_NEAR(dx * dx + dy * dy, 1.0, 1e-9) << c.d << " end of curve " << i;
      // The middle of the cubic stays within a small fraction of the radius.
      const Point a = i == 1 ? p[0].p[0] : p[i - 1].p[2], b = p[i].p[0], q = p[i].p[1];
      // A cubic at its half: the ends weigh 1 and the controls 3, over 8. The start is not stored
      // in a curve, so it comes from the step before.
      const double mx = (a.x + 3 * b.x + 3 * q.x + e.x) / 8, my = (a.y + 3 * b.y + 3 * q.y + e.y) / 8;
      const double mdx = (mx - c.cx) / c.rx, mdy = (my - c.cy) / c.ry;
      // The root makes this a distance in radii. The tolerance is wider than for the ends because
      // a cubic only comes near an arc.
      EXPECT_NEAR(std::sqrt(mdx * mdx + mdy * mdy), 1.0, 1e-3) << c.d << " middle of curve " << i;
    }
  }
  // The sweep flag picks the side: clockwise on screen goes through positive y.
  Path down, up;
  ASSERT_TRUE(parse_path_data("M0 0A5 5 0 0 1 10 0", down) && parse_path_data("M0 0A5 5 0 0 0 10 0", up));
  // Both arcs have two curves, so the first ends half way, at x = 5: with a sweep flag of 1 at y =
  // -5, with 0 at y = 5.
  EXPECT_NEAR(down[1].p[2].y, -5, 1e-9);
  EXPECT_NEAR(up[1].p[2].y, 5, 1e-9);
}

// Corners and ellipses use cubics with controls about 0.552 of the radius from the start: a corner
// of 2 leaves 2 - 1.105 = 0.895. With ry 20 on a 10 by 4 rectangle the radii end as 5 and 2, and
// the sides, now without length, stay as steps. A polygon's odd last number is dropped.
TEST(Shapes, RectCircleEllipseLinePoints) {
  struct Case {
    const char *element, *path;
  } cases[] = {
      {"<rect x=\"1\" y=\"2\" width=\"3\" height=\"4\"/>", "M 1 2; L 4 2; L 4 6; L 1 6; Z"},
      {"<rect width=\"10\" height=\"10\" rx=\"2\"/>",  // ry takes rx
       "M 2 0; L 8 0; C 9.105 0 10 0.895 10 2; L 10 8; C 10 9.105 9.105 10 8 10; L 2 10; "
       "C 0.895 10 0 9.105 0 8; L 0 2; C 0 0.895 0.895 0 2 0; Z"},
      {"<rect width=\"10\" height=\"4\" ry=\"20\"/>",  // rx takes ry; both clamped to half a side
       "M 5 0; L 5 0; C 7.761 0 10 0.895 10 2; L 10 2; C 10 3.105 7.761 4 5 4; L 5 4; "
       "C 2.239 4 0 3.105 0 2; L 0 2; C 0 0.895 2.239 0 5 0; Z"},
      {"<rect width=\"10\" height=\"10\" rx=\"-1\"/>", "M 0 0; L 10 0; L 10 10; L 0 10; Z"},
      {"<rect width=\"50%\" height=\"10\"/>", "M 0 0; L 100 0; L 100 10; L 0 10; Z"},
      {"<circle cx=\"5\" cy=\"5\" r=\"5\"/>",
       "M 10 5; C 10 7.761 7.761 10 5 10; C 2.239 10 0 7.761 0 5; C 0 2.239 2.239 0 5 0; C 7.761 0 10 2.239 10 5; Z"},
      {"<ellipse rx=\"2\" ry=\"1\"/>", "M 2 0; C 2 0.552 1.105 1 0 1; C -1.105 1 -2 0.552 -2 0; C -2 -0.552 -1.105 -1 0 -1; "
                                      "C 1.105 -1 2 -0.552 2 0; Z"},
      {"<ellipse rx=\"1\"/>", "M 1 0; C 1 0.552 0.552 1 0 1; C -0.552 1 -1 0.552 -1 0; C -1 -0.552 -0.552 -1 0 -1; "
                              "C 0.552 -1 1 -0.552 1 0; Z"},  // ry auto: rx
      {"<line x1=\"1\" y1=\"2\" x2=\"3\" y2=\"4\"/>", "M 1 2; L 3 4"},
      {"<polyline points=\"1,2 3,4,5 6\"/>", "M 1 2; L 3 4; L 5 6"},
      {"<polygon points=\"1 2 3 4 5\"/>", "M 1 2; L 3 4; Z"},
      {"<rect width=\"10\"/>", "none"},
      {"<circle r=\"-1\"/>", "none"},
      {"<polyline points=\"\"/>", "none"},
      {"<polyline points=\"1 1\"/>", "none"},
      {"<path d=\"M1 1zM2 2\"/>", "none"},
  };
  for (const Case &c : cases) {
    const std::string text = front_test::doc(c.element);
    Document d;
    ASSERT_TRUE(parse(text.data(), text.size(), d).ok()) << c.element;
    Path p;
    bool bad;
    // Index 1 is the element under test, inside the root that doc puts around it. The viewport is
    // what percentages are taken of: 50% of 200 is the 100 in the table.
    const bool drawn = shape_path(d, 1, Viewport{200, 100}, p, bad);
    // "none" stands for a false return, where the path is not looked at: a missing or negative
    // size, fewer than two points, or moves and closes alone.
    EXPECT_EQ(drawn ? text_of(p) : "none", c.path) << c.element;
  }
}

// The box allows scales of 40 / 10 = 4 and 20 / 10 = 2; meet takes the smaller, slice the larger,
// none both. At 2 the content is 20 wide with 20 to spare, so xMid moves it by 10, less 5 * 2 for
// the viewBox's own corner: e = 0. With slice the spare height is 20 - 40 = -20, so YMid gives -10
// - 20 = -30.
TEST(ViewBox, AlignmentsMeetSliceAndNone) {
  // A 10 x 10 viewBox at (5, 5) into a 40 x 20 box.
  const double vb[4] = {5, 5, 10, 10};
  struct Case {
    const char *par, *matrix;
  } cases[] = {
      {"", "2 0 0 2 0 -10"},
      {"xMidYMid meet", "2 0 0 2 0 -10"},
      {"xMinYMin", "2 0 0 2 -10 -10"},
      {"xMaxYMax meet", "2 0 0 2 10 -10"},
      {"xMinYMid slice", "4 0 0 4 -20 -30"},
      {"xMidYMax slice", "4 0 0 4 -20 -40"},
      {"xMaxYMin slice", "4 0 0 4 -20 -20"},
      {"none", "4 0 0 2 -20 -10"},
      {"defer xMinYMin", "2 0 0 2 -10 -10"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(matrix_text(view_box_transform(vb, c.par, 0, 0, 40, 20)), c.matrix) << c.par;
  double box[4];
  EXPECT_TRUE(parse_view_box(" 0,0 , 10 20 ", box));
  // Too few or too many numbers, a negative width, and a height of 0, which would leave nothing to
  // divide by for the scale.
  for (const char *bad : {"", "0 0 10", "0 0 -1 10", "0 0 10 0", "0 0 10 10 5"}) EXPECT_FALSE(parse_view_box(bad, box)) << bad;
}

}  // namespace
