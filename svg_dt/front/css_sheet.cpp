// Style sheets and declaration blocks: comments, at-rules, rules, declarations.
#include <string>
#include "css.h"
#include "limits.h"
#include "text.h"

namespace front::css {
namespace {

// Removes nothing, but reports the end of a comment starting at i (or i when none).
size_t skip_comment(std::string_view s, size_t i) {
  // i may equal s.size() but not pass it, or compare throws.
  if (s.compare(i, 2, "/*") != 0) return i;
  size_t end = s.find("*/", i + 2);
  return end == std::string_view::npos ? s.size() : end + 2;
}

// The index after a quoted string, a parenthesised or braced group, or one character.
size_t skip_token(std::string_view s, size_t i) {
  // i must be inside the text. The result is always past i, which is what keeps the callers' loops
  // moving.
  const char c = s[i];
  if (c == '"' || c == '\'') {
    // A backslash steps over the next character, so an escaped quote does not close the string;
    // that step can pass the end, hence the bound on the return.
    for (i++; i < s.size() && s[i] != c; i++)
      if (s[i] == '\\') i++;
    return i < s.size() ? i + 1 : s.size();
  }
  if (c == '(' || c == '{' || c == '[') {
    const char close = c == '(' ? ')' : c == '{' ? '}' : ']';
    // Only brackets of the opening kind are counted. Comments and strings are stepped over whole,
    // so the brace in "{ a: '}' }" does not end the group.
    int depth = 0;
    while (i < s.size()) {
      const size_t after = skip_comment(s, i);
      if (after != i) {
        i = after;
        continue;
      }
      if (s[i] == '"' || s[i] == '\'') {
        i = skip_token(s, i);
        continue;
      }
      if (s[i] == c) depth++;
      else if (s[i] == close && --depth == 0) return i + 1;
      i++;
    }
    return s.size();
  }
  return i + 1;
}

// The index of the first stop character at nesting level 0 from i, or the end.
size_t find_stop(std::string_view s, size_t i, std::string_view stops) {
  while (i < s.size()) {
    const size_t after = skip_comment(s, i);
    if (after != i) {
      i = after;
      continue;
    }
    // Tested before the token is skipped, so that an opening brace can itself be a stop. Stops
    // inside a group are not seen: in "url(a;b);c" the second semicolon is found.
    if (stops.find(s[i]) != std::string_view::npos) return i;
    i = skip_token(s, i);
  }
  return s.size();
}

bool media_applies(std::string_view query_list) {
  // Applies when one of the queries is for all media or for screens ("screen and (...)"
  // too: the features are not judged). "not" and "print" do not.
  size_t start = 0;
  // The equality lets an empty list through as one empty query, which applies.
  while (start <= query_list.size()) {
    size_t comma = query_list.find(',', start);
    if (comma == std::string_view::npos) comma = query_list.size();
    std::string_view q = trim(query_list.substr(start, comma - start));
    if (q.starts_with("only ")) q = trim(q.substr(5));
    // A query that starts with its features, such as "(min-width: 1px)", has an empty type and
    // applies; "not screen" has the type "not" and does not.
    std::string_view type = q.substr(0, q.find_first_of(" \t\r\n("));
    if (q.empty() || type.empty() || iequals(type, "all") || iequals(type, "screen")) return true;
    start = comma + 1;
  }
  return false;
}

void parse_block(std::string_view sheet, std::vector<Rule> &rules, int depth) {
  size_t i = 0;
  while (i < sheet.size() && rules.size() < limits::kCssRules) {
    const size_t after = skip_comment(sheet, i);
    if (after != i) {
      i = after;
      continue;
    }
    // Only the markers themselves are skipped; the rules between them are read.
    if (is_space(sheet[i]) || sheet.compare(i, 4, "<!--") == 0 || sheet.compare(i, 3, "-->") == 0) {
      i += is_space(sheet[i]) ? 1 : sheet[i] == '<' ? 4 : 3;
      continue;
    }
    if (sheet[i] == '@') {
      // An at-rule ends at its ';' or its block; @media's block holds rules.
      const size_t stop = find_stop(sheet, i, ";{");
      std::string_view prelude = sheet.substr(i + 1, stop - i - 1);
      // The end is tested first because stop is then no valid index.
      if (stop == sheet.size() || sheet[stop] == ';') {
        i = stop + 1;  // @import, @charset, @namespace: nothing is fetched
        continue;
      }
      const size_t end = skip_token(sheet, stop);
      std::string_view name = prelude.substr(0, prelude.find_first_of(" \t\r\n("));
      // The depth bounds the recursion; @media blocks nested deeper are skipped whole.
      if (iequals(name, "media") && depth < 4 && media_applies(prelude.substr(name.size())))
      {
        std::string_view inner = sheet.substr(stop + 1, end - stop - 1);
        // The slice still holds the closing brace, unless the block ran to the end of the sheet
        // unclosed.
        if (!inner.empty() && inner.back() == '}') inner.remove_suffix(1);
        parse_block(inner, rules, depth + 1);
      }
      i = end;
      continue;
    }
    const size_t open = find_stop(sheet, i, "{");
    // Selectors with no block after them end the sheet.
    if (open == sheet.size()) break;
    const size_t end = skip_token(sheet, open);
    std::string_view selectors = sheet.substr(i, open - i);
    std::string_view block = sheet.substr(open + 1, end - open - 1);
    if (!block.empty() && block.back() == '}') block.remove_suffix(1);
    auto declarations = std::make_shared<std::vector<Declaration>>();
    parse_declarations(block, [&](const Declaration &d) { declarations->push_back(d); });
    size_t start = 0;
    // A block without a usable declaration makes no rules. When no comma is left, start ends up
    // past the size and the loop stops.
    while (start <= selectors.size() && !declarations->empty()) {
      // A comma inside brackets, parentheses or quotes does not split the list.
      size_t comma = find_stop(selectors, start, ",");
      Rule rule;
      // An unreadable selector is dropped alone; the others in its list still get the block.
      if (parse_selector(trim(selectors.substr(start, comma - start)), rule.selector) &&
          rules.size() < limits::kCssRules) {
        rule.declarations = declarations;
        rules.push_back(std::move(rule));
      }
      start = comma + 1;
    }
    i = end;
  }
}

}  // namespace

void parse_declarations(std::string_view block, const std::function<void(const Declaration &)> &out) {
  size_t i = 0, count = 0;
  // The limit counts the pieces between semicolons, including empty and skipped ones, so it bounds
  // the work too.
  while (i < block.size() && count++ < limits::kBlockDeclarations) {
    const size_t semi = find_stop(block, i, ";");
    std::string_view decl = block.substr(i, semi - i);
    i = semi + 1;
    // The first colon splits, so the value may hold more of them.
    const size_t colon = decl.find(':');
    if (colon == std::string_view::npos) continue;
    std::string_view name = trim(decl.substr(0, colon));
    std::string_view value = trim(decl.substr(colon + 1));
    bool important = false;
    // The last '!' counts, and "! IMPORTANT" is accepted too. After anything else the value keeps
    // its '!'.
    const size_t bang = value.rfind('!');
    if (bang != std::string_view::npos && iequals(trim(value.substr(bang + 1)), "important")) {
      important = true;
      value = trim(value.substr(0, bang));
    }
    // Comes after the priority is cut off, so "fill: !important" is skipped as well.
    if (value.empty()) continue;
    if (name == "marker") {
      for (Name n : {Name::marker_start, Name::marker_mid, Name::marker_end}) out({n, value, important});
      continue;
    }
    const Name property = property_id(name);
    if (property != Name::unknown) out({property, value, important});
  }
}

// The rule limit looks at the whole vector, so sheets appended to the same one share it.
void parse_sheet(std::string_view sheet, std::vector<Rule> &rules) { parse_block(sheet, rules, 0); }

}  // namespace front::css
