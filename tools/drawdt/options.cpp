#include "options.h"
#include <cmath>
#include <cstdlib>
#include "drawing_object.h"

static bool parse_positive(const std::string &text, long &value) {
  char *end = nullptr;
  long v = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end || v <= 0 || v > 32767) return false;
  value = v;
  return true;
}

bool parse_output_options(const Args &args, OutputOptions &opt, std::string &error) {
  for (size_t i = 0; i < args.size(); i++) {
    const std::string &a = args[i];
    auto value = [&](std::string &out) {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "-o" || a == "--output") {
      if (!value(opt.output)) return false;
    } else if (a == "--outdir") {
      if (!value(opt.outdir)) return false;
    } else if (a == "-s" || a == "--size") {
      if (!value(v)) return false;
      if (!parse_size(v, opt.width, opt.height)) {
        error = "bad size '" + v + "': give WIDTHxHEIGHT, e.g. 640x480";
        return false;
      }
      opt.sized = true;
    } else if (a == "-w" || a == "--width") {
      if (!value(v)) return false;
      if (!parse_positive(v, opt.width)) {
        error = "bad width '" + v + "'";
        return false;
      }
    } else if (a == "--height") {
      if (!value(v)) return false;
      if (!parse_positive(v, opt.height)) {
        error = "bad height '" + v + "'";
        return false;
      }
    } else if (a == "-j" || a == "--jobs") {
      long n;
      if (!value(v)) return false;
      if (!parse_positive(v, n)) {
        error = "bad number of jobs '" + v + "'";
        return false;
      }
      opt.jobs = (int)n;
    } else if (a.size() > 1 && a[0] == '-') {
      error = "unknown option " + a;
      return false;
    } else {
      opt.inputs.push_back(a);
    }
  }
  if (opt.sized && (opt.width == 0 || opt.height == 0)) {
    error = "bad size";
    return false;
  }
  return true;
}

bool output_size(const OutputOptions &opt, long nominalW, long nominalH, long &width, long &height) {
  if (opt.sized || (opt.width && opt.height)) {
    width = opt.width;
    height = opt.height;
    return true;
  }
  if (nominalW <= 0 || nominalH <= 0 || nominalW > 32767 || nominalH > 32767) return false;
  width = nominalW;
  height = nominalH;
  if (opt.width) {
    width = opt.width;
    height = std::lround((double)opt.width * nominalH / nominalW);
  } else if (opt.height) {
    height = opt.height;
    width = std::lround((double)opt.height * nominalW / nominalH);
  }
  if (width < 1) width = 1;
  if (height < 1) height = 1;
  return width <= 32767 && height <= 32767;
}
