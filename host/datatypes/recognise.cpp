// Recognising a datatype file by the bytes it starts with.
#include "datatypes/recognise.h"

#include <string_view>

namespace host::dt {

namespace {

bool IsSpace(UBYTE c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// FORM, four size bytes, DR2D.
bool IsDR2D(std::string_view s) {
  return s.size() >= 12 && s.substr(0, 4) == "FORM" && s.substr(8, 4) == "DR2D";
}

// "<svg" as an element name: followed by white space, '>' or '/'.
bool HasSvgElement(std::string_view s) {
  for (size_t at = s.find("<svg"); at != std::string_view::npos; at = s.find("<svg", at + 1)) {
    if (at + 4 >= s.size()) return false;
    UBYTE next = static_cast<UBYTE>(s[at + 4]);
    if (IsSpace(next) || next == '>' || next == '/') return true;
  }
  return false;
}

// An XML prologue, a comment, an SVG doctype or the svg element itself, after an
// optional UTF-8 byte order mark and white space; and an svg element further on.
bool IsSVG(std::string_view s) {
  std::string_view rest = s;
  if (rest.substr(0, 3) == "\xEF\xBB\xBF") rest.remove_prefix(3);
  while (!rest.empty() && IsSpace(static_cast<UBYTE>(rest.front()))) rest.remove_prefix(1);
  static constexpr std::string_view kStarts[] = {"<?xml", "<!--", "<!DOCTYPE svg", "<svg"};
  bool starts = false;
  for (std::string_view start : kStarts) starts = starts || rest.substr(0, start.size()) == start;
  return starts && HasSvgElement(s);
}

}  // namespace

ContentKind RecogniseContent(const UBYTE *data, size_t length) {
  if (!data) return ContentKind::Unknown;
  std::string_view s(reinterpret_cast<const char *>(data), length < kRecogniseBytes ? length : kRecogniseBytes);
  if (IsDR2D(s)) return ContentKind::DR2D;
  if (IsSVG(s)) return ContentKind::SVG;
  return ContentKind::Unknown;
}

const char *ClassLibraryFor(ContentKind kind) {
  switch (kind) {
    case ContentKind::DR2D: return "datatypes/dr2d.datatype";
    case ContentKind::SVG: return "datatypes/svg.datatype";
    default: return nullptr;
  }
}

}  // namespace host::dt
