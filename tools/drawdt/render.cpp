// drawdt render FILE -o OUT.png: the drawing fitted into a picture of W x H pixels.
#include <algorithm>
#include <cstdio>
#include "commands.h"
#include "drawing_object.h"
#include "options.h"
#include "png_writer.h"
#include "streams.h"

namespace {

// Pixels of the bitmap of a band at a time: a big picture never needs all its rows in
// memory at once (a 32-bit pixel is 4 bytes; 8 million of them are 32 MB).
constexpr long kBandPixels = 8L << 20;

bool write_picture(const Canvas &canvas, long width, long height, const std::string &path) {
  FILE *f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = drawdt::WritePng(f, canvas.bitmap->Pixels, (uint32_t)width, (uint32_t)height,
                             canvas.bitmap->BytesPerRow / 4);
  return std::fclose(f) == 0 && ok;
}

// Draws the laid-out object band by band into the canvas and writes each band's rows.
bool draw_and_write_bands(Session &s, Object *o, Canvas &canvas, long width, long height, const std::string &path) {
  FILE *f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  drawdt::PngRows png;
  bool ok = png.Begin(f, (uint32_t)width, (uint32_t)height);
  for (long top = 0; ok && canvas.band(top); top += canvas.rows) {
    render_drawing(s, o, canvas);
    ok = png.Write(canvas.bitmap->Pixels, canvas.bitmap->Height, canvas.bitmap->BytesPerRow / 4);
  }
  ok = ok && png.End();
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int cmd_render(const Args &args) {
  OutputOptions opt;
  std::string error;
  if (!parse_output_options(args, opt, error)) return fail(error);
  if (opt.inputs.size() != 1 || opt.output.empty()) return usage_error("render");

  OpenedDrawing drawing;
  if (!drawing.open(opt.inputs[0], error)) return fail(error);
  Session &s = drawing.s;
  const Input &in = drawing.in;
  Object *o = drawing.o;

  long nominalW, nominalH, width, height;
  nominal_size(s, o, nominalW, nominalH);
  int status = 0;
  if (!output_size(opt, nominalW, nominalH, width, height)) {
    status = fail(in.label() + ": the drawing has no usable size; give one with --size WxH");
  } else {
    Canvas canvas(s);
    Output out(opt.output);
    const bool classic = classic_drawing();
    if (!canvas.create(width, height, classic ? height : std::max(1L, kBandPixels / width))) {
      status = fail(in.label() + ": out of memory for a picture of " + std::to_string(width) + "x" +
                    std::to_string(height));
    } else if (!out.create(error)) {
      status = fail(error);
    } else {
      // A picture in one piece is drawn by the first layout and written with as few
      // colours as it has; a bigger one is drawn and written a band at a time.
      const bool whole = canvas.rows == height;
      layout_picture(s, o, width, height, whole ? &canvas : nullptr);
      const bool written = whole ? write_picture(canvas, width, height, out.temp_path())
                                 : draw_and_write_bands(s, o, canvas, width, height, out.temp_path());
      if (!written) status = fail(out.label() + ": cannot write the picture");
      else if (!out.commit(error)) status = fail(error);
    }
  }
  return status;
}
