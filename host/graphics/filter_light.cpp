// Light, noise and displacement primitives of a filter: surfaces lit from the opacity of
// their input, Perlin turbulence, and an input moved by a map.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "filter_ops.h"

namespace host::gfx {

namespace {

uint8_t Byte(double v) { return uint8_t(std::clamp(v, 0.0, 255.0) + 0.5); }

struct Vec {
  double x, y, z;
  double Dot(const Vec &o) const { return x * o.x + y * o.y + z * o.z; }
  double Length() const { return std::sqrt(Dot(*this)); }
  Vec Unit() const {
    const double l = Length();
    return l > 0 ? Vec{x / l, y / l, z / l} : Vec{0, 0, 0};
  }
};

// The surface's normal at (x, y): Sobel's operator over the opacity, samples step pixels
// apart, the one-sided forms along the region's edges; z is 1 before it is made a unit.
Vec Normal(const Image &in, const Box &r, int x, int y, int step_x, int step_y, double scale) {
  auto I = [&](int px, int py) { return in.At(px, py)[3] / 255.0; };
  const bool left = x - step_x >= r.x0, right = x + step_x <= r.x1;
  const bool up = y - step_y >= r.y0, down = y + step_y <= r.y1;
  const int xl = left ? x - step_x : x, xr = right ? x + step_x : x;
  const int yu = up ? y - step_y : y, yd = down ? y + step_y : y;
  double nx = 0, ny = 0;
  if (xl != xr) {
    // Rows above and below weigh 1, the pixel's own row 2; the factor evens out the sum.
    double sum = 2 * (I(xr, y) - I(xl, y)), weight = 2;
    if (up) sum += I(xr, yu) - I(xl, yu), weight += 1;
    if (down) sum += I(xr, yd) - I(xl, yd), weight += 1;
    nx = -scale * 2 / (weight * (left && right ? 2 : 1)) * sum;
  }
  if (yu != yd) {
    double sum = 2 * (I(x, yd) - I(x, yu)), weight = 2;
    if (left) sum += I(xl, yd) - I(xl, yu), weight += 1;
    if (right) sum += I(xr, yd) - I(xr, yu), weight += 1;
    ny = -scale * 2 / (weight * (up && down ? 2 : 1)) * sum;
  }
  return Vec{nx, ny, 1}.Unit();
}

// The lattice and gradients of Perlin's noise for one seed, with its own random numbers
// (Park and Miller's minimal standard generator), so that a seed gives the same noise
// everywhere.
class Noise {
 public:
  static constexpr int kSize = 0x100, kMask = 0xff, kOffset = 0x1000;
  struct Stitch {
    int width, height, wrap_x, wrap_y;
  };

  explicit Noise(long seed) {
    seed = Setup(seed);
    int i = 0;
    for (int k = 0; k < 4; k++) {
      for (i = 0; i < kSize; i++) {
        lattice_[i] = i;
        for (int j = 0; j < 2; j++) gradient_[k][i][j] = double(((seed = Random(seed)) % (kSize + kSize)) - kSize) / kSize;
        const double s = std::sqrt(gradient_[k][i][0] * gradient_[k][i][0] + gradient_[k][i][1] * gradient_[k][i][1]);
        if (s > 0) gradient_[k][i][0] /= s, gradient_[k][i][1] /= s;
      }
    }
    while (--i) {
      const int k = lattice_[i];
      const int j = int((seed = Random(seed)) % kSize);
      lattice_[i] = lattice_[j];
      lattice_[j] = k;
    }
    for (i = 0; i < kSize + 2; i++) {
      lattice_[kSize + i] = lattice_[i];
      for (int k = 0; k < 4; k++)
        for (int j = 0; j < 2; j++) gradient_[k][kSize + i][j] = gradient_[k][i][j];
    }
  }

  // The sums of the octaves' noise (or of their magnitudes, for turbulence) at point, for
  // the four channels at once (they share the lattice cells, each has its own gradients).
  void Turbulence(const double point[2], double freq_x, double freq_y, int octaves, bool fractal,
                  const Stitch *stitch_in, double sum[4]) const {
    Stitch stitch{};
    if (stitch_in) stitch = *stitch_in;
    double vec[2] = {point[0] * freq_x, point[1] * freq_y};
    double ratio = 1, n[4];
    for (int k = 0; k < 4; k++) sum[k] = 0;
    for (int o = 0; o < octaves; o++) {
      Noise2(vec, stitch_in ? &stitch : nullptr, n);
      for (int k = 0; k < 4; k++) sum[k] += (fractal ? n[k] : std::fabs(n[k])) / ratio;
      vec[0] *= 2, vec[1] *= 2, ratio *= 2;
      if (stitch_in) {
        stitch.width *= 2, stitch.wrap_x = 2 * stitch.wrap_x - kOffset;
        stitch.height *= 2, stitch.wrap_y = 2 * stitch.wrap_y - kOffset;
      }
    }
  }

 private:
  static constexpr long kM = 2147483647, kA = 16807, kQ = 127773, kR = 2836;
  static long Setup(long seed) {
    if (seed <= 0) seed = -(seed % (kM - 1)) + 1;
    if (seed > kM - 1) seed = kM - 1;
    return seed;
  }
  static long Random(long seed) {
    long r = kA * (seed % kQ) - kR * (seed / kQ);
    if (r <= 0) r += kM;
    return r;
  }

  void Noise2(const double vec[2], const Stitch *stitch, double out[4]) const {
    auto s_curve = [](double t) { return t * t * (3. - 2. * t); };
    auto lerp = [](double t, double a, double b) { return a + t * (b - a); };
    // Points too far out for the lattice's whole numbers have no noise.
    if (!(std::fabs(vec[0]) < 1e9 && std::fabs(vec[1]) < 1e9)) {
      for (int k = 0; k < 4; k++) out[k] = 0;
      return;
    }
    double t = vec[0] + kOffset;
    // Lattice points wrap back by a tile (when stitching) before they wrap round the lattice.
    int bx0 = int(t), bx1 = bx0 + 1;
    const double rx0 = t - int(t), rx1 = rx0 - 1.0;
    t = vec[1] + kOffset;
    int by0 = int(t), by1 = by0 + 1;
    const double ry0 = t - int(t), ry1 = ry0 - 1.0;
    if (stitch) {
      if (bx0 >= stitch->wrap_x) bx0 -= stitch->width;
      if (bx1 >= stitch->wrap_x) bx1 -= stitch->width;
      if (by0 >= stitch->wrap_y) by0 -= stitch->height;
      if (by1 >= stitch->wrap_y) by1 -= stitch->height;
    }
    bx0 &= kMask, bx1 &= kMask, by0 &= kMask, by1 &= kMask;
    const int i = lattice_[bx0], j = lattice_[bx1];
    const int b00 = lattice_[i + by0], b10 = lattice_[j + by0], b01 = lattice_[i + by1], b11 = lattice_[j + by1];
    const double sx = s_curve(rx0), sy = s_curve(ry0);
    for (int channel = 0; channel < 4; channel++) {
      const double *q = gradient_[channel][b00];
      double u = rx0 * q[0] + ry0 * q[1];
      q = gradient_[channel][b10];
      double v = rx1 * q[0] + ry0 * q[1];
      const double a = lerp(sx, u, v);
      q = gradient_[channel][b01];
      u = rx0 * q[0] + ry1 * q[1];
      q = gradient_[channel][b11];
      v = rx1 * q[0] + ry1 * q[1];
      const double b = lerp(sx, u, v);
      out[channel] = lerp(sy, a, b);
    }
  }

  int lattice_[kSize + kSize + 2];
  double gradient_[4][kSize + kSize + 2][2];
};

}  // namespace

int KernelStep(double units, double scale) {
  if (!(units > 0)) return 1;
  const double pixels = std::min(units * std::fabs(scale), 64.0);
  return std::max(1, int(std::lround(pixels)));
}

void Lighting(const Image &in, Image &out, const Box &sub, bool specular, ULONG light, const float *v,
              const Placement &at, bool linear) {
  Box r;
  if (!Intersect(out.box, sub, &r) || !Intersect(r, in.box, &r)) return;
  const double surface = v[0], constant = v[1], exponent = v[2];
  double colour[3] = {v[3], v[4], v[5]};
  for (double &c : colour) {
    c = std::clamp(c, 0.0, 1.0);
    if (linear) c = ToLinear(c);
  }
  const int step_x = KernelStep(v[6], at.sx), step_y = KernelStep(v[7], at.sy);
  const float *l = v + 8;
  constexpr double kDegree = std::numbers::pi / 180;
  // Heights scale as lengths do, by the root of the mean of the squared scales.
  const double z_scale = std::sqrt((at.sx * at.sx + at.sy * at.sy) / 2);
  // A distant light has two values (its angles), the others a position first.
  const Vec position =
      light == FPL_DISTANT ? Vec{} : Vec{at.sx * l[0] + at.tx, at.sy * l[1] + at.ty, l[2] * z_scale};
  Vec distant{}, aim{};
  double cone_cos = -1, spot_exponent = 1;
  if (light == FPL_DISTANT) {
    const double az = l[0] * kDegree, el = l[1] * kDegree;
    distant = {std::cos(az) * std::cos(el), std::sin(az) * std::cos(el), std::sin(el)};
  } else if (light == FPL_SPOT) {
    const Vec target{at.sx * l[3] + at.tx, at.sy * l[4] + at.ty, l[5] * z_scale};
    aim = Vec{target.x - position.x, target.y - position.y, target.z - position.z}.Unit();
    spot_exponent = l[6];
    if (std::fabs(l[7]) < 90) cone_cos = std::cos(std::fabs(l[7]) * kDegree);
  }
  for (int y = r.y0; y <= r.y1; y++) {
    uint8_t *o = out.At(r.x0, y);
    for (int x = r.x0; x <= r.x1; x++, o += 4) {
      const Vec n = Normal(in, r, x, y, step_x, step_y, surface);
      Vec to_light = distant;
      double shade[3] = {colour[0], colour[1], colour[2]};
      if (light != FPL_DISTANT) {
        const double height = surface * in.At(x, y)[3] / 255.0;
        to_light = Vec{position.x - x, position.y - y, position.z - height}.Unit();
        if (light == FPL_SPOT) {
          const double along = -to_light.Dot(aim);
          // Outside the cone, or behind the light, nothing is lit.
          const double f = along <= 0 || along < cone_cos ? 0 : std::pow(along, spot_exponent);
          for (double &c : shade) c *= std::isfinite(f) ? f : 0;
        }
      }
      double factor;
      if (specular) {
        const Vec half = Vec{to_light.x, to_light.y, to_light.z + 1}.Unit();
        factor = constant * std::pow(std::max(0.0, n.Dot(half)), exponent);
      } else {
        factor = constant * n.Dot(to_light);
      }
      if (!std::isfinite(factor)) factor = 0;
      const uint8_t c0 = Byte(shade[0] * factor * 255), c1 = Byte(shade[1] * factor * 255),
                    c2 = Byte(shade[2] * factor * 255);
      // A diffuse surface is opaque; a specular highlight is as opaque as its brightest channel.
      o[0] = c0, o[1] = c1, o[2] = c2;
      o[3] = specular ? std::max({c0, c1, c2}) : 255;
    }
  }
}

void Turbulence(Image &out, const Box &sub, bool fractal, const float *v, const Placement &at) {
  Box r;
  if (!Intersect(out.box, sub, &r)) return;
  // From the noise's own units to the bitmap, then back for each pixel.
  const double a = at.sx * v[0], b = at.sy * v[1], c = at.sx * v[2], d = at.sy * v[3];
  const double e = at.sx * v[4] + at.tx, f = at.sy * v[5] + at.ty;
  const double det = a * d - b * c;
  if (!(std::fabs(det) > 1e-12)) return;
  const double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
  const double ie = -(ia * e + ic * f), iff = -(ib * e + id * f);
  double freq_x = std::max(0.0, double(v[6])), freq_y = std::max(0.0, double(v[7]));
  const int octaves = int(std::clamp(v[8], 0.0f, 10.0f));
  // The seed as a whole number, cut towards zero (and kept within the generator's range).
  const Noise noise{static_cast<long>(std::trunc(std::clamp(double(v[9]), -2147483647.0, 2147483647.0)))};
  Noise::Stitch stitch{};
  bool stitching = v[10] != 0;
  if (stitching) {
    const double tx = v[11], ty = v[12], tw = v[13], th = v[14];
    // Frequencies that fit a whole number of cells into the tile, so that its edges meet.
    auto fit = [](double freq, double size) {
      if (freq == 0.0 || !(size > 0)) return freq;
      const double lo = std::floor(size * freq) / size, hi = std::ceil(size * freq) / size;
      return lo > 0 && freq / lo < hi / freq ? lo : hi;
    };
    freq_x = fit(freq_x, tw);
    freq_y = fit(freq_y, th);
    // A tile of more cells than the lattice's whole numbers hold cannot be stitched.
    constexpr double kMost = 1 << 20;
    stitching = std::fabs(tw * freq_x) < kMost && std::fabs(th * freq_y) < kMost && std::fabs(tx * freq_x) < kMost &&
                std::fabs(ty * freq_y) < kMost;
    if (stitching) {
      stitch.width = int(tw * freq_x + 0.5);
      stitch.wrap_x = int(tx * freq_x + Noise::kOffset + stitch.width);
      stitch.height = int(th * freq_y + 0.5);
      stitch.wrap_y = int(ty * freq_y + Noise::kOffset + stitch.height);
    }
  }
  for (int y = r.y0; y <= r.y1; y++) {
    uint8_t *o = out.At(r.x0, y);
    for (int x = r.x0; x <= r.x1; x++, o += 4) {
      const double point[2] = {ia * x + ic * y + ie, ib * x + id * y + iff};
      double ch[4];
      noise.Turbulence(point, freq_x, freq_y, octaves, fractal, stitching ? &stitch : nullptr, ch);
      for (double &c : ch) c = std::clamp(fractal ? (c * 255 + 255) / 2 : c * 255, 0.0, 255.0);
      const uint8_t alpha = uint8_t(ch[3] + 0.5);
      for (int k = 0; k < 3; k++) o[k] = uint8_t((unsigned(ch[k] + 0.5) * alpha + 127) / 255);
      o[3] = alpha;
    }
  }
}

void Displace(const Image &in, const Image &map, Image &out, double scale_x, double scale_y, int x_channel,
              int y_channel) {
  const Box &b = out.box;
  // in's pixel at (px, py), clear beyond its box.
  auto pixel = [&](int px, int py, int k) -> double {
    if (px < in.box.x0 || px > in.box.x1 || py < in.box.y0 || py > in.box.y1) return 0;
    return in.At(px, py)[k];
  };
  for (int y = b.y0; y <= b.y1; y++) {
    uint8_t *o = out.At(b.x0, y);
    for (int x = b.x0; x <= b.x1; x++, o += 4) {
      if (x < map.box.x0 || x > map.box.x1 || y < map.box.y0 || y > map.box.y1) continue;
      const uint8_t *m = map.At(x, y);
      const unsigned alpha = m[3];
      auto channel = [&](int k) {
        if (k == 3) return alpha / 255.0;
        return alpha ? std::min(1.0, double(m[k]) / alpha) : 0.0;
      };
      const double fx = x + scale_x * (channel(x_channel) - 0.5), fy = y + scale_y * (channel(y_channel) - 0.5);
      if (!(std::fabs(fx) < 1e9 && std::fabs(fy) < 1e9)) continue;
      // Between the four nearest pixels, by how near each is.
      const int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
      const double wx = fx - x0, wy = fy - y0;
      for (int k = 0; k < 4; k++) {
        const double top = pixel(x0, y0, k) * (1 - wx) + pixel(x0 + 1, y0, k) * wx;
        const double bottom = pixel(x0, y0 + 1, k) * (1 - wx) + pixel(x0 + 1, y0 + 1, k) * wx;
        o[k] = Byte(top * (1 - wy) + bottom * wy);
      }
      for (int k = 0; k < 3; k++) o[k] = std::min(o[k], o[3]);
    }
  }
}

}  // namespace host::gfx
