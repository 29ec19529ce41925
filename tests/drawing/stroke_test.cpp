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

namespace {

// The farthest any point of the pieces lies from p.
double reach_from(const std::vector<Piece> &pieces, FPoint p) {
  double r = 0;
  for (const Piece &piece : pieces)
    for (const FPoint &q : piece) r = std::max(r, std::hypot(double(q.x - p.x), double(q.y - p.y)));
  return r;
}

// The extent of the pieces along x.
std::pair<double, double> x_extent(const std::vector<Piece> &pieces) {
  double lo = 1e9, hi = -1e9;
  for (const Piece &piece : pieces)
    for (const FPoint &q : piece) lo = std::min(lo, double(q.x)), hi = std::max(hi, double(q.x));
  return {lo, hi};
}

}  // namespace

TEST(Stroker, CapsEndOpenSubpathsAndRunTheSameWayAsTheSegments) {
  // A line 4 wide from (0, 0) to (10, 0): butt ends stop at the ends, square ends go half a
  // width further, round ends are half discs within the tolerance of their circle.
  struct Case {
    Stroker::Cap cap;
    size_t pieces;
    double left, right;
  } cases[] = {{Stroker::BUTT, 1, 0, 10}, {Stroker::SQUARE, 3, -2, 12}, {Stroker::ROUND_CAP, 3, -2, 12}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.cap);
    std::vector<Piece> pieces;
    Stroker s(4.0f, collect, &pieces);
    s.style(c.cap, Stroker::MITRE, 4, 0.01f);
    s.move({0, 0});
    s.line({10, 0});
    s.finish();
    ASSERT_EQ(pieces.size(), c.pieces);
    const auto [lo, hi] = x_extent(pieces);
    EXPECT_NEAR(lo, c.left, 1e-4);
    EXPECT_NEAR(hi, c.right, 1e-4);
    for (const Piece &p : pieces) EXPECT_LT(area(p), 0) << "a piece the other way round";
    if (c.cap == Stroker::ROUND_CAP) {
      // Every point of a round cap on its circle, and enough of them for the tolerance.
      EXPECT_GE(pieces[1].size(), 8u);
      for (const FPoint &q : pieces[2]) EXPECT_NEAR(std::hypot(q.x - 10.0, double(q.y)), 2.0, 1e-4);
    }
  }
}

TEST(Stroker, ClosedSubpathsHaveNoCapsAndSubpathsOfNoLengthAreDots) {
  std::vector<Piece> pieces;
  Stroker s(2.0f, collect, &pieces);
  s.style(Stroker::ROUND_CAP, Stroker::MITRE, 4, 0.01f);
  s.move({0, 0});
  s.line({10, 0});
  s.line({10, 10});
  s.close();
  s.finish();
  EXPECT_EQ(pieces.size(), 6u);  // three segments, three corners
  pieces.clear();
  // A subpath that is a point: round and square caps make a dot; butt nothing.
  for (Stroker::Cap cap : {Stroker::ROUND_CAP, Stroker::SQUARE, Stroker::BUTT}) {
    pieces.clear();
    s.style(cap, Stroker::MITRE, 4, 0.01f);
    s.move({5, 5});
    s.line({5, 5});
    s.finish();
    EXPECT_EQ(pieces.size(), cap == Stroker::BUTT ? 0u : 2u) << cap;
    if (cap != Stroker::BUTT) {
      EXPECT_NEAR(reach_from(pieces, {5, 5}), cap == Stroker::SQUARE ? std::sqrt(2.0) : 1.0, 1e-4);
    }
  }
  // A move alone draws nothing, whatever the cap.
  pieces.clear();
  s.style(Stroker::ROUND_CAP, Stroker::MITRE, 4, 0.01f);
  s.move({1, 1});
  s.move({2, 2});
  s.finish();
  EXPECT_TRUE(pieces.empty());
}

TEST(Stroker, JoinsFollowTheirStyleAndTheMitreLimit) {
  // A right-angle corner of a line 2 wide at the origin: a mitre reaches sqrt 2 half-widths
  // (within a limit of 1.5, not within 1.4), a bevel and a round join reach 1.
  struct Case {
    Stroker::Join join;
    float limit;
    double reach;
    size_t points;  // of the join piece
  } cases[] = {{Stroker::MITRE, 4, std::sqrt(2.0), 4},  {Stroker::MITRE, 1.5f, std::sqrt(2.0), 4},
               {Stroker::MITRE, 1.4f, 1, 3},             {Stroker::BEVEL, 10, 1, 3},
               {Stroker::ROUND_JOIN, 4, 1, 0}};
  for (double turn : {90.0, -90.0}) {
    for (const Case &c : cases) {
      SCOPED_TRACE(testing::Message() << "join " << c.join << " limit " << c.limit << " turn " << turn);
      std::vector<Piece> pieces;
      Stroker s(2.0f, collect, &pieces);
      s.style(Stroker::BUTT, c.join, c.limit, 0.01f);
      s.move({-10, 0});
      s.line({0, 0});
      s.line({0, float(turn > 0 ? 10 : -10)});
      s.finish();
      ASSERT_EQ(pieces.size(), 3u);
      EXPECT_NEAR(reach_from({pieces[1]}, {0, 0}), c.reach, 1e-4);
      if (c.points) EXPECT_EQ(pieces[1].size(), c.points);
      else EXPECT_GT(pieces[1].size(), 5u);  // the arc, cut within the tolerance
      for (const Piece &p : pieces) EXPECT_LT(area(p), 0) << "a piece the other way round";
    }
  }
}
