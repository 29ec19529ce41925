// The command-line options of drawdt's commands, read with getopt's long and short forms.
#pragma once
#include "commands.h"
#include "drawing_object.h"

struct Options {
  std::vector<std::string> inputs;
  std::string output;  // -o
  std::string outdir;  // --outdir
  std::string format;  // --format: png, dr2d or svg ("" from the output name)
  long width = 0, height = 0;  // --size, --width, --height (0: not given)
  bool sized = false;          // --size was given
  bool keepAspect = false;     // -a
  double zoom = 0;             // --zoom (0: not given)
  int jobs = 0;                // -j (0: one per processor)
  long timeout = 60;           // --timeout, seconds for each file of a batch
  long memoryLimit = 4096;     // --memory-limit, megabytes for each file of a batch (0: none)
  bool quiet = false, verbose = false;
  bool partial = false;        // --partial: a file cut short is drawn as far as it goes, and succeeds
};

// Which options a command takes.
enum OptionSet : unsigned {
  kOutputOptions = 1,  // -o --outdir --format
  kSizeOptions = 2,    // -s -w -H -a --zoom
  kBatchOptions = 4,   // -j --timeout --memory-limit -q -v
  kReadOptions = 8,    // --partial
};

// Parses a command's arguments: options and file names in any order, "--" ending the
// options. False with a message in error.
bool parse_options(const Args &args, unsigned allowed, Options &opt, std::string &error);

// The output size: --size, --zoom times the nominal size, or the nominal size, with one of
// --width and --height alone keeping the nominal aspect ratio. False when no size can be
// found.
bool output_size(const Options &opt, long nominalW, long nominalH, long &width, long &height);

// The box the drawing is laid out in within a picture of width x height: the whole
// picture, or with --keep-aspect the largest box of the drawing's proportions, centred.
struct Box {
  long left, top, width, height;
};
Box drawing_box(const Options &opt, long nominalW, long nominalH, long width, long height);
