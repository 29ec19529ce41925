// Image records read into an image, their average colour, and their PNG for the SVG writer.
#include "image.h"
#include <algorithm>
#include <cmath>
#include <new>
#include <png.h>

namespace {

// A drawing may claim any size; what it holds is bounded by its records, so storage grows
// with the pixels that come, and a header alone costs nothing.
enum : ULONG { PIXEL_RESERVE_LIMIT = 1u << 22 };

}  // namespace

// COMPLETE doesn't close the image: open_ stays true until finish(), which the caller runs before
// using the results.
ImageRecords::Take ImageRecords::take(const ddtAttr &a) {
  switch (a.ddta_Type) {
    case DDTAT_IMAGE:
      *this = ImageRecords();
      open_ = true;
      width_ = a.ddta_Data & DDTI_SIZE_MASK;
      height_ = a.ddta_Data2 & DDTI_SIZE_MASK;
      pixelated_ = (a.ddta_Data & DDTIF_PIXELATED) != 0;
      expected_ = size_t{width_} * height_;
      argb_.reserve(std::min<size_t>(expected_, PIXEL_RESERVE_LIMIT));
      // An image with no width or height has no pixel records to wait for, so it is complete at
      // once, and finish() then reports nothing to draw.
      return expected_ ? READING : COMPLETE;
    case DDTAT_IMAGEGEOMETRY:
      // Five records fill the ten slots, the six matrix numbers first and then the part. Further
      // ones, or any that come after the first pixel, are ignored.
      if (open_ && values_ + 2 <= 10 && argb_.empty()) {
        float *slot[10] = {&geometry_[0], &geometry_[1], &geometry_[2], &geometry_[3], &geometry_[4],
                           &geometry_[5], &part_[0],     &part_[1],     &part_[2],     &part_[3]};
        *slot[values_++] = float_bits(a.ddta_Data);
        *slot[values_++] = float_bits(a.ddta_Data2);
      }
      return READING;
    case DDTAT_IMAGEPIXELS:
      if (!open_) return READING;
      if (argb_.size() < expected_) argb_.push_back(a.ddta_Data);
      // Checked again because an odd number of pixels leaves the last record half used: a 3 by 1
      // image takes one pixel from its second record.
      if (argb_.size() < expected_) argb_.push_back(a.ddta_Data2);
      return argb_.size() >= expected_ ? COMPLETE : READING;
    default: return NOT_IMAGE;
  }
}

bool ImageRecords::finish() {
  open_ = false;
  // Only full rows count: 10 pixels at a width of 4 give 2 rows, and the last 2 pixels are not
  // used. The part is then clipped to these rows and not to the announced height, which keeps
  // average() within argb_.
  rows_ = width_ ? ULONG(argb_.size() / width_) : 0;
  part_[0] = std::max(part_[0], 0.0f);
  part_[1] = std::max(part_[1], 0.0f);
  part_[2] = std::min(part_[2], float(width_));
  part_[3] = std::min(part_[3], float(rows_));
  // Written so that a part that is no number draws nothing.
  return rows_ > 0 && part_[0] < part_[2] && part_[1] < part_[3];
}

void ImageRecords::corners(FPoint out[4]) const {
  const float *m = geometry_;
  const float xs[4] = {part_[0], part_[2], part_[2], part_[0]}, ys[4] = {part_[1], part_[1], part_[3], part_[3]};
  // With the matrix {2, 0, 0, 2, 10, 20}, pixel corner (3, 1) lands at (16, 22).
  for (int i = 0; i < 4; i++) out[i] = {m[0] * xs[i] + m[2] * ys[i] + m[4], m[1] * xs[i] + m[3] * ys[i] + m[5]};
}

// Call only after finish() has returned true: the conversions to ULONG and the differences below
// rely on a clipped part that is not empty. Pixels partly covered count in full, so a part from x
// 0.5 to 2.2 takes in columns 0 to 2.
ULONG ImageRecords::average() const {
  const ULONG x0 = ULONG(part_[0]), y0 = ULONG(part_[1]);
  const ULONG x1 = std::min(width_, ULONG(std::ceil(part_[2]))), y1 = std::min(rows_, ULONG(std::ceil(part_[3])));
  unsigned long long sum[4] = {};
  for (ULONG y = y0; y < y1; y++)
    for (ULONG x = x0; x < x1; x++) {
      const ULONG c = argb_[size_t{y} * width_ + x];
      for (int k = 0; k < 4; k++) sum[k] += (c >> (24 - 8 * k)) & 0xFF;
    }
  const unsigned long long n = (unsigned long long)(x1 - x0) * (y1 - y0);
  // Where everything is fully transparent there is no colour to recover, and the division by
  // sum[0] below would be by zero.
  if (!n || !sum[0]) return 0;
  // The colours are premultiplied: their sums over the opacities' sum are the colour.
  ULONG c = ULONG((sum[0] + n / 2) / n) << 24;
  // For the two pixels 0x80800000 and 0, the opacity is (128 + 1) / 2 = 64 and red is (128 * 255 +
  // 64) / 128 = 255, giving 0x40FF0000. The limit of 255 catches colours larger than their
  // opacity.
  for (int k = 1; k < 4; k++) c |= ULONG(std::min<unsigned long long>(255, (sum[k] * 255 + sum[0] / 2) / sum[0])) << (24 - 8 * k);
  return c;
}

// The contents of out mean something only when this returns true, as it may already have been
// resized when a later step fails.
bool encode_png(const ULONG *argb, ULONG width, ULONG height, std::vector<unsigned char> &out) {
  std::vector<unsigned char> rgba;
  try {
    rgba.resize(size_t{width} * height * 4);
  } catch (const std::bad_alloc &) {
    return false;
  }
  for (size_t i = 0; i < size_t{width} * height; i++) {
    const ULONG c = argb[i], a = c >> 24;
    unsigned char *p = &rgba[i * 4];
    for (int k = 0; k < 3; k++) {
      const ULONG v = (c >> (16 - 8 * k)) & 0xFF;
      // A value of 64 at opacity 128 becomes (64 * 255 + 64) / 128 = 128; fully transparent pixels
      // are written as black, avoiding a division by zero.
      p[k] = (unsigned char)(a ? std::min<ULONG>(255, (v * 255 + a / 2) / a) : 0);
    }
    p[3] = (unsigned char)a;
  }
  png_image image = {};
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  // The first call only finds out the size, so that out can be allocated before the second one
  // writes into it.
  if (!png_image_write_get_memory_size(image, size, 0, rgba.data(), 0, nullptr)) return false;
  try {
    out.resize(size);
  } catch (const std::bad_alloc &) {
    return false;
  }
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr)) return false;
  out.resize(size);
  return true;
}
