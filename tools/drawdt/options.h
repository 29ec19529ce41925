// The command-line options of drawdt's commands, read with getopt's long and short forms.
#pragma once
#include "commands.h"
#include "drawing_object.h"
#include "ground.h"

struct Options {
  std::vector<std::string> inputs;
  std::string output;  // -o
  std::string outdir;  // --outdir
  std::string format;  // --format: png, dr2d or svg ("" from the output name)
  long width = 0, height = 0;  // --size, --width, --height (0: not given)
  bool sized = false;          // --size was given
  bool keepAspect = false;     // -a: the picture takes the drawing's proportions within the size
  bool pad = false;            // --pad: the picture keeps the size, the drawing centred in it
  bool groundGiven = false;    // -b
  Ground ground;               // -b: what the picture is drawn on
  double zoom = 0;             // --zoom (0: not given)
  int jobs = 0;                // -j (0: one per processor)
  long timeout = 60;           // --timeout, seconds for each file of a batch
  long memoryLimit = 4096;     // --memory-limit, megabytes for each file of a batch (0: none)
  bool quiet = false, verbose = false;
  bool partial = false;        // --partial: a file cut short is drawn as far as it goes, and succeeds
  bool json = false;           // --json: info as JSON
  bool recursive = false;      // -r: folders among the inputs give the drawings in them, and
                               // a batch's outputs mirror the inputs' folders
  std::string filesFrom;       // --files-from: a file (- for standard input) of input names
  bool nulSeparated = false;   // -0: its names end with a 0 byte, not a new line
};

// Which options a command takes.
enum OptionSet : unsigned {
  kOutputOptions = 1,  // -o --outdir --format
  kSizeOptions = 2,    // -s -w -H -a --pad --zoom
  kBatchOptions = 4,   // -j --timeout --memory-limit -q -v -r --files-from -0
  kReadOptions = 8,    // --partial
  kGroundOptions = 16, // -b
  kJsonOptions = 32,   // --json
  // What render and convert take.
  kProduceOptions = kOutputOptions | kSizeOptions | kBatchOptions | kReadOptions | kGroundOptions,
};

// The help of the options of the sets, a few lines each.
std::string options_help(unsigned sets);

// Parses a command's arguments: options and file names in any order, "--" ending the
// options. False with a message in error.
bool parse_options(const Args &args, unsigned allowed, Options &opt, std::string &error);

// The drawing's own size: its nominal size in whole pixels, and (from its bounds, when they
// are that size but for a fraction) the size exactly.
struct OwnSize {
  long nominalW = 0, nominalH = 0;
  double width = 0, height = 0;
};
OwnSize own_size(Session &s, Object *o);

// The output size: --size, --zoom times the drawing's own size, or its own size, with one
// of --width and --height alone keeping its proportions. For a picture, sizes of a fraction
// of a pixel round up from the exact size; otherwise (a DR2D layout, or --classic) they
// round to the nearest from the nominal size. With --keep-aspect, the largest size of the
// drawing's proportions within the one given. False when no size can be found.
bool output_size(const Options &opt, const OwnSize &own, bool picture, long &width, long &height);

// The box the drawing is laid out in within a picture of width x height: the whole
// picture, or with --pad the largest box of the drawing's proportions, centred.
struct Box {
  long left, top, width, height;
};
Box drawing_box(const Options &opt, const OwnSize &own, long width, long height);

// What a picture is drawn on: -b, or else transparent (with --classic, white).
Ground picture_ground(const Options &opt);
