// Wide lines as convex pieces: segment quadrilaterals, joins and caps.
#include "stroke.h"
#include <algorithm>
#include <cmath>

namespace {

// Below this, a cross or dot product of two unit directions counts as none.
constexpr float TINY = 1e-4f;
// A round piece has at most this many edges, however large it is drawn.
constexpr int MAX_ARC_EDGES = 1024;

}  // namespace

void Stroker::style(Cap cap, Join join, float mitre_limit, float tolerance) {
  cap_ = cap;
  join_ = join;
  mitre_limit_ = mitre_limit >= 1.0f ? mitre_limit : 1.0f;  // also NaN
  tolerance_ = tolerance > 0.0f ? tolerance : 0.1f;
}

void Stroker::move(FPoint p) {
  finish();
  start_ = pen_ = p;
  segments_ = drawn_ = false;
  open_ = true;
}

void Stroker::line(FPoint p) {
  if (!open_) {  // a segment after a close starts a subpath at the pen
    open_ = true;
    start_ = pen_;
  }
  drawn_ = true;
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
  drawn_ = true;
  if (!segments_) {
    finish();  // a subpath of no length: its caps, if it has any, make a dot
    pen_ = start_;
    return;
  }
  line(start_);
  join(start_, last_dir_, first_dir_);
  pen_ = start_;
  segments_ = drawn_ = false;  // a segment after the close starts afresh at the start
  open_ = false;
}

// An open subpath gets a cap at each end; one of no length but with a step gets both caps
// round its one point, facing along the x axis (a dot, or a square).
void Stroker::finish() {
  if (!open_) return;
  open_ = false;
  if (cap_ == BUTT) return;
  if (segments_) {
    cap(start_, {-first_dir_.x, -first_dir_.y});
    cap(pen_, last_dir_);
  } else if (drawn_) {
    cap(start_, {-1, 0});
    cap(start_, {1, 0});
  }
}

void Stroker::arc(FPoint c, FPoint from, float angle, std::vector<FPoint> &out) const {
  // Each edge of the polygon strays from the circle by at most the tolerance.
  const float ratio = 1.0f - tolerance_ / half_;
  const float step = ratio > -1.0f && ratio < 1.0f ? 2.0f * std::acos(ratio) : float(M_PI);
  const int edges = std::clamp(int(std::ceil(std::fabs(angle) / step)), 1, MAX_ARC_EDGES);
  const float a0 = std::atan2(from.y, from.x);
  for (int i = 1; i < edges; i++) {
    const float a = a0 + angle * float(i) / float(edges);
    out.push_back({c.x + std::cos(a) * half_, c.y + std::sin(a) * half_});
  }
}

// The piece beyond an end at `at`, whose outward direction is a unit vector: a square half a
// width long, or a half disc.
void Stroker::cap(FPoint at, FPoint outward) {
  const FPoint n = {-outward.y * half_, outward.x * half_};
  const FPoint left = {at.x + n.x, at.y + n.y}, right = {at.x - n.x, at.y - n.y};
  if (cap_ == SQUARE) {
    const FPoint d = {outward.x * half_, outward.y * half_};
    const FPoint square[4] = {left, {left.x + d.x, left.y + d.y}, {right.x + d.x, right.y + d.y}, right};
    emit_(ctx_, square, 4);
    return;
  }
  // From the left offset through the outward point to the right one: the same way round as
  // a segment's piece.
  piece_.assign(1, left);
  arc(at, n, -float(M_PI), piece_);
  piece_.push_back(right);
  emit_(ctx_, piece_.data(), int(piece_.size()));
}

// Fills the gap on the outer side of the turn from direction in to direction out at a
// point: the triangle between the two offset corners, with the mitre point or the arc
// between them.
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
  // A join's points, taken from the incoming side to the outgoing one, run the same way
  // round as the segments' pieces on one side of a turn and the other way on the other.
  const bool reverse = side < 0;
  if (join_ == ROUND_JOIN) {
    // The arc from n_in to n_out the short way, which is the outer side.
    const float turn = std::atan2(n_in.x * n_out.y - n_in.y * n_out.x, n_in.x * n_out.x + n_in.y * n_out.y);
    piece_.assign({at, a});
    arc(at, {n_in.x * half_, n_in.y * half_}, turn, piece_);
    piece_.push_back(b);
    if (reverse) std::reverse(piece_.begin() + 1, piece_.end());
    emit_(ctx_, piece_.data(), int(piece_.size()));
    return;
  }
  // The mitre point lies on the bisector of the normals, at half a width over cos(turn/2).
  const float bend = 1 + (n_in.x * n_out.x + n_in.y * n_out.y);  // 2 cos^2(turn/2)
  if (join_ == MITRE && bend > TINY) {
    const float reach = half_ / bend;  // times n_in + n_out
    const FPoint m = {at.x + (n_in.x + n_out.x) * reach, at.y + (n_in.y + n_out.y) * reach};
    const float mx = m.x - at.x, my = m.y - at.y;
    // Mitre length over line width: the distance to the mitre point over half a width.
    if (std::sqrt(mx * mx + my * my) <= mitre_limit_ * half_) {
      const FPoint mitre[4] = {at, reverse ? b : a, m, reverse ? a : b};
      emit_(ctx_, mitre, 4);
      return;
    }
  }
  const FPoint bevel[3] = {at, reverse ? b : a, reverse ? a : b};
  emit_(ctx_, bevel, 3);
}
