// Selectors: parsed into compounds, matched right to left against the arena.
#include "css.h"
#include "limits.h"
#include "text.h"

namespace front::css {
namespace {

// Turns selector text into compounds kept left to right, and tests them against an element
// starting from the last. Each compound holds the combinator that ties it to the one before, so
// match_from can step from an element to its parent or earlier siblings and go on with the
// previous compound. The names and values kept are views into the text parsed, which must outlive
// the selector. The step count belongs to the caller and carries over between calls, so one budget
// can cover many elements and rules.
bool is_name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}

// Leaves i after the name; an empty result means that no name starts here and i has not moved.
std::string_view read_name(std::string_view s, size_t &i) {
  const size_t start = i;
  while (i < s.size() && is_name_char(s[i])) i++;
  return s.substr(start, i - start);
}

// [name], [name=value], [name op= "value"]
bool read_attribute(std::string_view s, size_t &i, AttributeTest &test) {
  i++;  // '['
  while (i < s.size() && is_space(s[i])) i++;
  std::string_view name = read_name(s, i);
  if (name.empty()) return false;
  // A name outside the known set still parses, but attribute_matches then refuses it on every
  // element.
  test.name = name_id(name);
  while (i < s.size() && is_space(s[i])) i++;
  if (i < s.size() && s[i] == ']') {
    i++;
    return true;
  }
  // Only a two-character operator consumes something here, so the '=' is still to be read in both
  // cases: for ~= op is '~' and the next character must be '='.
  if (i < s.size() && std::string_view("~|^$*").find(s[i]) != std::string_view::npos) test.op = s[i++];
  else test.op = '=';
  if (i >= s.size() || s[i] != '=') return false;
  i++;
  while (i < s.size() && is_space(s[i])) i++;
  if (i < s.size() && (s[i] == '"' || s[i] == '\'')) {
    const char quote = s[i++];
    const size_t end = s.find(quote, i);
    if (end == std::string_view::npos) return false;
    test.value = s.substr(i, end - i);
    i = end + 1;
  } else {
    test.value = read_name(s, i);
  }
  while (i < s.size() && is_space(s[i])) i++;
  if (i >= s.size() || s[i] != ']') return false;
  i++;
  return true;
}

// Compares whole words: "big" is not found in "bigger", and an empty word is never found.
bool has_word(std::string_view list, std::string_view word) {
  size_t i = 0;
  while (i < list.size()) {
    while (i < list.size() && is_space(list[i])) i++;
    const size_t start = i;
    while (i < list.size() && !is_space(list[i])) i++;
    if (i > start && list.substr(start, i - start) == word) return true;
  }
  return false;
}

bool attribute_matches(const Document &doc, uint32_t e, const AttributeTest &t) {
  if (t.name == Name::unknown) return false;  // only the names we keep can be tested
  const Attribute *a = doc.find(e, t.name);
  if (!a) return false;
  std::string_view v = doc.str(a->value);
  switch (t.op) {
    case 0: return true;
    case '=': return v == t.value;
    case '~': return has_word(v, t.value);
    // "en" holds for "en" and "en-GB" but not for "english".
    case '|': return v == t.value || (v.starts_with(t.value) && v.size() > t.value.size() && v[t.value.size()] == '-');
    // An empty value is refused here and in the next two cases, since it would otherwise be found
    // in any string.
    case '^': return !t.value.empty() && v.starts_with(t.value);
    case '$': return !t.value.empty() && v.ends_with(t.value);
    case '*': return !t.value.empty() && v.find(t.value) != std::string_view::npos;
  }
  return false;
}

bool compound_matches(const Document &doc, uint32_t e, const Compound &c) {
  if (c.never) return false;
  const Node &node = doc.nodes[e];
  if (!c.any_type && node.kind != c.type) return false;
  if (c.first_child && node.previous_sibling != kNone) return false;
  for (std::string_view id : c.ids)
    if (doc.attr(e, Name::id) != id) return false;
  if (!c.classes.empty()) {
    std::string_view classes = doc.attr(e, Name::class_);
    for (std::string_view cls : c.classes)
      if (!has_word(classes, cls)) return false;
  }
  for (const AttributeTest &t : c.attributes)
    if (!attribute_matches(doc, e, t)) return false;
  return true;
}

// Whether compounds [0, k] match with compound k on element e.
bool match_from(const Document &doc, uint32_t e, const Selector &sel, size_t k, size_t &steps) {
  // Once the budget is spent each further call fails at once, so the loops below run out without
  // more matching.
  if (++steps > limits::kSelectorSteps) return false;
  if (!compound_matches(doc, e, sel.compounds[k])) return false;
  if (k == 0) return true;
  // Compound 0 has no combinator, but it has already returned above.
  const char combinator = sel.compounds[k].combinator;
  const Node &node = doc.nodes[e];
  switch (combinator) {
    case '>': return node.parent != kNone && match_from(doc, node.parent, sel, k - 1, steps);
    case '+': return node.previous_sibling != kNone && match_from(doc, node.previous_sibling, sel, k - 1, steps);
    // A sibling or ancestor that fits may still fail further left, so the search goes on past it:
    // in "svg > g path" the nearest g may sit in another g while an outer one is the child of svg.
    case '~':
      for (uint32_t s = node.previous_sibling; s != kNone; s = doc.nodes[s].previous_sibling)
        if (match_from(doc, s, sel, k - 1, steps)) return true;
      return false;
    default:
      for (uint32_t p = node.parent; p != kNone; p = doc.nodes[p].parent)
        if (match_from(doc, p, sel, k - 1, steps)) return true;
      return false;
  }
}

}  // namespace

bool parse_selector(std::string_view s, Selector &out) {
  out = Selector();
  size_t i = 0;
  uint32_t ids = 0, classes = 0, types = 0;
  char combinator = 0;
  while (i < s.size()) {
    if (out.compounds.size() >= limits::kSelectorCompounds) return false;
    Compound c;
    // Bare space becomes the descendant combinator; an explicit sign replaces it.
    c.combinator = out.compounds.empty() ? 0 : (combinator ? combinator : ' ');
    bool any = false;
    if (s[i] == '*') {
      i++;
      any = true;
    } else if (is_name_char(s[i])) {
      std::string_view name = read_name(s, i);
      c.any_type = false;
      c.type = element_id(name);
      // An unknown element makes the compound unmatchable rather than the selector unreadable.
      c.never = c.type == Elem::unknown;
      types++;
      any = true;
    }
    while (i < s.size()) {
      const char ch = s[i];
      if (ch == '#' || ch == '.') {
        i++;
        std::string_view name = read_name(s, i);
        if (name.empty()) return false;
        (ch == '#' ? c.ids : c.classes).push_back(name);
        (ch == '#' ? ids : classes)++;
      } else if (ch == '[') {
        AttributeTest t;
        if (!read_attribute(s, i, t)) return false;
        c.attributes.push_back(t);
        // Attribute tests weigh as much as classes.
        classes++;
      } else if (ch == ':') {
        i++;
        // A second colon marks a pseudo-element, which counts with the types; a single one counts
        // with the classes.
        const bool element = i < s.size() && s[i] == ':';
        if (element) i++;
        std::string_view name = read_name(s, i);
        if (name.empty()) return false;
        if (i < s.size() && s[i] == '(') {
          const size_t close = s.find(')', i);
          if (close == std::string_view::npos) return false;
          i = close + 1;
        }
        // Only :first-child can hold for a static drawing; states and pseudo-elements never do.
        if (!element && iequals(name, "first-child")) c.first_child = true;
        else c.never = true;
        (element ? types : classes)++;
      } else {
        break;
      }
      any = true;
    }
    // Nothing was read, as for a selector that starts with '>'; going on would stay at the same
    // character forever.
    if (!any) return false;
    out.compounds.push_back(std::move(c));
    // The combinator to the next compound: spaces, and at most one of > + ~.
    combinator = 0;
    while (i < s.size() && is_space(s[i])) i++, combinator = ' ';
    if (i < s.size() && (s[i] == '>' || s[i] == '+' || s[i] == '~')) {
      combinator = s[i++];
      while (i < s.size() && is_space(s[i])) i++;
      // A sign needs a compound after it: "g >" is refused, while trailing space alone is not.
      if (i >= s.size()) return false;
    } else if (i < s.size() && !combinator) {
      return false;  // something we cannot read
    }
  }
  if (out.compounds.empty()) return false;
  // Each count keeps to its own eight bits, so 256 classes cannot carry into the ids. "g.a#b"
  // gives 65536 + 256 + 1 = 65793.
  auto clamp = [](uint32_t n) { return n > 255 ? 255u : n; };
  out.specificity = clamp(ids) << 16 | clamp(classes) << 8 | clamp(types);
  return true;
}

bool matches(const Document &doc, uint32_t element, const Selector &selector, size_t &steps) {
  // The empty test also protects the size() - 1 below from wrapping round.
  if (selector.compounds.empty() || steps > limits::kSelectorSteps) return false;
  return match_from(doc, element, selector, selector.compounds.size() - 1, steps);
}

}  // namespace front::css
