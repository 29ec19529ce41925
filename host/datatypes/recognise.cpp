// Recognising a datatype file by the bytes it starts with.
#include "datatypes/recognise.h"

#include <string_view>

namespace host::dt {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsNameEnd(char c) { return IsSpace(c) || c == '>' || c == '/'; }
bool IsNameStart(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || (static_cast<UBYTE>(c) >= 0x80);
}

// Where a doctype declaration ends (just past its '>'), passing over quoted strings and
// an internal subset in brackets; npos when the bytes end first.
size_t DoctypeEnd(std::string_view s, size_t at) {
  char quote = 0;
  int depth = 0;
  for (size_t i = at; i < s.size(); i++) {
    const char c = s[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '[') {
      depth++;
    } else if (c == ']') {
      depth--;
    } else if (c == '>' && depth <= 0) {
      return i + 1;
    }
  }
  return std::string_view::npos;
}

// An XML document whose root element is svg, with or without a namespace prefix
// (<svg:svg>): after an optional UTF-8 byte order mark, any white space, XML and
// processing instructions, comments and a doctype, however long.
ContentKind ScanXml(std::string_view s) {
  size_t at = s.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
  for (;;) {
    while (at < s.size() && IsSpace(s[at])) at++;
    const std::string_view rest = s.substr(at);
    if (rest.empty()) return ContentKind::NeedMore;
    if (rest[0] != '<') return ContentKind::Unknown;
    size_t end = std::string_view::npos;
    if (rest.substr(0, 2) == "<?") {
      end = rest.find("?>", 2);
      if (end != std::string_view::npos) end += 2;
    } else if (rest.substr(0, 4) == "<!--") {
      end = rest.find("-->", 4);
      if (end != std::string_view::npos) end += 3;
    } else if (rest.substr(0, 9) == "<!DOCTYPE") {
      end = DoctypeEnd(rest, 9);
    } else if (rest.size() > 1 && IsNameStart(rest[1])) {
      size_t nameEnd = 1;
      while (nameEnd < rest.size() && !IsNameEnd(rest[nameEnd])) nameEnd++;
      if (nameEnd == rest.size()) return ContentKind::NeedMore;
      const std::string_view name = rest.substr(1, nameEnd - 1);
      const size_t colon = name.rfind(':');
      const std::string_view local = colon == std::string_view::npos ? name : name.substr(colon + 1);
      const bool prefixOk = colon == std::string_view::npos || colon > 0;
      return local == "svg" && prefixOk ? ContentKind::SVG : ContentKind::Unknown;
    } else {
      // The start of a markup that the bytes cut short ("<", "<!-", "<!DOC").
      for (std::string_view start : {"<?", "<!--", "<!DOCTYPE"})
        if (rest.size() < start.size() && start.substr(0, rest.size()) == rest) return ContentKind::NeedMore;
      return ContentKind::Unknown;
    }
    if (end == std::string_view::npos) return ContentKind::NeedMore;
    at += end;
  }
}

}  // namespace

ContentKind RecogniseContent(const UBYTE *data, size_t length) {
  if (!data) return ContentKind::Unknown;
  std::string_view s(reinterpret_cast<const char *>(data), length);
  if (s.size() < 12 && std::string_view("FORM").substr(0, s.size()) == s.substr(0, 4)) return ContentKind::NeedMore;
  if (s.substr(0, 4) == "FORM") return s.substr(8, 4) == "DR2D" ? ContentKind::DR2D : ContentKind::Unknown;
  return ScanXml(s);
}

const char *ClassLibraryFor(ContentKind kind) {
  switch (kind) {
    case ContentKind::DR2D: return "datatypes/dr2d.datatype";
    case ContentKind::SVG: return "datatypes/svg.datatype";
    default: return nullptr;
  }
}

}  // namespace host::dt
