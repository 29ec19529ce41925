// PNG through libpng's simplified reader, JPEG through libjpeg-turbo, both into premultiplied
// ARGB. libpng's simplified reader keeps its own error recovery; libjpeg's errors return to
// a setjmp here, set before any object of ours that a jump would leave behind.
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <png.h>
#include <jpeglib.h>
#include "image.h"

namespace front {
namespace {

uint32_t premultiplied(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  if (a < 255) {
    r = (r * a + 127) / 255;
    g = (g * a + 127) / 255;
    b = (b * a + 127) / 255;
  }
  return a << 24 | r << 16 | g << 8 | b;
}

bool size_allowed(uint32_t width, uint32_t height, size_t max_pixels, std::string &why) {
  if (!width || !height) {
    why = "an image of no size";
    return false;
  }
  if (static_cast<uint64_t>(width) * height > max_pixels) {
    why = "an image of more pixels than allowed";
    return false;
  }
  return true;
}

struct JpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void jpeg_fail(j_common_ptr info) {
  auto *err = reinterpret_cast<JpegError *>(info->err);
  info->err->format_message(info, err->message);
  std::longjmp(err->jump, 1);
}

void jpeg_quiet(j_common_ptr, int) {}  // warnings (a corrupt byte here and there) are not said

}  // namespace

bool decode_png(std::string_view bytes, size_t max_pixels, Pixels &out, std::string &why) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    why = "a damaged PNG image";
    return false;
  }
  if (!size_allowed(image.width, image.height, max_pixels, why)) {
    png_image_free(&image);
    return false;
  }
  image.format = PNG_FORMAT_RGBA;
  // Read as bytes R, G, B, A into the pixels' own storage, then made ARGB in place.
  out.argb.assign(size_t{image.width} * image.height, 0);
  if (!png_image_finish_read(&image, nullptr, out.argb.data(), 0, nullptr)) {
    png_image_free(&image);
    out.argb.clear();
    why = "a damaged PNG image";
    return false;
  }
  out.width = image.width;
  out.height = image.height;
  for (uint32_t &pixel : out.argb) {
    unsigned char p[4];
    std::memcpy(p, &pixel, 4);
    pixel = premultiplied(p[0], p[1], p[2], p[3]);
  }
  return true;
}

bool decode_jpeg(std::string_view bytes, size_t max_pixels, Pixels &out, std::string &why) {
  jpeg_decompress_struct info;
  JpegError err;
  // Rows are read into this buffer, made before the jump point: nothing of ours is left
  // half made by a jump.
  std::vector<unsigned char> row;
  info.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = jpeg_fail;
  err.mgr.emit_message = jpeg_quiet;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&info);
    why = "a damaged JPEG image";
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char *>(bytes.data()), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  if (!size_allowed(info.image_width, info.image_height, max_pixels, why)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  jpeg_start_decompress(&info);
  const uint32_t width = info.output_width, height = info.output_height;
  const int channels = info.output_components;
  if ((channels != 3 && channels != 4) || !size_allowed(width, height, max_pixels, why)) {
    if (why.empty()) why = "a JPEG image of colours not read";
    jpeg_destroy_decompress(&info);
    return false;
  }
  row.resize(size_t{width} * channels);
  out.argb.resize(size_t{width} * height);
  while (info.output_scanline < height) {
    unsigned char *rows[1] = {row.data()};
    const uint32_t y = info.output_scanline;
    if (jpeg_read_scanlines(&info, rows, 1) != 1) break;
    uint32_t *dst = &out.argb[size_t{y} * width];
    for (uint32_t x = 0; x < width; x++) {
      const unsigned char *p = &row[size_t{x} * channels];
      if (channels == 3) {
        dst[x] = premultiplied(p[0], p[1], p[2], 255);
      } else {
        // Adobe's CMYK JPEGs store the inks inverted: each channel is already 255 minus ink.
        const uint32_t k = p[3];
        dst[x] = premultiplied(p[0] * k / 255, p[1] * k / 255, p[2] * k / 255, 255);
      }
    }
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  out.width = width;
  out.height = height;
  return true;
}

}  // namespace front
