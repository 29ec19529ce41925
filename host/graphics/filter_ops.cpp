// The primitives of a filter over premultiplied RGBA bytes, and the chain that runs them.
#include "filter_ops.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace host::gfx {

// Checks a filter program, places it over a box of the bitmap and runs its primitives in order,
// each one making a new picture of that box. Read copies the program into steps and adds up how
// far pixels may travel. Place then gives the steps their subregions and scales, and Run needs
// both calls before it; a background, where the program uses one, is also handed over before Run.
// Pictures carry a flag for linear light or sRGB, and inputs are copied and converted to the space
// of the primitive that reads them. Between steps, colours stay at or below their opacity and
// pixels outside the subregion are clear.
double ToLinear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

namespace {

// Clears what lies outside sub and notes sub as the picture's subregion.
void ClipTo(Image &img, const Box &sub) {
  // keep is the part the two boxes share. When they share nothing the whole picture is wiped and
  // its subregion becomes empty (x1 below x0), which the tile primitive tests for and the blur's
  // row loop passes over.
  Box keep;
  if (!Intersect(img.box, sub, &keep)) {
    std::fill(img.px.begin(), img.px.end(), 0);
    img.sub = {0, 0, -1, -1};
    return;
  }
  for (int y = img.box.y0; y <= img.box.y1; y++) {
    uint8_t *row = img.At(img.box.x0, y);
    if (y < keep.y0 || y > keep.y1) {
      std::fill(row, row + size_t(img.Width()) * 4, 0);
      continue;
    }
    std::fill(row, row + size_t(keep.x0 - img.box.x0) * 4, 0);
    // Boxes include their last pixel, so the clear part on the right begins 4 bytes after the
    // pixel at keep.x1.
    std::fill(img.At(keep.x1, y) + 4, row + size_t(img.Width()) * 4, 0);
  }
  img.sub = keep;
}

// sRGB values to linear light and back, over unpremultiplied bytes.
struct Curves {
  // Both tables are indexed by an unpremultiplied byte. sRGB 128 gives linear 55, and 55 gives 128
  // again, but dark values share entries: sRGB 1 rounds to linear 0, so a trip there and back can
  // lose them.
  uint8_t to_linear[256], to_srgb[256];
  Curves() {
    for (int i = 0; i < 256; i++) {
      const double c = i / 255.0;
      const double s = c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
      to_linear[i] = uint8_t(std::lround(ToLinear(c) * 255));
      to_srgb[i] = uint8_t(std::lround(s * 255));
    }
  }
};
const Curves &curves() {
  // The tables are built on the first call and shared afterwards; the language makes that first
  // construction happen once even with several threads.
  static const Curves c;
  return c;
}

void ConvertSpace(Image &img, bool linear) {
  // The flag decides whether there is work to do, so it must tell the truth about the bytes; a
  // wrong flag would skip the conversion or apply it twice.
  if (img.linear == linear) return;
  img.linear = linear;
  const uint8_t *lut = linear ? curves().to_linear : curves().to_srgb;
  for (size_t i = 0; i < img.px.size(); i += 4) {
    const unsigned a = img.px[i + 3];
    // A pixel without opacity has no colour to recover, and the division below would be by zero.
    if (a == 0) continue;
    for (int c = 0; c < 3; c++) {
      // The curves hold for unpremultiplied values, so the opacity is divided out first and
      // multiplied back after the lookup. Going to linear light, colour 64 at opacity 128 becomes
      // 128, the table gives 55, and (55 * 128 + 127) / 255 stores 28.
      const unsigned u = std::min(255u, (img.px[i + c] * 255u + a / 2) / a);
      img.px[i + c] = uint8_t((lut[u] * a + 127) / 255);
    }
  }
}

// One line of one channel, blurred in place.
void BoxPass(std::vector<float> &a, std::vector<double> &sum, int l, int r) {
  const int n = int(a.size());
  // Running sums make the cost independent of the window's width: sum[hi] - sum[lo] is the total
  // of a from lo to hi - 1. They are complete before the first write, which is why a can be
  // overwritten in place.
  sum.assign(size_t(n) + 1, 0.0);
  for (int i = 0; i < n; i++) sum[size_t(i) + 1] = sum[size_t(i)] + a[size_t(i)];
  const double d = l + r + 1;
  for (int i = 0; i < n; i++) {
    const int lo = std::max(0, i - l), hi = std::min(n, i + r + 1);
    a[size_t(i)] = float((sum[size_t(hi)] - sum[size_t(lo)]) / d);
  }
}

// A Gaussian of deviation sigma along the line: its exact kernel for small deviations, three
// box blurs (which come within a few percent of it) for large ones.
void BlurLine(std::vector<float> &a, double sigma, std::vector<double> &sum, std::vector<float> &tmp,
              const std::vector<float> &kernel) {
  const int n = int(a.size());
  // This limit must match the one in Kernel, which returns a bare {1} from 2.0 upwards; a higher
  // limit here would leave some deviations unblurred.
  if (sigma < 2.0) {
    const int r = int(kernel.size()) - 1;
    tmp.assign(size_t(n), 0.0f);
    for (int i = 0; i < n; i++) {
      float v = kernel[0] * a[size_t(i)];
      for (int k = 1; k <= r; k++) {
        if (i - k >= 0) v += kernel[size_t(k)] * a[size_t(i - k)];
        if (i + k < n) v += kernel[size_t(k)] * a[size_t(i + k)];
      }
      tmp[size_t(i)] = v;
    }
    // The swap hands over the result without a copy and keeps the old storage in tmp for the next
    // line.
    a.swap(tmp);
    return;
  }
  // The width of the boxes. Deviation 2.5 gives 5, so three windows reach 2 samples each way.
  // Deviation 2 gives 4, and an even window cannot be centred: the first leans left, the second
  // leans right to cancel it, and the third is one sample wider so that it is centred.
  const int d = int(std::floor(sigma * 3 * std::sqrt(2 * std::numbers::pi) / 4 + 0.5));
  if (d % 2) {
    for (int p = 0; p < 3; p++) BoxPass(a, sum, (d - 1) / 2, (d - 1) / 2);
  } else {
    BoxPass(a, sum, d / 2, d / 2 - 1);
    BoxPass(a, sum, d / 2 - 1, d / 2);
    BoxPass(a, sum, d / 2, d / 2);
  }
}

std::vector<float> Kernel(double sigma) {
  // The negated test also catches a deviation that is not a number. Large deviations get a
  // placeholder, since BlurLine uses boxes for them.
  if (!(sigma > 0) || sigma >= 2.0) return {1.0f};
  const int r = int(std::ceil(sigma * 3));
  std::vector<float> k(size_t(r) + 1);
  double total = 0;
  for (int i = 0; i <= r; i++) {
    k[size_t(i)] = float(std::exp(-double(i) * i / (2 * sigma * sigma)));
    // Only the centre and one side are stored, so the other entries count twice in the total.
    // Deviation 0.5 reaches 2 samples and gives about 0.787, 0.106 and 0.0003, which add up to 1
    // over both sides; without this a blur would change the brightness.
    total += i ? 2.0 * k[size_t(i)] : k[size_t(i)];
  }
  for (float &v : k) v = float(v / total);
  return k;
}

// The reach of a blur of deviation s, in pixels.
int BlurReach(double s) { return s > 0 ? int(std::ceil(s * 3)) + 2 : 0; }

// Channels from 0 to 1, with the colours still premultiplied by a.
struct Pixel {
  float r, g, b, a;
};
Pixel Load(const uint8_t *p) { return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f}; }
uint8_t Byte(float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }
// Colours are capped at the stored opacity, so the bytes remain valid premultiplied values even
// when blending or rounding pushes a colour slightly above it.
void Store(uint8_t *p, Pixel c) {
  const uint8_t a = Byte(c.a);
  p[0] = std::min(Byte(c.r), a);
  p[1] = std::min(Byte(c.g), a);
  p[2] = std::min(Byte(c.b), a);
  p[3] = a;
}

// a lies on top of b. The formulas take premultiplied colours, so the terms with 1 - a.a and 1 -
// b.a let one picture show where the other is not opaque. A mode not listed puts a over b, and the
// resulting opacity is the same for all modes.
Pixel Blend(ULONG mode, Pixel a, Pixel b) {
  auto one = [&](float ca, float cb) {
    switch (mode) {
      case FPB_MULTIPLY: return (1 - a.a) * cb + (1 - b.a) * ca + ca * cb;
      case FPB_SCREEN: return cb + ca - ca * cb;
      case FPB_DARKEN: return std::min((1 - a.a) * cb + ca, (1 - b.a) * ca + cb);
      case FPB_LIGHTEN: return std::max((1 - a.a) * cb + ca, (1 - b.a) * ca + cb);
      default: return (1 - a.a) * cb + ca;
    }
  };
  return {one(a.r, b.r), one(a.g, b.g), one(a.b, b.b), 1 - (1 - a.a) * (1 - b.a)};
}

// Apart from the arithmetic mode, the result is a * fa + b * fb for all four channels, opacity
// included. k is read by the arithmetic mode alone, so callers of the others may pass null.
Pixel Composite(ULONG op, const float *k, Pixel a, Pixel b) {
  float fa = 1, fb = 0;
  switch (op) {
    case FPC_IN: fa = b.a, fb = 0; break;
    case FPC_OUT: fa = 1 - b.a, fb = 0; break;
    case FPC_ATOP: fa = b.a, fb = 1 - a.a; break;
    case FPC_XOR: fa = 1 - b.a, fb = 1 - a.a; break;
    case FPC_ARITHMETIC: {
      // The four constants can give values out of range or colours above the opacity, so each
      // channel is clamped and the colours are then held to alpha.
      auto ch = [&](float x, float y) { return std::clamp(k[0] * x * y + k[1] * x + k[2] * y + k[3], 0.0f, 1.0f); };
      const float alpha = ch(a.a, b.a);
      return {std::min(ch(a.r, b.r), alpha), std::min(ch(a.g, b.g), alpha), std::min(ch(a.b, b.b), alpha), alpha};
    }
    default: fa = 1, fb = 1 - a.a; break;  // over
  }
  return {a.r * fa + b.r * fb, a.g * fa + b.g * fb, a.b * fa + b.b * fb, a.a * fa + b.a * fb};
}

// The per-channel table of a transfer function over unpremultiplied bytes.
void TransferTable(ULONG type, const float *v, size_t n, uint8_t table[256]) {
  // v points past the type and the count, and n is that count. Lists without values leave the
  // channel unchanged, because out starts as c.
  for (int i = 0; i < 256; i++) {
    const double c = i / 255.0;
    double out = c;
    switch (type) {
      case FPT_TABLE:
        if (n == 1) out = v[0];
        else if (n > 1) {
          // n values bound n - 1 equal segments. With the values 0, 1, 0 and c = 1, the position
          // is 2 but k is held to 1, so v[k + 1] is the last value and not one past it.
          const size_t k = std::min(n - 2, size_t(c * double(n - 1)));
          out = v[k] + (c * double(n - 1) - double(k)) * (v[k + 1] - v[k]);
        }
        break;
      case FPT_DISCRETE:
        // n equal steps without interpolation: with two values, bytes up to 127 take the first and
        // from 128 the second. The min keeps c = 1 on the last step.
        if (n) out = v[std::min(n - 1, size_t(c * double(n)))];
        break;
      case FPT_LINEAR: out = v[0] * c + v[1]; break;
      case FPT_GAMMA: out = v[0] * std::pow(c, double(v[1])) + v[2]; break;
      default: break;
    }
    table[i] = uint8_t(std::lround(std::clamp(out, 0.0, 1.0) * 255));
  }
}

// Unpremultiplied values of a pixel, changed by fn, premultiplied again.
template <class Fn> void PerPixelStraight(const Image &in, Image &out, Fn fn) {
  // out must already have as many bytes as in. Clear pixels are passed to fn too, as black,
  // because fn may give them opacity.
  for (size_t i = 0; i < in.px.size(); i += 4) {
    const unsigned a = in.px[i + 3];
    float c[4] = {0, 0, 0, a / 255.0f};
    for (int k = 0; k < 3 && a; k++) c[k] = std::min(1.0f, float(in.px[i + size_t(k)]) / float(a));
    fn(c);
    for (float &v : c) v = std::clamp(v, 0.0f, 1.0f);
    out.px[i + 3] = Byte(c[3]);
    // The colours are multiplied by the new opacity, not the old one, and after clamping, so they
    // cannot exceed it.
    for (int k = 0; k < 3; k++) out.px[i + size_t(k)] = Byte(c[k] * c[3]);
  }
}

// One channel's function is stored as type, count and count values. The result is the number of
// floats it takes, 4 for a linear one with its two values, and 0 when it is malformed. Read and
// Run both walk the list with this size, so they agree on where each channel starts.
size_t TransferSize(const float *v, size_t n, size_t at) {
  if (at + 2 > n) return 0;
  const float count = v[at + 1];
  if (!(count >= 0 && count <= 65535) || count != std::floor(count)) return 0;
  const ULONG type = ULONG(v[at]);
  const size_t need = type == FPT_LINEAR ? 2 : type == FPT_GAMMA ? 3 : 0;
  if (v[at] != float(type) || type > FPT_GAMMA || (need && size_t(count) < need)) return 0;
  return at + 2 + size_t(count) > n ? 0 : 2 + size_t(count);
}

// A result code passes only if it names a primitive before index, which rules out cycles and lets
// Run work straight through the steps.
bool ValidInput(ULONG code, size_t index) {
  return code < FPI_RESULT + index || code == FPI_BACKGROUND || code == FPI_BACKGROUNDALPHA;
}
bool IsBackground(ULONG code) { return code == FPI_BACKGROUND || code == FPI_BACKGROUNDALPHA; }

}  // namespace

void GaussianBlur(const Image &in, Image &out, double sx, double sy) {
  out = in;
  std::vector<float> line, tmp;
  std::vector<double> sum;
  const int w = in.Width(), h = in.Height();
  if (w <= 0 || h <= 0) return;
  if (sx > 0) {
    const std::vector<float> kernel = Kernel(sx);
    line.resize(size_t(w));
    // Rows outside the subregion are clear and a blur across cannot change that, so they are
    // skipped. The pass down visits the whole height, since colour spreads into those rows there.
    for (int y = std::max(in.sub.y0, in.box.y0); y <= std::min(in.sub.y1, in.box.y1); y++) {
      uint8_t *row = out.At(out.box.x0, y);
      for (int c = 0; c < 4; c++) {
        line.resize(size_t(w));
        for (int x = 0; x < w; x++) line[size_t(x)] = row[size_t(x) * 4 + size_t(c)];
        BlurLine(line, sx, sum, tmp, kernel);
        for (int x = 0; x < w; x++) row[size_t(x) * 4 + size_t(c)] = uint8_t(std::clamp(std::lround(line[size_t(x)]), 0L, 255L));
      }
    }
  }
  if (sy > 0) {
    const std::vector<float> kernel = Kernel(sy);
    // Columns a block at a time: each block's rows are read and written whole, not a byte
    // a row apart, which the cache would make many times slower on a wide picture.
    const size_t stride = size_t(w) * 4;
    // Up to 16 pixels, or 64 channels, are turned so that each channel's column of h values lies
    // together in block, ready for BlurLine.
    constexpr int kBlock = 16;
    std::vector<float> block;
    for (int x0 = 0; x0 < w; x0 += kBlock) {
      const int n = std::min(kBlock, w - x0) * 4;  // channels across the block
      block.assign(size_t(n) * size_t(h), 0.0f);
      for (int y = 0; y < h; y++) {
        const uint8_t *row = out.px.data() + size_t(y) * stride + size_t(x0) * 4;
        for (int k = 0; k < n; k++) block[size_t(k) * size_t(h) + size_t(y)] = row[k];
      }
      for (int k = 0; k < n; k++) {
        line.assign(block.begin() + std::ptrdiff_t(size_t(k) * size_t(h)), block.begin() + std::ptrdiff_t(size_t(k + 1) * size_t(h)));
        // A column of zeros blurs to zeros, so it can stay in the block as it is.
        bool any = false;
        for (float v : line) any = any || v != 0.0f;
        if (!any) continue;
        BlurLine(line, sy, sum, tmp, kernel);
        std::copy(line.begin(), line.end(), block.begin() + std::ptrdiff_t(size_t(k) * size_t(h)));
      }
      for (int y = 0; y < h; y++) {
        uint8_t *row = out.px.data() + size_t(y) * stride + size_t(x0) * 4;
        for (int k = 0; k < n; k++)
          row[k] = uint8_t(std::clamp(std::lround(block[size_t(k) * size_t(h) + size_t(y)]), 0L, 255L));
      }
    }
  }
  // Premultiplied colours stay within their opacity after rounding.
  for (size_t i = 0; i < out.px.size(); i += 4)
    for (int c = 0; c < 3; c++) out.px[i + size_t(c)] = std::min(out.px[i + size_t(c)], out.px[i + 3]);
  // The blur may have spread past the old subregion, so the whole box is claimed until the caller
  // clips it.
  out.sub = in.box;
}

void Offset(const Image &in, Image &out, int dx, int dy) {
  // The new picture starts clear, so places nothing moves into stay clear, and what moves out of
  // the box is lost. in and out must be different pictures, since this replaces out before in is
  // read.
  out = Image(in.box);
  out.linear = in.linear;
  for (int y = in.box.y0; y <= in.box.y1; y++) {
    const int from_y = y - dy;
    if (from_y < in.box.y0 || from_y > in.box.y1) continue;
    // The range written, cut to the box. Over columns 0 to 9, dx = 3 writes 3 to 9 from 0 to 6,
    // and dx = -3 writes 0 to 6 from 3 to 9.
    const int x0 = std::max(in.box.x0, in.box.x0 + dx), x1 = std::min(in.box.x1, in.box.x1 + dx);
    if (x0 > x1) continue;
    std::copy(in.At(x0 - dx, from_y), in.At(x1 - dx, from_y) + 4, out.At(x0, y));
  }
}

void Morphology(const Image &in, Image &out, bool dilate, int rx, int ry) {
  out = in;
  if (rx <= 0 && ry <= 0) return;
  const int w = in.Width(), h = in.Height();
  std::vector<uint8_t> line;
  // Works on one row or column: stride is 4 bytes along a row and a whole row's bytes down a
  // column. Each channel is copied to line first, because the window still needs old values of
  // pixels already overwritten. Eroding five samples of 255 with r = 1 gives 0, 255, 255, 255, 0.
  auto pass = [&](uint8_t *first, int n, size_t stride, int r) {
    if (r <= 0) return;
    for (int c = 0; c < 4; c++) {
      line.resize(size_t(n));
      for (int i = 0; i < n; i++) line[size_t(i)] = first[size_t(i) * stride + size_t(c)];
      for (int i = 0; i < n; i++) {
        // Beyond the picture lies clear black.
        unsigned v = dilate ? 0 : (i - r < 0 || i + r >= n ? 0 : 255);
        for (int k = std::max(0, i - r); k <= std::min(n - 1, i + r); k++)
          v = dilate ? std::max<unsigned>(v, line[size_t(k)]) : std::min<unsigned>(v, line[size_t(k)]);
        first[size_t(i) * stride + size_t(c)] = uint8_t(v);
      }
    }
  };
  // The largest or smallest value of a rectangle can be found across and then down, so the cost
  // grows with rx + ry rather than their product. A radius of zero leaves its direction alone.
  for (int y = 0; y < h; y++) pass(out.px.data() + size_t(y) * size_t(w) * 4, w, 4, rx);
  for (int x = 0; x < w; x++) pass(out.px.data() + size_t(x) * 4, h, size_t(w) * 4, ry);
}

bool FilterChain::Read(const FilterProgram &program) {
  // Two scales, across and down, followed by the two offsets that Place adds.
  std::copy(program.fpg_Matrix, program.fpg_Matrix + 4, matrix_);
  for (float v : matrix_)
    if (!std::isfinite(v)) return false;
  if (!program.fpg_Primitives || program.fpg_NumPrimitives == 0 || program.fpg_NumPrimitives > 64) return false;
  const double ax = std::fabs(matrix_[0]), ay = std::fabs(matrix_[1]);
  // A chain can be read again, so what an earlier program left is dropped. After a false return
  // the steps may be incomplete and must not be run.
  steps_.clear();
  uses_background_ = false;
  double reach_x = 0, reach_y = 0;
  for (ULONG i = 0; i < program.fpg_NumPrimitives; i++) {
    const FilterPrimitive &p = program.fpg_Primitives[i];
    Step s;
    s.kind = p.fp_Kind;
    s.mode = p.fp_Mode;
    s.linear = (p.fp_Flags & FPF_LINEARRGB) != 0;
    s.in = p.fp_In;
    s.in2 = p.fp_In2;
    std::copy(p.fp_Region, p.fp_Region + 4, s.region);
    if (p.fp_NumValues && !p.fp_Values) return false;
    // Values, and later an image's pixels, are copied, so the steps do not depend on the program's
    // arrays afterwards.
    s.values.assign(p.fp_Values, p.fp_Values + p.fp_NumValues);
    for (float v : s.values)
      if (!std::isfinite(v)) return false;
    if (!ValidInput(s.in, i) || !ValidInput(s.in2, i)) return false;
    const bool pair = s.kind == FPK_BLEND || s.kind == FPK_COMPOSITE;
    if (s.kind != FPK_MERGE && s.kind != FPK_FLOOD && s.kind != FPK_IMAGE && (IsBackground(s.in) || (pair && IsBackground(s.in2))))
      uses_background_ = true;
    const size_t n = s.values.size();
    const float *v = s.values.data();
    switch (s.kind) {
      case FPK_BLUR:
        if (n != 2 || v[0] < 0 || v[1] < 0) return false;
        reach_x += BlurReach(v[0] * ax), reach_y += BlurReach(v[1] * ay);
        break;
      case FPK_OFFSET:
        if (n != 2) return false;
        // The extra pixel covers Run's rounding of the offset: 2.5 is moved by 3.
        reach_x += std::fabs(v[0] * ax) + 1, reach_y += std::fabs(v[1] * ay) + 1;
        break;
      case FPK_FLOOD:
        if (n != 4) return false;
        break;
      case FPK_MERGE:
        // A merge lists its inputs as numbers among its values, so they get the same check as the
        // ordinary inputs and must also be whole.
        for (float code : s.values) {
          if (code < 0 || code != std::floor(code) || !ValidInput(ULONG(code), i)) return false;
          if (IsBackground(ULONG(code))) uses_background_ = true;
        }
        break;
      case FPK_BLEND:
        if (s.mode > FPB_LIGHTEN) return false;
        break;
      case FPK_COMPOSITE:
        // Composite reads exactly four constants for the arithmetic mode.
        if (s.mode > FPC_ARITHMETIC || (s.mode == FPC_ARITHMETIC && n != 4)) return false;
        break;
      case FPK_COLORMATRIX:
        if (n != 20) return false;
        break;
      case FPK_TRANSFER: {
        size_t at = 0;
        for (int c = 0; c < 4; c++) {
          const size_t size = TransferSize(v, n, at);
          if (!size) return false;
          at += size;
        }
        break;
      }
      case FPK_MORPHOLOGY:
        if (n != 2 || s.mode > 1) return false;
        reach_x += std::max(0.0, v[0] * ax) + 1, reach_y += std::max(0.0, v[1] * ay) + 1;
        break;
      case FPK_TILE: reach_x = reach_y = 1 << 29; break;  // anything of the region may come anywhere
      case FPK_DROPSHADOW:
        if (n != 8 || v[2] < 0 || v[3] < 0) return false;
        // The shadow is both moved and blurred, so the two distances add up.
        reach_x += std::fabs(v[0] * ax) + BlurReach(v[2] * ax) + 1;
        reach_y += std::fabs(v[1] * ay) + BlurReach(v[3] * ay) + 1;
        break;
      case FPK_IMAGE: {
        if (n != 6 || !(v[4] >= 1 && v[5] >= 1) || v[4] != std::floor(v[4]) || v[5] != std::floor(v[5])) return false;
        // The product is formed in double, where huge sizes cannot wrap round to a small number
        // and slip under the limit.
        const double pixels = double(v[4]) * double(v[5]);
        if (pixels > double(kFilterImagePixels) || !p.fp_Pixels) return false;
        s.pixels.assign(p.fp_Pixels, p.fp_Pixels + size_t(pixels));
        break;
      }
      case FPK_CONVOLVE: {
        // Nine values precede the kernel, and the count is tested before they are read. A kernel
        // of 3 by 3 therefore needs 18 values in all.
        if (n < 9 || s.mode > FPE_NONE) return false;
        const float cols = v[0], rows = v[1];
        if (!(cols >= 1 && rows >= 1 && cols <= 64 && rows <= 64) || cols != std::floor(cols) || rows != std::floor(rows))
          return false;
        if (n != 9 + size_t(cols) * size_t(rows) || !(v[2] >= 0 && v[2] < cols && v[3] >= 0 && v[3] < rows) ||
            v[2] != std::floor(v[2]) || v[3] != std::floor(v[3]) || v[4] == 0 || v[7] < 0 || v[8] < 0)
          return false;
        reach_x += (cols + 1) * std::max(1.0, v[7] * ax) + 1, reach_y += (rows + 1) * std::max(1.0, v[8] * ay) + 1;
        break;
      }
      case FPK_TURBULENCE:
        if (n != 15 || s.mode > 1) return false;
        break;
      case FPK_DIFFUSE:
      case FPK_SPECULAR: {
        // The number of values the light itself adds to the eight common ones: 10 in all for a
        // distant light, 11 for a point and 16 for a spot. Zero marks an unknown light.
        const size_t light = s.mode == FPL_DISTANT ? 2 : s.mode == FPL_POINT ? 3 : s.mode == FPL_SPOT ? 8 : 0;
        if (!light || n != 8 + light || v[6] < 0 || v[7] < 0) return false;
        // The normals read the pixels around: a kernel unit's step each way.
        reach_x += KernelStep(v[6], ax) + 1, reach_y += KernelStep(v[7], ay) + 1;
        break;
      }
      case FPK_DISPLACE:
        // The mode packs two channel numbers from 0 to 3, x in the low four bits and y above: 0x21
        // takes channel 1 for x and channel 2 for y.
        if (n != 2 || (s.mode & 15) > 3 || (s.mode >> 4) > 3) return false;
        reach_x += std::fabs(v[0] * ax) / 2 + 2, reach_y += std::fabs(v[1] * ay) / 2 + 2;
        break;
      default: return false;
    }
    steps_.push_back(std::move(s));
  }
  // Steps after a tile go on adding to its huge reach, so the sums are kept in double and capped
  // before they become int.
  reach_x_ = int(std::min(reach_x, double(1 << 29)));
  reach_y_ = int(std::min(reach_y, double(1 << 29)));
  return true;
}

void FilterChain::Place(const Box &box, int dx, int dy) {
  for (Step &s : steps_) {
    // The program's units become bitmap coordinates. A negative scale swaps the two edges, which
    // the min and max below put back in order.
    const double x0 = double(matrix_[0]) * s.region[0] + matrix_[2] + dx, x1 = double(matrix_[0]) * s.region[2] + matrix_[2] + dx;
    const double y0 = double(matrix_[1]) * s.region[1] + matrix_[3] + dy, y1 = double(matrix_[1]) * s.region[3] + matrix_[3] + dy;
    // Converting a double outside the range of int is undefined, so far edges are pulled in first.
    constexpr double kFar = 1 << 28;
    const double lx = std::clamp(std::min(x0, x1), -kFar, kFar), hx = std::clamp(std::max(x0, x1), -kFar, kFar);
    const double ly = std::clamp(std::min(y0, y1), -kFar, kFar), hy = std::clamp(std::max(y0, y1), -kFar, kFar);
    // Edges become a box that includes its last pixel. The small tolerance absorbs float error:
    // edges 10 and 20.0004 give pixels 10 to 19, where a plain ceil would add pixel 20.
    const Box sub{int(std::floor(lx + 1e-3)), int(std::floor(ly + 1e-3)), int(std::ceil(hx - 1e-3)) - 1,
                  int(std::ceil(hy - 1e-3)) - 1};
    if (!Intersect(sub, box, &s.sub)) s.sub = {0, 0, -1, -1};
    s.sx = matrix_[0];
    s.sy = matrix_[1];
    if (s.kind == FPK_IMAGE) {
      const float *v = s.values.data();
      const double px0 = double(matrix_[0]) * v[0] + matrix_[2] + dx, px1 = double(matrix_[0]) * v[2] + matrix_[2] + dx;
      const double py0 = double(matrix_[1]) * v[1] + matrix_[3] + dy, py1 = double(matrix_[1]) * v[3] + matrix_[3] + dy;
      // Unlike the subregion, the image's rectangle keeps its fractions.
      s.placed[0] = std::clamp(std::min(px0, px1), -kFar, kFar), s.placed[2] = std::clamp(std::max(px0, px1), -kFar, kFar);
      s.placed[1] = std::clamp(std::min(py0, py1), -kFar, kFar), s.placed[3] = std::clamp(std::max(py0, py1), -kFar, kFar);
    }
    s.tx = matrix_[2] + float(dx);
    s.ty = matrix_[3] + float(dy);
  }
}

bool FilterChain::Run(Image &&source, Image &result) const {
  const size_t count = steps_.size();
  // The last primitive that reads each result, so that results are let go of early.
  std::vector<size_t> last_use(count, 0);
  // Notes that primitive i reads the result named by code; codes for the source or background have
  // no result to keep.
  auto mark = [&](ULONG code, size_t i) {
    if (code == FPI_PREVIOUS && i > 0) last_use[i - 1] = std::max(last_use[i - 1], i);
    if (code >= FPI_RESULT && code - FPI_RESULT < count)
      last_use[code - FPI_RESULT] = std::max(last_use[code - FPI_RESULT], i);
  };
  for (size_t i = 0; i < count; i++) {
    mark(steps_[i].in, i);
    if (steps_[i].kind == FPK_BLEND || steps_[i].kind == FPK_COMPOSITE || steps_[i].kind == FPK_DISPLACE)
      mark(steps_[i].in2, i);
    if (steps_[i].kind == FPK_MERGE)
      for (float code : steps_[i].values) mark(ULONG(code), i);
  }
  std::vector<Image> results(count);
  const Box box = source.box;
  // An input as the primitive i reads it, in its colour space.
  auto input = [&](ULONG code, size_t i, bool linear) {
    // The input is a copy, so converting it or clearing its colours leaves the stored result
    // intact for later readers. The first primitive has no previous result and gets the source
    // instead.
    Image img;
    // Without a background, a clear picture stands in. A given one must cover the source's box, as
    // the primitives pair pixels of two inputs by byte position.
    if (IsBackground(code)) img = background_.px.empty() ? Image(box) : background_;
    else if (code == FPI_PREVIOUS && i > 0) img = results[i - 1];
    else if (code >= FPI_RESULT) img = results[code - FPI_RESULT];
    else img = source;
    if (code == FPI_SOURCEALPHA || code == FPI_BACKGROUNDALPHA) {
      for (size_t k = 0; k < img.px.size(); k += 4) img.px[k] = img.px[k + 1] = img.px[k + 2] = 0;
      // Black is the same in both spaces, so setting the flag spares the conversion below.
      img.linear = linear;
    }
    ConvertSpace(img, linear);
    return img;
  };
  for (size_t i = 0; i < count; i++) {
    const Step &s = steps_[i];
    const float *v = s.values.data();
    Image out(box);
    out.linear = s.linear;
    switch (s.kind) {
      case FPK_BLUR: GaussianBlur(input(s.in, i, s.linear), out, std::fabs(v[0] * s.sx), std::fabs(v[1] * s.sy)); break;
      case FPK_OFFSET:
        Offset(input(s.in, i, s.linear), out, int(std::lround(v[0] * s.sx)), int(std::lround(v[1] * s.sy)));
        break;
      case FPK_FLOOD: {
        // The colour is given unpremultiplied in sRGB, so it goes through the curve before it is
        // multiplied by the opacity. Red at opacity 0.5 is stored as 128, 0, 0, 128.
        double rgb[3] = {v[0], v[1], v[2]};
        if (s.linear)
          for (double &c : rgb) c = ToLinear(std::clamp(c, 0.0, 1.0));
        const float a = std::clamp(v[3], 0.0f, 1.0f);
        const Pixel p{float(rgb[0]) * a, float(rgb[1]) * a, float(rgb[2]) * a, a};
        for (size_t k = 0; k < out.px.size(); k += 4) Store(&out.px[k], p);
        break;
      }
      case FPK_MERGE:
        // The first layer listed ends up at the bottom: each next one is laid over what out has
        // gathered, starting from clear.
        for (float code : s.values) {
          const Image layer = input(ULONG(code), i, s.linear);
          for (size_t k = 0; k < out.px.size(); k += 4)
            Store(&out.px[k], Composite(FPC_OVER, nullptr, Load(&layer.px[k]), Load(&out.px[k])));
        }
        break;
      case FPK_BLEND:
      case FPK_COMPOSITE: {
        const Image a = input(s.in, i, s.linear), b = input(s.in2, i, s.linear);
        for (size_t k = 0; k < out.px.size(); k += 4) {
          const Pixel pa = Load(&a.px[k]), pb = Load(&b.px[k]);
          Store(&out.px[k], s.kind == FPK_BLEND ? Blend(s.mode, pa, pb) : Composite(s.mode, v, pa, pb));
        }
        break;
      }
      case FPK_COLORMATRIX:
        PerPixelStraight(input(s.in, i, s.linear), out, [&](float c[4]) {
          // Each row needs all four old channels, so the results wait in r until the last is done.
          // The fifth number of a row is added as it is, on the scale from 0 to 1.
          float r[4];
          for (int row = 0; row < 4; row++)
            r[row] = v[row * 5] * c[0] + v[row * 5 + 1] * c[1] + v[row * 5 + 2] * c[2] + v[row * 5 + 3] * c[3] +
                     v[row * 5 + 4];
          std::copy(r, r + 4, c);
        });
        break;
      case FPK_TRANSFER: {
        uint8_t tables[4][256];
        size_t at = 0;
        for (int c = 0; c < 4; c++) {
          // Read has checked this list, so the size is not zero here and size - 2 is the number of
          // values.
          const size_t size = TransferSize(v, s.values.size(), at);
          TransferTable(ULONG(v[at]), v + at + 2, size - 2, tables[c]);
          at += size;
        }
        PerPixelStraight(input(s.in, i, s.linear), out, [&](float c[4]) {
          for (int k = 0; k < 4; k++) c[k] = tables[k][std::lround(c[k] * 255)] / 255.0f;
        });
        break;
      }
      case FPK_MORPHOLOGY:
        Morphology(input(s.in, i, s.linear), out, s.mode == 1, int(std::lround(v[0] * std::fabs(s.sx))),
                   int(std::lround(v[1] * std::fabs(s.sy))));
        break;
      case FPK_TILE: {
        const Image in = input(s.in, i, s.linear);
        const Box &t = in.sub;
        // An empty subregion has nothing to repeat, and its width of zero would make the
        // remainders below divide by zero.
        if (t.x0 > t.x1 || t.y0 > t.y1) break;
        const int tw = t.x1 - t.x0 + 1, th = t.y1 - t.y0 + 1;
        for (int y = box.y0; y <= box.y1; y++)
          for (int x = box.x0; x <= box.x1; x++) {
            // The remainder is taken twice because it is negative left of or above the tile. With
            // t.x0 = 10 and a width of 4, x = 8 gives -2, then 2, and reads column 12.
            const int fx = t.x0 + ((x - t.x0) % tw + tw) % tw, fy = t.y0 + ((y - t.y0) % th + th) % th;
            std::copy(in.At(fx, fy), in.At(fx, fy) + 4, out.At(x, y));
          }
        break;
      }
      case FPK_DROPSHADOW: {
        const Image in = input(s.in, i, s.linear);
        double rgb[3] = {v[4], v[5], v[6]};
        if (s.linear)
          for (double &c : rgb) c = ToLinear(std::clamp(c, 0.0, 1.0));
        const float o = std::clamp(v[7], 0.0f, 1.0f);
        Image shadow(box);
        for (size_t k = 0; k < in.px.size(); k += 4) {
          // Only the input's opacity shapes the shadow; its colours are ignored.
          const float a = in.px[k + 3] / 255.0f * o;
          Store(&shadow.px[k], {float(rgb[0]) * a, float(rgb[1]) * a, float(rgb[2]) * a, a});
        }
        // The shadow is clear wherever the input is, and this lets the blur skip the same rows.
        shadow.sub = in.sub;
        Image blurred, moved;
        GaussianBlur(shadow, blurred, std::fabs(v[2] * s.sx), std::fabs(v[3] * s.sy));
        Offset(blurred, moved, int(std::lround(v[0] * s.sx)), int(std::lround(v[1] * s.sy)));
        for (size_t k = 0; k < out.px.size(); k += 4)
          Store(&out.px[k], Composite(FPC_OVER, nullptr, Load(&in.px[k]), Load(&moved.px[k])));
        break;
      }
      case FPK_IMAGE:
        PictureFill(out, s.pixels.data(), ULONG(v[4]), ULONG(v[5]), s.placed);
        ConvertSpace(out, s.linear);
        break;
      case FPK_CONVOLVE: {
        Image in = input(s.in, i, s.linear);
        in.sub = s.sub;  // the edges are those of its subregion
        Convolution c;
        c.columns = int(v[0]), c.rows = int(v[1]), c.tx = int(v[2]), c.ty = int(v[3]);
        c.divisor = v[4], c.bias = v[5], c.keep_alpha = v[6] != 0;
        c.unit_x = v[7] * std::fabs(s.sx), c.unit_y = v[8] * std::fabs(s.sy);
        c.edge = s.mode;
        // The kernel is borrowed from the step's values, past the nine leading ones, and is needed
        // only during the call.
        c.kernel = v + 9;
        Convolve(in, out, c);
        break;
      }
      case FPK_TURBULENCE:
        Turbulence(out, s.sub, s.mode == 1, v, {s.sx, s.sy, s.tx, s.ty});
        break;
      case FPK_DIFFUSE:
      case FPK_SPECULAR:
        Lighting(input(s.in, i, s.linear), out, s.sub, s.kind == FPK_SPECULAR, s.mode, v, {s.sx, s.sy, s.tx, s.ty},
                 s.linear);
        break;
      case FPK_DISPLACE:
        Displace(input(s.in, i, s.linear), input(s.in2, i, s.linear), out, v[0] * s.sx, v[1] * s.sy,
                 int(s.mode & 15), int(s.mode >> 4));
        break;
      default: return false;
    }
    // A primitive may have replaced out as a whole, so its box and colour space are set again
    // before clipping.
    out.box = box;
    out.linear = s.linear;
    // The primitives may fill the whole box; clipping here is what keeps each stored result clear
    // outside its subregion.
    ClipTo(out, s.sub);
    results[i] = std::move(out);
    // Frees earlier results that have had their last reader. One that nobody reads has last_use 0
    // and goes at the next step. Result i itself is not considered, so the final one survives.
    for (size_t k = 0; k < i; k++)
      if (last_use[k] <= i && !results[k].px.empty()) results[k] = Image();
  }
  if (count == 0) return false;
  result = std::move(results[count - 1]);
  ConvertSpace(result, false);
  return true;
}

}  // namespace host::gfx
