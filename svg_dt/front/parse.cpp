// Bytes to the arena: gzip expanded, the XML parsed by libdom, the elements, attributes and
// style sheets copied into the document's flat vectors.
#include <algorithm>
#include <string>
#include "document.h"
#include "dom_reader.h"
#include "gzip.h"
#include "limits.h"
#include "text.h"

namespace front {

const Attribute *Document::find(uint32_t node, Name name) const {
  const Node &n = nodes[node];
  for (uint32_t i = n.attr_begin; i < n.attr_end; i++)
    if (attributes[i].name == name) return &attributes[i];
  return nullptr;
}

uint32_t Document::reference(std::string_view iri) const {
  if (iri.empty() || iri[0] != '#') return kNone;
  auto it = ids.find(iri.substr(1));
  return it == ids.end() ? kNone : it->second;
}

namespace {

constexpr std::string_view kSvgNamespace = "http://www.w3.org/2000/svg";
constexpr std::string_view kXlinkNamespace = "http://www.w3.org/1999/xlink";
constexpr std::string_view kXmlNamespace = "http://www.w3.org/XML/1998/namespace";

std::string_view view(front_str s) { return std::string_view(s.data, s.len); }

// Builds the arena from the walk's events.
struct Builder {
  Document &doc;
  uint32_t open = kNone;       // the innermost open element
  uint32_t last_closed = kNone;  // the previous sibling of the next element to open
  std::string style_text;      // text of the open <style>, if any
  bool in_style = false;
  std::vector<uint32_t> last_child;  // per open depth: the last child added
  // Per open depth: the last element child, which is the previous sibling of the next
  // element (character data is no sibling to selectors).
  std::vector<uint32_t> last_element;
  int open_texts = 0;  // open <text> elements, inside which character data is kept

  Span store(std::string_view s) {
    Span span{static_cast<uint32_t>(doc.text.size()), static_cast<uint32_t>(s.size())};
    doc.text.append(s);
    return span;
  }

  uint32_t add_node(Elem kind) {
    const uint32_t index = static_cast<uint32_t>(doc.nodes.size());
    Node node;
    node.kind = kind;
    node.parent = open;
    node.attr_begin = node.attr_end = static_cast<uint32_t>(doc.attributes.size());
    if (open != kNone) {
      uint32_t &last = last_child.back();
      if (last == kNone) doc.nodes[open].first_child = index;
      else doc.nodes[last].next_sibling = index;
      last = index;
      if (kind != Elem::characters) {
        node.previous_sibling = last_element.back();
        last_element.back() = index;
      }
    }
    doc.nodes.push_back(node);
    return index;
  }

  void element(std::string_view ns, std::string_view name) {
    // Elements of other vocabularies (editors' metadata) are never drawn; a document
    // without a namespace is read as SVG, as it always has been.
    const uint32_t index = add_node((ns.empty() || ns == kSvgNamespace) ? element_id(name) : Elem::unknown);
    const Node &node = doc.nodes[index];
    if (node.kind == Elem::text) open_texts++;
    last_child.push_back(kNone);
    last_element.push_back(kNone);
    open = index;
    in_style = node.kind == Elem::style;
    style_text.clear();
  }

  void attribute(std::string_view ns, std::string_view name, std::string_view value) {
    Name id = Name::unknown;
    if (ns.empty()) id = name_id(name);
    else if (ns == kXlinkNamespace && name == "href") id = Name::href;
    else if (ns == kXmlNamespace && name == "space") id = Name::xml_space;
    if (id == Name::unknown) return;
    doc.attributes.push_back({id, store(value)});
    doc.nodes[open].attr_end = static_cast<uint32_t>(doc.attributes.size());
  }

  // Character data outside <text> that a <tref> may draw: directly inside an element with
  // an id, and more than white space (the white space between elements is not kept).
  bool referable_text(std::string_view data) const {
    if (in_style || doc.attr(open, Name::id).empty()) return false;
    return std::any_of(data.begin(), data.end(), [](char c) { return !is_space(c); });
  }

  void text(std::string_view data) {
    if (in_style) style_text.append(data);
    if (open != kNone && !data.empty() && (open_texts > 0 || referable_text(data))) {
      const uint32_t index = add_node(Elem::characters);
      doc.attributes.push_back({Name::unknown, store(data)});
      doc.nodes[index].attr_end = static_cast<uint32_t>(doc.attributes.size());
    }
  }

  void end() {
    if (in_style) {
      // Only CSS sheets: a <style> of another type is not ours to read.
      std::string_view type = doc.attr(open, Name::type);
      if (type.empty() || type == "text/css") doc.sheets.push_back(store(style_text));
      in_style = false;
      style_text.clear();
    }
    if (doc.nodes[open].kind == Elem::text) open_texts--;
    last_child.pop_back();
    last_element.pop_back();
    open = doc.nodes[open].parent;
  }
};

}  // namespace

Result parse(const char *data, size_t size, Document &doc) {
  std::string expanded;
  if (is_gzip(data, size)) {
    if (!gunzip(data, size, limits::kInflatedBytes, expanded))
      return {Code::bad_gzip, "the compressed document is damaged or expands too far"};
    data = expanded.data();
    size = expanded.size();
  }
  doc.nodes.clear();
  doc.attributes.clear();
  doc.declarations.clear();
  doc.text.clear();
  doc.sheets.clear();
  doc.ids.clear();
  doc.text.reserve(size / 2);
  Builder builder{doc};
  front_dom_events events;
  events.ctx = &builder;
  events.element = [](void *c, front_str ns, front_str name) { static_cast<Builder *>(c)->element(view(ns), view(name)); };
  events.attribute = [](void *c, front_str ns, front_str name, front_str value) {
    static_cast<Builder *>(c)->attribute(view(ns), view(name), view(value));
  };
  events.text = [](void *c, front_str s) { static_cast<Builder *>(c)->text(view(s)); };
  events.end = [](void *c) { static_cast<Builder *>(c)->end(); };
  switch (front_dom_read(data, size, &events)) {
    case FRONT_DOM_OK: break;
    case FRONT_DOM_NO_MEMORY: return {Code::out_of_memory, "no memory to parse the document"};
    case FRONT_DOM_NO_ROOT:
    case FRONT_DOM_BAD_XML: return {Code::bad_xml, "the document is not well-formed XML"};
  }
  if (doc.nodes.empty() || doc.nodes[0].kind != Elem::svg) return {Code::not_svg, "the root element is not <svg>"};
  // The first element of an id wins, as getElementById finds it.
  for (uint32_t i = 0; i < doc.nodes.size(); i++) {
    std::string_view id = doc.attr(i, Name::id);
    if (!id.empty()) doc.ids.emplace(id, i);
  }
  return {};
}

}  // namespace front
