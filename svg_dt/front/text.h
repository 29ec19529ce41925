// Reading the text of attribute and property values: spaces, numbers by the SVG number
// grammar, lengths and their units.
#pragma once
#include <string_view>

namespace front {

inline bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
std::string_view trim(std::string_view s);
bool iequals(std::string_view a, std::string_view b);

// Reads numbers, flags and separators from a list such as path data or points.
struct Scanner {
  std::string_view s;
  size_t i = 0;
  bool nonfinite = false;  // a number too large for a double was met

  explicit Scanner(std::string_view text) : s(text) {}
  bool at_end() const { return i >= s.size(); }
  char peek() const { return i < s.size() ? s[i] : '\0'; }
  void skip_space();
  // Spaces, at most one comma, spaces.
  void skip_separator();
  // A number: sign, digits, fraction, exponent ("-.5e-3", "1.", "+2"); false, with nothing
  // read, when there is none or it is not finite (then nonfinite is set).
  bool number(double &out);
  // An arc flag: one character '0' or '1', which may touch what follows ("a1 1 0 00.5.5").
  bool flag(bool &out);
};

// A whole string that is a number, spaces around it allowed.
bool parse_number(std::string_view s, double &out);

struct Length {
  enum Unit { none, px, pt, pc, mm, cm, in, em, ex, percent };
  double value = 0;
  Unit unit = none;
};
// A number with an optional unit; false when the text is not one.
bool parse_length(std::string_view s, Length &out);
// In user units at 96 per inch (an em 16, an ex 8); a percentage of base.
double user_units(const Length &length, double percent_base);

}  // namespace front
