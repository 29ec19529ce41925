// The outline of a wide line as pieces that area fills can draw: one quadrilateral per
// segment (butt ends) and one piece per join, mitred up to a mitre length of 4 line
// widths and bevelled beyond. Every piece is convex and runs the same way round, so one
// nonzero fill of all the pieces of an outline together is their union: each pixel is
// covered once, however many pieces overlap there.
#pragma once
#include "geometry.h"

class Stroker {
 public:
  // emit(ctx, points, count) gets each piece, 3 to 4 points in order around it.
  using Emit = void (*)(void *ctx, const FPoint *points, int count);
  // Segments no longer than tiny (in the units of the points) add nothing, nor do joins
  // whose mitre would cover less than negligible (in square units of the points).
  Stroker(float width, Emit emit, void *ctx, float tiny = 1e-4f, float negligible = 0.0f)
      : half_(width / 2), tiny_(tiny), negligible_(negligible), emit_(emit), ctx_(ctx) {}

  void move(FPoint p);   // starts a subpath there
  void line(FPoint p);   // a segment from the pen to p; a segment of no length adds nothing
  void close();          // back to the subpath's start, joined there

  static constexpr float MITRE_LIMIT = 4.0f;

 private:
  void join(FPoint at, FPoint in, FPoint out);

  float half_;
  float tiny_;
  float negligible_;
  Emit emit_;
  void *ctx_;
  FPoint start_ = {0, 0}, pen_ = {0, 0};
  FPoint first_dir_ = {0, 0}, last_dir_ = {0, 0};
  bool segments_ = false;  // the subpath has a segment
};
