// drawdt render FILE -o OUT.png: the drawing fitted into a picture of W x H pixels.
#include <cstdio>
#include "commands.h"
#include "drawing_object.h"
#include "options.h"
#include "png_writer.h"
#include "streams.h"

namespace {

bool write_picture(const Canvas &canvas, long width, long height, const std::string &path) {
  FILE *f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = drawdt::WritePng(f, canvas.bitmap->Pixels, (uint32_t)width, (uint32_t)height,
                             canvas.bitmap->BytesPerRow / 4);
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
    if (!canvas.create(width, height)) {
      status = fail(in.label() + ": out of memory for a picture of " + std::to_string(width) + "x" +
                    std::to_string(height));
    } else {
      // The box rectangle is one pixel wider and taller than the box.
      layout_drawing(s, o, width - 1, height - 1, &canvas);
      if (!out.create(error)) status = fail(error);
      else if (!write_picture(canvas, width, height, out.temp_path())) status = fail(out.label() + ": cannot write the picture");
      else if (!out.commit(error)) status = fail(error);
    }
  }
  return status;
}
