// Gradient and image paints of smooth fills (RPTAG_Paint): the colour of every pixel from its
// centre, looked up in a table of the gradient's colours or sampled from the image.
#include <algorithm>
#include <cmath>
#include <cstring>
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

namespace {

// The inverse of the paint matrix m, false when it flattens the plane or holds no numbers.
bool Invert(const float *m, float *inverse) {
  for (int i = 0; i < 6; i++)
    if (!Finite(m[i])) return false;
  const double det = double(m[0]) * m[3] - double(m[1]) * m[2];
  if (!(std::fabs(det) > 1e-20)) return false;
  inverse[0] = float(m[3] / det);
  inverse[1] = float(-m[1] / det);
  inverse[2] = float(-m[2] / det);
  inverse[3] = float(m[0] / det);
  inverse[4] = float((double(m[2]) * m[5] - double(m[3]) * m[4]) / det);
  inverse[5] = float((double(m[1]) * m[4] - double(m[0]) * m[5]) / det);
  for (int i = 0; i < 6; i++)
    if (!Finite(inverse[i])) return false;
  return true;
}

// A premultiplied pixel as a colour with its opacity apart (0xAARRGGBB).
ULONG Unpremultiply(ULONG p) {
  const ULONG a = p >> 24;
  if (a == 0) return 0;
  if (a == 255) return p;
  ULONG out = a << 24;
  for (int shift = 0; shift < 24; shift += 8) {
    const ULONG c = std::min((p >> shift) & 0xFF, a);
    out |= ((c * 255 + a / 2) / a) << shift;
  }
  return out;
}

// u wrapped into 0 to size.
float Wrap(float u, int size) {
  const float s = float(size);
  u -= s * std::floor(u / s);
  return u >= 0.0f && u < s ? u : 0.0f;  // rounding may land on size itself; NaN too
}

}  // namespace

bool ImageColours::Prepare(const ImagePaint &p) {
  repeat_ = p.ip_Repeat == IPR_REPEAT;
  pixelated_ = p.ip_Sampling == IPS_PIXELATED;
  pixels_ = p.ip_Pixels;
  if (!pixels_ || p.ip_Width == 0 || p.ip_Height == 0 || p.ip_Width > 32767 || p.ip_Height > 32767) return false;
  width_ = int(p.ip_Width);
  height_ = int(p.ip_Height);
  modulo_ = p.ip_Modulo == 0 ? size_t(width_) : size_t(p.ip_Modulo);
  if (modulo_ < size_t(width_)) return false;
  return Invert(p.ip_Matrix, inverse_);
}

ULONG ImageColours::Nearest(float u, float v) const {
  if (repeat_) {
    u = Wrap(u, width_);
    v = Wrap(v, height_);
  } else if (!(u >= 0.0f && u < float(width_) && v >= 0.0f && v < float(height_))) {
    return 0;
  }
  const int i = std::min(int(u), width_ - 1), j = std::min(int(v), height_ - 1);
  return Unpremultiply(Pixel(i, j));
}

// The four pixels whose centres surround (u, v), weighed by how near each is; across the
// image's edges they wrap round when it repeats and stop at the edge pixels when not.
ULONG ImageColours::Smooth(float u, float v) const {
  if (repeat_) {
    u = Wrap(u, width_);
    v = Wrap(v, height_);
  } else if (!(u >= 0.0f && u < float(width_) && v >= 0.0f && v < float(height_))) {
    return 0;
  }
  const float su = u - 0.5f, sv = v - 0.5f;
  const float fu = std::floor(su), fv = std::floor(sv);
  int i0 = int(fu), j0 = int(fv), i1 = i0 + 1, j1 = j0 + 1;
  const unsigned wu = unsigned(std::lround((su - fu) * 256.0f)), wv = unsigned(std::lround((sv - fv) * 256.0f));
  if (repeat_) {
    if (i0 < 0) i0 += width_;
    if (j0 < 0) j0 += height_;
    if (i1 >= width_) i1 -= width_;
    if (j1 >= height_) j1 -= height_;
  } else {
    i0 = std::max(i0, 0), j0 = std::max(j0, 0);
    i1 = std::min(i1, width_ - 1), j1 = std::min(j1, height_ - 1);
  }
  const ULONG p00 = Pixel(i0, j0), p10 = Pixel(i1, j0), p01 = Pixel(i0, j1), p11 = Pixel(i1, j1);
  const ULONG w00 = (256 - wu) * (256 - wv), w10 = wu * (256 - wv), w01 = (256 - wu) * wv, w11 = wu * wv;
  ULONG out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const ULONG sum = ((p00 >> shift) & 0xFF) * w00 + ((p10 >> shift) & 0xFF) * w10 + ((p01 >> shift) & 0xFF) * w01 +
                      ((p11 >> shift) & 0xFF) * w11;
    out |= ((sum + 32768) >> 16) << shift;
  }
  return Unpremultiply(out);
}

void ImageColours::Row(int y, int x0, int x1, ULONG *out) const {
  const float py = float(y) + 0.5f;
  const float *m = inverse_;
  for (int x = x0; x <= x1; x++) {
    const float px = float(x) + 0.5f;
    const float u = m[0] * px + m[2] * py + m[4], v = m[1] * px + m[3] * py + m[5];
    *out++ = pixelated_ ? Nearest(u, v) : Smooth(u, v);
  }
}

void SetPaint(RastPort *rp, const void *paint) {
  delete rp->Paint;
  rp->Paint = nullptr;
  if (!paint) return;
  auto *made = new (std::nothrow) SmoothPaint;
  if (!made) return;
  // Every paint begins with its kind.
  ULONG kind;
  std::memcpy(&kind, paint, sizeof kind);
  const bool ready = kind == GPK_IMAGE ? made->colours.Prepare(*static_cast<const ImagePaint *>(paint))
                                       : made->colours.Prepare(*static_cast<const GradientPaint *>(paint));
  if (!ready) made->none = true;
  rp->Paint = made;
}

}  // namespace host::gfx
