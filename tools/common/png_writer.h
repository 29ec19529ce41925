// Writing a picture of 0xAARRGGBB pixels as PNG.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace drawdt {

// Writes width x height pixels, rows stride pixels apart (0: stride = width), as an
// opaque PNG to out (alpha is ignored). A picture of at most 256 colours is written with
// a palette, any other as 8-bit RGB; compression favours speed. The file stays open and
// is flushed. Returns false when the picture is empty or writing fails.
bool WritePng(FILE *out, const uint32_t *pixels, uint32_t width, uint32_t height, size_t stride = 0);

}  // namespace drawdt
