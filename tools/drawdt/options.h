// The options that render and convert share.
#pragma once
#include "commands.h"

struct OutputOptions {
  std::vector<std::string> inputs;
  std::string output;  // -o
  std::string outdir;  // --outdir
  long width = 0, height = 0;  // --size, --width, --height (0: not given)
  bool sized = false;          // --size was given
  int jobs = 0;                // -j
};

// Parses the arguments; false with a message in error.
bool parse_output_options(const Args &args, OutputOptions &opt, std::string &error);

// The output size: --size, or the nominal size, with one of --width and --height alone
// keeping the nominal aspect ratio. False when no size can be found.
bool output_size(const OutputOptions &opt, long nominalW, long nominalH, long &width, long &height);
