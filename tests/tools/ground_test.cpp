// A picture put on its ground from the alpha plane gives the pixels that the same drawing
// gives from its mask (the slow way, one pixel at a time), whether its pixels come in runs
// covered whole or left bare, or one by one.
#include <gtest/gtest.h>
#include <cstdint>
#include <random>
#include <vector>
#include "ground.h"

namespace {

TEST(Ground, AlphaPlaneGivesWhatTheMaskGives) {
  const size_t width = 77, rows = 9, stride = 80;  // rows of runs and a tail
  std::mt19937 random(7);
  std::vector<uint32_t> drawing(stride * rows);
  std::vector<uint8_t> alpha(stride * rows);
  for (size_t y = 0; y < rows; y++)
    for (size_t x = 0; x < width; x++) {
      // Runs of 20 pixels: covered whole, bare, or mixed; a drawing over white.
      const unsigned kind = unsigned((x / 20 + y) % 3);
      const uint8_t a = kind == 0 ? 255 : kind == 1 ? 0 : uint8_t(random() % 256);
      alpha[y * stride + x] = a;
      drawing[y * stride + x] = a == 0 ? 0xFFFFFFu : uint32_t(random()) & 0xFFFFFFu;
    }
  std::vector<uint32_t> mask(stride * rows);
  for (size_t i = 0; i < mask.size(); i++) mask[i] = 0x010101u * (255u - alpha[i]);
  for (const Ground ground : {Ground{0x000000, 0}, Ground{0xFFFFFF, 255}, Ground{0x3366CC, 255}, Ground{0xFF8000, 128}}) {
    std::vector<uint32_t> expected(stride * rows), put = drawing;
    put_on_ground(drawing.data(), stride, mask.data(), stride, expected.data(), stride, width, rows, ground);
    put_on_ground_alpha(put.data(), stride, alpha.data(), stride, width, rows, ground);
    for (size_t y = 0; y < rows; y++)
      for (size_t x = 0; x < width; x++)
        ASSERT_EQ(put[y * stride + x], expected[y * stride + x])
            << "at " << x << "," << y << " on " << std::hex << ground.colour << " alpha " << ground.alpha;
  }
}

}  // namespace
