// The outline of a wide line as pieces that area fills can draw: one quadrilateral per
// segment, one piece per join (mitred up to the mitre limit and bevelled beyond, round, or
// bevelled) and one per end of an open subpath (butt ends add none; round and square caps
// do). Every piece is convex and runs the same way round, so one nonzero fill of all the
// pieces of an outline together is their union: each pixel is covered once, however many
// pieces overlap there.
#pragma once
#include <vector>
#include "geometry.h"

class Stroker {
 public:
  enum Cap { BUTT, ROUND_CAP, SQUARE };
  enum Join { MITRE, ROUND_JOIN, BEVEL };

  // emit(ctx, points, count) gets each piece, 3 or more points in order around it.
  using Emit = void (*)(void *ctx, const FPoint *points, int count);
  // Segments no longer than tiny (in the units of the points) add nothing, nor do joins
  // whose mitre would cover less than negligible (in square units of the points).
  Stroker(float width, Emit emit, void *ctx, float tiny = 1e-4f, float negligible = 0.0f)
      : half_(width / 2), tiny_(tiny), negligible_(negligible), emit_(emit), ctx_(ctx) {}

  // Ends, corners and the mitre limit (a mitre's length over the width; below 1 counts as
  // 1). Round pieces are cut into straight edges within tolerance of the circle (in the
  // units of the points).
  void style(Cap cap, Join join, float mitre_limit, float tolerance);

  void move(FPoint p);   // ends the subpath in hand, and starts one there
  void line(FPoint p);   // a segment from the pen to p; a segment of no length adds nothing
  void close();          // back to the subpath's start, joined there
  void finish();         // ends the subpath in hand (its caps); call once after the last step

  static constexpr float MITRE_LIMIT = 4.0f;  // the limit until style() says otherwise

 private:
  void join(FPoint at, FPoint in, FPoint out);
  void cap(FPoint at, FPoint outward);
  // Points on the circle of half a width round c, from direction `from` turning by angle
  // (radians, signed), the end points excluded, appended to out.
  void arc(FPoint c, FPoint from, float angle, std::vector<FPoint> &out) const;

  float half_;
  float tiny_;
  float negligible_;
  Emit emit_;
  void *ctx_;
  Cap cap_ = BUTT;
  Join join_ = MITRE;
  float mitre_limit_ = MITRE_LIMIT;
  float tolerance_ = 0.1f;
  FPoint start_ = {0, 0}, pen_ = {0, 0};
  FPoint first_dir_ = {0, 0}, last_dir_ = {0, 0};
  bool segments_ = false;  // the subpath has a segment
  bool drawn_ = false;     // the subpath has a step after its move, even of no length
  bool open_ = false;      // a subpath is in hand (moved to, not closed)
  std::vector<FPoint> piece_;
};
