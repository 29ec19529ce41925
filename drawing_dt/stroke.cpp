// Wide lines as convex pieces: segment quadrilaterals and mitred or bevelled joins.
#include "stroke.h"
#include <cmath>

namespace {

// Below this, a cross or dot product of two unit directions counts as none.
constexpr float TINY = 1e-4f;

}  // namespace

void Stroker::move(FPoint p) {
  start_ = pen_ = p;
  segments_ = false;
}

void Stroker::line(FPoint p) {
  const float dx = p.x - pen_.x, dy = p.y - pen_.y;
  const float length = std::sqrt(dx * dx + dy * dy);
  if (!(length > tiny_)) return;  // also NaN
  const FPoint dir = {dx / length, dy / length};
  if (segments_) join(pen_, last_dir_, dir);
  else first_dir_ = dir;
  // Offsets to the left and right of the segment, half a width each.
  const float nx = -dir.y * half_, ny = dir.x * half_;
  const FPoint quad[4] = {{pen_.x + nx, pen_.y + ny}, {p.x + nx, p.y + ny}, {p.x - nx, p.y - ny}, {pen_.x - nx, pen_.y - ny}};
  emit_(ctx_, quad, 4);
  last_dir_ = dir;
  segments_ = true;
  pen_ = p;
}

void Stroker::close() {
  if (!segments_) return;
  line(start_);
  join(start_, last_dir_, first_dir_);
  pen_ = start_;
  segments_ = false;  // a segment after the close starts afresh at the start
}

// Fills the gap on the outer side of the turn from direction in to direction out at a
// point: the triangle between the two offset corners, or that and the mitre point.
void Stroker::join(FPoint at, FPoint in, FPoint out) {
  const float cross = in.x * out.y - in.y * out.x;
  const float dot = in.x * out.x + in.y * out.y;
  if (std::fabs(cross) < TINY && dot > 0) return;  // straight on: the quads meet
  // A slight turn leaves a gap of half^2 tan(turn / 2) at most: none worth a piece.
  if (dot > 0 && half_ * half_ * std::fabs(cross) < negligible_ * (1 + dot)) return;
  const float side = cross > 0 ? -1.0f : 1.0f;     // the outer side of the turn
  const FPoint n_in = {-in.y * side, in.x * side}, n_out = {-out.y * side, out.x * side};
  const FPoint a = {at.x + n_in.x * half_, at.y + n_in.y * half_};
  const FPoint b = {at.x + n_out.x * half_, at.y + n_out.y * half_};
  // The mitre point lies on the bisector of the normals, at half a width over cos(turn/2).
  const float bend = 1 + (n_in.x * n_out.x + n_in.y * n_out.y);  // 2 cos^2(turn/2)
  // A join's points, taken from the incoming side to the outgoing one, run the same way
  // round as the segments' pieces on one side of a turn and the other way on the other.
  const bool reverse = side < 0;
  if (bend > TINY) {
    const float reach = half_ / bend;  // times n_in + n_out
    const FPoint m = {at.x + (n_in.x + n_out.x) * reach, at.y + (n_in.y + n_out.y) * reach};
    const float mx = m.x - at.x, my = m.y - at.y;
    // Mitre length over line width: the distance to the mitre point over half a width.
    if (std::sqrt(mx * mx + my * my) <= MITRE_LIMIT * half_) {
      const FPoint mitre[4] = {at, reverse ? b : a, m, reverse ? a : b};
      emit_(ctx_, mitre, 4);
      return;
    }
  }
  const FPoint bevel[3] = {at, reverse ? b : a, reverse ? a : b};
  emit_(ctx_, bevel, 3);
}
