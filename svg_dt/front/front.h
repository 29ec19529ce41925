// The SVG front end: an SVG document (or gzip-compressed SVG) in, the drawing's records out.
// Plain C++ over libdom, without platform calls: the caller hands the records on.
//
// libdom and libwapcaplet keep process-wide state without locks, so a caller serialises
// read() with every other user of libdom (libsvgtiny included).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <datatypes/drawingclass.h>

namespace front {

enum class Code {
  ok,
  not_svg,        // well-formed, but the root is no <svg>
  bad_xml,        // not well-formed, or past the parser's limits (nesting, entities)
  bad_gzip,       // compressed, but the data is damaged or expands past the bound
  out_of_memory,
};

struct Result {
  Code code = Code::ok;
  std::string message;
  bool ok() const { return code == Code::ok; }
};

// Reads the files that <image> elements name beside the document; the caller's, so that the
// front end itself opens nothing.
struct ImageFiles {
  virtual ~ImageFiles() = default;
  // The bytes of the file at path (relative, already checked to stay below the document's
  // folder: no "..", not absolute), at most max_bytes of them; false, with why, when it cannot
  // or may not be read ("an image outside the document's folder" for a link that leads out).
  virtual bool read(const std::string &path, size_t max_bytes, std::string &bytes, std::string &why) = 0;
};

struct Options {
  // What percentages of the root's width and height refer to when the document has no
  // viewBox to size it.
  float viewport_width = 1000.0f, viewport_height = 1000.0f;
  // The reader's language, for <switch> systemLanguage.
  const char *language = "en";
  // Files beside the document for <image>; without it only data: URIs are drawn.
  ImageFiles *files = nullptr;
};

// What the records leave out: counted by kind for the "not drawn" list, and the limits that
// stopped part of a document.
enum class Diagnostic {
  text, image, pattern, clip_path, mask, filter, marker, gradient,  // not drawn
  use_cycle, use_depth, element_budget, bad_path,                   // not drawn, for a limit or a fault
  external,  // a reference to another file, which a document never reads
  count
};
const char *diagnostic_name(Diagnostic d);

// Receives one size record first, then per shape its attribute records and path steps,
// ending with DDTP_END; and a diagnostic whenever something is not drawn.
struct Sink {
  virtual ~Sink() = default;
  virtual void size(const ddtSize &record) = 0;
  virtual void attr(const ddtAttr &record) = 0;
  virtual void poly(const ddtPolygon &record) = 0;
  virtual void diagnostic(Diagnostic kind, const char *detail) = 0;
  // Once, after the shapes, when text was drawn: the <text> elements laid out and the
  // glyphs placed.
  virtual void text_drawn(size_t elements, size_t glyphs) {
    (void)elements;
    (void)glyphs;
  }
};

Result read(const char *data, size_t size, const Options &options, Sink &sink);

}  // namespace front
