// The stroker's pieces: joins within the mitre limit, and every piece the same way round,
// so that one nonzero fill of them all is their union.
#include <gtest/gtest.h>
#include <cmath>
#include <vector>
#include "stroke.h"

namespace {

using Piece = std::vector<FPoint>;

void collect(void *ctx, const FPoint *points, int count) {
  static_cast<std::vector<Piece> *>(ctx)->emplace_back(points, points + count);
}

// Twice the signed area of a piece.
double area(const Piece &p) {
  double a = 0;
  for (size_t i = 0; i < p.size(); i++) {
    const FPoint &u = p[i], &v = p[(i + 1) % p.size()];
    a += double(u.x) * v.y - double(v.x) * u.y;
  }
  return a;
}

}  // namespace

TEST(Stroker, JoinsStayWithinTheMitreLimitAndEveryPieceRunsTheSameWay) {
  // A line 2 wide (half a width 1) from the left to a corner at the origin, turning by the
  // angle given, left or right. A mitre reaches 1 / cos(turn / 2) half-widths from the
  // corner; beyond 4 the join is bevelled and reaches 1.
  struct Case {
    double turn;  // degrees
    int points;   // of the join piece: 4 mitred, 3 bevelled
    double reach; // half-widths from the corner
  } cases[] = {{10, 4, 1 / std::cos(5 * M_PI / 180)}, {90, 4, std::sqrt(2.0)}, {150, 4, 1 / std::cos(75 * M_PI / 180)},
               {152, 3, 1}, {179, 3, 1}, {-90, 4, std::sqrt(2.0)}, {-152, 3, 1}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.turn);
    std::vector<Piece> pieces;
    Stroker s(2.0f, collect, &pieces);
    const double a = c.turn * M_PI / 180;
    s.move({-10, 0});
    s.line({0, 0});
    s.line({float(10 * std::cos(a)), float(10 * std::sin(a))});
    ASSERT_EQ(pieces.size(), 3u);  // segment, join, segment
    EXPECT_EQ(int(pieces[1].size()), c.points);
    double reach = 0;
    for (const FPoint &p : pieces[1]) reach = std::max(reach, std::hypot(double(p.x), double(p.y)));
    EXPECT_NEAR(reach, c.reach, 1e-3);
    EXPECT_LE(reach, Stroker::MITRE_LIMIT + 1e-4);
    for (const Piece &p : pieces) EXPECT_LT(area(p), 0) << "a piece the other way round";
  }
}

TEST(Stroker, AClosedOutlineIsJoinedAtItsStartAndTinySegmentsAddNothing) {
  std::vector<Piece> pieces;
  Stroker s(2.0f, collect, &pieces, 0.01f);
  s.move({0, 0});
  s.line({10, 0});
  s.line({10, 0.005f});  // shorter than tiny
  s.line({10, 10});
  s.line({0, 10});
  s.close();
  // Four segments and four mitred corners, all the same way round.
  ASSERT_EQ(pieces.size(), 8u);
  for (const Piece &p : pieces) EXPECT_LT(area(p), 0);
}
