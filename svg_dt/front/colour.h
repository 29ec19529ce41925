// Colours as CSS and SVG write them, to 0xRRGGBB.
#pragma once
#include <cstdint>
#include <string_view>

namespace front {

struct Colour {
  uint32_t rgb = 0;     // 0xRRGGBB
  float alpha = 1.0f;   // from rgba(), hsla(), #rrggbbaa and transparent
  bool current = false;  // currentColor: the color property's value where it is used
};

// #rgb, #rgba, #rrggbb, #rrggbbaa, rgb()/rgba() with numbers or percentages, hsl()/hsla(),
// the named colours (any case), transparent, currentColor. False when it is none of these.
bool parse_colour(std::string_view text, Colour &out);

}  // namespace front
