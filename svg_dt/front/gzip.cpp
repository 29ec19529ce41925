// Gzip through zlib, bounded: a small file must not expand without end.
#include "gzip.h"
#include <zlib.h>
#include <algorithm>

namespace front {

// Recognises gzip data by its first two bytes and inflates it with zlib, a 16 KiB chunk at a time.
// The limit is checked before a chunk is appended, so out never holds more than limit bytes.
bool is_gzip(const char *data, size_t size) {
  return size >= 2 && static_cast<unsigned char>(data[0]) == 0x1f && static_cast<unsigned char>(data[1]) == 0x8b;
}

bool gunzip(const char *data, size_t size, size_t limit, std::string &out) {
  z_stream z = {};
  // 16 added to the window bits makes zlib expect a gzip header and trailer rather than its own.
  if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) return false;
  out.clear();
  int status = Z_OK;
  size_t left = size;
  const char *next = data;
  char chunk[16384];
  while (status != Z_STREAM_END) {
    if (z.avail_in == 0) {
      if (left == 0) break;  // cut short
      // avail_in is narrower than size_t on 64-bit systems, so long input goes in by pieces of at
      // most 1 GiB.
      const uInt n = static_cast<uInt>(std::min<size_t>(left, 1u << 30));
      z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(next));
      z.avail_in = n;
      next += n;
      left -= n;
    }
    z.next_out = reinterpret_cast<Bytef *>(chunk);
    z.avail_out = sizeof chunk;
    status = inflate(&z, Z_NO_FLUSH);
    if (status != Z_OK && status != Z_STREAM_END) break;
    const size_t produced = sizeof chunk - z.avail_out;
    if (out.size() + produced > limit) {
      status = Z_DATA_ERROR;
      break;
    }
    out.append(chunk, produced);
  }
  inflateEnd(&z);
  // A cut short stream leaves the loop with Z_OK, hence the test for the stream's end.
  return status == Z_STREAM_END;
}

}  // namespace front
