// Numbers and lengths by the SVG grammar.
#include "text.h"
#include <charconv>
#include <cmath>
#include <string>

namespace front {

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return s;
}

// Folds only the letters A to Z, independent of the locale; all other bytes must match exactly.
bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); i++) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

void Scanner::skip_space() {
  while (i < s.size() && is_space(s[i])) i++;
}

// A second comma is left in place, so in "1,,2" the next call of number fails on it.
void Scanner::skip_separator() {
  skip_space();
  if (i < s.size() && s[i] == ',') {
    i++;
    skip_space();
  }
}

static bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Works on a copy of the position, and i moves only on success, so after a failure the caller can
// try to read something else from the same place.
bool Scanner::number(double &out) {
  size_t j = i;
  bool negative = false;
  if (j < s.size() && (s[j] == '+' || s[j] == '-')) negative = s[j++] == '-';
  // The sign is left out of the text to convert, because std::from_chars does not accept a leading
  // '+'.
  const size_t start = j;
  size_t digits = 0;
  while (j < s.size() && is_digit(s[j])) j++, digits++;
  if (j < s.size() && s[j] == '.') {
    j++;
    while (j < s.size() && is_digit(s[j])) j++, digits++;
  }
  // Digits on both sides of the point are counted together, so ".5" and "1." pass while "." and a
  // lone sign do not.
  if (digits == 0) return false;
  // An exponent only when digits follow: "1em" is a number and a unit.
  if (j < s.size() && (s[j] == 'e' || s[j] == 'E')) {
    size_t k = j + 1;
    if (k < s.size() && (s[k] == '+' || s[k] == '-')) k++;
    if (k < s.size() && is_digit(s[k])) {
      while (k < s.size() && is_digit(s[k])) k++;
      j = k;
    }
  }
  double value = 0;
  const char *first = s.data() + start, *last = s.data() + j;
  auto [ptr, ec] = std::from_chars(first, last, value);
  // from_chars reports too large and too small with the same code, so the sign of the exponent
  // decides: "1e-400" becomes 0, while "1e400" fails and sets nonfinite.
  if (ec == std::errc::result_out_of_range) {
    // Too small is zero; too large is no number we can draw.
    const std::string_view text(first, static_cast<size_t>(last - first));
    const size_t e = text.find_first_of("eE");
    if (e == std::string_view::npos || e + 1 >= text.size() || text[e + 1] != '-') {
      nonfinite = true;
      return false;
    }
    value = 0;
  } else if (ec != std::errc() || ptr != last || !std::isfinite(value)) {
    nonfinite = true;
    return false;
  }
  out = negative ? -value : value;
  i = j;
  return true;
}

bool Scanner::flag(bool &out) {
  if (i < s.size() && (s[i] == '0' || s[i] == '1')) {
    out = s[i++] == '1';
    return true;
  }
  return false;
}

// out may have been written even when the result is false: "5px" stores 5 and then fails on the
// rest.
bool parse_number(std::string_view s, double &out) {
  Scanner scan(trim(s));
  return scan.number(out) && scan.at_end();
}

bool parse_length(std::string_view s, Length &out) {
  Scanner scan(trim(s));
  if (!scan.number(out.value)) return false;
  std::string_view unit = scan.s.substr(scan.i);
  static constexpr struct {
    std::string_view name;
    Length::Unit unit;
  } kUnits[] = {{"", Length::none}, {"px", Length::px}, {"pt", Length::pt}, {"pc", Length::pc},
                {"mm", Length::mm}, {"cm", Length::cm}, {"in", Length::in}, {"em", Length::em},
                {"ex", Length::ex}, {"%", Length::percent}};
  // The empty name matches when nothing follows the number, which makes a bare number a valid
  // length without a unit.
  for (const auto &u : kUnits)
    if (iequals(unit, u.name)) {
      out.unit = u.unit;
      return true;
    }
  return false;
}

// percent_base is used for percentages alone. With 72 points to the inch, 12pt gives 16; em and ex
// are fixed sizes and do not follow the element's font.
double user_units(const Length &l, double percent_base) {
  switch (l.unit) {
    case Length::none:
    case Length::px: return l.value;
    case Length::pt: return l.value * 96.0 / 72.0;
    case Length::pc: return l.value * 16.0;
    case Length::mm: return l.value * 96.0 / 25.4;
    case Length::cm: return l.value * 96.0 / 2.54;
    case Length::in: return l.value * 96.0;
    case Length::em: return l.value * 16.0;
    case Length::ex: return l.value * 8.0;
    case Length::percent: return l.value * percent_base / 100.0;
  }
  return l.value;
}

}  // namespace front
