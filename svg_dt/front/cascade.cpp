// The cascade: for every element, its declarations in the order in which they override one
// another. Presentation attributes, then sheet rules by specificity and order, then the
// style attribute; !important declarations of sheets and then of the style attribute last.
#include <algorithm>
#include "css.h"
#include "document.h"

namespace front {

void cascade(Document &doc) {
  std::vector<css::Rule> rules;
  for (Span sheet : doc.sheets) css::parse_sheet(doc.str(sheet), rules);

  auto span_of = [&](std::string_view v) {
    return Span{static_cast<uint32_t>(v.data() - doc.text.data()), static_cast<uint32_t>(v.size())};
  };
  std::vector<Declaration> &out = doc.declarations;
  out.clear();
  out.reserve(doc.attributes.size());
  size_t steps = 0;
  std::vector<uint64_t> matched;
  std::vector<css::Declaration> style_important;
  for (uint32_t e = 0; e < doc.nodes.size(); e++) {
    Node &node = doc.nodes[e];
    node.decl_begin = static_cast<uint32_t>(out.size());
    for (uint32_t a = node.attr_begin; a < node.attr_end; a++)
      if (is_property(doc.attributes[a].name)) out.push_back({doc.attributes[a].name, doc.attributes[a].value});

    matched.clear();
    for (uint32_t r = 0; r < rules.size(); r++)
      if (css::matches(doc, e, rules[r].selector, steps))
        matched.push_back(uint64_t{rules[r].selector.specificity} << 32 | r);
    std::sort(matched.begin(), matched.end());
    auto from_rules = [&](bool important) {
      for (uint64_t m : matched)
        for (const css::Declaration &d : rules[static_cast<uint32_t>(m)].declarations)
          if (d.important == important) out.push_back({d.property, span_of(d.value)});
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
