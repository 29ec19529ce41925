// The tests of conditional processing, as rsvg makes them: a language matches by its
// primary tag, features are those of static SVG, and no extension is supported.
#include "switch.h"
#include "text.h"

namespace front {
namespace {

std::string_view primary(std::string_view tag) { return tag.substr(0, tag.find('-')); }

bool language_matches(std::string_view list, std::string_view language) {
  size_t start = 0;
  while (start <= list.size()) {
    size_t comma = list.find(',', start);
    if (comma == std::string_view::npos) comma = list.size();
    std::string_view tag = trim(list.substr(start, comma - start));
    if (!tag.empty() && iequals(primary(tag), primary(language))) return true;
    start = comma + 1;
  }
  return false;
}

// Feature strings of SVG 1.1 that a reader of static drawings supports.
bool feature_supported(std::string_view feature) {
  constexpr std::string_view kPrefix = "http://www.w3.org/TR/SVG11/feature#";
  if (!feature.starts_with(kPrefix)) return false;
  feature.remove_prefix(kPrefix.size());
  static constexpr std::string_view kSupported[] = {
      "SVG", "SVG-static", "CoreAttribute", "Structure", "BasicStructure", "ContainerAttribute",
      "ConditionalProcessing", "Style", "PaintAttribute", "BasicPaintAttribute", "OpacityAttribute",
      "Shape", "BasicText", "Text", "XlinkAttribute", "Gradient", "Marker"};
  for (std::string_view f : kSupported)
    if (feature == f) return true;
  return false;
}

bool all_features(std::string_view list) {
  Scanner scan(list);
  scan.skip_space();
  if (scan.at_end()) return false;  // present but empty is false
  while (!scan.at_end()) {
    const size_t start = scan.i;
    while (!scan.at_end() && !is_space(scan.peek())) scan.i++;
    if (!feature_supported(list.substr(start, scan.i - start))) return false;
    scan.skip_space();
  }
  return true;
}

}  // namespace

bool conditions_pass(const Document &doc, uint32_t e, std::string_view language) {
  if (const Attribute *a = doc.find(e, Name::systemLanguage))
    if (!language_matches(doc.str(a->value), language)) return false;
  if (const Attribute *a = doc.find(e, Name::requiredFeatures))
    if (!all_features(doc.str(a->value))) return false;
  // Any extension named is one we do not support.
  if (doc.has(e, Name::requiredExtensions)) return false;
  return true;
}

}  // namespace front
