// Colour syntax: hex, rgb(), hsl(), names.
#include "colour.h"
#include <algorithm>
#include <cmath>
#include <string>
#include "text.h"

namespace front {
namespace {

// Reads a colour into packed 0xRRGGBB, an alpha and a currentColor flag. parse_colour trims the
// text and picks the route: '#' goes to parse_hex, an opening parenthesis to parse_function, and
// the rest is tried as a keyword and then looked up in the name table. The result is reset at the
// start and may be partly filled when parsing fails, so it means something only after a true
// return.
struct Named {
  std::string_view name;
  uint32_t rgb;
};
// Must stay in ascending byte order and lower case, because parse_colour searches it by halves
// with a lowered name.
constexpr Named kNamed[] = {
#include "colour_names.inc"
};

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool parse_hex(std::string_view h, Colour &out) {
  uint32_t digits[8];
  // Tested before the loop, since digits has room for eight.
  if (h.size() != 3 && h.size() != 4 && h.size() != 6 && h.size() != 8) return false;
  for (size_t i = 0; i < h.size(); i++) {
    const int d = hex_digit(h[i]);
    if (d < 0) return false;
    digits[i] = static_cast<uint32_t>(d);
  }
  const bool shorthand = h.size() <= 4;
  // A short digit stands for itself doubled: 8 becomes 8 * 17 = 136, which is 0x88.
  auto channel = [&](int i) { return shorthand ? digits[i] * 17 : digits[2 * i] * 16 + digits[2 * i + 1]; };
  out.rgb = channel(0) << 16 | channel(1) << 8 | channel(2);
  out.alpha = (h.size() == 4 || h.size() == 8) ? static_cast<float>(channel(3)) / 255.0f : 1.0f;
  return true;
}

// Rounds to nearest, so 127.5 gives 128; clamping first keeps the result within 255.
uint32_t byte(double v) { return static_cast<uint32_t>(std::clamp(v, 0.0, 255.0) + 0.5); }

// The arguments of rgb()/hsl(): numbers, each with or without '%', separated by commas or
// spaces, the alpha also after '/'.
int read_arguments(std::string_view args, double *values, bool *percent, int most) {
  Scanner scan(args);
  int n = 0;
  scan.skip_space();
  while (!scan.at_end()) {
    // The count is tested first, so an argument too many fails before anything is written past the
    // caller's arrays.
    if (n == most || !scan.number(values[n])) return -1;
    percent[n] = scan.peek() == '%';
    if (percent[n]) scan.i++;
    else if (scan.s.substr(scan.i).starts_with("deg")) scan.i += 3;
    n++;
    scan.skip_space();
    // The separator is optional, and a comma and a slash count alike; the caller knows the alpha
    // only by its being fourth.
    if (scan.peek() == ',' || scan.peek() == '/') scan.i++;
    scan.skip_space();
  }
  return n;
}

// h is in turns and at most one turn out of range, as a third is added or taken by the caller. For
// pure red m1 is 0 and m2 is 1: the red channel asks at 1/3 and gets m2, green asks at 0 and gets
// m1.
double hue_to_channel(double m1, double m2, double h) {
  if (h < 0) h += 1;
  if (h > 1) h -= 1;
  if (h * 6 < 1) return m1 + (m2 - m1) * h * 6;
  if (h * 2 < 1) return m2;
  if (h * 3 < 2) return m1 + (m2 - m1) * (2.0 / 3 - h) * 6;
  return m1;
}

bool parse_function(std::string_view name, std::string_view args, Colour &out) {
  double v[4];
  bool pc[4];
  const int n = read_arguments(args, v, pc, 4);
  if (n != 3 && n != 4) return false;
  out.alpha = 1.0f;
  if (n == 4) out.alpha = static_cast<float>(std::clamp(pc[3] ? v[3] / 100 : v[3], 0.0, 1.0));
  if (iequals(name, "rgb") || iequals(name, "rgba")) {
    uint32_t c[3];
    for (int i = 0; i < 3; i++) c[i] = byte(pc[i] ? v[i] * 255.0 / 100.0 : v[i]);
    out.rgb = c[0] << 16 | c[1] << 8 | c[2];
    return true;
  }
  if (iequals(name, "hsl") || iequals(name, "hsla")) {
    // The second fmod brings negative angles into range: -120 becomes 240, and 480 becomes 120.
    const double h = std::fmod(std::fmod(v[0], 360.0) + 360.0, 360.0) / 360.0;
    // The percent sign is not required here: 50 and 50% read the same.
    const double s = std::clamp(v[1] / 100.0, 0.0, 1.0), l = std::clamp(v[2] / 100.0, 0.0, 1.0);
    const double m2 = l <= 0.5 ? l * (s + 1) : l + s - l * s, m1 = l * 2 - m2;
    out.rgb = byte(hue_to_channel(m1, m2, h + 1.0 / 3) * 255) << 16 | byte(hue_to_channel(m1, m2, h) * 255) << 8 |
              byte(hue_to_channel(m1, m2, h - 1.0 / 3) * 255);
    return true;
  }
  return false;
}

}  // namespace

bool parse_colour(std::string_view text, Colour &out) {
  text = trim(text);
  out = Colour();
  if (text.empty()) return false;
  if (text[0] == '#') return parse_hex(text.substr(1), out);
  const size_t open = text.find('(');
  if (open != std::string_view::npos) {
    if (text.back() != ')') return false;
    // The length leaves out both parentheses: in "rgb(1,2,3)" open is 3 and the size 10, which
    // leaves the 5 characters "1,2,3".
    return parse_function(trim(text.substr(0, open)), text.substr(open + 1, text.size() - open - 2), out);
  }
  if (iequals(text, "currentColor")) {
    out.current = true;
    return true;
  }
  if (iequals(text, "transparent")) {
    out.alpha = 0.0f;
    return true;
  }
  if (text.size() > 24) return false;
  std::string lower(text);
  for (char &c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  auto it = std::lower_bound(std::begin(kNamed), std::end(kNamed), lower,
                             [](const Named &n, const std::string &s) { return n.name < s; });
  // lower_bound gives the first name not below the one sought, which may be a different name.
  if (it == std::end(kNamed) || it->name != lower) return false;
  out.rgb = it->rgb;
  return true;
}

}  // namespace front
