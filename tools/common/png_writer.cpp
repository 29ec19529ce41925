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

void OnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void OnWarning(png_structp, png_const_charp) {}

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
  PalettePngRows palette;
  if (!palette.Count(pixels, width, height, stride)) {
    // Many colours: RGB, compressed in pieces side by side, with no copy of the picture.
    return WriteRgbPng(out, pixels, width, height, stride, 0);
  }
  return palette.Begin(out, width, height) && palette.Write(pixels, height, stride) && palette.End();
}

struct PalettePngRows::State {
  ColourTable table;
  uint32_t width = 0, left = 0;  // rows still to come
  uint32_t last = 0xFFFFFFFFu;   // no rgb value: runs of one colour skip the lookup
  bool counting = true, failed = false;
  FILE *out = nullptr;
  png_structp png = nullptr;
  png_infop info = nullptr;
  int bitDepth = 8;
  std::vector<png_byte> row;
  const uint32_t *pixels = nullptr;  // the rows being written, how many, how far apart
  uint32_t rows = 0;
  size_t stride = 0;
  ~State() {
    if (png) png_destroy_write_struct(&png, &info);
  }
};

PalettePngRows::PalettePngRows() : state_(std::make_unique<State>()) {}
PalettePngRows::~PalettePngRows() = default;

bool PalettePngRows::Count(const uint32_t *pixels, uint32_t width, uint32_t rows, size_t stride) {
  State &st = *state_;
  if (!st.counting || !pixels || width == 0 || (st.width && width != st.width)) return false;
  st.width = width;
  if (stride == 0) stride = width;
  for (uint32_t y = 0; y < rows; y++) {
    const uint32_t *row = pixels + y * stride;
    for (uint32_t x = 0; x < width; x++) {
      const uint32_t rgb = row[x] & 0x00FFFFFFu;
      if (rgb == st.last) continue;
      st.last = rgb;
      if (st.table.Insert(rgb) < 0) return false;
    }
  }
  return true;
}

// Only plain data lives in the frames that call libpng, as it leaves them by longjmp on
// errors; the png structures are freed with the state.
bool PalettePngRows::Begin(FILE *out, uint32_t width, uint32_t height) {
  State &st = *state_;
  const int n = st.table.Count();
  if (!out || !st.counting || width != st.width || height == 0 || n == 0) return false;
  st.counting = false;
  st.out = out;
  st.left = height;
  st.bitDepth = n <= 2 ? 1 : n <= 4 ? 2 : n <= 16 ? 4 : 8;
  st.row.assign((size_t(width) * st.bitDepth + 7) / 8, 0);
  png_color colours[256];
  for (int i = 0; i < n; i++) {
    const uint32_t c = st.table.Colour(i);
    colours[i] = {png_byte(c >> 16), png_byte(c >> 8), png_byte(c)};
  }
  st.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
  if (!st.png || !(st.info = png_create_info_struct(st.png))) return !(st.failed = true);
  if (setjmp(png_jmpbuf(st.png))) return !(st.failed = true);
  png_init_io(st.png, out);
  png_set_IHDR(st.png, st.info, width, height, st.bitDepth, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(st.png, st.info, colours, n);
  // Flat colour compresses well unfiltered.
  png_set_filter(st.png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_level(st.png, 2);
  png_write_info(st.png, st.info);
  return true;
}

namespace {

// The rows the state holds out, through libpng; false when it failed. Reads only the
// state, which stays in memory across libpng's longjmp.
template <class State> bool WritePaletteRows(State &st) {
  if (setjmp(png_jmpbuf(st.png))) return false;
  const int perByte = 8 / st.bitDepth;
  for (; st.rows > 0; st.rows--, st.pixels += st.stride) {
    std::fill(st.row.begin(), st.row.end(), 0);
    uint32_t last = 0xFFFFFFFFu;
    int index = 0;
    for (uint32_t x = 0; x < st.width; x++) {
      const uint32_t rgb = st.pixels[x] & 0x00FFFFFFu;
      if (rgb != last) {
        last = rgb;
        index = st.table.Insert(rgb);  // present already: a lookup
        if (index < 0) return false;   // a colour that was not counted
      }
      const int shift = 8 - st.bitDepth * (int(x % perByte) + 1);
      st.row[x / perByte] |= png_byte(index << shift);
    }
    png_write_row(st.png, st.row.data());
  }
  return true;
}

}  // namespace

bool PalettePngRows::Write(const uint32_t *pixels, uint32_t rows, size_t stride) {
  State &st = *state_;
  if (!st.png || st.failed || !pixels || rows > st.left) return false;
  st.pixels = pixels;
  st.rows = rows;
  st.stride = stride ? stride : st.width;
  if (!WritePaletteRows(st)) return !(st.failed = true);
  st.left -= rows;
  return true;
}

bool PalettePngRows::End() {
  State &st = *state_;
  if (!st.png || st.failed || st.left) return false;
  if (setjmp(png_jmpbuf(st.png))) return !(st.failed = true);
  png_write_end(st.png, nullptr);
  png_destroy_write_struct(&st.png, &st.info);
  st.png = nullptr;
  return std::fflush(st.out) == 0 && !std::ferror(st.out);
}

PngRows::~PngRows() = default;

bool PngRows::Begin(FILE *out, uint32_t width, uint32_t height, bool alpha) {
  if (!out || width == 0 || height == 0 || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu || out_) return false;
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  unsigned char ihdr[13] = {};
  Put32(ihdr, width);
  Put32(ihdr + 4, height);
  ihdr[8] = 8;  // bits a channel
  ihdr[9] = alpha ? 6 : 2;  // RGBA or RGB; compression, filter method and interlace 0
  // The zlib stream's header: deflate, 32K window, fastest level; 0x7801 is a multiple
  // of 31 as the header's check requires. It goes out with the first rows.
  const unsigned char zlibHeader[2] = {0x78, 0x01};
  if (std::fwrite(kSignature, 1, 8, out) != 8 || !WriteChunk(out, "IHDR", ihdr, sizeof ihdr) ||
      !WriteChunk(out, "IDAT", zlibHeader, 2))
    return !(failed_ = true);
  out_ = out;
  alpha_ = alpha;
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
  const size_t rowBytes = 1 + size_t(width_) * (alpha_ ? 4 : 3);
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
    p.ok = DeflateRows(first, stride, width_, p.rows, p.first ? first - stride : before, p.data, alpha_);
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
  const size_t rowBytes = 1 + size_t(width_) * (alpha_ ? 4 : 3);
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
