#include "produce.h"
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <strings.h>
#include "drawing_object.h"
#include "messages.h"
#include "png_writer.h"
#include "streams.h"

namespace {

// Writes the laid-out drawing (laid out at the output's size) into path; false with the
// reason in error.
using Writer = bool (*)(Session &s, Object *o, const Options &opt, long nominalW, long nominalH, long width,
                        long height, const std::string &path, std::string &error);

// Pixels of the bitmap of a band at a time: a big picture never needs all its rows in
// memory at once (a 32-bit pixel is 4 bytes; 8 million of them are 32 MB).
constexpr long kBandPixels = 8L << 20;

// The picture written, or the reason it was not.
bool close_picture(FILE *f, bool ok, std::string &error) {
  int saved = errno;
  if (std::fclose(f) != 0 && ok) {
    ok = false;
    saved = errno;
  }
  if (!ok) error = saved ? reason(saved) : "cannot write the picture";
  return ok;
}

bool write_png(Session &s, Object *o, const Options &opt, long nominalW, long nominalH, long width, long height,
               const std::string &path, std::string &error) {
  Canvas canvas(s);
  const bool classic = classic_drawing();
  if (!canvas.create(width, height, classic ? height : std::max(1L, kBandPixels / width))) {
    error = "out of memory for a picture of " + std::to_string(width) + "x" + std::to_string(height);
    return false;
  }
  // The drawing's box; around it (--keep-aspect) the picture is white.
  const Box box = drawing_box(opt, nominalW, nominalH, width, height);
  const bool margins = box.width != width || box.height != height;
  FILE *f = std::fopen(path.c_str(), "wb");
  if (!f) {
    error = reason(errno);
    return false;
  }
  errno = 0;
  bool ok;
  if (classic) {
    // Drawn whole by the first layout, and written with as few colours as it has.
    if (margins) clear_canvas(canvas);
    layout_picture(s, o, box.width, box.height, &canvas, true, box.left, box.top);
    ok = drawdt::WritePng(f, canvas.bitmap->Pixels, (uint32_t)width, (uint32_t)height, canvas.bitmap->BytesPerRow / 4);
  } else {
    // Drawn band by band, each band's rows written before the next is drawn.
    layout_picture(s, o, box.width, box.height, nullptr, true, box.left, box.top);
    drawdt::PngRows png;
    ok = png.Begin(f, (uint32_t)width, (uint32_t)height);
    for (long top = 0; ok && canvas.band(top); top += canvas.rows) {
      if (margins) clear_canvas(canvas);
      render_drawing(s, o, canvas);
      ok = png.Write(canvas.bitmap->Pixels, canvas.bitmap->Height, canvas.bitmap->BytesPerRow / 4);
    }
    ok = ok && png.End();
  }
  return close_picture(f, ok, error);
}

bool write_dr2d(Session &s, Object *o, const Options &opt, long nominalW, long nominalH, long width, long height,
                const std::string &path, std::string &error) {
  const Box box = drawing_box(opt, nominalW, nominalH, width, height);
  layout_drawing(s, o, box.width, box.height, nullptr);
  s.IDOS->SetIoErr(0);
  if (save_dr2d(s, o, path)) return true;
  const long code = s.IDOS->IoErr();
  error = code ? error_text(code) : "cannot save the drawing";
  return false;
}

// SVG keeps the drawing's own size and units: the document needs no layout.
bool write_svg(Session &s, Object *o, const Options &, long, long, long, long, const std::string &path,
               std::string &error) {
  s.IDOS->SetIoErr(0);
  if (save_svg(s, o, path)) return true;
  const long code = s.IDOS->IoErr();
  error = code ? error_text(code) : "cannot write the SVG document";
  return false;
}

struct KindInfo {
  OutputKind kind;
  const char *format;           // the word of --format
  const char *extensions[3];    // names that say the kind, the first for new files
  bool binary;
  Writer writer;
};

// Every kind of output in one table.
const KindInfo kKinds[] = {
    {OutputKind::Png, "png", {".png"}, true, write_png},
    {OutputKind::Dr2d, "dr2d", {".dr2d", ".iff"}, true, write_dr2d},
    {OutputKind::Svg, "svg", {".svg"}, false, write_svg},
};

const KindInfo &info(OutputKind kind) {
  for (const KindInfo &k : kKinds)
    if (k.kind == kind) return k;
  return kKinds[0];
}

const KindInfo *by_format(const std::string &format, std::string &error) {
  for (const KindInfo &k : kKinds)
    if (strcasecmp(format.c_str(), k.format) == 0) return &k;
  error = "unknown format '" + shown(format) + "': give png, dr2d or svg";
  return nullptr;
}

}  // namespace

bool choose_output_kind(const std::string &format, const std::string &name, OutputKind &kind, std::string &error) {
  if (!format.empty()) return choose_batch_kind(format, OutputKind::Png, kind, error);
  const size_t slash = name.rfind('/');
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
    const std::string ext = name.substr(dot);
    for (const KindInfo &k : kKinds)
      for (const char *e : k.extensions)
        if (e && strcasecmp(ext.c_str(), e) == 0) {
          kind = k.kind;
          return true;
        }
  }
  error = shown(name) + ": cannot tell the kind of output from its name; end it in .png, .dr2d, .iff or .svg, or give --format";
  return false;
}

bool choose_batch_kind(const std::string &format, OutputKind fallback, OutputKind &kind, std::string &error) {
  const KindInfo *k = format.empty() ? &info(fallback) : by_format(format, error);
  if (!k) return false;
  kind = k->kind;
  return true;
}

const char *kind_extension(OutputKind kind) { return info(kind).extensions[0]; }

bool kind_is_binary(OutputKind kind) { return info(kind).binary; }

std::string describe(const Produced &made) {
  return std::to_string(made.width) + "x" + std::to_string(made.height) + ", " + std::to_string(made.records) +
         " records";
}

bool produce(Session &s, const Input &in, const Options &opt, OutputKind kind, const std::string &path,
             const std::string &outputLabel, Produced &made, std::string &error) {
  Object *o = open_drawing(s, in, error);
  if (!o) return false;
  long nominalW, nominalH, drawingSteps;
  nominal_size(s, o, nominalW, nominalH);
  count_records(s, o, made.records, drawingSteps);
  made.nothingToDraw = drawingSteps == 0;
  bool ok = output_size(opt, nominalW, nominalH, made.width, made.height);
  if (!ok) {
    error = in.label() + ": the drawing has no usable size; give one with --size WxH";
  } else {
    std::string why;
    ok = info(kind).writer(s, o, opt, nominalW, nominalH, made.width, made.height, path, why);
    if (!ok) error = outputLabel + ": " + why;
  }
  s.IDataTypes->DisposeDTObject(o);
  return ok;
}
