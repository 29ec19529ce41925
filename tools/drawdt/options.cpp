/*
 * Turns a command's arguments into an Options value and derives from it the sizes, the drawing's
 * place and the background of an output. One table of rows feeds both the parser and the help, and
 * a mask of option sets picks the rows a command takes. The parser checks values one by one and
 * then the combinations, so the size functions can rely on sides that are either zero, meaning not
 * given, or within range. Those functions combine the options with the drawing's own size and also
 * depend on the classic mode, which must be set beforehand.
 */
#include "options.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <getopt.h>
#include <datatypes/drawingclass.h>
#include "cleanup.h"
#include "messages.h"

namespace {

// The longest side accepted, both as typed and as computed from a zoom or from the drawing's
// proportions.
constexpr long kMaxSide = 32767;

// Options without a short letter start at 256, beyond any character code, so parse_options can
// tell by the value whether to add a letter.
enum LongOnly { kOutdir = 256, kTimeout, kMemoryLimit, kPartial, kPad, kJson, kFilesFrom };

// Every option of the commands, with the words of its help: the help of a command lists
// the rows of the sets it takes, so no option goes unlisted.
struct OptionRow {
  // Its val is the short letter when below 256 and the case label in parse_options in every row.
  struct option opt;
  // The row applies when it shares a bit with the sets a command asks for.
  unsigned set;
  const char *spelled;  // as the help shows it, with its value
  const char *help;     // lines of the help after the first are indented as this one
};
// A new row also needs its case in parse_options; without one the option is listed in the help but
// refused as unknown.
const OptionRow kOptionRows[] = {
    {{"output", required_argument, nullptr, 'o'}, kOutputOptions, "-o, --output OUT",
     "the file to write, of the kind its name ends in: .png, .dr2d or\n"
     ".iff, .svg; - writes to standard output (render: PNG; convert: DR2D)"},
    {{"outdir", required_argument, nullptr, kOutdir}, kOutputOptions, "    --outdir DIR",
     "make DIR/NAME.EXT for every FILE; a file that fails is reported\nand the others go on"},
    {{"format", required_argument, nullptr, 'f'}, kOutputOptions, "-f, --format KIND",
     "png, dr2d or svg: the kind of the output whatever its name, and\nof a batch's outputs (default: convert dr2d, render png)"},
    {{"size", required_argument, nullptr, 's'}, kSizeOptions, "-s, --size WxH",
     "the output's size (default: the drawing's own size, a fraction\nof a pixel rounded up); Wx or xH gives one side, the other in\nthe drawing's proportions"},
    {{"width", required_argument, nullptr, 'w'}, kSizeOptions, "-w, --width W",
     "the width; the height keeps the drawing's proportions"},
    {{"height", required_argument, nullptr, 'H'}, kSizeOptions, "-h, -H, --height H",
     "the height; the width keeps the drawing's proportions"},
    {{"keep-aspect", no_argument, nullptr, 'a'}, kSizeOptions, "-a, --keep-aspect",
     "with a width and a height: the largest size of the drawing's\nproportions within them (-w 300 -h 200 -a on a square: 200x200)"},
    {{"pad", no_argument, nullptr, kPad}, kSizeOptions, "    --pad",
     "with a width and a height: that size, the drawing in its own\nproportions centred in it on the background"},
    {{"zoom", required_argument, nullptr, 'z'}, kSizeOptions, "-z, --zoom Z", "the drawing's own size times Z (e.g. 2 or 0.5)"},
    {{"background", required_argument, nullptr, 'b'}, kGroundOptions, "-b, --background COLOUR",
     "what PNG pictures are drawn on, a CSS colour: a name, #rgb,\n#rrggbb, rgb(), rgba() or transparent (default: transparent;\nwith --classic, white)"},
    {{"jobs", required_argument, nullptr, 'j'}, kBatchOptions, "-j, --jobs N",
     "files at a time, each in a process of its own (default: the\nnumber of processors)"},
    {{"timeout", required_argument, nullptr, kTimeout}, kBatchOptions, "    --timeout S",
     "a file that takes longer than S seconds fails (default 60)"},
    {{"memory-limit", required_argument, nullptr, kMemoryLimit}, kBatchOptions, "    --memory-limit MB",
     "a file that needs more memory fails (default 4096; 0: none)"},
    {{"recursive", no_argument, nullptr, 'r'}, kBatchOptions, "-r, --recursive",
     "with --outdir: a folder among the FILEs gives the drawings below\nit (.svg, .dr2d, .iff), and the outputs mirror the inputs'\nfolders: DIR/FOLDER/SUB/NAME.EXT"},
    {{"files-from", required_argument, nullptr, kFilesFrom}, kBatchOptions, "    --files-from LIST",
     "with --outdir: the FILEs named in LIST too, one a line (- reads\nthe list from standard input)"},
    {{"null", no_argument, nullptr, '0'}, kBatchOptions, "-0, --null",
     "the names of --files-from each end with a 0 byte (find -print0)"},
    {{"quiet", no_argument, nullptr, 'q'}, kBatchOptions, "-q, --quiet", "no progress or warnings, only errors"},
    {{"verbose", no_argument, nullptr, 'v'}, kBatchOptions, "-v, --verbose",
     "a line for every file with its size and record count"},
    {{"json", no_argument, nullptr, kJson}, kJsonOptions, "    --json",
     "one JSON array on standard output, an object for each FILE:\nfile, class, name, size, bounds, counts, colours, line_widths,\nnot_drawn, cut_short (or file and error)"},
    {{"partial", no_argument, nullptr, kPartial}, kReadOptions, "    --partial",
     "a file cut short (drawn as far as it goes, with a warning)\nsucceeds; without it, it fails with status 1"},
};

// How an option was written, for messages: "--size" or "-s".
std::string spelled(int c, int longIndex, const std::vector<struct option> &longs) {
  if (longIndex >= 0) return std::string("--") + longs[size_t(longIndex)].name;
  return std::string("-") + char(c);
}

}  // namespace

// Options outside the allowed sets never reach getopt's tables and so come back as unknown. On
// failure opt may already hold the values read before the bad one and should not be used.
bool parse_options(const Args &args, unsigned allowed, Options &opt, std::string &error) {
  std::vector<struct option> longs;
  std::string shorts;
  for (const OptionRow &s : kOptionRows) {
    if (!(s.set & allowed)) continue;
    longs.push_back(s.opt);
    // A colon marks an option that takes a value: the size rows give "s:w:H:az:".
    if (s.opt.val < 256) shorts += std::string(1, char(s.opt.val)) + (s.opt.has_arg ? ":" : "");
  }
  // -h is the height too, as in rsvg-convert and inkscape (help is --help or -?).
  if (allowed & kSizeOptions) shorts += "h:";
  // getopt_long finds the end of the table by this row of zeros.
  longs.push_back({nullptr, 0, nullptr, 0});
  // ":" first: a missing value is told apart from an unknown option. Options and file
  // names may come in any order (GNU getopt permutes them); "--" ends the options.
  shorts = ":" + shorts;

  // getopt skips the first word as the program's name, so one is put in front of the arguments.
  std::vector<std::string> words = {"drawdt"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char *> argv;
  // The pointers lead into the strings of words, which must not grow or change from here on, or
  // argv would dangle.
  for (std::string &w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  optind = 0;  // a fresh start for each parse (GNU getopt)
  // Silences getopt's own messages; the caller gets the text in error instead.
  opterr = 0;
  for (;;) {
    int longIndex = -1;
    // GNU getopt moves the pointers in argv, not the strings in words, and accepts a long name
    // shortened as far as it stays unique among the allowed ones.
    const int c = getopt_long(int(words.size()), argv.data(), shorts.c_str(), longs.data(), &longIndex);
    if (c == -1) break;
    const std::string name = spelled(c, longIndex, longs);
    const std::string value = optarg ? optarg : "";
    auto bad = [&](const std::string &what) {
      error = "bad " + what + " '" + shown(value) + "'";
      return false;
    };
    long n = 0;
    switch (c) {
      case 'o': opt.output = value; break;
      case kOutdir: opt.outdir = value; break;
      case 'f': opt.format = value; break;
      case 's':
        // "300x" and "x200" give one side, the other in the drawing's proportions.
        if (value.size() > 1 && (value.back() == 'x' || value.back() == 'X')) {
          // "300x" sets the width to 300 and leaves sized alone; a height of 0 then makes
          // output_size work it out.
          if (!parse_number(value.substr(0, value.size() - 1), 1, kMaxSide, opt.width)) return bad("size");
          break;
        }
        if (value.size() > 1 && (value.front() == 'x' || value.front() == 'X')) {
          if (!parse_number(value.substr(1), 1, kMaxSide, opt.height)) return bad("size");
          break;
        }
        if (!parse_size(value, opt.width, opt.height)) {
          error = "bad size '" + shown(value) + "': give WIDTHxHEIGHT, e.g. 640x480";
          return false;
        }
        // Set only when both sides came from one value, so the later checks can take it as a
        // complete size.
        opt.sized = true;
        break;
      case 'w':
        if (!parse_number(value, 1, kMaxSide, opt.width)) return bad("width");
        break;
      case 'h':
      case 'H':
        if (!parse_number(value, 1, kMaxSide, opt.height)) return bad("height");
        break;
      case 'a': opt.keepAspect = true; break;
      case kPad: opt.pad = true; break;
      case kJson: opt.json = true; break;
      case 'b':
        if (!parse_colour(value, opt.ground)) {
          error = "bad colour '" + shown(value) + "': give a CSS colour (a name, #rrggbb, rgb(), rgba(), transparent)";
          return false;
        }
        opt.groundGiven = true;
        break;
      case 'z': {
        char *end = nullptr;
        opt.zoom = std::strtod(value.c_str(), &end);
        // strtod accepts an empty text and stops at trailing characters, hence the first two
        // tests: "2x" is refused. Writing !(zoom > 0) refuses NaN along with zero and negatives.
        if (value.empty() || *end || !(opt.zoom > 0) || opt.zoom > 1000) return bad("zoom");
        break;
      }
      case 'j':
        if (!parse_number(value, 1, kMaxWorkers, n)) return bad("number of jobs");
        // Narrowing to int loses nothing, as the range was checked just before.
        opt.jobs = int(n);
        break;
      case kTimeout:
        if (!parse_number(value, 1, 1000000, opt.timeout)) return bad("timeout");
        break;
      case kMemoryLimit:
        // 0 is allowed here, unlike for the other numbers, and means no limit. The upper end is
        // 1048576 MB.
        if (!parse_number(value, 0, 1 << 20, opt.memoryLimit)) return bad("memory limit");
        break;
      case 'q': opt.quiet = true; break;
      case 'v': opt.verbose = true; break;
      case 'r': opt.recursive = true; break;
      case kFilesFrom:
        if (value.empty()) return bad("--files-from");
        opt.filesFrom = value;
        break;
      case '0': opt.nulSeparated = true; break;
      case kPartial: opt.partial = true; break;
      case ':':
        error = (optopt ? std::string("-") + char(optopt) : shown(argv[optind - 1])) + " needs a value";
        return false;
      default:
        error = "unknown option " + (optopt ? std::string("-") + char(optopt) : shown(argv[optind - 1]));
        return false;
    }
  }
  // By now getopt has moved the file names behind the options, so they are read from argv; words
  // still has the order typed.
  for (int i = optind; i < int(words.size()); i++) opt.inputs.push_back(argv[i]);
  // A zero side would later be taken for one not given, so it is refused in a complete size.
  if (opt.sized && (opt.width == 0 || opt.height == 0)) {
    error = "bad size";
    return false;
  }
  if (opt.nulSeparated && opt.filesFrom.empty()) {
    error = "-0 goes with --files-from";
    return false;
  }
  if (opt.quiet && opt.verbose) {
    error = "give either --quiet or --verbose";
    return false;
  }
  if (opt.zoom > 0 && (opt.sized || opt.width || opt.height)) {
    error = "give either --zoom or a size";
    return false;
  }
  // Both options fit a drawing into a box, which takes two sides: "-w 300 -h 200 -a" passes, "-s
  // 300x -a" does not.
  if ((opt.keepAspect || opt.pad) && !opt.sized && !(opt.width && opt.height)) {
    error = std::string(opt.pad ? "--pad" : "--keep-aspect") + " goes with --size WxH (or --width and --height)";
    return false;
  }
  if (opt.keepAspect && opt.pad) {
    error = "give either --keep-aspect or --pad";
    return false;
  }
  return true;
}

// Gives the nominal size in whole pixels and, beside it, a size that may carry a fraction.
OwnSize own_size(Session &s, Object *o) {
  OwnSize own;
  nominal_size(s, o, own.nominalW, own.nominalH);
  own.width = double(own.nominalW);
  own.height = double(own.nominalH);
  // Stays 0 if the object supplies no header, and the nominal size is then used alone.
  IPTR header = 0;
  s.IIntuition->GetAttr(DDTA_Header, o, &header);
  if (const auto *h = reinterpret_cast<const ddtHeader *>(header)) {
    // The bounds give the fraction the nominal size leaves out, where they are that size.
    const double w = double(h->ddth_XRight) - h->ddth_XLeft, hh = double(h->ddth_YBot) - h->ddth_YTop;
    // With a nominal width of 100, bounds 100.4 wide give 100.4, while bounds 250 wide are in
    // another scale and are ignored.
    if (w > own.width && w < own.width + 1) own.width = w;
    if (hh > own.height && hh < own.height + 1) own.height = hh;
  }
  return own;
}

namespace {

// A side of a fraction of a pixel made whole: rounded up (a thumbnail is not a pixel short
// of its drawing), or to the nearest. A hair over a whole number is that number.
double whole(double side, bool up) { return up ? std::ceil(side - 1e-9) : std::round(side); }

}  // namespace

// Two given sides are used even when the drawing has no size of its own; every other case needs
// its proportions. False means those are missing or a side would exceed kMaxSide, and width and
// height are then untouched.
bool output_size(const Options &opt, const OwnSize &own, bool picture, long &width, long &height) {
  // Pictures round up, as rsvg-convert's; DR2D layouts and --classic keep the nominal size
  // and round to the nearest, as before.
  const bool up = picture && !classic_drawing();
  const double ownW = up ? own.width : double(own.nominalW), ownH = up ? own.height : double(own.nominalH);
  const bool proportions = ownW > 0 && ownH > 0;
  if (opt.sized || (opt.width && opt.height)) {
    width = opt.width;
    height = opt.height;
    if (opt.keepAspect && proportions) {
      // The largest picture of the drawing's proportions within the size, as rsvg-convert's.
      const double scale = std::min(double(width) / ownW, double(height) / ownH);
      // A 100x50 drawing within 300x200 has scale 3 and gives 300x150. The clamp keeps a very flat
      // drawing at least one pixel high and stops rounding from passing the given side. It needs a
      // width of at least 1, which parse_options ensures.
      width = std::clamp(long(whole(ownW * scale, up)), 1L, width);
      height = std::clamp(long(whole(ownH * scale, up)), 1L, height);
    }
    // Without keepAspect the sides stand as given; drawing_box decides whether the drawing fills
    // them.
    return true;
  }
  if (!proportions) return false;
  double w = ownW, h = ownH;
  if (opt.zoom > 0) {
    w *= opt.zoom;
    h *= opt.zoom;
  } else if (opt.width) {
    // The height comes first because it needs the old width. For a 100.4x50 picture, -w 200 gives
    // 99.6, rounded up to 100.
    h = double(opt.width) * h / w;
    w = double(opt.width);
  } else if (opt.height) {
    // Here the width comes first, as it needs the old height.
    w = double(opt.height) * w / h;
    h = double(opt.height);
  }
  w = std::max(1.0, whole(w, up));
  h = std::max(1.0, whole(h, up));
  // Compared while still doubles, since converting a value too large for long is undefined.
  if (!(w <= kMaxSide && h <= kMaxSide)) return false;
  width = long(w);
  height = long(h);
  return true;
}

// Returns left, top, width and height of the drawing within the picture; without --pad, or without
// a nominal size, it fills the picture.
Box drawing_box(const Options &opt, const OwnSize &own, long width, long height) {
  const long nominalW = own.nominalW, nominalH = own.nominalH;
  if (!opt.pad || nominalW <= 0 || nominalH <= 0) return {0, 0, width, height};
  // The larger of the two fits that stay inside the picture.
  long w = width, h = std::lround((double)width * nominalH / nominalW);
  // Fitting by width made it too high, so it is fitted by height. In 300x200 a 100x50 drawing
  // keeps 300x150, placed at 0,25; a square one comes here and becomes 200x200 at 50,0.
  if (h > height) {
    h = height;
    w = std::lround((double)height * nominalW / nominalH);
  }
  // Keeps a side that rounded to 0 at one pixel.
  w = std::max(1L, std::min(w, width));
  h = std::max(1L, std::min(h, height));
  // An odd remainder leaves its extra pixel on the right or at the bottom.
  return {(width - w) / 2, (height - h) / 2, w, h};
}

Ground picture_ground(const Options &opt) {
  // A colour given with -b wins in classic mode too.
  if (opt.groundGiven) return opt.ground;
  return classic_drawing() ? Ground{} : Ground{0x000000, 0};
}

// Lists rows in table order; every row ends with a line break.
std::string options_help(unsigned sets) {
  constexpr size_t kColumn = 26;  // where the words of the help begin
  std::string text;
  for (const OptionRow &row : kOptionRows) {
    if (!(row.set & sets)) continue;
    std::string line = std::string("  ") + row.spelled;
    // A long option stands on a line of its own, its words below it.
    if (line.size() + 2 > kColumn) line += "\n";
    // Pads to the column where the words begin. "-b, --background COLOUR" is too long: its line
    // already ends in a break, so a full column of spaces is added after that.
    line.resize(line.back() == '\n' ? line.size() + kColumn : kColumn, ' ');
    for (const char *p = row.help; *p; p++) {
      line += *p;
      // Lines after the first get the same indentation, so the help texts in the table carry none
      // themselves.
      if (*p == '\n') line += std::string(kColumn, ' ');
    }
    text += line + "\n";
  }
  return text;
}
