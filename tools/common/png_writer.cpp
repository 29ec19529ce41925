// PNG output. Drawings without anti-aliasing hold few colours, so the picture is first
// counted: up to 256 colours go out through libpng as a palette picture (1, 2, 4 or 8
// bits per pixel), more as 8-bit RGB, its rows compressed by the deflate made for drawn
// pictures (png_deflate.h) and the chunks written here.
#include "png_writer.h"

#include "png_deflate.h"
#include "processors.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <thread>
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

void Put32(unsigned char *b, uint32_t v) {
  b[0] = (unsigned char)(v >> 24);
  b[1] = (unsigned char)(v >> 16);
  b[2] = (unsigned char)(v >> 8);
  b[3] = (unsigned char)v;
}

bool WriteChunk(FILE *out, const char *type, const unsigned char *data, size_t size) {
  unsigned char head[8];
  Put32(head, uint32_t(size));
  std::copy(type, type + 4, head + 4);
  uLong crc = crc32(0, head + 4, 4);
  if (size) crc = crc32_z(crc, data, size);
  unsigned char tail[4];
  Put32(tail, uint32_t(crc));
  return std::fwrite(head, 1, 8, out) == 8 && (size == 0 || std::fwrite(data, 1, size, out) == size) &&
         std::fwrite(tail, 1, 4, out) == 4;
}

}  // namespace

bool WriteRgbPng(FILE *out, const uint32_t *pixels, uint32_t width, uint32_t height, size_t stride,
                 unsigned pieces) {
  PngRows rows;
  rows.SetPieces(pieces);
  return rows.Begin(out, width, height) && rows.Write(pixels, height, stride) && rows.End();
}

bool WritePng(FILE *out, const uint32_t *pixels, uint32_t width, uint32_t height, size_t stride) {
  if (!out || !pixels || width == 0 || height == 0) return false;
  if (stride == 0) stride = width;
  auto e = std::make_unique<Encoded>();
  e->width = width;
  e->height = height;
  auto table = std::make_unique<ColourTable>();
  if (!CountColours(pixels, width, height, stride, *table)) {
    // Many colours: RGB, compressed in pieces side by side, with no copy of the picture.
    return WriteRgbPng(out, pixels, width, height, stride, 0);
  }
  EncodePalette(pixels, stride, *table, *e);
  if (!Emit(out, *e)) return false;
  return std::fflush(out) == 0 && !std::ferror(out);
}

PngRows::~PngRows() = default;

bool PngRows::Begin(FILE *out, uint32_t width, uint32_t height) {
  if (!out || width == 0 || height == 0 || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu || out_) return false;
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  unsigned char ihdr[13] = {};
  Put32(ihdr, width);
  Put32(ihdr + 4, height);
  ihdr[8] = 8;  // bits a channel
  ihdr[9] = 2;  // RGB; compression, filter method and interlace 0
  // The zlib stream's header: deflate, 32K window, fastest level; 0x7801 is a multiple
  // of 31 as the header's check requires. It goes out with the first rows.
  const unsigned char zlibHeader[2] = {0x78, 0x01};
  if (std::fwrite(kSignature, 1, 8, out) != 8 || !WriteChunk(out, "IHDR", ihdr, sizeof ihdr) ||
      !WriteChunk(out, "IDAT", zlibHeader, 2))
    return !(failed_ = true);
  out_ = out;
  width_ = width;
  left_ = height;
  adler_ = 1;
  last_.clear();
  return true;
}

bool PngRows::Write(const uint32_t *pixels, uint32_t rows, size_t stride) {
  if (!out_ || failed_ || rows > left_ || !pixels) return false;
  if (rows == 0) return true;
  if (stride == 0) stride = width_;
  const size_t rowBytes = 1 + size_t(width_) * 3;
  unsigned pieces = pieces_;
  if (pieces == 0) {
    // One piece for each processor (up to 4), none smaller than 256 KB of rows.
    const size_t bySize = std::max<size_t>(1, rowBytes * rows / (256u << 10));
    pieces = unsigned(std::min<size_t>({processors(), 4u, bySize}));
  }
  pieces = std::min(pieces, rows);
  struct Piece {
    uint32_t first, rows;
    DeflatedRows data;
    bool ok = false;
  };
  std::vector<Piece> parts(pieces);
  for (unsigned i = 0; i < pieces; i++) {
    parts[i].first = uint32_t(uint64_t(rows) * i / pieces);
    parts[i].rows = uint32_t(uint64_t(rows) * (i + 1) / pieces) - parts[i].first;
  }
  // Every piece may take matches from the row before its first: the decoder has it.
  const uint32_t *before = last_.empty() ? nullptr : last_.data();
  auto compress = [&](Piece &p) {
    const uint32_t *first = pixels + size_t(p.first) * stride;
    p.ok = DeflateRows(first, stride, width_, p.rows, p.first ? first - stride : before, p.data);
  };
  std::vector<std::thread> helpers;
  for (unsigned i = 1; i < pieces; i++) {
    try {
      helpers.emplace_back(compress, std::ref(parts[i]));
    } catch (...) {
      compress(parts[i]);  // no thread to be had: this one does it
    }
  }
  compress(parts[0]);
  for (auto &t : helpers) t.join();
  for (auto &p : parts)
    if (!p.ok || !Append(p.data, p.rows)) return !(failed_ = true);
  left_ -= rows;
  // The last row, for the matches of the next rows' first.
  if (left_) {
    try {
      const uint32_t *last = pixels + size_t(rows - 1) * stride;
      last_.assign(last, last + width_);
    } catch (...) {
      last_.clear();
    }
  }
  return true;
}

bool PngRows::WriteDeflated(const DeflatedRows &data, uint32_t rows) {
  if (!out_ || failed_ || rows > left_) return false;
  if (!Append(data, rows)) return !(failed_ = true);
  left_ -= rows;
  last_.clear();  // the rows are not at hand
  return true;
}

bool PngRows::Append(const DeflatedRows &data, uint32_t rows) {
  const size_t rowBytes = 1 + size_t(width_) * 3;
  adler_ = adler32_combine(adler_, data.adler, z_off_t(rowBytes * rows));
  // Its own IDAT chunk (or several, for data over 1 GB).
  const std::vector<unsigned char> &d = data.data;
  for (size_t at = 0; at < d.size(); at += 1u << 30)
    if (!WriteChunk(out_, "IDAT", d.data() + at, std::min<size_t>(d.size() - at, 1u << 30))) return false;
  return true;
}

bool PngRows::End() {
  if (!out_ || failed_ || left_) return false;
  // The stream's last block (final, fixed codes, empty: 03 00), then the Adler-32 of
  // every row.
  unsigned char tail[6] = {0x03, 0x00};
  Put32(tail + 2, uint32_t(adler_));
  const bool ok = WriteChunk(out_, "IDAT", tail, sizeof tail) && WriteChunk(out_, "IEND", nullptr, 0);
  FILE *out = out_;
  out_ = nullptr;
  if (!ok) return !(failed_ = true);
  return std::fflush(out) == 0 && !std::ferror(out);
}

}  // namespace drawdt
