// Images for <image>: where their bytes come from (data: URIs, files beside the document)
// and their pixels, decoded by libpng and libjpeg-turbo into premultiplied ARGB.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>
#include "front.h"

namespace front {

// Pixels row by row from the top left, each 0xAARRGGBB with its colour premultiplied by
// its opacity.
struct Pixels {
  uint32_t width = 0, height = 0;
  std::vector<uint32_t> argb;
};

// What the bytes of an image are, by their first bytes (a data: URI's media type may lie).
enum class ImageKind { unknown, png, jpeg, svg };
ImageKind sniff_image(std::string_view bytes, std::string_view media_type);

// Decodes a PNG or JPEG into out; false, with why ("a damaged PNG image"), when it cannot be
// read or has more than max_pixels pixels. Damaged data never ends the process.
bool decode_png(std::string_view bytes, size_t max_pixels, Pixels &out, std::string &why);
bool decode_jpeg(std::string_view bytes, size_t max_pixels, Pixels &out, std::string &why);

// Averages squares of factor by factor pixels (the last row and column of squares may be
// smaller) into one, so that an image of w by h pixels becomes ceil(w / factor) by
// ceil(h / factor).
void reduce_pixels(Pixels &pixels, uint32_t factor);
// The smallest factor that brings an image to at most max_pixels pixels.
uint32_t reduction_for(uint32_t width, uint32_t height, size_t max_pixels);

// A data: URI ("data:image/png;base64,...." or percent-encoded): its media type (lower case,
// parameters dropped) and its bytes; false when it is no data: URI or its data cannot be read.
bool parse_data_uri(std::string_view uri, std::string &media_type, std::string &bytes);

// A reference to a file of the document's folder or below it: the relative path to open
// (query and fragment dropped, percent escapes decoded); false, with why, for anything else:
// a URI scheme (network or file:), an absolute path, a path that climbs out with "..", an
// empty one, or one with a NUL byte.
bool relative_file(std::string_view href, std::string &path, std::string &why);

// What the images of one document have used so far, against the limits.
struct ImageBudget {
  size_t pixels = 0;  // sent as records
  size_t bytes = 0;   // read from files and data: URIs
  int nesting = 0;    // SVG images open inside each other
};

// An image's source, read: pixels, or an SVG document's bytes.
struct LoadedImage {
  ImageKind kind = ImageKind::unknown;
  Pixels pixels;
  std::string svg;
};

// Reads the image that href names (a data: URI, or a file beside the document through
// options.files), decodes it and reduces it to the pixels it may have; false, with why,
// when it is not drawn.
bool load_image(std::string_view href, const Options &options, ImageBudget &budget, LoadedImage &out, std::string &why);

}  // namespace front
