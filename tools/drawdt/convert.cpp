// drawdt convert FILE -o OUT.dr2d: the drawing saved as IFF DR2D after a layout of W x H.
#include <cerrno>
#include <cstring>
#include "commands.h"
#include "drawing_object.h"
#include "options.h"
#include "output_file.h"

int cmd_convert(const Args &args) {
  OutputOptions opt;
  std::string error;
  if (!parse_output_options(args, opt, error)) return fail(error);
  if (opt.inputs.size() != 1 || opt.output.empty() || (!opt.sized && (opt.width || opt.height)))
    return fail("usage: drawdt convert FILE -o OUT.dr2d [--size WxH]");

  Session s;
  if (!s.open(error)) return fail(error);
  const std::string &file = opt.inputs[0];
  Object *o = open_drawing(s, file, error);
  if (!o) return fail(file + ": " + error);

  long nominalW, nominalH, width, height;
  nominal_size(s, o, nominalW, nominalH);
  int status = 0;
  OutputFile out(opt.output);
  if (!output_size(opt, nominalW, nominalH, width, height)) {
    status = fail(file + ": the drawing has no usable size; give one with --size WxH");
  } else if (!out.create()) {
    status = fail(opt.output + ": " + std::strerror(errno));
  } else {
    layout_drawing(s, o, width, height, nullptr);
    BPTR fh = s.IDOS->Open(out.temp_path().c_str(), MODE_NEWFILE);
    bool ok = false;
    if (fh) {
      struct dtWrite msg = {DTM_WRITE, nullptr, fh, DTWM_IFF, nullptr};
      ok = s.IIntuition->IDoMethodA(o, reinterpret_cast<Msg>(&msg)) != 0;
      if (!s.IDOS->Close(fh)) ok = false;
    }
    if (!ok || !out.commit()) status = fail(opt.output + ": cannot save the drawing");
  }
  s.IDataTypes->DisposeDTObject(o);
  return status;
}
