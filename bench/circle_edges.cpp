// How far apart two renderers put the edge of a dark disc on a light ground. Along rays from
// the centre, each picture's edge is where its lightness, read between pixel centres, first
// crosses half way between ink and paper going outwards; the tool prints the mean and the
// largest distance between the two pictures' edges, and each one's mean distance from the
// true circle.
// Usage: circle_edges A.png B.png CX CY R [RAYS]   (centre and radius in pixels)
#include <png.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct Grey {
  unsigned width = 0, height = 0;
  std::vector<unsigned char> pixels;
  // The lightness at (x, y) in pixel units, pixel centres at half-integers, bilinear between.
  double at(double x, double y) const {
    const double fx = x - 0.5, fy = y - 0.5;
    const long x0 = long(std::floor(fx)), y0 = long(std::floor(fy));
    const double tx = fx - double(x0), ty = fy - double(y0);
    auto px = [&](long xi, long yi) -> double {
      xi = std::clamp(xi, 0L, long(width) - 1);
      yi = std::clamp(yi, 0L, long(height) - 1);
      return pixels[size_t(yi) * width + size_t(xi)];
    };
    const double top = px(x0, y0) * (1 - tx) + px(x0 + 1, y0) * tx;
    const double bottom = px(x0, y0 + 1) * (1 - tx) + px(x0 + 1, y0 + 1) * tx;
    return top * (1 - ty) + bottom * ty;
  }
};

bool load(const char *path, Grey &g) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path)) return false;
  image.format = PNG_FORMAT_GRAY;  // an alpha channel is composed over white
  g.width = image.width;
  g.height = image.height;
  g.pixels.resize(PNG_IMAGE_SIZE(image));
  png_color white = {255, 255, 255};
  return png_image_finish_read(&image, &white, g.pixels.data(), 0, nullptr) != 0;
}

// The distance from the centre at which the picture turns from ink to paper along the ray at
// angle a, searched within 4 pixels of the true radius; NAN when it does not cross there.
double edge(const Grey &g, double cx, double cy, double r, double a) {
  const double ink = g.at(cx, cy), paper = 255.0, half = (ink + paper) / 2;
  const double c = std::cos(a), s = std::sin(a), step = 1.0 / 64;
  double before = g.at(cx + c * (r - 4), cy + s * (r - 4));
  for (double d = r - 4 + step; d <= r + 4; d += step) {
    const double v = g.at(cx + c * d, cy + s * d);
    if (before < half && v >= half) return d - step + step * (half - before) / (v - before);
    before = v;
  }
  return NAN;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 6) {
    std::fprintf(stderr, "usage: circle_edges A.png B.png CX CY R [RAYS]\n");
    return 2;
  }
  Grey a, b;
  if (!load(argv[1], a) || !load(argv[2], b)) {
    std::fprintf(stderr, "circle_edges: cannot read %s or %s\n", argv[1], argv[2]);
    return 1;
  }
  const double cx = std::atof(argv[3]), cy = std::atof(argv[4]), r = std::atof(argv[5]);
  const int rays = argc > 6 ? std::max(1, std::atoi(argv[6])) : 3600;
  double sum = 0, most = 0, sumA = 0, sumB = 0;
  int counted = 0, missed = 0;
  for (int i = 0; i < rays; i++) {
    const double angle = 2 * M_PI * (i + 0.5) / rays;
    const double ea = edge(a, cx, cy, r, angle), eb = edge(b, cx, cy, r, angle);
    if (std::isnan(ea) || std::isnan(eb)) {
      missed++;
      continue;
    }
    sum += std::fabs(ea - eb);
    most = std::max(most, std::fabs(ea - eb));
    sumA += std::fabs(ea - r);
    sumB += std::fabs(eb - r);
    counted++;
  }
  if (!counted) {
    std::fprintf(stderr, "circle_edges: no edge found within 4 pixels of the radius\n");
    return 1;
  }
  std::printf("rays %d (no edge found on %d): A to B mean %.4f px, largest %.4f px; "
              "A to the circle mean %.4f px, B %.4f px\n",
              counted, missed, sum / counted, most, sumA / counted, sumB / counted);
  return missed ? 1 : 0;
}
