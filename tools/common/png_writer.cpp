// PNG output through libpng. Drawings without anti-aliasing hold few colours, so the
// picture is first counted: up to 256 colours go out as a palette picture (1, 2, 4 or
// 8 bits per pixel), more as 8-bit RGB.
#include "png_writer.h"

#include <png.h>

#include <memory>
#include <vector>

namespace drawdt {

namespace {

// Open addressing over 1024 slots for at most 256 colours: short probes, no allocation.
class ColourTable {
 public:
  // The palette index of rgb, adding it if new; -1 once a 257th colour turns up.
  int Insert(uint32_t rgb) {
    const uint32_t key = rgb | 0x01000000u;  // never 0, the empty slot
    for (uint32_t s = Slot(key);; s = (s + 1) & (kSlots - 1)) {
      if (keys_[s] == key) return index_[s];
      if (keys_[s] == 0) {
        if (count_ == 256) return -1;
        keys_[s] = key;
        index_[s] = uint8_t(count_);
        colours_[count_] = rgb;
        return count_++;
      }
    }
  }
  int Count() const { return count_; }
  uint32_t Colour(int i) const { return colours_[i]; }

 private:
  static constexpr uint32_t kSlots = 1024;
  static uint32_t Slot(uint32_t key) { return (key * 2654435761u) >> 22; }
  uint32_t keys_[kSlots] = {};
  uint8_t index_[kSlots];
  uint32_t colours_[256];
  int count_ = 0;
};

// The picture as PNG rows, ready for libpng.
struct Encoded {
  uint32_t width, height;
  int bitDepth;  // palette pictures: 1, 2, 4 or 8; RGB: 8
  bool palette;
  png_color colours[256];
  int colourCount;
  size_t rowBytes;
  std::vector<png_byte> data;
};

bool CountColours(const uint32_t *pixels, uint32_t w, uint32_t h, size_t stride, ColourTable &table) {
  uint32_t last = 0xFFFFFFFFu;  // no rgb value; runs of one colour skip the lookup
  for (uint32_t y = 0; y < h; y++) {
    const uint32_t *row = pixels + y * stride;
    for (uint32_t x = 0; x < w; x++) {
      const uint32_t rgb = row[x] & 0x00FFFFFFu;
      if (rgb == last) continue;
      last = rgb;
      if (table.Insert(rgb) < 0) return false;
    }
  }
  return true;
}

void EncodePalette(const uint32_t *pixels, size_t stride, ColourTable &table, Encoded &e) {
  const int n = table.Count();
  e.palette = true;
  e.bitDepth = n <= 2 ? 1 : n <= 4 ? 2 : n <= 16 ? 4 : 8;
  e.colourCount = n;
  for (int i = 0; i < n; i++) {
    const uint32_t c = table.Colour(i);
    e.colours[i] = {png_byte(c >> 16), png_byte(c >> 8), png_byte(c)};
  }
  e.rowBytes = (size_t(e.width) * e.bitDepth + 7) / 8;
  e.data.assign(e.rowBytes * e.height, 0);
  const int perByte = 8 / e.bitDepth;
  for (uint32_t y = 0; y < e.height; y++) {
    const uint32_t *row = pixels + y * stride;
    png_byte *out = e.data.data() + y * e.rowBytes;
    uint32_t last = 0xFFFFFFFFu;
    int index = 0;
    for (uint32_t x = 0; x < e.width; x++) {
      const uint32_t rgb = row[x] & 0x00FFFFFFu;
      if (rgb != last) {
        last = rgb;
        index = table.Insert(rgb);  // present already: a lookup
      }
      const int shift = 8 - e.bitDepth * (int(x % perByte) + 1);
      out[x / perByte] |= png_byte(index << shift);
    }
  }
}

void OnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void OnWarning(png_structp, png_const_charp) {}

// Only plain data lives in this frame, as libpng leaves it by longjmp on errors.
bool Emit(FILE *out, const Encoded &e) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, out);
  png_set_IHDR(png, info, e.width, e.height, e.bitDepth, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, e.colours, e.colourCount);
  // Flat colour compresses well unfiltered.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_level(png, 2);
  png_write_info(png, info);
  for (uint32_t y = 0; y < e.height; y++) png_write_row(png, e.data.data() + y * e.rowBytes);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool WritePng(FILE *out, const uint32_t *pixels, uint32_t width, uint32_t height, size_t stride) {
  if (!out || !pixels || width == 0 || height == 0) return false;
  if (stride == 0) stride = width;
  auto e = std::make_unique<Encoded>();
  e->width = width;
  e->height = height;
  auto table = std::make_unique<ColourTable>();
  if (!CountColours(pixels, width, height, stride, *table)) {
    // Many colours: RGB, row by row, with no copy of the picture.
    PngRows rows;
    return rows.Begin(out, width, height) && rows.Write(pixels, height, stride) && rows.End();
  }
  EncodePalette(pixels, stride, *table, *e);
  if (!Emit(out, *e)) return false;
  return std::fflush(out) == 0 && !std::ferror(out);
}

PngRows::~PngRows() { Close(); }

void PngRows::Close() {
  if (!png_) return;
  auto *png = static_cast<png_structp>(png_);
  auto *info = static_cast<png_infop>(info_);
  png_destroy_write_struct(&png, &info);
  png_ = info_ = nullptr;
}

bool PngRows::Begin(FILE *out, uint32_t width, uint32_t height) {
  if (!out || width == 0 || height == 0 || png_) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
  if (!png) return false;
  png_ = png;
  png_infop info = png_create_info_struct(png);
  info_ = info;
  if (!info) return !(failed_ = true);
  if (setjmp(png_jmpbuf(png))) return !(failed_ = true);
  png_init_io(png, out);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // Smooth pictures have runs of one colour between their edges: unfiltered, quickly
  // compressed, they come out both faster and smaller than with the Sub filter.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_level(png, 1);
  png_write_info(png, info);
  out_ = out;
  width_ = width;
  left_ = height;
  row_.resize(size_t(width) * 3);
  return true;
}

bool PngRows::Write(const uint32_t *pixels, uint32_t rows, size_t stride) {
  if (!png_ || failed_ || rows > left_) return false;
  auto *png = static_cast<png_structp>(png_);
  if (setjmp(png_jmpbuf(png))) return !(failed_ = true);
  for (uint32_t y = 0; y < rows; y++) {
    const uint32_t *in = pixels + y * stride;
    png_byte *out = row_.data();
    for (uint32_t x = 0; x < width_; x++) {
      *out++ = png_byte(in[x] >> 16);
      *out++ = png_byte(in[x] >> 8);
      *out++ = png_byte(in[x]);
    }
    png_write_row(png, row_.data());
  }
  left_ -= rows;
  return true;
}

bool PngRows::End() {
  if (!png_ || failed_ || left_) return false;
  auto *png = static_cast<png_structp>(png_);
  if (setjmp(png_jmpbuf(png))) return !(failed_ = true);
  png_write_end(png, nullptr);
  Close();
  return std::fflush(out_) == 0 && !std::ferror(out_);
}

}  // namespace drawdt
