#include "produce.h"
#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <vector>
#include <strings.h>
#include "bands.h"
#include "drawing_object.h"
#include "ground.h"
#include "messages.h"
#include "png_deflate.h"
#include "png_writer.h"
#include "processors.h"
#include "streams.h"

namespace {

// The picture to make of a drawing.
struct Picture {
  OwnSize own;              // the drawing's own size
  long width, height;       // the output's size
  RecordCounts counts;
};

// Writes the laid-out drawing (laid out at the output's size) into path; false with the
// reason in error.
using Writer = bool (*)(Session &s, Object *o, const Options &opt, const Picture &pic, const std::string &path,
                        std::string &error);

// Pixels of the bitmap of a band at a time: a big picture never needs all its rows in
// memory at once (a 32-bit pixel is 4 bytes; 8 million of them are 32 MB).
// DRAWDT_BAND_PIXELS sets another number: fewer for less memory (the tests draw in many
// small bands that way, to see that bands join seamlessly).
long band_pixels() {
  static const long pixels = [] {
    const char *text = std::getenv("DRAWDT_BAND_PIXELS");
    long value = 0;
    return text && parse_number(text, 1, 1L << 30, value) ? value : 8L << 20;
  }();
  return pixels;
}
// Pictures from this many pixels on are drawn on more than one thread, by at most
// kMaxWorkers at once. Every band walks the whole drawing again, so there are few: one
// more than the workers, so that a worker done early with a band of little in it takes
// the last.
constexpr long kThreadPixels = 256L << 10;
constexpr unsigned kMaxWorkers = 4;
// ...and only when the bands' pixels outweigh the walk that every band repeats (and the
// second canvas and thread): at least this many pixels for each piece of outline the walk
// makes. A drawing of a great many curves drawn small (one path of 27,000 curves at 1000
// wide) draws sooner on one thread; so does the tiger (20,000 pieces) at 1000x800, 40 pixels
// a piece: two threads took 8% more processor time and no less wall time. At 1400x1120 (80
// a piece) they take 10% less wall time, at 2000x1600 20%.
constexpr long kPixelsPerPiece = 48;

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

// The faithful picture drawn band by band, on as many threads as there are workers
// (each drawing into a canvas of its own and compressing its band's rows), the bands
// written in order as they come. A worker takes the next band not yet taken; one that
// runs too far ahead of the writing waits, so only a few compressed bands are ever held.
// False when a band's bitmap cannot be had (*outOfMemory set) or writing fails.
bool draw_bands(Session &s, Object *o, const Paper &paper, long width, long height, long bandRows, unsigned workers,
                bool margins, drawdt::PngRows &png, bool *outOfMemory) {
  const size_t bands = size_t((height + bandRows - 1) / bandRows);
  workers = unsigned(std::min<size_t>(workers, bands));
  // One band after another, each written (its rows compressed side by side on every
  // processor) before the next is drawn.
  auto inOrder = [&] {
    return draw_bands_in_order(
        s, o, paper, width, height, bandRows, margins,
        [&](const uint32_t *pixels, long, long rows, size_t stride) { return png.Write(pixels, uint32_t(rows), stride); },
        outOfMemory);
  };
  if (workers <= 1) return inOrder();
  std::vector<std::unique_ptr<Canvas>> canvases;
  for (unsigned w = 0; w < workers; w++) {
    canvases.push_back(std::make_unique<Canvas>(s));
    if (!canvases.back()->create(width, height, bandRows, paper.alphaPlane)) {
      if (w == 0) return !(*outOfMemory = true);
      canvases.pop_back();  // fewer workers, then
      break;
    }
  }
  workers = unsigned(canvases.size());
  if (workers == 1) {
    canvases.clear();
    return inOrder();
  }
  std::vector<std::vector<uint32_t>> scratch(workers);
  const bool alpha = !paper.ground.opaque();
  struct Band {
    drawdt::DeflatedRows rows;
    bool done = false, ok = false;
  };
  std::vector<Band> made(bands);
  std::mutex lock;
  std::condition_variable changed;
  size_t next = 0, written = 0;
  bool failed = false;
  // Draws and compresses the next band; false when none is left. The writer (wait
  // false) never waits.
  auto one = [&](Canvas &canvas, std::vector<uint32_t> &own, bool wait) {
    size_t b;
    {
      std::unique_lock<std::mutex> guard(lock);
      if (next == bands || failed) return false;
      b = next++;
      if (wait) changed.wait(guard, [&] { return b < written + 2 * size_t(workers) || failed; });
      if (failed) return false;
    }
    canvas.band(long(b) * bandRows);
    size_t stride;
    const uint32_t *pixels = draw_band(s, o, paper, canvas, margins, own, stride);
    // The row above a band lies in another canvas: a band's matches stay within it.
    const bool ok = pixels && drawdt::DeflateRows(pixels, stride, uint32_t(width), uint32_t(canvas.bitmap->Height),
                                                  nullptr, made[b].rows, alpha);
    std::lock_guard<std::mutex> guard(lock);
    made[b].done = true;
    made[b].ok = ok;
    if (!ok) *outOfMemory = true;
    changed.notify_all();
    return true;
  };
  // Writes the bands done, in order; false once one failed.
  auto write = [&](bool all) {
    std::unique_lock<std::mutex> guard(lock);
    while (written < bands && !failed) {
      if (!made[written].done) {
        if (!all) break;
        changed.wait(guard, [&] { return made[written].done; });
      }
      Band &band = made[written];
      const uint32_t rows = uint32_t(std::min(bandRows, height - long(written) * bandRows));
      guard.unlock();
      const bool ok = band.ok && png.WriteDeflated(band.rows, rows);
      band.rows = {};
      guard.lock();
      if (!ok) failed = true;
      written++;
      changed.notify_all();
    }
    return !failed;
  };
  std::vector<std::thread> helpers;
  for (unsigned w = 1; w < workers; w++) {
    try {
      helpers.emplace_back([&, w] {
        while (one(*canvases[w], scratch[w], true)) {
        }
      });
    } catch (...) {
      break;  // this thread takes the bands a helper would have
    }
  }
  // This thread draws too, and writes what is done after each of its bands.
  while (one(*canvases[0], scratch[0], false)) write(false);
  const bool ok = write(true);
  for (auto &t : helpers) t.join();
  return ok;
}

// The classic picture, drawn band by band like the faithful one (its pixels do not depend
// on where a band begins), written with as few colours as it has: the bands are drawn once
// to count the colours and again to write them, unless the picture is one band. False when
// the band's bitmap cannot be had (*outOfMemory set) or writing fails.
bool write_classic_png(Session &s, Object *o, const Paper &paper, const Box &box, bool margins, long width,
                       long height, FILE *f, bool *outOfMemory) {
  layout_picture(s, o, box.width, box.height, nullptr, true, box.left, box.top);
  if (paper.mask) layout_picture(s, paper.mask, box.width, box.height, nullptr, true, box.left, box.top);
  const long bandRows = std::max(1L, std::min(height, band_pixels() / width));
  Canvas canvas(s);
  if (!canvas.create(width, height, bandRows)) return !(*outOfMemory = true);
  const BitMap *bm = canvas.bitmap;
  std::vector<uint32_t> scratch;
  const uint32_t *pixels = nullptr;
  size_t stride = 0;
  long drawn = -1;  // the first row of the band in the bitmap
  auto draw = [&](long top) {
    if (top == drawn) return pixels != nullptr;
    canvas.band(top);
    pixels = draw_band(s, o, paper, canvas, margins, scratch, stride);
    drawn = top;
    if (!pixels) *outOfMemory = true;
    return pixels != nullptr;
  };
  // A ground that shows through needs alpha: no palette.
  drawdt::PalettePngRows palette;
  bool few = paper.ground.opaque();
  for (long top = 0; few && top < height; top += bandRows) {
    if (!draw(top)) return false;
    few = palette.Count(pixels, uint32_t(width), bm->Height, stride);
  }
  if (few) {
    bool ok = palette.Begin(f, uint32_t(width), uint32_t(height));
    for (long top = 0; ok && top < height; top += bandRows) ok = draw(top) && palette.Write(pixels, bm->Height, stride);
    return ok && palette.End();
  }
  // More than 256 colours, or alpha: RGB or RGBA.
  drawdt::PngRows png;
  bool ok = png.Begin(f, uint32_t(width), uint32_t(height), !paper.ground.opaque());
  for (long top = 0; ok && top < height; top += bandRows) ok = draw(top) && png.Write(pixels, bm->Height, stride);
  return ok && png.End();
}

bool write_png(Session &s, Object *o, const Options &opt, const Picture &pic, const std::string &path,
               std::string &error) {
  const bool classic = classic_drawing();
  const long width = pic.width, height = pic.height;
  // The drawing's box; around it (--keep-aspect) the picture is white.
  const Box box = drawing_box(opt, pic.own, width, height);
  const bool margins = box.width != width || box.height != height;
  const std::string noMemory = "out of memory for a picture of " + std::to_string(width) + "x" + std::to_string(height);
  // On any ground but white, the alpha plane or the drawing's mask says how much of each pixel it covers.
  OwnPaper paper(s);
  if (!paper.prepare(o, picture_ground(opt), !classic)) {
    error = noMemory;
    return false;
  }
  FILE *f = std::fopen(path.c_str(), "wb");
  if (!f) {
    error = reason(errno);
    return false;
  }
  errno = 0;
  bool ok;
  if (classic) {
    bool outOfMemory = false;
    ok = write_classic_png(s, o, paper, box, margins, width, height, f, &outOfMemory);
    if (outOfMemory) {
      std::fclose(f);
      error = noMemory;
      return false;
    }
  } else {
    // In bands, on every processor but in a batch (whose pictures keep every processor
    // busy already); the bands' bitmaps hold band_pixels() together.
    unsigned workers = 1;
    if (opt.outdir.empty() && width * height >= kThreadPixels && width * height / kPixelsPerPiece >= pic.counts.outlinePieces)
      workers = std::min(processors(), kMaxWorkers);
    // An alpha plane adds a byte to a pixel's four: bands of fewer pixels keep the memory.
    const long budget = paper.alphaPlane ? band_pixels() / 5 * 4 : band_pixels();
    const long pixels = std::max(1L, budget / long(workers));
    const long bands = std::max((width * height + pixels - 1) / pixels, workers > 1 ? long(workers) + 1 : 1L);
    paper.layout(o, box.width, box.height, box.left, box.top);
    drawdt::PngRows png;
    bool outOfMemory = false;
    ok = png.Begin(f, (uint32_t)width, (uint32_t)height, !paper.ground.opaque()) &&
         draw_bands(s, o, paper, width, height, std::max(1L, (height + bands - 1) / bands), workers, margins, png,
                    &outOfMemory) &&
         png.End();
    if (outOfMemory) {
      std::fclose(f);
      error = noMemory;
      return false;
    }
  }
  return close_picture(f, ok, error);
}

bool write_dr2d(Session &s, Object *o, const Options &opt, const Picture &pic, const std::string &path,
                std::string &error) {
  const Box box = drawing_box(opt, pic.own, pic.width, pic.height);
  layout_drawing(s, o, box.width, box.height, nullptr);
  s.IDOS->SetIoErr(0);
  if (save_dr2d(s, o, path)) return true;
  const long code = s.IDOS->IoErr();
  error = code ? error_text(code) : "cannot save the drawing";
  return false;
}

// SVG keeps the drawing's own size and units: the document needs no layout.
bool write_svg(Session &s, Object *o, const Options &, const Picture &, const std::string &path,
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

std::vector<Note> produced_notes(const std::string &inputLabel, const Produced &made, const Options &opt) {
  std::vector<Note> notes;
  const DrawingNotes &n = made.notes;
  if (n.cutShort) notes.push_back({!opt.partial, cut_short_line(inputLabel, true)});
  if (!n.notDrawn.empty()) notes.push_back({false, not_drawn_line(inputLabel, n.notDrawn)});
  if (n.drawnCut) notes.push_back({false, drawn_cut_line(inputLabel, n.drawnCut, n.drawnCutPoints)});
  if (n.coloursApproximated) notes.push_back({false, approximated_line(inputLabel, n.coloursApproximated)});
  if (!n.approximated.empty()) notes.push_back({false, approximations_line(inputLabel, n.approximated)});
  if (made.nothingToDraw) notes.push_back({false, inputLabel + ": nothing to draw"});
  return notes;
}

bool produce(Session &s, const Input &in, const Options &opt, OutputKind kind, const std::string &path,
             const std::string &outputLabel, Produced &made, std::string &error) {
  Object *o = open_drawing(s, in, error);
  if (!o) return false;
  Picture pic;
  pic.own = own_size(s, o);
  pic.counts = count_records(s, o);
  made.records = pic.counts.records;
  made.nothingToDraw = pic.counts.drawingSteps == 0;
  read_load_notes(s, o, made.notes);
  // An SVG document is scalable and keeps the drawing's own size, whatever it is: the limits
  // of a picture's size are no reason to refuse it.
  const bool scalable = kind == OutputKind::Svg;
  if (scalable) {
    made.width = pic.own.nominalW;
    made.height = pic.own.nominalH;
  }
  bool ok = scalable || output_size(opt, pic.own, kind == OutputKind::Png, made.width, made.height);
  if (!ok) {
    error = in.label() + ": the drawing has no usable size; give one with --size WxH";
  } else {
    pic.width = made.width;
    pic.height = made.height;
    std::string why;
    ok = info(kind).writer(s, o, opt, pic, path, why);
    if (!ok) error = outputLabel + ": " + why;
    read_draw_notes(s, o, made.notes);
  }
  s.IDataTypes->DisposeDTObject(o);
  return ok;
}
