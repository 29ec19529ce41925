// A nonzero shape as outlines that parity fills the same, through Clipper.
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include "nonzero_union.h"

namespace {

// With y growing downwards, clockwise leaves (a, a) to the right and the other way leaves it
// downwards. The corners are the same either way, so parity cannot tell the two apart, while a
// nonzero fill can.
Outline square(float a, float b, bool clockwise = true) {
  if (clockwise) return {{a, a}, {b, a}, {b, b}, {a, b}};
  return {{a, a}, {a, b}, {b, b}, {b, a}};
}

// Whether the point lies inside the outlines by parity.
bool parity_inside(const std::vector<Outline> &outlines, FPoint p) {
  // A ray runs from the point to the right and each edge it crosses flips the answer, so a point
  // within two nested squares comes out false whichever way they run.
  bool inside = false;
  for (const Outline &o : outlines)
    for (size_t i = 0; i < o.size(); i++) {
      const FPoint a = o[i], b = o[(i + 1) % o.size()];
      // Counting only one end of an edge as above the point makes a corner shared by two edges
      // count once. It also skips level edges before the division by b.y - a.y.
      if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y)) inside = !inside;
    }
  return inside;
}

}  // namespace

TEST(NonzeroUnion, ShapesThatParityFillsLessAreJoinedTheRestKeptAsTheyAre) {
  // A pentagram: its centre winds twice.
  Outline star;
  for (int i = 0; i < 5; i++) {
    // Each step is 144 degrees, so five steps make two full turns.
    const double a = M_PI / 2 + i * 4 * M_PI / 5;
    star.push_back({float(50 + 40 * std::cos(a)), float(50 - 40 * std::sin(a))});
  }
  struct Case {
    const char *what;
    std::vector<Outline> shape;
    bool joined;
    std::vector<std::pair<FPoint, bool>> points;  // inside the outlines by parity?
  } cases[] = {
      {"a square in a square, both the same way", {square(0, 100), square(30, 70)}, true,
       {{{50, 50}, true}, {{10, 10}, true}, {{150, 50}, false}}},
      {"a hole running the other way", {square(0, 100), square(30, 70, false)}, false, {}},
      {"one simple polygon", {square(0, 100)}, false, {}},
      {"two squares apart", {square(0, 10), square(20, 30)}, false, {}},
      {"two overlapping squares", {square(0, 60), square(40, 100)}, true,
       {{{50, 50}, true}, {{5, 5}, true}, {{95, 95}, true}, {{95, 5}, false}}},
      {"a pentagram", {star}, true, {{{50, 50}, true}, {{50, 15}, true}, {{5, 5}, false}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // The leftover square shows that a false answer empties the list.
    std::vector<Outline> out = {square(1, 2)};
    EXPECT_EQ(nonzero_union(c.shape, out), c.joined);
    EXPECT_EQ(out.empty(), !c.joined);
    for (const auto &[p, inside] : c.points) EXPECT_EQ(parity_inside(out, p), inside) << p.x << "," << p.y;
  }
  // Points that are not finite are left alone.
  const float inf = std::numeric_limits<float>::infinity();
  std::vector<Outline> out;
  // The first two squares alone would be joined, as in the table's first case.
  EXPECT_FALSE(nonzero_union({square(0, 100), square(30, 70), {{0, 0}, {inf, 0}, {1, 1}}}, out));
  EXPECT_TRUE(out.empty());
}
