// A small CSS reader of our own: style sheets into rules, declaration blocks into
// declarations, and selectors matched against the document's elements.
//
// libcss would select over a libdom tree, but it knows CSS 2.1's properties only: SVG's own
// (fill, stroke, their opacities and the rest) cannot pass through it. So the sheet and the
// selector matching are ours, and small.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>
#include "document.h"
#include "names.h"

namespace front::css {

struct AttributeTest {
  Name name = Name::unknown;
  char op = 0;  // 0 present; '=' equal; '~' a word of it; '|' equal or prefix "v-"; '^', '$', '*'
  std::string_view value;
};

// One compound selector (no combinators inside), and how it relates to the compound
// before it: ' ' descendant, '>' child, '+' next sibling, '~' a later sibling.
struct Compound {
  Elem type = Elem::unknown;
  bool any_type = true;
  bool first_child = false;
  bool never = false;  // names something we do not have (a pseudo-class, an unknown element)
  std::vector<std::string_view> ids, classes;
  std::vector<AttributeTest> attributes;
  char combinator = 0;
};

struct Selector {
  std::vector<Compound> compounds;  // left to right
  uint32_t specificity = 0;         // ids << 16 | classes and attributes << 8 | types
};

struct Declaration {
  Name property;
  std::string_view value;
  bool important;
};

// The rules of one selector list share their block of declarations.
struct Rule {
  Selector selector;
  std::shared_ptr<const std::vector<Declaration>> declarations;
};

// Calls back with each declaration of a block ("fill: red; stroke : blue !important"), at
// most limits::kBlockDeclarations of them. The shorthand "marker" gives its three
// properties; unknown properties are skipped.
void parse_declarations(std::string_view block, const std::function<void(const Declaration &)> &out);

// Parses one selector; false when it is not one we can read.
bool parse_selector(std::string_view text, Selector &out);

// Appends the rules of a sheet, in order, one rule per selector of a selector list.
// @import is never followed, @media applies when it names screen or all, other at-rules
// are skipped.
void parse_sheet(std::string_view sheet, std::vector<Rule> &rules);

// Whether the selector matches the element; steps counts the work, and matching fails
// once it passes limits::kSelectorSteps.
bool matches(const Document &doc, uint32_t element, const Selector &selector, size_t &steps);

}  // namespace front::css
