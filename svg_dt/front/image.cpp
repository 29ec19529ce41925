// Where an image's bytes come from, what they are, and how large images are made smaller.
#include "image.h"
#include <algorithm>
#include <cctype>
#include "limits.h"
#include "text.h"

namespace front {
namespace {

// Turns an image reference into reduced pixels or SVG text, within the document's budgets.
// load_image takes the bytes from a data: URI, or through options.files from a path that
// relative_file accepts, and charges them to the budget. The leading bytes then choose the decoder
// before the declared media type has a say. Decoded pixels are averaged down by the factor that
// reduction_for finds, and only what is left is charged as pixels.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// %XX escapes decoded; a '%' not followed by two hex digits stays as it is.
std::string percent_decoded(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); i++) {
    if (s[i] == '%' && i + 2 < s.size() && hex_value(s[i + 1]) >= 0 && hex_value(s[i + 2]) >= 0) {
      // "%2B" gives 2 * 16 + 11 = 43, which is '+'. Skipping two more characters keeps the digits
      // out of the result.
      out += static_cast<char>(hex_value(s[i + 1]) * 16 + hex_value(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

int base64_value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+' || c == '-') return 62;  // the URL-safe alphabet too
  if (c == '/' || c == '_') return 63;
  return -1;
}

// Base64, white space and line breaks skipped, padding optional; false on any other byte.
bool base64_decoded(std::string_view s, std::string &out) {
  out.clear();
  // An upper bound: three bytes for every four characters, and room for a last incomplete group.
  out.reserve(s.size() / 4 * 3 + 3);
  uint32_t bits = 0;
  int count = 0;
  bool padded = false;
  for (char c : s) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') continue;
    if (c == '=') {
      padded = true;
      continue;
    }
    const int v = base64_value(c);
    // Once a '=' was seen only more '=' and white space may follow, so "QQ==QQ" is refused.
    if (v < 0 || padded) return false;
    bits = bits << 6 | static_cast<uint32_t>(v);
    // Four characters of six bits fill three bytes: "TWFu" is 19, 22, 5, 46 and gives "Man". The
    // casts keep the low eight bits of each shift.
    if (++count == 4) {
      out += static_cast<char>(bits >> 16);
      out += static_cast<char>(bits >> 8);
      out += static_cast<char>(bits);
      bits = 0;
      count = 0;
    }
  }
  // A single character left over carries six bits, too few for a byte.
  if (count == 1) return false;
  // Two characters hold 12 bits, of which the low four are filler: "QQ" is 16, 16, so 1040 >> 4 =
  // 65, which is 'A'. Three hold 18 bits, two of them filler.
  if (count == 2) out += static_cast<char>(bits >> 4);
  if (count == 3) {
    out += static_cast<char>(bits >> 10);
    out += static_cast<char>(bits >> 2);
  }
  return true;
}

// Only s is lowered, so prefix must be given in lower case.
bool starts_with_nocase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); i++)
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

}  // namespace

// The PNG and JPEG signatures win over media_type. A declared SVG type is then taken at its word,
// without a look at the markup; other types have no influence, and the content decides.
ImageKind sniff_image(std::string_view bytes, std::string_view media_type) {
  if (bytes.starts_with("\x89PNG\r\n\x1a\n")) return ImageKind::png;
  if (bytes.starts_with("\xff\xd8\xff")) return ImageKind::jpeg;
  if (media_type == "image/svg+xml") return ImageKind::svg;
  // A file of markup: its first byte after a byte order mark and white space opens a tag.
  std::string_view rest = bytes;
  if (rest.starts_with("\xef\xbb\xbf")) rest.remove_prefix(3);
  rest = trim(rest);
  if (rest.starts_with("<?xml") || rest.starts_with("<svg") || rest.starts_with("<!DOCTYPE svg") ||
      rest.starts_with("<!--"))
    return ImageKind::svg;
  return ImageKind::unknown;
}

// Tries factors upward from 1 until both the pixel count and the longer side fit. For 4000 by 3000
// and a limit of 2097152, factor 2 leaves 3000000 pixels, and factor 3 leaves 1334 * 1000 =
// 1334000, so the result is 3.
uint32_t reduction_for(uint32_t width, uint32_t height, size_t max_pixels) {
  uint32_t factor = 1;
  auto pixels = [&](uint32_t f) { return uint64_t{(width + f - 1) / f} * ((height + f - 1) / f); };
  // No factor brings an image with any pixels down to zero, so the loop would not end; the longer
  // side as factor leaves one pixel.
  if (max_pixels == 0) return std::max(width, height);
  while (pixels(factor) > max_pixels || (std::max(width, height) + factor - 1) / factor > limits::kImageSide) factor++;
  return factor;
}

void reduce_pixels(Pixels &p, uint32_t factor) {
  if (factor <= 1) return;
  const uint32_t w = (p.width + factor - 1) / factor, h = (p.height + factor - 1) / factor;
  std::vector<uint32_t> out(size_t{w} * h);
  for (uint32_t y = 0; y < h; y++) {
    const uint32_t y0 = y * factor, y1 = std::min(p.height, y0 + factor);
    for (uint32_t x = 0; x < w; x++) {
      const uint32_t x0 = x * factor, x1 = std::min(p.width, x0 + factor);
      uint64_t sum[4] = {};
      for (uint32_t yy = y0; yy < y1; yy++)
        for (uint32_t xx = x0; xx < x1; xx++) {
          const uint32_t c = p.argb[size_t{yy} * p.width + xx];
          for (int k = 0; k < 4; k++) sum[k] += (c >> (24 - 8 * k)) & 0xFF;
        }
      // Squares at the right and bottom edges may cover fewer pixels: with width 5 and factor 2
      // the third column is one pixel wide. Dividing by the real count keeps those edges from
      // darkening.
      const uint64_t n = uint64_t{x1 - x0} * (y1 - y0);
      uint32_t c = 0;
      // Adding n / 2 rounds to nearest: a sum of 10 over 4 pixels gives 3. Since the colours are
      // premultiplied, transparent pixels add no colour of their own to the mean.
      for (int k = 0; k < 4; k++) c |= static_cast<uint32_t>((sum[k] + n / 2) / n) << (24 - 8 * k);
      out[size_t{y} * w + x] = c;
    }
  }
  p.width = w;
  p.height = h;
  p.argb = std::move(out);
}

bool parse_data_uri(std::string_view uri, std::string &media_type, std::string &bytes) {
  uri = trim(uri);
  if (!starts_with_nocase(uri, "data:")) return false;
  uri.remove_prefix(5);
  const size_t comma = uri.find(',');
  if (comma == std::string_view::npos) return false;
  const std::string_view head = uri.substr(0, comma), data = uri.substr(comma + 1);
  const size_t semicolon = head.find(';');
  media_type.clear();
  for (char c : trim(head.substr(0, semicolon))) media_type += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  bool base64 = false;
  // Visits each parameter after the media type, so base64 counts wherever it stands, as in
  // "image/png;base64;x=1". Without a semicolon the loop does not run.
  for (size_t at = semicolon; at != std::string_view::npos;) {
    const size_t next = head.find(';', at + 1);
    const std::string_view parameter = trim(head.substr(at + 1, next == std::string_view::npos ? next : next - at - 1));
    // The length test makes the prefix match an exact one.
    if (parameter.size() == 6 && starts_with_nocase(parameter, "base64")) base64 = true;
    at = next;
  }
  if (!base64) {
    bytes = percent_decoded(data);
    return true;
  }
  // Base64 may itself be percent-encoded (%2B for '+', say).
  return base64_decoded(data.find('%') == std::string_view::npos ? std::string(data) : percent_decoded(data), bytes);
}

bool relative_file(std::string_view href, std::string &path, std::string &why) {
  href = trim(href);
  // Cut before decoding, so an escaped '#' stays in the name: "a%23b.png" opens "a#b.png". When
  // neither mark occurs both finds give npos and the whole reference is kept.
  href = href.substr(0, std::min(href.find('#'), href.find('?')));
  // A scheme is letters, digits, '+', '-' and '.' before the first ':', starting with a letter.
  const size_t colon = href.find(':');
  if (colon != std::string_view::npos) {
    const size_t slash = href.find('/');
    if (slash == std::string_view::npos || colon < slash) {
      why = "an image that is no file beside the document";
      return false;
    }
  }
  path = percent_decoded(href);
  if (path.empty()) {
    why = "an image without a source";
    return false;
  }
  // Tested on the decoded path, so that "%2Fa" is refused just like "/a".
  if (path.find('\0') != std::string::npos || path.front() == '/' || path.front() == '\\') {
    why = "an image outside the document's folder";
    return false;
  }
  // Any ".." step is refused, even one that would come back into the folder.
  for (size_t start = 0; start <= path.size();) {
    // Whole steps are compared, so "..a" is an ordinary name. The last step has no slash after it
    // and ends at the path's size, which also ends the loop.
    const size_t end = std::min(path.find('/', start), path.size());
    if (path.compare(start, end - start, "..") == 0) {
      why = "an image outside the document's folder";
      return false;
    }
    start = end + 1;
  }
  return true;
}

bool load_image(std::string_view href, const Options &options, ImageBudget &budget, LoadedImage &out, std::string &why) {
  std::string media_type, bytes;
  // The inner minimum keeps the unsigned subtraction from wrapping if the budget is already past
  // the limit.
  const size_t room = limits::kImageBytes - std::min(budget.bytes, limits::kImageBytes);
  if (starts_with_nocase(trim(href), "data:")) {
    if (!parse_data_uri(href, media_type, bytes)) {
      why = "a damaged data: URI";
      return false;
    }
    if (bytes.size() > room) {
      why = "images past the document's limit of bytes";
      return false;
    }
  } else {
    std::string path;
    if (!relative_file(href, path, why)) return false;
    if (!options.files) {
      why = "an image file, which this document may not read";
      return false;
    }
    if (!options.files->read(path, room, bytes, why)) return false;
  }
  // Charged before the kind is known, so images that fail to decode use up the budget too.
  budget.bytes += bytes.size();
  out.kind = sniff_image(bytes, media_type);
  switch (out.kind) {
    // SVG text leaves here undecoded and is not charged as pixels.
    case ImageKind::svg: out.svg = std::move(bytes); return true;
    case ImageKind::png:
      if (!decode_png(bytes, limits::kDecodedPixels, out.pixels, why)) return false;
      break;
    case ImageKind::jpeg:
      if (!decode_jpeg(bytes, limits::kDecodedPixels, out.pixels, why)) return false;
      break;
    case ImageKind::unknown: why = "an image of a kind not read"; return false;
  }
  reduce_pixels(out.pixels, reduction_for(out.pixels.width, out.pixels.height, limits::kImagePixels));
  if (out.pixels.argb.size() > limits::kDocumentImagePixels - std::min(budget.pixels, limits::kDocumentImagePixels)) {
    why = "images past the document's limit of pixels";
    return false;
  }
  budget.pixels += out.pixels.argb.size();
  return true;
}

}  // namespace front
