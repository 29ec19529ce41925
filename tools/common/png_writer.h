// Writing a picture of 0xAARRGGBB pixels as PNG.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace drawdt {

struct DeflatedRows;

// Writes width x height pixels, rows stride pixels apart (0: stride = width), as an
// opaque PNG to out (alpha is ignored). A picture of at most 256 colours is written with
// a palette, any other as 8-bit RGB; compression favours speed. The file stays open and
// is flushed. Returns false when the picture is empty or writing fails.
bool WritePng(FILE *out, const uint32_t *pixels, uint32_t width, uint32_t height, size_t stride = 0);

// A picture of at most 256 colours written as a palette PNG a few rows at a time, for
// pictures drawn in bands: Count the rows of every band top to bottom first (false once a
// 257th colour turns up: the picture needs RGB), then Begin, Write the same rows again top
// to bottom, and End. The file is byte for byte the one WritePng makes of the whole
// picture. Each call returns false once writing has failed; the file stays open and End
// flushes it.
class PalettePngRows {
 public:
  PalettePngRows();
  PalettePngRows(const PalettePngRows &) = delete;
  PalettePngRows &operator=(const PalettePngRows &) = delete;
  ~PalettePngRows();
  bool Count(const uint32_t *pixels, uint32_t width, uint32_t rows, size_t stride = 0);
  bool Begin(FILE *out, uint32_t width, uint32_t height);
  bool Write(const uint32_t *pixels, uint32_t rows, size_t stride = 0);
  bool End();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Writes the picture as opaque 8-bit RGB PNG, unfiltered, its rows compressed in `pieces`
// runs of rows on as many threads (0: one a processor, for pictures big enough to gain)
// and joined into the one zlib stream a PNG holds. Returns as WritePng does.
bool WriteRgbPng(FILE *out, const uint32_t *pixels, uint32_t width, uint32_t height, size_t stride = 0,
                 unsigned pieces = 0);

// A picture written a few rows at a time as 8-bit RGB PNG (opaque), or RGBA with alpha
// (its pixels' top byte, not premultiplied), for pictures drawn in bands: Begin, then
// Write the rows top to bottom, then End. Each Write compresses its
// rows in pieces side by side, on as many threads (SetPieces: how many; 0, the default,
// one a processor for rows enough to gain). Each returns false once writing has failed;
// the file stays open and End flushes it.
class PngRows {
 public:
  PngRows() = default;
  PngRows(const PngRows &) = delete;
  PngRows &operator=(const PngRows &) = delete;
  ~PngRows();
  void SetPieces(unsigned pieces) { pieces_ = pieces; }
  bool Begin(FILE *out, uint32_t width, uint32_t height, bool alpha = false);
  bool Write(const uint32_t *pixels, uint32_t rows, size_t stride);
  // The next `rows` rows, compressed already by DeflateRows (with alpha as Begin said).
  bool WriteDeflated(const DeflatedRows &data, uint32_t rows);
  bool End();

 private:
  // The compressed rows out as IDAT, their Adler-32 taken in; false when writing fails.
  bool Append(const DeflatedRows &data, uint32_t rows);

  FILE *out_ = nullptr;
  unsigned long adler_ = 1;  // of the rows written so far
  uint32_t width_ = 0, left_ = 0;  // rows still to come
  unsigned pieces_ = 0;
  bool alpha_ = false;
  bool failed_ = false;
  std::vector<uint32_t> last_;  // the last row written, while rows are still to come
};

}  // namespace drawdt
