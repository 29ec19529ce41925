// The lookups of the name tables.
#include "names.h"
#include <algorithm>
#include <array>
#include <utility>

namespace front {
namespace {

// Finds ids by binary search in name tables built from the lists of names.h, and goes from an id
// back to its name or inherited flag by plain indexing. The search tables are sorted by text,
// while the indexed arrays must keep the order of the lists, because that order defines the ids.
template <typename Id, size_t N>
struct Table {
  std::array<std::pair<std::string_view, Id>, N> sorted;
  constexpr explicit Table(std::array<std::pair<std::string_view, Id>, N> entries) : sorted(entries) {
    std::sort(sorted.begin(), sorted.end());
  }
  Id find(std::string_view name, Id none) const {
    auto it = std::lower_bound(sorted.begin(), sorted.end(), name,
                               [](const auto &e, std::string_view n) { return e.first < n; });
    // For an absent name lower_bound stops at the next greater one, or at the end, so equality is
    // checked.
    return it != sorted.end() && it->first == name ? it->second : none;
  }
};

#define FRONT_ELEM_ENTRY(id, text) std::pair<std::string_view, Elem>{text, Elem::id},
#define FRONT_NAME_ENTRY(id, text, ...) std::pair<std::string_view, Name>{text, Name::id},
constexpr std::array kElements{FRONT_ELEMENTS(FRONT_ELEM_ENTRY)};
constexpr std::array kNames{FRONT_PROPERTIES(FRONT_NAME_ENTRY) FRONT_ATTRIBUTES(FRONT_NAME_ENTRY)};
constexpr std::array kProperties{FRONT_PROPERTIES(FRONT_NAME_ENTRY)};
#define FRONT_INHERITED(id, text, inherited) inherited,
// Holds entries for properties alone; is_inherited therefore tests is_property before it indexes.
constexpr bool kInherited[] = {FRONT_PROPERTIES(FRONT_INHERITED)};

const Table elements{kElements};
const Table names{kNames};
const Table properties{kProperties};

}  // namespace

bool is_inherited(Name property) { return is_property(property) && kInherited[static_cast<int>(property)]; }
std::string_view element_name(Elem id) {
#define FRONT_ELEM_NAME(id, text) text,
  // The closing "?" sits at the index of Elem::characters. Elem::unknown lies past the array and
  // is caught by the bound below.
  static constexpr std::string_view kNames[] = {FRONT_ELEMENTS(FRONT_ELEM_NAME) "?"};
#undef FRONT_ELEM_NAME
  const auto i = static_cast<size_t>(id);
  return i < sizeof kNames / sizeof kNames[0] ? kNames[i] : "?";
}

Elem element_id(std::string_view name) { return elements.find(name, Elem::unknown); }
Name name_id(std::string_view name) { return names.find(name, Name::unknown); }
Name property_id(std::string_view name) { return properties.find(name, Name::unknown); }

}  // namespace front
