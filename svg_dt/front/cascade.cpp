// The cascade: for every element, its declarations in the order in which they override one
// another. Presentation attributes, then sheet rules by specificity and order, then the
// style attribute; !important declarations of sheets and then of the style attribute last.
#include <algorithm>
#include <unordered_map>
#include "css.h"
#include "document.h"
#include "limits.h"
#include "text.h"

namespace front {
namespace {

// The rules filed by what their last compound asks of an element (an id, else a class,
// else a type), so that an element is matched only against rules that could hold for it.
struct RuleIndex {
  std::unordered_map<std::string_view, std::vector<uint32_t>> ids, classes;
  std::vector<uint32_t> types[static_cast<int>(Elem::unknown) + 1];
  std::vector<uint32_t> universal;

  explicit RuleIndex(const std::vector<css::Rule> &rules) {
    for (uint32_t r = 0; r < rules.size(); r++) {
      const css::Compound &last = rules[r].selector.compounds.back();
      if (last.never) continue;
      if (!last.ids.empty()) ids[last.ids[0]].push_back(r);
      else if (!last.classes.empty()) classes[last.classes[0]].push_back(r);
      else if (!last.any_type) types[static_cast<int>(last.type)].push_back(r);
      else universal.push_back(r);
    }
  }

  void candidates(const Document &doc, uint32_t e, std::vector<uint32_t> &out) const {
    out.assign(universal.begin(), universal.end());
    const std::vector<uint32_t> &typed = types[static_cast<int>(doc.nodes[e].kind)];
    out.insert(out.end(), typed.begin(), typed.end());
    if (const Attribute *id = doc.find(e, Name::id)) {
      auto it = ids.find(doc.str(id->value));
      if (it != ids.end()) out.insert(out.end(), it->second.begin(), it->second.end());
    }
    if (const Attribute *cls = doc.find(e, Name::class_)) {
      const std::string_view list = doc.str(cls->value);
      const size_t first_word = out.size();
      size_t i = 0;
      while (i < list.size()) {
        while (i < list.size() && is_space(list[i])) i++;
        const size_t start = i;
        while (i < list.size() && !is_space(list[i])) i++;
        auto it = classes.find(list.substr(start, i - start));
        if (i > start && it != classes.end()) out.insert(out.end(), it->second.begin(), it->second.end());
      }
      // A class named twice in the attribute files its rules twice.
      std::sort(out.begin() + static_cast<long>(first_word), out.end());
      out.erase(std::unique(out.begin() + static_cast<long>(first_word), out.end()), out.end());
    }
  }
};

}  // namespace

void cascade(Document &doc) {
  std::vector<css::Rule> rules;
  for (Span sheet : doc.sheets) css::parse_sheet(doc.str(sheet), rules);

  auto span_of = [&](std::string_view v) {
    return Span{static_cast<uint32_t>(v.data() - doc.text.data()), static_cast<uint32_t>(v.size())};
  };
  std::vector<Declaration> &out = doc.declarations;
  out.clear();
  out.reserve(doc.attributes.size());
  size_t steps = 0, sheet_declarations = 0;
  std::vector<uint64_t> matched;
  const RuleIndex index(rules);
  std::vector<uint32_t> candidates;
  std::vector<css::Declaration> style_important;
  for (uint32_t e = 0; e < doc.nodes.size(); e++) {
    Node &node = doc.nodes[e];
    node.decl_begin = static_cast<uint32_t>(out.size());
    if (node.kind == Elem::characters) {  // character data has no style of its own
      node.decl_end = node.decl_begin;
      continue;
    }
    for (uint32_t a = node.attr_begin; a < node.attr_end; a++)
      if (is_property(doc.attributes[a].name)) out.push_back({doc.attributes[a].name, doc.attributes[a].value});

    matched.clear();
    candidates.clear();
    if (!rules.empty()) index.candidates(doc, e, candidates);
    for (uint32_t r : candidates)
      if (css::matches(doc, e, rules[r].selector, steps))
        matched.push_back(uint64_t{rules[r].selector.specificity} << 32 | r);
    std::sort(matched.begin(), matched.end());
    // Every declaration looked at counts, applied or not, so the work stays bounded too.
    auto from_rules = [&](bool important) {
      for (uint64_t m : matched)
        for (const css::Declaration &d : *rules[static_cast<uint32_t>(m)].declarations) {
          if (sheet_declarations >= limits::kSheetDeclarations) return;
          sheet_declarations++;
          if (d.important == important) out.push_back({d.property, span_of(d.value)});
        }
    };
    from_rules(false);
    style_important.clear();
    if (const Attribute *style = doc.find(e, Name::style))
      css::parse_declarations(doc.str(style->value), [&](const css::Declaration &d) {
        if (d.important) style_important.push_back(d);
        else out.push_back({d.property, span_of(d.value)});
      });
    from_rules(true);
    for (const css::Declaration &d : style_important) out.push_back({d.property, span_of(d.value)});
    node.decl_end = static_cast<uint32_t>(out.size());
  }
}

}  // namespace front
