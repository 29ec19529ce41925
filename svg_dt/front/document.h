// The parsed document as one flat arena: elements, their attributes, their cascaded style
// declarations, and a map from id to element. Strings live in one text buffer.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>
#include "front.h"
#include "names.h"

namespace front {

inline constexpr uint32_t kNone = UINT32_MAX;

struct Span {
  uint32_t offset = 0, length = 0;
};

struct Attribute {
  Name name;
  Span value;
};

// A style declaration that applies to an element; an element's declarations are in
// cascade order, so the last one of a property wins.
struct Declaration {
  Name property;
  Span value;
};

struct Node {
  Elem kind = Elem::unknown;
  uint32_t parent = kNone, first_child = kNone, next_sibling = kNone, previous_sibling = kNone;
  uint32_t attr_begin = 0, attr_end = 0;
  uint32_t decl_begin = 0, decl_end = 0;
};

// The id map holds views into text, so a document stays where it was parsed: it is
// neither copied nor moved.
struct Document {
  Document() = default;
  Document(const Document &) = delete;
  Document &operator=(const Document &) = delete;

  std::vector<Node> nodes;  // in document order; nodes[0] is the root
  std::vector<Attribute> attributes;
  std::vector<Declaration> declarations;
  std::string text;
  std::vector<Span> sheets;  // the text of each <style> sheet
  std::unordered_map<std::string_view, uint32_t> ids;

  std::string_view str(Span s) const { return std::string_view(text).substr(s.offset, s.length); }
  // The attribute's value, or nullptr-data view when it is absent.
  const Attribute *find(uint32_t node, Name name) const;
  std::string_view attr(uint32_t node, Name name) const {
    const Attribute *a = find(node, name);
    return a ? str(a->value) : std::string_view();
  }
  bool has(uint32_t node, Name name) const { return find(node, name) != nullptr; }
  // The element an IRI such as "#id" names, or kNone.
  uint32_t reference(std::string_view iri) const;
};

// Builds the arena from the bytes (gzip-compressed or not), with the style sheets' text
// collected but not yet applied.
Result parse(const char *data, size_t size, Document &doc);

// Applies presentation attributes, style sheets and style attributes to every element.
// Diagnostics are not needed: what a sheet cannot say is simply ignored.
void cascade(Document &doc);

}  // namespace front
