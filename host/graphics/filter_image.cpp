// The primitives of a filter that bring in a picture of their own (FPK_IMAGE) and that
// convolve their input with a kernel (FPK_CONVOLVE).
#include <algorithm>
#include <cmath>
#include "filter_ops.h"

namespace host::gfx {

void PictureFill(Image &out, const ULONG *pixels, ULONG width, ULONG height, const double rect[4]) {
  std::fill(out.px.begin(), out.px.end(), 0);
  out.linear = false;
  const double w = rect[2] - rect[0], h = rect[3] - rect[1];
  if (!pixels || !width || !height || !(w > 0) || !(h > 0)) return;
  const int x0 = std::max(out.box.x0, int(std::floor(rect[0]))), x1 = std::min(out.box.x1, int(std::ceil(rect[2])));
  const int y0 = std::max(out.box.y0, int(std::floor(rect[1]))), y1 = std::min(out.box.y1, int(std::ceil(rect[3])));
  for (int y = y0; y <= y1; y++) {
    const double fy = (y + 0.5 - rect[1]) / h * height;
    if (fy < 0 || fy >= height) continue;
    const ULONG *row = pixels + size_t(fy) * width;
    uint8_t *to = out.At(x0, y);
    for (int x = x0; x <= x1; x++, to += 4) {
      const double fx = (x + 0.5 - rect[0]) / w * width;
      if (fx < 0 || fx >= width) continue;
      const ULONG p = row[size_t(fx)];
      const uint8_t a = uint8_t(p >> 24);
      to[0] = std::min(uint8_t(p >> 16), a);
      to[1] = std::min(uint8_t(p >> 8), a);
      to[2] = std::min(uint8_t(p), a);
      to[3] = a;
    }
  }
}

namespace {

// A picture's pixels as floats, 4 a pixel, over a width x height grid.
struct Grid {
  int w = 0, h = 0;
  std::vector<float> v;
  float *At(int x, int y) { return v.data() + (size_t(y) * size_t(w) + size_t(x)) * 4; }
  const float *At(int x, int y) const { return v.data() + (size_t(y) * size_t(w) + size_t(x)) * 4; }
};

// The pixels of in over the box, averaged into cells of ux by uy pixels (1: as they are).
Grid Sample(const Image &in, const Box &b, double ux, double uy, bool straight) {
  Grid g;
  const int bw = b.x1 - b.x0 + 1, bh = b.y1 - b.y0 + 1;
  g.w = std::max(1, int(std::lround(bw / ux)));
  g.h = std::max(1, int(std::lround(bh / uy)));
  g.v.assign(size_t(g.w) * size_t(g.h) * 4, 0.0f);
  std::vector<float> count(size_t(g.w) * size_t(g.h), 0.0f);
  for (int y = b.y0; y <= b.y1; y++) {
    const int cy = std::min(g.h - 1, int(double(y - b.y0) * g.h / bh));
    const uint8_t *p = in.At(b.x0, y);
    for (int x = b.x0; x <= b.x1; x++, p += 4) {
      const int cx = std::min(g.w - 1, int(double(x - b.x0) * g.w / bw));
      float *o = g.At(cx, cy);
      for (int c = 0; c < 4; c++) o[c] += p[c] / 255.0f;
      count[size_t(cy) * size_t(g.w) + size_t(cx)] += 1;
    }
  }
  for (size_t i = 0; i < count.size(); i++) {
    float *o = g.v.data() + i * 4;
    if (count[i] > 0)
      for (int c = 0; c < 4; c++) o[c] /= count[i];
    // The colours of a pixel with its opacity kept are convolved unpremultiplied.
    if (straight && o[3] > 0)
      for (int c = 0; c < 3; c++) o[c] = std::min(1.0f, o[c] / o[3]);
  }
  return g;
}

}  // namespace

void Convolve(const Image &in, Image &out, const Convolution &c) {
  out = Image(in.box);
  const Box b = in.sub;
  if (b.x0 > b.x1 || b.y0 > b.y1 || c.columns <= 0 || c.rows <= 0 || !c.kernel) return;
  const double ux = std::max(1.0, c.unit_x), uy = std::max(1.0, c.unit_y);
  const Grid src = Sample(in, b, ux, uy, c.keep_alpha);
  Grid dst = src;
  const int n = c.columns * c.rows;
  for (int y = 0; y < src.h; y++)
    for (int x = 0; x < src.w; x++) {
      float sum[4] = {0, 0, 0, 0};
      for (int j = 0; j < c.rows; j++)
        for (int i = 0; i < c.columns; i++) {
          int sx = x - c.tx + i, sy = y - c.ty + j;
          if (sx < 0 || sx >= src.w || sy < 0 || sy >= src.h) {
            if (c.edge == FPE_NONE) continue;
            if (c.edge == FPE_WRAP) {
              sx = ((sx % src.w) + src.w) % src.w;
              sy = ((sy % src.h) + src.h) % src.h;
            } else {
              sx = std::clamp(sx, 0, src.w - 1);
              sy = std::clamp(sy, 0, src.h - 1);
            }
          }
          // The kernel is turned half round: its last number weighs the first pixel.
          const float k = c.kernel[n - 1 - (j * c.columns + i)];
          const float *p = src.At(sx, sy);
          for (int ch = 0; ch < 4; ch++) sum[ch] += k * p[ch];
        }
      float *o = dst.At(x, y);
      const float alpha = c.keep_alpha ? src.At(x, y)[3] : std::clamp(sum[3] / c.divisor + c.bias, 0.0f, 1.0f);
      for (int ch = 0; ch < 3; ch++) {
        const float v = std::clamp(sum[ch] / c.divisor + c.bias, 0.0f, 1.0f);
        o[ch] = c.keep_alpha ? v * alpha : std::min(v, alpha);
      }
      o[3] = alpha;
    }
  // Back to the pixels of the box, each taking its cell.
  const int bw = b.x1 - b.x0 + 1, bh = b.y1 - b.y0 + 1;
  for (int y = b.y0; y <= b.y1; y++) {
    const int cy = std::min(dst.h - 1, int(double(y - b.y0) * dst.h / bh));
    uint8_t *p = out.At(b.x0, y);
    for (int x = b.x0; x <= b.x1; x++, p += 4) {
      const float *v = dst.At(std::min(dst.w - 1, int(double(x - b.x0) * dst.w / bw)), cy);
      const uint8_t a = uint8_t(std::lround(v[3] * 255));
      for (int ch = 0; ch < 3; ch++) p[ch] = std::min(a, uint8_t(std::lround(v[ch] * 255)));
      p[3] = a;
    }
  }
  out.linear = in.linear;
}

}  // namespace host::gfx
