// Drawing into the caller's pixels and saving as DR2D, SVG or PNG, through the tools' own
// canvas, layout and PNG writer.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <vector>
#include <datatypes/drawingclass.h>
#include "bands.h"
#include "drawing.h"
#include "drawing_object.h"
#include "output_file.h"
#include "png_writer.h"

#define DRAWDT_EXPORT extern "C" __attribute__((visibility("default")))

using namespace drawdt_api;

namespace {

constexpr long kMaxSide = 32767;  // the drawing calls' 16-bit coordinates
// Pixels of the bitmap of a band: a big picture never needs all its rows at once.
constexpr long kBandPixels = 4L << 20;

struct Box {
  long left, top, width, height;
};

// Width and height as drawdt_render takes them, made whole: 0 for one side keeps the
// drawing's proportions, 0 for both is its own size. False with a message.
bool resolve_size(const drawdt_drawing *d, int &width, int &height, std::string &why) {
  if (width < 0 || height < 0) {
    why = "a negative picture size";
    return false;
  }
  // The proportions: the drawing's own size, else its bounds.
  double w = d->nominalWidth, h = d->nominalHeight;
  if (w <= 0 || h <= 0) w = d->right - d->left, h = d->bottom - d->top;
  if (width == 0 && height == 0) {
    width = d->nominalWidth, height = d->nominalHeight;
    if (width <= 0 || height <= 0) {
      why = "the drawing has no size of its own: give the picture's size";
      return false;
    }
  } else if (width == 0 || height == 0) {
    if (!(w > 0 && h > 0 && std::isfinite(w / h))) {
      why = "the drawing has no proportions: give the picture's width and height";
      return false;
    }
    if (width == 0) width = int(std::max(1.0, std::min(double(kMaxSide + 1), std::ceil(height * w / h - 1e-9))));
    else height = int(std::max(1.0, std::min(double(kMaxSide + 1), std::ceil(width * h / w - 1e-9))));
  }
  if (width > kMaxSide || height > kMaxSide) {
    why = "a picture of " + std::to_string(width) + "x" + std::to_string(height) + " is larger than 32767";
    return false;
  }
  return true;
}

// The box that fills a picture: edge to edge, or (classic) one pixel smaller, as the
// platform lays a drawing out into a window.
Box picture_box(const drawdt_drawing *d, int width, int height) {
  return d->classic ? Box{0, 0, width - 1L, height - 1L} : Box{0, 0, width, height};
}

// Draws the drawing into a picture of width x height with its box at box, handing the
// picture's rows, a band at a time, to take(pixels, top, rows, pixelsPerRow) as
// 0x..RRGGBB. False when a bitmap cannot be had.
bool draw(drawdt_drawing *d, int width, int height, const Box &box,
          const std::function<void(const uint32_t *, long, long, size_t)> &take) {
  Session &s = d->s;
  const long rows = std::max(1L, std::min<long>(height, kBandPixels / width));
  if (d->classic) {
    Canvas canvas(s);
    if (!canvas.create(width, height)) return false;
    // The platform's drawing: no smoothing, and the area buffers that rendering lends.
    canvas.bitmap->Flags &= ~BMF_ANTIALIAS;
    canvas.layer->rp->AreaInfo = nullptr;
    canvas.layer->rp->TmpRas = nullptr;
    clear_canvas(canvas);
    layout_drawing(s, d->o, box.width, box.height, &canvas, true, box.left, box.top);  // draws it
    take(canvas.bitmap->Pixels, 0, height, canvas.bitmap->BytesPerRow / 4);
    return true;
  }
  // Drawn as drawdt draws its pictures, a band at a time, on white.
  layout_drawing(s, d->o, box.width, box.height, nullptr, true, box.left, box.top);
  bool outOfMemory = false;
  return draw_bands_in_order(s, d->o, Paper{}, width, height, rows, true,
                             [&](const uint32_t *pixels, long top, long n, size_t stride) {
                               take(pixels, top, n, stride);
                               return true;
                             },
                             &outOfMemory);
}

int render_into(drawdt_drawing *d, unsigned char *rgba, int width, int height, size_t stride, const Box &box) {
  if (stride == 0) stride = size_t(width) * 4;
  if (stride < size_t(width) * 4) return fail(DRAWDT_ERROR_ARGUMENT, "rows closer than the picture is wide");
  const bool drawn = draw(d, width, height, box, [&](const uint32_t *pixels, long top, long rows, size_t perRow) {
    for (long y = 0; y < rows; y++) {
      const uint32_t *src = pixels + size_t(y) * perRow;
      unsigned char *dst = rgba + size_t(top + y) * stride;
      for (int x = 0; x < width; x++, dst += 4) {
        dst[0] = (unsigned char)(src[x] >> 16);
        dst[1] = (unsigned char)(src[x] >> 8);
        dst[2] = (unsigned char)src[x];
        dst[3] = 255;
      }
    }
  });
  if (!drawn) return fail(DRAWDT_ERROR_MEMORY, "out of memory for a picture of " + std::to_string(width) + "x" +
                                                   std::to_string(height));
  return DRAWDT_OK;
}

// Sends a write method (DTM_WRITE, DDTM_WRITESVG) to a memory file and takes its bytes.
bool write_object(drawdt_drawing *d, ULONG method, std::vector<unsigned char> &bytes) {
  const int fd = memfd_create("drawdt-out", MFD_CLOEXEC);
  if (fd < 0) return false;
  const std::string name = "/proc/self/fd/" + std::to_string(fd);
  bool ok = false;
  if (BPTR fh = d->s.IDOS->Open(name.c_str(), MODE_NEWFILE)) {
    struct dtWrite msg = {method, nullptr, fh, DTWM_IFF, nullptr};
    ok = d->s.IIntuition->IDoMethodA(d->o, reinterpret_cast<Msg>(&msg)) != 0;
    if (!d->s.IDOS->Close(fh)) ok = false;
  }
  struct stat st;
  if (ok && fstat(fd, &st) == 0) {
    bytes.resize(size_t(st.st_size));
    ok = pread(fd, bytes.data(), bytes.size(), 0) == ssize_t(bytes.size());
  } else {
    ok = false;
  }
  close(fd);
  return ok;
}

// The drawing as a PNG picture of width x height; *outOfMemory set when its pixels could
// not be had.
bool write_png(drawdt_drawing *d, int width, int height, std::vector<unsigned char> &bytes, bool *outOfMemory) {
  std::vector<uint32_t> picture;
  try {
    picture.resize(size_t(width) * size_t(height));
  } catch (const std::bad_alloc &) {
    return !(*outOfMemory = true);
  }
  const bool drawn = draw(d, width, height, picture_box(d, width, height),
                          [&](const uint32_t *pixels, long top, long rows, size_t perRow) {
                            for (long y = 0; y < rows; y++)
                              std::memcpy(&picture[size_t(top + y) * width], pixels + size_t(y) * perRow,
                                          size_t(width) * 4);
                          });
  if (!drawn) return !(*outOfMemory = true);
  char *buffer = nullptr;
  size_t size = 0;
  FILE *f = open_memstream(&buffer, &size);
  if (!f) return false;
  bool ok = drawdt::WritePng(f, picture.data(), uint32_t(width), uint32_t(height));
  if (std::fclose(f) != 0) ok = false;
  if (ok) bytes.assign(buffer, buffer + size);
  std::free(buffer);
  return ok;
}

int save(drawdt_drawing *d, int format, int width, int height, std::vector<unsigned char> &bytes) {
  if (format != DRAWDT_DR2D && format != DRAWDT_SVG && format != DRAWDT_PNG)
    return fail(DRAWDT_ERROR_ARGUMENT, "unknown format " + std::to_string(format));
  std::string why;
  if (format != DRAWDT_SVG && !resolve_size(d, width, height, why)) return fail(DRAWDT_ERROR_ARGUMENT, why);
  std::lock_guard<std::mutex> guard(d->lock);
  bool ok, outOfMemory = false;
  if (format == DRAWDT_PNG) {
    ok = write_png(d, width, height, bytes, &outOfMemory);
  } else {
    if (format == DRAWDT_DR2D) {
      // DR2D is saved laid out at the picture's size.
      const Box box = picture_box(d, width, height);
      layout_drawing(d->s, d->o, box.width, box.height, nullptr, true, box.left, box.top);
    }
    ok = write_object(d, format == DRAWDT_DR2D ? ULONG(DTM_WRITE) : ULONG(DDTM_WRITESVG), bytes);
  }
  if (outOfMemory)
    return fail(DRAWDT_ERROR_MEMORY, "out of memory for a picture of " + std::to_string(width) + "x" +
                                         std::to_string(height));
  if (!ok) return fail(DRAWDT_ERROR_WRITE, (d->name.empty() ? "the drawing" : d->name) + ": cannot be saved");
  return DRAWDT_OK;
}

}  // namespace

DRAWDT_EXPORT int drawdt_picture_size(const drawdt_drawing *d, int *width, int *height) {
  if (!d || !width || !height) return fail(DRAWDT_ERROR_ARGUMENT, "no drawing or no size");
  std::string why;
  if (!resolve_size(d, *width, *height, why)) return fail(DRAWDT_ERROR_ARGUMENT, why);
  return DRAWDT_OK;
}

DRAWDT_EXPORT int drawdt_render(drawdt_drawing *d, unsigned char *rgba, int width, int height, size_t stride) {
  if (!d || !rgba) return fail(DRAWDT_ERROR_ARGUMENT, "no drawing or no pixels");
  std::string why;
  if (!resolve_size(d, width, height, why)) return fail(DRAWDT_ERROR_ARGUMENT, why);
  std::lock_guard<std::mutex> guard(d->lock);
  return render_into(d, rgba, width, height, stride, picture_box(d, width, height));
}

DRAWDT_EXPORT int drawdt_render_transform(drawdt_drawing *d, unsigned char *rgba, int width, int height,
                                          size_t stride, const float transform[4]) {
  if (!d || !rgba || !transform) return fail(DRAWDT_ERROR_ARGUMENT, "no drawing, pixels or transform");
  if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide)
    return fail(DRAWDT_ERROR_ARGUMENT, "a picture size out of 1 to 32767");
  const double sx = transform[0], sy = transform[1], tx = transform[2], ty = transform[3];
  if (!(sx > 0 && sy > 0 && std::isfinite(sx) && std::isfinite(sy) && std::isfinite(tx) && std::isfinite(ty)))
    return fail(DRAWDT_ERROR_ARGUMENT, "scales must be finite and above 0, offsets finite");
  // The box that the bounds land on, in whole pixels.
  const double left = std::round(d->left * sx + tx), top = std::round(d->top * sy + ty);
  const double w = std::round((double(d->right) - d->left) * sx), h = std::round((double(d->bottom) - d->top) * sy);
  auto fits = [](double v) { return v >= -kMaxSide && v <= kMaxSide; };
  if (!fits(left) || !fits(top) || !(w >= 1 && w <= kMaxSide) || !(h >= 1 && h <= kMaxSide))
    return fail(DRAWDT_ERROR_ARGUMENT, "the transformed drawing lies beyond 32767 pixels or is under one pixel");
  std::lock_guard<std::mutex> guard(d->lock);
  return render_into(d, rgba, width, height, stride, Box{long(left), long(top), long(w), long(h)});
}

DRAWDT_EXPORT int drawdt_save_memory(drawdt_drawing *d, int format, int width, int height, void **bytes,
                                     size_t *size) {
  if (bytes) *bytes = nullptr;
  if (size) *size = 0;
  if (!d || !bytes || !size) return fail(DRAWDT_ERROR_ARGUMENT, "no drawing or no place for the bytes");
  std::vector<unsigned char> out;
  if (int error = save(d, format, width, height, out)) return error;
  void *copy = std::malloc(std::max<size_t>(1, out.size()));
  if (!copy) return fail(DRAWDT_ERROR_MEMORY, "out of memory for " + std::to_string(out.size()) + " bytes");
  std::memcpy(copy, out.data(), out.size());
  *bytes = copy;
  *size = out.size();
  return DRAWDT_OK;
}

DRAWDT_EXPORT void drawdt_free(void *bytes) { std::free(bytes); }

DRAWDT_EXPORT int drawdt_save(drawdt_drawing *d, const char *path, int format, int width, int height) {
  if (!d || !path || !*path) return fail(DRAWDT_ERROR_ARGUMENT, "no drawing or no file name");
  std::vector<unsigned char> out;
  if (int error = save(d, format, width, height, out)) return error;
  // Written beside its name and moved into place when whole, keeping the mode of a file
  // it replaces.
  struct stat replaced;
  const bool replaces = stat(path, &replaced) == 0 && S_ISREG(replaced.st_mode);
  OutputFile file(path);
  bool ok = file.create(replaces ? &replaced : nullptr);
  if (ok) {
    const int fd = open(file.temp_path().c_str(), O_WRONLY | O_CLOEXEC);
    ok = fd >= 0;
    for (size_t done = 0; ok && done < out.size();) {
      const ssize_t n = write(fd, out.data() + done, out.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) ok = false;
      else done += size_t(n);
    }
    if (fd >= 0 && close(fd) != 0) ok = false;
    ok = ok && file.commit();
  }
  if (!ok) return fail(DRAWDT_ERROR_WRITE, std::string(path) + ": " + std::strerror(errno ? errno : EIO));
  return DRAWDT_OK;
}
