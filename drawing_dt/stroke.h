// The outline of a wide line as pieces that area fills can draw: one quadrilateral per
// segment (butt ends) and one piece per join, mitred up to a mitre length of 4 line
// widths and bevelled beyond. Every piece is convex, so each can be filled on its own by
// any fill rule; pieces of one line overlap only where they are the same colour.
#pragma once
#include "geometry.h"

class Stroker {
 public:
  // emit(ctx, points, count) gets each piece, 3 to 4 points in order around it.
  using Emit = void (*)(void *ctx, const FPoint *points, int count);
  Stroker(float width, Emit emit, void *ctx) : half_(width / 2), emit_(emit), ctx_(ctx) {}

  void move(FPoint p);   // starts a subpath there
  void line(FPoint p);   // a segment from the pen to p; a segment of no length adds nothing
  void close();          // back to the subpath's start, joined there

  static constexpr float MITRE_LIMIT = 4.0f;

 private:
  void join(FPoint at, FPoint in, FPoint out);

  float half_;
  Emit emit_;
  void *ctx_;
  FPoint start_ = {0, 0}, pen_ = {0, 0};
  FPoint first_dir_ = {0, 0}, last_dir_ = {0, 0};
  bool segments_ = false;  // the subpath has a segment
};
