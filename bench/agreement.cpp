// Pixel agreement of two PNG pictures of one size: of the pixels drawn in either picture (not
// white within the tolerance in one of them), the share whose red, green and blue each differ
// by at most a tolerance (default 32 of 255). The empty page is left out, since it agrees
// whatever is lost from a drawing; two blank pictures agree fully. "--all" counts every pixel.
// Used by scripts/bench.sh, scripts/agreement.sh and scripts/roundtrip.sh to compare pictures.
// "--size A.png" prints its width and height; "--ink A.png [TOLERANCE]" the share of its
// pixels that are not white within the tolerance (0 for a blank picture).
#include <png.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

static bool load(const char *path, png_image &image, std::vector<unsigned char> &rgb) {
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path)) return false;
  image.format = PNG_FORMAT_RGB;  // an alpha channel is composed over white
  rgb.resize(PNG_IMAGE_SIZE(image));
  png_color white = {255, 255, 255};
  return png_image_finish_read(&image, &white, rgb.data(), 0, nullptr) != 0;
}

int main(int argc, char **argv) {
  if (argc >= 3 && (std::strcmp(argv[1], "--size") == 0 || std::strcmp(argv[1], "--ink") == 0)) {
    png_image a;
    std::vector<unsigned char> pa;
    if (!load(argv[2], a, pa)) {
      std::fprintf(stderr, "agreement: cannot read %s\n", argv[2]);
      return 1;
    }
    if (argv[1][2] == 's') {
      std::printf("%u %u\n", a.width, a.height);
      return 0;
    }
    const int tolerance = argc > 3 ? std::atoi(argv[3]) : 32;
    size_t ink = 0, pixels = size_t(a.width) * a.height;
    for (size_t i = 0; i < pixels; i++) {
      bool white = true;
      for (int c = 0; c < 3; c++) white = white && 255 - int(pa[3 * i + c]) <= tolerance;
      ink += !white;
    }
    std::printf("%.4f\n", pixels ? double(ink) / double(pixels) : 0.0);
    return 0;
  }
  bool all = false;
  if (argc >= 2 && std::strcmp(argv[1], "--all") == 0) {
    all = true;
    argv++;
    argc--;
  }
  if (argc < 3) {
    std::fprintf(stderr, "usage: agreement [--all] A.png B.png [TOLERANCE]\n");
    return 2;
  }
  const int tolerance = argc > 3 ? std::atoi(argv[3]) : 32;
  png_image a, b;
  std::vector<unsigned char> pa, pb;
  if (!load(argv[1], a, pa) || !load(argv[2], b, pb) || a.width != b.width || a.height != b.height) {
    std::fprintf(stderr, "agreement: cannot compare %s and %s\n", argv[1], argv[2]);
    return 1;
  }
  const size_t pixels = size_t(a.width) * a.height;
  size_t same = 0, counted = 0;
  for (size_t i = 0; i < pixels; i++) {
    bool close = true, blank = true;
    for (int c = 0; c < 3; c++) {
      close = close && std::abs(int(pa[3 * i + c]) - int(pb[3 * i + c])) <= tolerance;
      blank = blank && 255 - int(pa[3 * i + c]) <= tolerance && 255 - int(pb[3 * i + c]) <= tolerance;
    }
    if (blank && !all) continue;
    counted++;
    same += close;
  }
  std::printf("%.4f\n", counted ? double(same) / double(counted) : 1.0);
  return 0;
}
