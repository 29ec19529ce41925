#include "ground.h"
#include <datatypes/drawingclass.h>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>
#include "drawing_object.h"

namespace {

struct NamedColour {
  const char *name;
  uint32_t rgb;
};

// The colour keywords of CSS, in the order of their names.
const NamedColour kNamedColours[] = {
    {"aliceblue", 0xf0f8ff}, {"antiquewhite", 0xfaebd7}, {"aqua", 0x00ffff}, {"aquamarine", 0x7fffd4},
    {"azure", 0xf0ffff}, {"beige", 0xf5f5dc}, {"bisque", 0xffe4c4}, {"black", 0x000000},
    {"blanchedalmond", 0xffebcd}, {"blue", 0x0000ff}, {"blueviolet", 0x8a2be2}, {"brown", 0xa52a2a},
    {"burlywood", 0xdeb887}, {"cadetblue", 0x5f9ea0}, {"chartreuse", 0x7fff00}, {"chocolate", 0xd2691e},
    {"coral", 0xff7f50}, {"cornflowerblue", 0x6495ed}, {"cornsilk", 0xfff8dc}, {"crimson", 0xdc143c},
    {"cyan", 0x00ffff}, {"darkblue", 0x00008b}, {"darkcyan", 0x008b8b}, {"darkgoldenrod", 0xb8860b},
    {"darkgray", 0xa9a9a9}, {"darkgreen", 0x006400}, {"darkgrey", 0xa9a9a9}, {"darkkhaki", 0xbdb76b},
    {"darkmagenta", 0x8b008b}, {"darkolivegreen", 0x556b2f}, {"darkorange", 0xff8c00},
    {"darkorchid", 0x9932cc}, {"darkred", 0x8b0000}, {"darksalmon", 0xe9967a}, {"darkseagreen", 0x8fbc8f},
    {"darkslateblue", 0x483d8b}, {"darkslategray", 0x2f4f4f}, {"darkslategrey", 0x2f4f4f},
    {"darkturquoise", 0x00ced1}, {"darkviolet", 0x9400d3}, {"deeppink", 0xff1493}, {"deepskyblue", 0x00bfff},
    {"dimgray", 0x696969}, {"dimgrey", 0x696969}, {"dodgerblue", 0x1e90ff}, {"firebrick", 0xb22222},
    {"floralwhite", 0xfffaf0}, {"forestgreen", 0x228b22}, {"fuchsia", 0xff00ff}, {"gainsboro", 0xdcdcdc},
    {"ghostwhite", 0xf8f8ff}, {"gold", 0xffd700}, {"goldenrod", 0xdaa520}, {"gray", 0x808080},
    {"green", 0x008000}, {"greenyellow", 0xadff2f}, {"grey", 0x808080}, {"honeydew", 0xf0fff0},
    {"hotpink", 0xff69b4}, {"indianred", 0xcd5c5c}, {"indigo", 0x4b0082}, {"ivory", 0xfffff0},
    {"khaki", 0xf0e68c}, {"lavender", 0xe6e6fa}, {"lavenderblush", 0xfff0f5}, {"lawngreen", 0x7cfc00},
    {"lemonchiffon", 0xfffacd}, {"lightblue", 0xadd8e6}, {"lightcoral", 0xf08080}, {"lightcyan", 0xe0ffff},
    {"lightgoldenrodyellow", 0xfafad2}, {"lightgray", 0xd3d3d3}, {"lightgreen", 0x90ee90},
    {"lightgrey", 0xd3d3d3}, {"lightpink", 0xffb6c1}, {"lightsalmon", 0xffa07a}, {"lightseagreen", 0x20b2aa},
    {"lightskyblue", 0x87cefa}, {"lightslategray", 0x778899}, {"lightslategrey", 0x778899},
    {"lightsteelblue", 0xb0c4de}, {"lightyellow", 0xffffe0}, {"lime", 0x00ff00}, {"limegreen", 0x32cd32},
    {"linen", 0xfaf0e6}, {"magenta", 0xff00ff}, {"maroon", 0x800000}, {"mediumaquamarine", 0x66cdaa},
    {"mediumblue", 0x0000cd}, {"mediumorchid", 0xba55d3}, {"mediumpurple", 0x9370db},
    {"mediumseagreen", 0x3cb371}, {"mediumslateblue", 0x7b68ee}, {"mediumspringgreen", 0x00fa9a},
    {"mediumturquoise", 0x48d1cc}, {"mediumvioletred", 0xc71585}, {"midnightblue", 0x191970},
    {"mintcream", 0xf5fffa}, {"mistyrose", 0xffe4e1}, {"moccasin", 0xffe4b5}, {"navajowhite", 0xffdead},
    {"navy", 0x000080}, {"oldlace", 0xfdf5e6}, {"olive", 0x808000}, {"olivedrab", 0x6b8e23},
    {"orange", 0xffa500}, {"orangered", 0xff4500}, {"orchid", 0xda70d6}, {"palegoldenrod", 0xeee8aa},
    {"palegreen", 0x98fb98}, {"paleturquoise", 0xafeeee}, {"palevioletred", 0xdb7093},
    {"papayawhip", 0xffefd5}, {"peachpuff", 0xffdab9}, {"peru", 0xcd853f}, {"pink", 0xffc0cb},
    {"plum", 0xdda0dd}, {"powderblue", 0xb0e0e6}, {"purple", 0x800080}, {"rebeccapurple", 0x663399},
    {"red", 0xff0000}, {"rosybrown", 0xbc8f8f}, {"royalblue", 0x4169e1}, {"saddlebrown", 0x8b4513},
    {"salmon", 0xfa8072}, {"sandybrown", 0xf4a460}, {"seagreen", 0x2e8b57}, {"seashell", 0xfff5ee},
    {"sienna", 0xa0522d}, {"silver", 0xc0c0c0}, {"skyblue", 0x87ceeb}, {"slateblue", 0x6a5acd},
    {"slategray", 0x708090}, {"slategrey", 0x708090}, {"snow", 0xfffafa}, {"springgreen", 0x00ff7f},
    {"steelblue", 0x4682b4}, {"tan", 0xd2b48c}, {"teal", 0x008080}, {"thistle", 0xd8bfd8},
    {"tomato", 0xff6347}, {"turquoise", 0x40e0d0}, {"violet", 0xee82ee}, {"wheat", 0xf5deb3},
    {"white", 0xffffff}, {"whitesmoke", 0xf5f5f5}, {"yellow", 0xffff00}, {"yellowgreen", 0x9acd32},
};

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// #rgb, #rgba, #rrggbb or #rrggbbaa (lower case), after the '#'.
bool parse_hex(const std::string &digits, Ground &ground) {
  const size_t n = digits.size();
  if (n != 3 && n != 4 && n != 6 && n != 8) return false;
  unsigned channels[4] = {0, 0, 0, 255};
  const size_t per = n <= 4 ? 1 : 2;
  for (size_t i = 0; i < n / per; i++) {
    unsigned v = 0;
    for (size_t k = 0; k < per; k++) {
      const int d = hex_digit(digits[i * per + k]);
      if (d < 0) return false;
      v = v * 16 + unsigned(d);
    }
    channels[i] = per == 1 ? v * 17 : v;
  }
  ground.colour = channels[0] << 16 | channels[1] << 8 | channels[2];
  ground.alpha = channels[3];
  return true;
}

// One number of rgb(): 0 to 255, or a percentage of 255 (alpha: 0 to 1, or a percentage of
// 1); values beyond the range are clamped, as CSS does.
bool parse_channel(const std::string &text, bool alpha, unsigned &value) {
  if (text.empty()) return false;
  const bool percent = text.back() == '%';
  const std::string number = percent ? text.substr(0, text.size() - 1) : text;
  if (number.empty() || number.find_first_not_of("0123456789.+-") != std::string::npos) return false;
  char *end = nullptr;
  double v = std::strtod(number.c_str(), &end);
  if (*end || !std::isfinite(v)) return false;
  const double full = alpha && !percent ? 1.0 : percent ? 100.0 : 255.0;
  v = std::clamp(v / full, 0.0, 1.0);
  value = unsigned(std::lround(v * 255.0));
  return true;
}

std::string trimmed(const std::string &text) {
  const size_t first = text.find_first_not_of(" \t"), last = text.find_last_not_of(" \t");
  return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

// rgb(...) or rgba(...), after the name and its '(' and before the ')': "R, G, B[, A]" or
// "R G B[ / A]".
bool parse_function(const std::string &inside, Ground &ground) {
  std::vector<std::string> values;
  const size_t slash = inside.find('/');
  const std::string channels = inside.substr(0, slash);
  if (channels.find(',') != std::string::npos) {
    if (slash != std::string::npos) return false;  // commas or a slash, not both
    size_t start = 0;
    for (;;) {
      const size_t comma = channels.find(',', start);
      values.push_back(trimmed(channels.substr(start, comma - start)));
      if (values.back().empty()) return false;
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
  } else {
    std::string word;
    for (char c : channels + " ") {
      if (c == ' ' || c == '\t') {
        if (!word.empty()) values.push_back(word);
        word.clear();
      } else {
        word += c;
      }
    }
    if (slash != std::string::npos) {
      if (values.size() != 3) return false;
      values.push_back(trimmed(inside.substr(slash + 1)));
    }
  }
  if (values.size() != 3 && values.size() != 4) return false;
  unsigned parts[4] = {0, 0, 0, 255};
  for (size_t i = 0; i < values.size(); i++)
    if (!parse_channel(values[i], i == 3, parts[i])) return false;
  ground.colour = parts[0] << 16 | parts[1] << 8 | parts[2];
  ground.alpha = parts[3];
  return true;
}

// x / 255 rounded, for x up to 255 * 255.
inline unsigned div255(unsigned x) {
  x += 128;
  return (x + (x >> 8)) >> 8;
}

}  // namespace

bool parse_colour(const std::string &given, Ground &ground) {
  std::string text;
  for (char c : given) text += char(std::tolower(static_cast<unsigned char>(c)));
  text = trimmed(text);
  if (text.empty()) return false;
  if (text == "transparent") {
    ground = {0x000000, 0};
    return true;
  }
  if (text[0] == '#') return parse_hex(text.substr(1), ground);
  for (const char *name : {"rgba(", "rgb("}) {
    const size_t n = std::strlen(name);
    if (text.compare(0, n, name) == 0 && text.back() == ')') return parse_function(text.substr(n, text.size() - n - 1), ground);
  }
  for (const NamedColour &c : kNamedColours)
    if (text == c.name) {
      ground = {c.rgb, 255};
      return true;
    }
  return false;
}

Object *make_mask(Session &s, Object *o, bool faithful) {
  IPTR header = 0;
  s.IIntuition->GetAttr(DDTA_Header, o, &header);
  const auto *h = reinterpret_cast<const ddtHeader *>(header);
  if (!h) return nullptr;
  Object *mask = s.IIntuition->NewObject(nullptr, "drawing.datatype", DDTA_Faithful, faithful ? TRUE : FALSE, TAG_END);
  if (!mask) return nullptr;
  struct ddtSize size = {DDTM_SETSIZE, h->ddth_XLeft, h->ddth_XRight, h->ddth_YTop, h->ddth_YBot};
  s.IIntuition->IDoMethodA(mask, reinterpret_cast<Msg>(&size));
  // Groups open, and whether each is a filter's content: a filter may read its content's
  // colours (a colour matrix making opacity of them), so they stay, and the filter's
  // result is drawn black instead.
  std::vector<bool> groups;
  size_t filters = 0;
  int masks = 0;  // a mask's records open: they keep their colours, which say how much shows
  for_each_record(s, o, [&](const ddtRecord &r) {
    if (r.ddtr_Polygon) {
      struct ddtPolygon step = *r.ddtr_Polygon;
      s.IIntuition->IDoMethodA(mask, reinterpret_cast<Msg>(&step));
    } else if (r.ddtr_Attr) {
      // Every record as it is (widths, opacities, fill rules, groups cover the same
      // pixels), but colours, which become black wherever there is one, and gradient stops
      // and image pixels, which become black of the same opacity; a mask's records stay as
      // they are.
      struct ddtAttr attr = *r.ddtr_Attr;
      if (attr.ddta_Type == DDTAT_GROUP || attr.ddta_Type == DDTAT_FILTERCONTENT) {
        groups.push_back(attr.ddta_Type == DDTAT_FILTERCONTENT);
        filters += groups.back();
      } else if (attr.ddta_Type == DDTAT_GROUPEND && !groups.empty()) {
        filters -= groups.back();
        groups.pop_back();
      }
      // An image primitive's picture is read by its filter as a mask's records are: as it is.
      if (attr.ddta_Type == DDTAT_MASK || attr.ddta_Type == DDTAT_FILTERIMAGE) masks++;
      if ((attr.ddta_Type == DDTAT_MASKEND || attr.ddta_Type == DDTAT_FILTERIMAGEEND) && masks) masks--;
      if (attr.ddta_Type == DDTAT_FILTER && !filters && masks == 0) {
        attr.ddta_Data2 |= DDTFF_OPACITYONLY;
      } else if (filters || masks) {
        // Inside a filter's content or a mask's records: as it is.
      } else if (attr.ddta_Type == DDTAT_COLOURS) {
        if (attr.ddta_Data != DRAWING_NOCOLOUR) attr.ddta_Data = 0;
        if (attr.ddta_Data2 != DRAWING_NOCOLOUR) attr.ddta_Data2 = 0;
      } else if (attr.ddta_Type == DDTAT_GRADIENTSTOP) {
        attr.ddta_Data2 &= 0xFF000000u;
      } else if (attr.ddta_Type == DDTAT_IMAGEPIXELS) {
        attr.ddta_Data &= 0xFF000000u;  // premultiplied: black is the opacity alone
        attr.ddta_Data2 &= 0xFF000000u;
      }
      s.IIntuition->IDoMethodA(mask, reinterpret_cast<Msg>(&attr));
    }
  });
  return mask;
}

namespace {

// One pixel of the drawing (drawn on white, premultiplied by it: D = C + uncovered per
// channel) put on the ground, from the share of it the drawing leaves uncovered (0 to 255).
// Over a ground G of opacity g: alpha = 255 - U + g U / 255, colour = C + G g U / 255^2.
inline uint32_t on_ground(uint32_t dp, unsigned uncovered, const unsigned groundPremultiplied[3], unsigned g) {
  const unsigned alpha = 255 - uncovered + div255(g * uncovered);
  if (alpha == 0) return 0;
  uint32_t pixel = uint32_t(alpha) << 24;
  for (int c = 0; c < 3; c++) {
    const int shift = 16 - 8 * c;
    const unsigned dc = (dp >> shift) & 0xFF;
    const unsigned covered = dc > uncovered ? dc - uncovered : 0;  // C, premultiplied
    const unsigned premultiplied = covered + div255(groundPremultiplied[c] * uncovered);
    const unsigned value = std::min(255u, (premultiplied * 255 + alpha / 2) / alpha);
    pixel |= uint32_t(value) << shift;
  }
  return pixel;
}

// The rows put on the ground, uncovered(x, y) giving each pixel's uncovered share.
template <class Uncovered>
void put_rows(const uint32_t *drawing, size_t drawingStride, uint32_t *out, size_t outStride, size_t width,
              size_t rows, const Ground &ground, Uncovered uncovered) {
  const unsigned g = ground.alpha;
  const unsigned premultiplied[3] = {div255(((ground.colour >> 16) & 0xFF) * g), div255(((ground.colour >> 8) & 0xFF) * g),
                                     div255((ground.colour & 0xFF) * g)};
  for (size_t y = 0; y < rows; y++) {
    const uint32_t *d = drawing + y * drawingStride;
    uint32_t *o = out + y * outStride;
    for (size_t x = 0; x < width; x++) {
      const unsigned u = uncovered(x, y);
      // Covered whole: the drawing's own colour, opaque.
      o[x] = u == 0 ? (d[x] | 0xFF000000u) : on_ground(d[x], u, premultiplied, g);
    }
  }
}

}  // namespace

void put_on_ground(const uint32_t *drawing, size_t drawingStride, const uint32_t *mask, size_t maskStride,
                   uint32_t *out, size_t outStride, size_t width, size_t rows, const Ground &ground) {
  // The mask is grey: any channel is the uncovered share.
  put_rows(drawing, drawingStride, out, outStride, width, rows, ground,
           [&](size_t x, size_t y) { return unsigned(mask[y * maskStride + x] >> 8) & 0xFF; });
}

void put_on_ground_alpha(uint32_t *drawing, size_t stride, const uint8_t *alpha, size_t alphaStride, size_t width,
                         size_t rows, const Ground &ground) {
  const unsigned g = ground.alpha;
  const unsigned premultiplied[3] = {div255(((ground.colour >> 16) & 0xFF) * g), div255(((ground.colour >> 8) & 0xFF) * g),
                                     div255((ground.colour & 0xFF) * g)};
  // Where nothing covers a pixel it is the ground alone, whatever the drawing holds there.
  const uint32_t bare = on_ground(0, 255, premultiplied, g);
  // Most of a picture is covered whole or not at all: such pixels are taken 16 at a time.
  constexpr size_t kRun = 16;
  for (size_t y = 0; y < rows; y++) {
    uint32_t *d = drawing + y * stride;
    const uint8_t *a = alpha + y * alphaStride;
    size_t x = 0;
    while (x < width) {
      if (x + kRun <= width) {
        uint64_t half[2];
        std::memcpy(half, a + x, sizeof half);
        if ((half[0] & half[1]) == ~uint64_t(0)) {
          for (size_t i = x; i < x + kRun; i++) d[i] |= 0xFF000000u;
          x += kRun;
          continue;
        }
        if ((half[0] | half[1]) == 0) {
          std::fill(d + x, d + x + kRun, bare);
          x += kRun;
          continue;
        }
      }
      const size_t end = std::min(width, x + kRun);
      for (; x < end; x++) {
        const unsigned u = 255u - a[x];
        d[x] = u == 0 ? (d[x] | 0xFF000000u) : on_ground(d[x], u, premultiplied, g);
      }
    }
  }
}
