// Deflate for the rows of an RGB PNG, made for drawn pictures: it looks for only the
// two repeats such pictures are made of, a pixel like the one before it and a pixel like
// the one above it, and codes them with Huffman codes fitted to each block.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace drawdt {

// Raw deflate data (no zlib header) for rows of a PNG picture.
struct DeflatedRows {
  std::vector<unsigned char> data;
  uint32_t adler = 1;  // the Adler-32 of these rows' uncompressed bytes alone
};

// Compresses `rows` rows of `width` 0xAARRGGBB pixels, `stride` pixels apart, as the PNG
// rows they make: each a filter byte 0 (none) then every pixel's R, G, B, and with alpha
// its A (without, the top byte is ignored). `above` is the row just before the first in the stream these blocks will
// join (the decoder has it), or null for the picture's first row. The blocks are not
// final and end on a byte boundary, so the data of consecutive runs of rows can be joined
// one after another. Returns false when out of memory.
bool DeflateRows(const uint32_t *pixels, size_t stride, uint32_t width, uint32_t rows, const uint32_t *above,
                 DeflatedRows &out, bool alpha = false);

}  // namespace drawdt
