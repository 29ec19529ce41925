// drawdt render FILE -o OUT.png: the drawing fitted into a picture of W x H pixels.
#include <cstdio>
#include <cstring>
#include <cerrno>
#include "commands.h"
#include "drawing_object.h"
#include "options.h"
#include "output_file.h"
#include "png_writer.h"

int cmd_render(const Args &args) {
  OutputOptions opt;
  std::string error;
  if (!parse_output_options(args, opt, error)) return fail(error);
  if (opt.inputs.size() != 1 || opt.output.empty())
    return fail("usage: drawdt render FILE -o OUT.png [--size WxH | --width W | --height H]");

  Session s;
  if (!s.open(error)) return fail(error);
  const std::string &file = opt.inputs[0];
  Object *o = open_drawing(s, file, error);
  if (!o) return fail(file + ": " + error);

  long nominalW, nominalH, width, height;
  nominal_size(s, o, nominalW, nominalH);
  int status = 0;
  if (!output_size(opt, nominalW, nominalH, width, height)) {
    status = fail(file + ": the drawing has no usable size; give one with --size WxH");
  } else {
    Canvas canvas(s);
    OutputFile out(opt.output);
    if (!canvas.create(width, height)) {
      status = fail(file + ": out of memory for a picture of " + std::to_string(width) + "x" + std::to_string(height));
    } else {
      // The box rectangle is one pixel wider and taller than the box.
      layout_drawing(s, o, width - 1, height - 1, &canvas);
      if (!out.create()) {
        status = fail(opt.output + ": " + std::strerror(errno));
      } else {
        FILE *f = std::fopen(out.temp_path().c_str(), "wb");
        bool ok = f && drawdt::WritePng(f, canvas.bitmap->Pixels, (uint32_t)width, (uint32_t)height, canvas.bitmap->BytesPerRow / 4);
        if (f && std::fclose(f) != 0) ok = false;
        if (!ok || !out.commit()) status = fail(opt.output + ": cannot write the picture");
      }
    }
  }
  s.IDataTypes->DisposeDTObject(o);
  return status;
}
