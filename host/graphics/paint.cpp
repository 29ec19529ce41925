// Gradient paints of smooth fills (RPTAG_Paint): the colour of every pixel from its centre,
// looked up in a table of the gradient's colours.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "smooth_paint.h"

namespace host::gfx {

namespace {

bool Finite(float v) { return std::isfinite(v); }

// Channel by channel, opacity included, the share f of the way from a to b.
ULONG Blend(ULONG a, ULONG b, float f) {
  ULONG out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const float ca = float((a >> shift) & 0xFF), cb = float((b >> shift) & 0xFF);
    out |= ULONG(std::lround(ca + (cb - ca) * f)) << shift;
  }
  return out;
}

}  // namespace

bool GradientColours::Prepare(const GradientPaint &p) {
  kind_ = p.gp_Kind == GPK_RADIAL ? GPK_RADIAL : GPK_LINEAR;
  spread_ = p.gp_Spread == GPS_REFLECT || p.gp_Spread == GPS_REPEAT ? p.gp_Spread : GPS_PAD;
  if (p.gp_NumStops == 0 || !p.gp_Stops) return false;
  const float *m = p.gp_Matrix;
  for (int i = 0; i < 6; i++)
    if (!Finite(m[i])) return false;
  const double det = double(m[0]) * m[3] - double(m[1]) * m[2];
  if (!(std::fabs(det) > 1e-20)) return false;
  // (x, y) = M (gx, gy), so gx = (d (x - e) - c (y - f)) / det, gy = (a (y - f) - b (x - e)) / det.
  inverse_[0] = float(m[3] / det);
  inverse_[1] = float(-m[1] / det);
  inverse_[2] = float(-m[2] / det);
  inverse_[3] = float(m[0] / det);
  inverse_[4] = float((double(m[2]) * m[5] - double(m[3]) * m[4]) / det);
  inverse_[5] = float((double(m[1]) * m[4] - double(m[0]) * m[5]) / det);

  if (kind_ == GPK_LINEAR) {
    const float vx = p.gp_X2 - p.gp_X1, vy = p.gp_Y2 - p.gp_Y1;
    const float len2 = vx * vx + vy * vy;
    if (!Finite(len2) || !Finite(p.gp_X1) || !Finite(p.gp_Y1)) return false;
    single_ = !(len2 > 0.0f);
    if (!single_) {
      dx_ = vx / len2;
      dy_ = vy / len2;
      d0_ = -(p.gp_X1 * dx_ + p.gp_Y1 * dy_);
    }
  } else {
    cx_ = p.gp_CX, cy_ = p.gp_CY, r_ = p.gp_R, fx_ = p.gp_FX, fy_ = p.gp_FY, fr_ = p.gp_FR;
    for (float v : {cx_, cy_, r_, fx_, fy_, fr_})
      if (!Finite(v)) return false;
    if (r_ < 0.0f || fr_ < 0.0f) return false;
    single_ = r_ == 0.0f;  // no circle at offset 1: the last colour, as for a linear one
  }

  // Offsets within 0 to 1, none below the one before it.
  const ULONG n = p.gp_NumStops;
  std::vector<float> offsets(n);
  float floor = 0.0f;
  for (ULONG k = 0; k < n; k++) {
    const float o = Finite(p.gp_Stops[k].gs_Offset) ? std::clamp(p.gp_Stops[k].gs_Offset, 0.0f, 1.0f) : 0.0f;
    offsets[k] = floor = std::max(floor, o);
  }
  // Entry i is the colour at offset i / (kTable - 1); where stops share an offset, the
  // colour jumps from the earlier to the later.
  ULONG next = 0;  // the first stop above t
  for (int i = 0; i < kTable; i++) {
    const float t = float(i) / float(kTable - 1);
    while (next < n && offsets[next] <= t) next++;
    if (next == 0) table_[i] = p.gp_Stops[0].gs_Colour;
    else if (next == n) table_[i] = p.gp_Stops[n - 1].gs_Colour;
    else {
      const float lo = offsets[next - 1], hi = offsets[next];
      table_[i] = Blend(p.gp_Stops[next - 1].gs_Colour, p.gp_Stops[next].gs_Colour, (t - lo) / (hi - lo));
    }
  }
  return true;
}

ULONG GradientColours::Lookup(float t) const {
  if (spread_ == GPS_REPEAT) {
    t -= std::floor(t);
  } else if (spread_ == GPS_REFLECT) {
    t = std::fabs(t);
    t -= 2.0f * std::floor(t * 0.5f);
    if (t > 1.0f) t = 2.0f - t;
  }
  if (!(t > 0.0f)) return table_[0];  // NaN too
  if (t >= 1.0f) return table_[kTable - 1];
  return table_[int(t * float(kTable - 1) + 0.5f)];
}

// The colour at the point (gx, gy) of the gradient's own space.
ULONG GradientColours::At(float gx, float gy) const {
  if (single_) return table_[kTable - 1];
  if (kind_ == GPK_LINEAR) return Lookup(dx_ * gx + dy_ * gy + d0_);
  // The circle of offset t has its centre at f + t (c - f) and the radius fr + t (r - fr):
  // the point lies on it where |p - f - t cd|^2 = (fr + t dr)^2, a quadratic in t whose
  // larger root with a radius of at least 0 wins.
  const float cdx = cx_ - fx_, cdy = cy_ - fy_, dr = r_ - fr_;
  const float px = gx - fx_, py = gy - fy_;
  const float a = cdx * cdx + cdy * cdy - dr * dr;
  const float b = px * cdx + py * cdy + fr_ * dr;
  const float c = px * px + py * py - fr_ * fr_;
  float t;
  if (std::fabs(a) < 1e-6f * std::max(1.0f, cdx * cdx + cdy * cdy + dr * dr)) {
    if (b == 0.0f) return 0;
    t = c / (2.0f * b);
    if (fr_ + t * dr < 0.0f) return 0;
  } else {
    const float disc = b * b - a * c;
    if (disc < 0.0f) return 0;
    const float root = std::sqrt(disc);
    const float t1 = (b + root) / a, t2 = (b - root) / a;
    const float big = std::max(t1, t2), small = std::min(t1, t2);
    if (fr_ + big * dr >= 0.0f) t = big;
    else if (fr_ + small * dr >= 0.0f) t = small;
    else return 0;
  }
  return Lookup(t);
}

void GradientColours::Row(int y, int x0, int x1, ULONG *out) const {
  const float py = float(y) + 0.5f;
  const float *m = inverse_;
  for (int x = x0; x <= x1; x++) {
    const float px = float(x) + 0.5f;
    *out++ = At(m[0] * px + m[2] * py + m[4], m[1] * px + m[3] * py + m[5]);
  }
}

void SetPaint(RastPort *rp, const GradientPaint *paint) {
  delete rp->Paint;
  rp->Paint = nullptr;
  if (!paint) return;
  auto *made = new (std::nothrow) SmoothPaint;
  if (!made) return;
  if (!made->colours.Prepare(*paint)) made->none = true;
  rp->Paint = made;
}

}  // namespace host::gfx
