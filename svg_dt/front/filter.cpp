// Filters into records: the filter's region and its primitives' subregions and lengths
// worked out in the element's user units (or as shares of its bounding box), then mapped
// to drawing units, as the drawing's filter records carry them.
#include "filter.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include "limits.h"
#include "text.h"

namespace front {
namespace {

// Decides whether an element's filter can be built, then writes it as a flat run of attribute
// records. Callers need filter_use first: only when it answers apply does it set the filter that
// filter_records is given. Both find the primitives through the same href walk and count the paint
// inputs the same way, so the limit checked in the first holds for the second. filter_records
// sends the region, floods for FillPaint and StrokePaint, then one head record per primitive with
// its values in pairs behind it. Primitives refer to one another by index, kept in a map from
// result names while the list is walked in document order.
ULONG bits(float v) {
  ULONG b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

// These kinds take an index in the filter's list of primitives. Children of other kinds, such as a
// light or a merge node placed directly in the filter, are passed over and take none. A kind added
// here also needs a case in filter_records, whose default sends a head without a kind.
bool is_primitive(Elem kind) {
  switch (kind) {
    case Elem::feGaussianBlur: case Elem::feOffset: case Elem::feFlood: case Elem::feMerge:
    case Elem::feBlend: case Elem::feComposite: case Elem::feColorMatrix: case Elem::feComponentTransfer:
    case Elem::feMorphology: case Elem::feTile: case Elem::feDropShadow: case Elem::feImage:
    case Elem::feTurbulence: case Elem::feConvolveMatrix: case Elem::feDiffuseLighting:
    case Elem::feSpecularLighting: case Elem::feDisplacementMap:
      return true;
    default: return false;
  }
}

// The filter that an href names, if it is one.
uint32_t href_filter(const Document &doc, uint32_t f) {
  // An href to something other than a filter ends the chain, just as a missing one does.
  const uint32_t next = doc.reference(trim(doc.attr(f, Name::href)));
  return next != kNone && doc.nodes[next].kind == Elem::filter ? next : kNone;
}

// An attribute of the filter, or of the first filter along its href chain that has it.
std::string_view chain_attr(const Document &doc, uint32_t f, Name name) {
  // The hop limit ends the walk when hrefs form a loop. Having the attribute is enough to stop
  // here, even if its value turns out unreadable; the caller's fallback then applies, not the
  // value of a filter further along.
  for (int hops = 0; f != kNone && hops < limits::kHrefChain; hops++, f = href_filter(doc, f))
    if (doc.has(f, name)) return doc.attr(f, name);
  return {};
}

bool has_primitives(const Document &doc, uint32_t f) {
  for (uint32_t c = doc.nodes[f].first_child; c != kNone; c = doc.nodes[c].next_sibling)
    if (is_primitive(doc.nodes[c].kind)) return true;
  return false;
}

// The filter whose primitives count: the first along the href chain that has any.
uint32_t primitives_of(const Document &doc, uint32_t f) {
  // The primitives come whole from one filter: a filter with a single primitive of its own takes
  // nothing from the filters it refers to, though chain_attr may still take attributes from them.
  for (int hops = 0; f != kNone && hops < limits::kHrefChain; hops++, f = href_filter(doc, f))
    if (has_primitives(doc, f)) return f;
  return kNone;
}

// Direct children in document order. The position in this list, plus the number of paint floods
// before it, is the index by which later primitives name a result, so the order must be kept.
std::vector<uint32_t> primitives(const Document &doc, uint32_t owner) {
  std::vector<uint32_t> out;
  for (uint32_t c = doc.nodes[owner].first_child; c != kNone; c = doc.nodes[c].next_sibling)
    if (is_primitive(doc.nodes[c].kind)) out.push_back(c);
  return out;
}

// Numbers separated by spaces or commas; false when something else is there.
bool numbers(std::string_view text, std::vector<double> &out) {
  // On failure the numbers read before the bad one stay in out, so callers have to test the return
  // value and not just the size.
  out.clear();
  Scanner scan(text);
  scan.skip_space();
  while (!scan.at_end()) {
    double v;
    if (!scan.number(v)) return false;
    out.push_back(v);
    scan.skip_separator();
  }
  return true;
}

// The fallback stands in both for an absent attribute and for one that does not read as a number.
double number_or(const Document &doc, uint32_t e, Name name, double fallback) {
  double v;
  return parse_number(doc.attr(e, name), v) ? v : fallback;
}

// One or two numbers (the second defaults to the first); false when absent or unreadable.
bool number_pair(const Document &doc, uint32_t e, Name name, double &x, double &y) {
  std::vector<double> v;
  // "3" gives 3 and 3, "3 5" gives 3 and 5, and "1 2 3" is refused. On refusal x and y are left as
  // they were, so callers set them before or after as their attribute's rule asks.
  if (!numbers(doc.attr(e, name), v) || v.empty() || v.size() > 2) return false;
  x = v[0];
  y = v.size() == 2 ? v[1] : v[0];
  return true;
}

// BackgroundImage and BackgroundAlpha are what the drawing has drawn under the filter's
// region before it (enable-background is not read); FillPaint and StrokePaint are the
// element's fill or stroke over the whole region, built for paints of one colour (a gradient
// or a pattern there is not).
bool solid(const Paint &p) { return p.kind != Paint::server; }
bool supported_input(std::string_view in, const Style &style) {
  return (in != "FillPaint" || solid(style.fill)) && (in != "StrokePaint" || solid(style.stroke));
}

// The inputs a primitive reads by name: in, in2, and its merge nodes' in.
template <class Fn> void for_each_input(const Document &doc, uint32_t p, Fn fn) {
  // in2 is handed over for every kind of primitive, also those that take no second input.
  // filter_use and paints_read share this walk, so they agree on which names count.
  fn(trim(doc.attr(p, Name::in)));
  fn(trim(doc.attr(p, Name::in2)));
  if (doc.nodes[p].kind == Elem::feMerge)
    for (uint32_t c = doc.nodes[p].first_child; c != kNone; c = doc.nodes[c].next_sibling)
      if (doc.nodes[c].kind == Elem::feMergeNode) fn(trim(doc.attr(c, Name::in)));
}

// Which of FillPaint (bit 0) and StrokePaint (bit 1) the primitives read.
unsigned paints_read(const Document &doc, const std::vector<uint32_t> &list) {
  // The result is used as a count too: (read & 1) + (read >> 1) is the number of floods to add, so
  // 3 means two floods and 2 means one.
  unsigned read = 0;
  for (uint32_t p : list)
    for_each_input(doc, p, [&](std::string_view in) { read |= (in == "FillPaint" ? 1u : 0u) | (in == "StrokePaint" ? 2u : 0u); });
  return read;
}

// An unknown mode still returns a usable value; known is what tells filter_use to refuse the
// filter. An absent mode is normal and counts as known.
ULONG blend_mode(std::string_view mode, bool &known) {
  known = true;
  if (mode.empty() || mode == "normal") return DDTFB_NORMAL;
  if (mode == "multiply") return DDTFB_MULTIPLY;
  if (mode == "screen") return DDTFB_SCREEN;
  if (mode == "darken") return DDTFB_DARKEN;
  if (mode == "lighten") return DDTFB_LIGHTEN;
  known = false;
  return DDTFB_NORMAL;
}

// An unknown or absent operator falls back to over without a word, where blend_mode reports it.
ULONG composite_operator(std::string_view op) {
  if (op == "in") return DDTFC_IN;
  if (op == "out") return DDTFC_OUT;
  if (op == "atop") return DDTFC_ATOP;
  if (op == "xor") return DDTFC_XOR;
  if (op == "arithmetic") return DDTFC_ARITHMETIC;
  return DDTFC_OVER;
}

// The 4x5 matrix of an feColorMatrix, whatever its type.
void colour_matrix(const Document &doc, uint32_t e, std::vector<float> &out) {
  const std::string_view type = trim(doc.attr(e, Name::type));
  std::vector<double> v;
  const bool read = numbers(doc.attr(e, Name::values), v);
  // Row by row: red, green, blue and alpha out, each from red, green, blue, alpha and a constant.
  // This identity stays in force when the type is none of the named ones and the values are
  // unreadable or not exactly 20.
  double m[20] = {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};
  if (type == "saturate") {
    // A missing or malformed value counts as 1, which gives the identity: 0.213 + 0.787 = 1 on the
    // diagonal and 0.715 - 0.715 = 0 beside it. With 0 the three colour rows are equal, which
    // gives grey.
    const double s = read && v.size() == 1 ? v[0] : 1;
    const double r[20] = {0.213 + 0.787 * s, 0.715 - 0.715 * s, 0.072 - 0.072 * s, 0, 0,
                          0.213 - 0.213 * s, 0.715 + 0.285 * s, 0.072 - 0.072 * s, 0, 0,
                          0.213 - 0.213 * s, 0.715 - 0.715 * s, 0.072 + 0.928 * s, 0, 0,
                          0, 0, 0, 1, 0};
    std::copy(r, r + 20, m);
  } else if (type == "hueRotate") {
    // Degrees to radians. Without one readable value the angle is 0, so c = 1 and s = 0 and the
    // matrix comes out as the identity.
    const double a = (read && v.size() == 1 ? v[0] : 0) * std::numbers::pi / 180;
    const double c = std::cos(a), s = std::sin(a);
    const double r[20] = {0.213 + c * 0.787 - s * 0.213, 0.715 - c * 0.715 - s * 0.715, 0.072 - c * 0.072 + s * 0.928, 0, 0,
                          0.213 - c * 0.213 + s * 0.143, 0.715 + c * 0.285 + s * 0.140, 0.072 - c * 0.072 - s * 0.283, 0, 0,
                          0.213 - c * 0.213 - s * 0.787, 0.715 - c * 0.715 + s * 0.715, 0.072 + c * 0.928 + s * 0.072, 0, 0,
                          0, 0, 0, 1, 0};
    std::copy(r, r + 20, m);
  } else if (type == "luminanceToAlpha") {
    // The values attribute plays no part here: colour becomes 0 and alpha the weighted sum of red,
    // green and blue.
    const double r[20] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.2125, 0.7154, 0.0721, 0, 0};
    std::copy(r, r + 20, m);
  } else if (read && v.size() == 20) {
    std::copy(v.begin(), v.end(), m);
  }
  // Appended behind the four subregion values already in out, so this primitive ends with 24
  // values.
  for (double x : m) out.push_back(static_cast<float>(x));
}

// An feComponentTransfer's four functions: for R, G, B and A, the last feFunc of each.
void transfer_functions(const Document &doc, uint32_t e, std::vector<float> &out) {
  // A later feFunc for the same channel overwrites an earlier one; a channel left at kNone gets
  // the identity below.
  uint32_t funcs[4] = {kNone, kNone, kNone, kNone};
  for (uint32_t c = doc.nodes[e].first_child; c != kNone; c = doc.nodes[c].next_sibling) {
    const Elem k = doc.nodes[c].kind;
    if (k == Elem::feFuncR) funcs[0] = c;
    if (k == Elem::feFuncG) funcs[1] = c;
    if (k == Elem::feFuncB) funcs[2] = c;
    if (k == Elem::feFuncA) funcs[3] = c;
  }
  // Each function is sent as its kind, the count of its numbers, then the numbers, so a reader can
  // step from one channel to the next. A table of "0 1" becomes DDTFT_TABLE, 2, 0, 1.
  for (uint32_t f : funcs) {
    const std::string_view type = f == kNone ? std::string_view() : trim(doc.attr(f, Name::type));
    std::vector<double> table;
    if (type == "table" || type == "discrete") {
      // An unreadable or overlong table makes the channel an identity with count 0. With at most
      // 4096 entries, four channels take 4 * 4098 values, 16396 with the subregion, which fits the
      // 16 bits the head record has for the count.
      if (!numbers(doc.attr(f, Name::tableValues), table) || table.size() > 4096) table.clear();
      out.push_back(static_cast<float>(table.empty() ? DDTFT_IDENTITY : type == "table" ? DDTFT_TABLE : DDTFT_DISCRETE));
      out.push_back(static_cast<float>(table.size()));
      for (double t : table) out.push_back(static_cast<float>(t));
    } else if (type == "linear") {
      out.insert(out.end(), {float(DDTFT_LINEAR), 2, float(number_or(doc, f, Name::slope, 1)),
                             float(number_or(doc, f, Name::intercept, 0))});
    } else if (type == "gamma") {
      out.insert(out.end(), {float(DDTFT_GAMMA), 3, float(number_or(doc, f, Name::amplitude, 1)),
                             float(number_or(doc, f, Name::exponent, 1)), float(number_or(doc, f, Name::offset, 0))});
    } else {
      out.insert(out.end(), {float(DDTFT_IDENTITY), 0});
    }
  }
}

// An feConvolveMatrix read: false when it is in error (an order, kernel, divisor or
// target that makes no matrix).
struct ConvolveMatrix {
  int columns = 3, rows = 3, tx = 0, ty = 0;
  // unit_x and unit_y stay 0 when no usable kernelUnitLength is given.
  double divisor = 1, bias = 0, unit_x = 0, unit_y = 0;
  bool preserve_alpha = false;
  ULONG edge = DDTFE_DUPLICATE;
  std::vector<float> kernel;
};

bool convolve_matrix(const Document &doc, uint32_t e, ConvolveMatrix &c) {
  if (doc.has(e, Name::order)) {
    double x, y;
    // The comparisons are written inside a negation so that a value that is not a number is
    // refused too. An order has to be whole and from 1 to 64 each way.
    if (!number_pair(doc, e, Name::order, x, y) || !(x >= 1 && y >= 1 && x <= 64 && y <= 64) || x != std::floor(x) ||
        y != std::floor(y))
      return false;
    c.columns = int(x), c.rows = int(y);
  }
  // The kernel must have exactly one number per cell: an order of "3 2" is three columns and two
  // rows, and needs 6.
  std::vector<double> kernel;
  if (!numbers(doc.attr(e, Name::kernelMatrix), kernel) || kernel.size() != size_t(c.columns) * size_t(c.rows))
    return false;
  double sum = 0;
  for (double k : kernel) {
    c.kernel.push_back(static_cast<float>(k));
    sum += k;
  }
  // The default divisor is the kernel's sum, or 1 when that is 0, as for an edge kernel of 4 in
  // the middle and four -1 around it. A divisor written as 0 is an error instead, caught below.
  c.divisor = sum != 0 ? sum : 1;
  if (doc.has(e, Name::divisor) && (!parse_number(doc.attr(e, Name::divisor), c.divisor) || c.divisor == 0))
    return false;
  c.bias = number_or(doc, e, Name::bias, 0);
  // The target defaults to the middle cell, rounding down from index arithmetic: 3 columns give 1,
  // 4 give 2. It counts from 0, so a target equal to the order is already outside and refused.
  c.tx = c.columns / 2, c.ty = c.rows / 2;
  for (auto [name, at, most] : {std::tuple{Name::targetX, &c.tx, c.columns}, std::tuple{Name::targetY, &c.ty, c.rows}}) {
    if (!doc.has(e, name)) continue;
    double t;
    if (!parse_number(doc.attr(e, name), t) || !(t >= 0 && t < most) || t != std::floor(t)) return false;
    *at = int(t);
  }
  // An unknown edge mode is taken as duplicate and does not put the matrix in error.
  const std::string_view edge = trim(doc.attr(e, Name::edgeMode));
  c.edge = edge == "wrap" ? DDTFE_WRAP : edge == "none" ? DDTFE_NONE : DDTFE_DUPLICATE;
  c.preserve_alpha = trim(doc.attr(e, Name::preserveAlpha)) == "true";
  double ux, uy;
  // Both lengths must be above zero to count; otherwise the pair is ignored and the matrix stays
  // valid.
  if (number_pair(doc, e, Name::kernelUnitLength, ux, uy) && ux > 0 && uy > 0) c.unit_x = ux, c.unit_y = uy;
  return std::isfinite(c.divisor) && std::isfinite(c.bias);
}

// A channel selector's channel: R, G, B or A (the default).
ULONG channel(std::string_view name) { return name == "R" ? 0 : name == "G" ? 1 : name == "B" ? 2 : 3; }

// The light of a lighting primitive: its first light child, if any.
uint32_t light_of(const Document &doc, uint32_t e) {
  for (uint32_t c = doc.nodes[e].first_child; c != kNone; c = doc.nodes[c].next_sibling) {
    const Elem k = doc.nodes[c].kind;
    if (k == Elem::feDistantLight || k == Elem::fePointLight || k == Elem::feSpotLight) return c;
  }
  return kNone;
}

// A rectangle of user units to drawing units: the box around its mapped corners.
Box to_drawing(const Matrix &m, double x, double y, double w, double h) {
  // All four corners are needed because the transform may turn or skew. A 10 by 10 square at the
  // origin turned by 45 degrees maps to a box from about -7.07 to 7.07 in x and 0 to 14.14 in y.
  // The minimum and maximum also put the corners in order when the transform mirrors.
  const Point p[4] = {apply(m, {x, y}), apply(m, {x + w, y}), apply(m, {x, y + h}), apply(m, {x + w, y + h})};
  Box b{p[0].x, p[0].y, p[0].x, p[0].y};
  for (const Point &q : p) {
    b.x0 = std::min(b.x0, q.x), b.y0 = std::min(b.y0, q.y);
    b.x1 = std::max(b.x1, q.x), b.y1 = std::max(b.y1, q.y);
  }
  return b;
}

// Lengths along x and y of user units in drawing units, as a transform carries them.
Point distance(const Matrix &m, double dx, double dy) { return {m.a * dx + m.c * dy, m.b * dx + m.d * dy}; }

}  // namespace

// what is set only with unbuilt, and filter only with apply; for the other answers both stay
// untouched.
FilterUse filter_use(const Document &doc, const Style &style, uint32_t &filter, std::string &what) {
  if (!style.filter) return FilterUse::none;
  uint32_t f = kNone;
  if (!url_reference(doc, style.filter_value, f)) {
    what = "filter function";
    return FilterUse::unbuilt;
  }
  // A filter that names nothing, or no filter, is ignored.
  if (f == kNone || doc.nodes[f].kind != Elem::filter) return FilterUse::none;
  const uint32_t owner = primitives_of(doc, f);
  // A filter that exists but has no primitives along its chain hides the element, unlike a
  // reference to no filter, which leaves it drawn unfiltered.
  if (owner == kNone) return FilterUse::hide;
  const std::vector<uint32_t> list = primitives(doc, owner);
  const unsigned paints = paints_read(doc, list);
  // Paint floods are sent as primitives of their own, so they use up the limit: with both paints
  // read, the filter itself may have two fewer.
  if (list.size() + (paints & 1) + (paints >> 1) > DDTF_MAXPRIMITIVES) {
    what = "filter of too many primitives";
    return FilterUse::unbuilt;
  }
  for (uint32_t p : list) {
    const Elem k = doc.nodes[p].kind;
    bool inputs = true;
    for_each_input(doc, p, [&](std::string_view in) { inputs = inputs && supported_input(in, style); });
    bool mode_known = true;
    if (k == Elem::feBlend) blend_mode(trim(doc.attr(p, Name::mode)), mode_known);
    if (!inputs || !mode_known) {
      what = "<" + std::string(element_name(k)) + ">";
      if (!inputs) what += " input";
      if (!mode_known) what += " mode";
      return FilterUse::unbuilt;
    }
  }
  // The filter referred to is handed on, not the owner of the primitives, since its own region
  // attributes come first along the chain.
  filter = f;
  return FilterUse::apply;
}

// For callers without pictures. The empty FilterPicture makes the other overload skip the content
// of feImage, the one source of step records, so taking just the attr of each record loses
// nothing.
bool filter_records(const Document &doc, uint32_t filter, const Matrix &m, const Box &bbox, bool has_bbox,
                    const Viewport &vp, std::vector<ddtAttr> &out, const Style *element) {
  std::vector<Record> records;
  const bool made = filter_records(doc, filter, m, bbox, has_bbox, vp, FilterPicture(), records, element);
  out.clear();
  for (const Record &r : records) out.push_back(r.attr);  // without pictures, attributes alone
  return made;
}

// Returns false with out empty: both refusals come before the first push. The filter must be one
// for which filter_use answered apply, as its owner of primitives is looked up again here without
// a check. bbox is in the element's user units, and m maps those to drawing units.
bool filter_records(const Document &doc, uint32_t filter, const Matrix &m, const Box &bbox, bool has_bbox,
                    const Viewport &vp, const FilterPicture &picture, std::vector<Record> &out, const Style *element) {
  out.clear();
  auto push = [&](const ddtAttr &a) { out.push_back({false, a, {}}); };
  // The two defaults differ: without a readable word the region is in shares of the bounding box,
  // and the primitives are in user units.
  const bool bbox_units = chain_attr(doc, filter, Name::filterUnits) != "userSpaceOnUse";
  const bool bbox_primitives = chain_attr(doc, filter, Name::primitiveUnits) == "objectBoundingBox";
  const double bw = bbox.x1 - bbox.x0, bh = bbox.y1 - bbox.y0;
  // Shares need a box with extent both ways, so a horizontal line fails here unless both units are
  // user space. The divisions by bw and bh for turbulence below rely on this check.
  if ((bbox_units || bbox_primitives) && !(has_bbox && bw > 0 && bh > 0)) return false;
  // A coordinate or length of the region or a subregion: a share of the bounding box, or
  // user units (percentages of the viewport).
  auto coordinate = [&](std::string_view text, bool shares, bool along_x, bool is_length, double fallback) {
    Length l;
    if (!parse_length(text, l)) return fallback;
    if (!shares) return user_units(l, along_x ? vp.width : vp.height);
    // With a box starting at 50 and 200 wide, an x of "10%" or "0.1" becomes 0.1 * 200 + 50 = 70,
    // while the same width becomes 20, as a length has no origin to add.
    const double share = l.unit == Length::percent ? l.value / 100 : l.value;
    return share * (along_x ? bw : bh) + (is_length ? 0 : along_x ? bbox.x0 : bbox.y0);
  };
  // The default region reaches a tenth beyond the box on each side: a box from 50, 200 wide, gives
  // x = 30 and width = 240, so it ends at 270.
  const double fx = coordinate(chain_attr(doc, filter, Name::x), bbox_units, true, false,
                               bbox_units ? bbox.x0 - 0.1 * bw : -0.1 * vp.width);
  const double fy = coordinate(chain_attr(doc, filter, Name::y), bbox_units, false, false,
                               bbox_units ? bbox.y0 - 0.1 * bh : -0.1 * vp.height);
  const double fw = coordinate(chain_attr(doc, filter, Name::width), bbox_units, true, true,
                               bbox_units ? 1.2 * bw : 1.2 * vp.width);
  const double fh = coordinate(chain_attr(doc, filter, Name::height), bbox_units, false, true,
                               bbox_units ? 1.2 * bh : 1.2 * vp.height);
  if (!(fw > 0 && fh > 0)) return false;
  const Box region = to_drawing(m, fx, fy, fw, fh);
  auto value_pair = [&](double a, double b) {
    // The record's fields are integers, so the floats travel as their bit patterns; a plain
    // conversion would lose the fractions.
    push({DDTM_ADDATTR, DDTAT_FILTERVALUE, bits(static_cast<float>(a)), bits(static_cast<float>(b))});
  };
  const std::vector<uint32_t> list = primitives(doc, primitives_of(doc, filter));
  const unsigned paints = paints_read(doc, list);
  const ULONG floods = (paints & 1) + (paints >> 1);
  // The count covers the paint floods as well as the filter's own primitives, and has to match the
  // number of primitive heads that follow.
  push({DDTM_ADDATTR, DDTAT_FILTER, ULONG(list.size()) + floods, 0});
  value_pair(region.x0, region.y0);
  value_pair(region.x1, region.y1);
  // FillPaint and StrokePaint: floods of the element's paint over the whole region, as
  // primitives of their own before the filter's.
  std::unordered_map<std::string_view, ULONG> results;
  ULONG first = 0;  // the index of the filter's first primitive
  // Fill goes before stroke. With both read, FillPaint is result 0, StrokePaint result 1, and the
  // filter's own first primitive result 2.
  for (const unsigned bit : {1u, 2u}) {
    if (!(paints & bit)) continue;
    // Stays fully clear when no element is given or its paint is not a colour, so the flood is
    // still sent and the indices hold.
    float rgba[4] = {0, 0, 0, 0};
    if (element) {
      const Paint &paint = bit == 1 ? element->fill : element->stroke;
      const float opacity = bit == 1 ? element->fill_opacity : element->stroke_opacity;
      const uint32_t rgb = paint.kind == Paint::current_colour ? element->color : paint.rgb;
      if (paint.kind == Paint::colour || paint.kind == Paint::current_colour)
        rgba[0] = float((rgb >> 16) & 0xff) / 255, rgba[1] = float((rgb >> 8) & 0xff) / 255,
        rgba[2] = float(rgb & 0xff) / 255, rgba[3] = std::clamp(paint.alpha * opacity, 0.0f, 1.0f);
    }
    // The count of 8 is four region values and four colour values, the four pairs pushed below.
    push({DDTM_ADDATTR, DDTAT_FILTERPRIMITIVE, DDTFK_FLOOD, ULONG{DDTFI_SOURCE} | 8u << 16});
    value_pair(region.x0, region.y0);
    value_pair(region.x1, region.y1);
    value_pair(rgba[0], rgba[1]);
    value_pair(rgba[2], rgba[3]);
    results[bit == 1 ? "FillPaint" : "StrokePaint"] = ULONG(DDTFI_RESULT + first++);
  }
  // Lengths of the primitives (deviations, offsets, radii) in user units.
  const double ux = bbox_primitives ? bw : 1, uy = bbox_primitives ? bh : 1;
  // The input lambda reads this by reference, and the loop sets it for each primitive. With a
  // flood sent ahead, "previous" for the filter's first primitive would mean that flood, so the
  // source is sent; from the second primitive on, "previous" is right again.
  bool previous_is_flood = true;
  auto input = [&](std::string_view name) -> ULONG {
    name = trim(name);
    // The standard names are tested before the map, so a primitive whose result is called
    // SourceGraphic cannot take that name over.
    if (name == "SourceGraphic") return DDTFI_SOURCE;
    if (name == "SourceAlpha") return DDTFI_SOURCEALPHA;
    if (name == "BackgroundImage") return DDTFI_BACKGROUNDIMAGE;
    if (name == "BackgroundAlpha") return DDTFI_BACKGROUNDALPHA;
    const auto it = results.find(name);
    if (it != results.end()) return it->second;
    // A result of no primitive before: the previous, which for the filter's first is what
    // was drawn (the floods before it are not the filter's own).
    return first && previous_is_flood ? ULONG{DDTFI_SOURCE} : ULONG{DDTFI_PREVIOUS};
  };
  for (size_t i = 0; i < list.size(); i++) {
    previous_is_flood = i == 0;
    const uint32_t p = list[i];
    const Elem kind = doc.nodes[p].kind;
    const Style style = style_at(doc, p);
    ULONG head = style.linear_filters ? ULONG{DDTFF_LINEARRGB} : 0;
    // Inputs are resolved before this primitive's own result is entered at the end of the loop, so
    // a primitive naming its own result gets an earlier one of that name, or the previous.
    ULONG in = input(doc.attr(p, Name::in)), in2 = 0;
    std::vector<float> v;
    // Missing values fall back to the filter's region in user units, which coordinate returns as
    // they are, whatever the primitive units.
    const double sx = coordinate(doc.attr(p, Name::x), bbox_primitives, true, false, fx);
    const double sy = coordinate(doc.attr(p, Name::y), bbox_primitives, false, false, fy);
    const double sw = coordinate(doc.attr(p, Name::width), bbox_primitives, true, true, fw);
    const double sh = coordinate(doc.attr(p, Name::height), bbox_primitives, false, true, fh);
    // A subregion without extent is sent as an empty box at the region's corner. The primitive is
    // not dropped, since that would shift the indices of those after it.
    const Box sub = sw > 0 && sh > 0 ? to_drawing(m, sx, sy, sw, sh) : Box{region.x0, region.y0, region.x0, region.y0};
    v.insert(v.end(), {float(sub.x0), float(sub.y0), float(sub.x1), float(sub.y1)});
    auto lengths = [&](double x, double y) {
      // Sizes lose their sign here, while offsets below keep theirs: under a scale of -2 and 3,
      // the pair 5 and 4 gives lengths 10 and 12 but offsets -10 and 12.
      const Point d = distance(m, x * ux, y * uy);
      v.push_back(static_cast<float>(std::fabs(d.x)));
      v.push_back(static_cast<float>(std::fabs(d.y)));
    };
    auto offsets = [&](double x, double y) {
      const Point d = distance(m, x * ux, y * uy);
      v.push_back(static_cast<float>(d.x));
      v.push_back(static_cast<float>(d.y));
    };
    auto flood = [&]() {
      // The colour comes from the style of the primitive itself, not of the filtered element;
      // currentColor takes that style's color.
      const uint32_t rgb = style.flood_color.current ? style.color : style.flood_color.rgb;
      v.insert(v.end(), {float((rgb >> 16) & 0xff) / 255, float((rgb >> 8) & 0xff) / 255, float(rgb & 0xff) / 255,
                         style.flood_color.alpha * style.flood_opacity});
    };
    switch (kind) {
      case Elem::feGaussianBlur: {
        double x = 0, y = 0;
        // One bad or negative number clears both deviations: "-1 3" blurs neither way.
        if (!number_pair(doc, p, Name::stdDeviation, x, y) || x < 0 || y < 0) x = y = 0;
        head |= DDTFK_BLUR;
        lengths(x, y);
        break;
      }
      case Elem::feOffset:
        head |= DDTFK_OFFSET;
        offsets(number_or(doc, p, Name::dx, 0), number_or(doc, p, Name::dy, 0));
        break;
      case Elem::feFlood:
        head |= DDTFK_FLOOD;
        flood();
        break;
      case Elem::feMerge:
        head |= DDTFK_MERGE;
        // Each node adds its input code as a value, in document order; a node without a known name
        // gets the previous result.
        for (uint32_t c = doc.nodes[p].first_child; c != kNone; c = doc.nodes[c].next_sibling)
          if (doc.nodes[c].kind == Elem::feMergeNode) v.push_back(static_cast<float>(input(doc.attr(c, Name::in))));
        break;
      case Elem::feBlend: {
        bool known;
        // filter_use has refused unknown modes already, so known is not looked at. The mode sits
        // above the kind, from bit 8.
        head |= DDTFK_BLEND | blend_mode(trim(doc.attr(p, Name::mode)), known) << 8;
        in2 = input(doc.attr(p, Name::in2));
        break;
      }
      case Elem::feComposite: {
        const ULONG op = composite_operator(trim(doc.attr(p, Name::operator_)));
        head |= DDTFK_COMPOSITE | op << 8;
        in2 = input(doc.attr(p, Name::in2));
        if (op == DDTFC_ARITHMETIC)
          for (Name k : {Name::k1, Name::k2, Name::k3, Name::k4}) v.push_back(static_cast<float>(number_or(doc, p, k, 0)));
        break;
      }
      case Elem::feColorMatrix:
        head |= DDTFK_COLORMATRIX;
        colour_matrix(doc, p, v);
        break;
      case Elem::feComponentTransfer:
        head |= DDTFK_TRANSFER;
        transfer_functions(doc, p, v);
        break;
      case Elem::feMorphology: {
        double x = 0, y = 0;
        if (!number_pair(doc, p, Name::radius, x, y)) x = y = 0;
        head |= DDTFK_MORPHOLOGY | (trim(doc.attr(p, Name::operator_)) == "dilate" ? 1u : 0u) << 8;
        // Negative radii are cut to 0 one axis at a time, so "-1 3" gives 0 and 3, unlike the
        // blur.
        lengths(std::max(x, 0.0), std::max(y, 0.0));
        break;
      }
      case Elem::feTile: head |= DDTFK_TILE; break;
      case Elem::feImage: head |= DDTFK_IMAGE; break;
      case Elem::feConvolveMatrix: {
        ConvolveMatrix c;
        if (!convolve_matrix(doc, p, c)) {
          head |= DDTFK_FLOOD;  // a matrix in error gives a clear result: a clear flood
          v.insert(v.end(), {0, 0, 0, 0});
          break;
        }
        head |= DDTFK_CONVOLVE | c.edge << 8;
        // The kernel comes last, and its size follows from columns and rows: a 3 by 3 matrix has 4
        // subregion values, 7 here, 2 unit lengths and 9 cells, 22 in all.
        v.insert(v.end(), {float(c.columns), float(c.rows), float(c.tx), float(c.ty), float(c.divisor), float(c.bias),
                           c.preserve_alpha ? 1.0f : 0.0f});
        lengths(c.unit_x, c.unit_y);
        v.insert(v.end(), c.kernel.begin(), c.kernel.end());
        break;
      }
      case Elem::feDropShadow: {
        double x = 2, y = 2;
        // An absent deviation keeps the default of 2, but one that is present and unusable becomes
        // 0.
        if (doc.has(p, Name::stdDeviation) && (!number_pair(doc, p, Name::stdDeviation, x, y) || x < 0 || y < 0)) x = y = 0;
        head |= DDTFK_DROPSHADOW;
        offsets(number_or(doc, p, Name::dx, 2), number_or(doc, p, Name::dy, 2));
        lengths(x, y);
        flood();
        break;
      }
      case Elem::feDiffuseLighting:
      case Elem::feSpecularLighting: {
        const uint32_t light = light_of(doc, p);
        if (light == kNone) {  // lit by nothing: clear
          head |= DDTFK_FLOOD;
          v.insert(v.end(), {0, 0, 0, 0});
          break;
        }
        const bool specular = kind == Elem::feSpecularLighting;
        head |= specular ? DDTFK_SPECULAR : DDTFK_DIFFUSE;
        const uint32_t rgb = style.lighting_color.current ? style.color : style.lighting_color.rgb;
        // Diffuse light sends 0 in the exponent's place so that the values after it sit at the
        // same positions for both kinds. The clamp applies to the primitive's exponent, not to the
        // spot light's own one below.
        v.insert(v.end(), {float(number_or(doc, p, Name::surfaceScale, 1)),
                           float(number_or(doc, p, specular ? Name::specularConstant : Name::diffuseConstant, 1)),
                           specular ? float(std::clamp(number_or(doc, p, Name::specularExponent, 1), 1.0, 128.0)) : 0.0f,
                           float((rgb >> 16) & 0xff) / 255, float((rgb >> 8) & 0xff) / 255, float(rgb & 0xff) / 255});
        double kx = 0, ky = 0;
        if (!number_pair(doc, p, Name::kernelUnitLength, kx, ky) || !(kx > 0 && ky > 0)) kx = ky = 0;
        lengths(kx, ky);
        // Positions in primitive units to drawing units; heights scale as lengths do, by
        // the root of the mean of the squared scales.
        auto position = [&](Name nx, Name ny, Name nz) {
          const double x = number_or(doc, light, nx, 0), y = number_or(doc, light, ny, 0);
          const Point q = apply(m, bbox_primitives ? Point{bbox.x0 + x * bw, bbox.y0 + y * bh} : Point{x, y});
          // A box of 30 by 40 gives sqrt((900 + 1600) / 2), about 35.4, per unit of z. The
          // transform's factor is 2 for an even scale by 2, and 1 for a pure turn.
          const double z_units = bbox_primitives ? std::sqrt((bw * bw + bh * bh) / 2) : 1;
          const double z_scale = std::sqrt((m.a * m.a + m.b * m.b + m.c * m.c + m.d * m.d) / 2);
          v.insert(v.end(), {float(q.x), float(q.y), float(number_or(doc, light, nz, 0) * z_units * z_scale)});
        };
        switch (doc.nodes[light].kind) {
          case Elem::feDistantLight:
            head |= DDTFL_DISTANT << 8;
            // Angles are sent as written; the transform is not applied to them.
            v.insert(v.end(), {float(number_or(doc, light, Name::azimuth, 0)),
                               float(number_or(doc, light, Name::elevation, 0))});
            break;
          case Elem::fePointLight:
            head |= DDTFL_POINT << 8;
            position(Name::x, Name::y, Name::z);
            break;
          // light_of returns one of three kinds, so what is left here is the spot light: its
          // position, the point it aims at, then its exponent and cone angle.
          default:
            head |= DDTFL_SPOT << 8;
            position(Name::x, Name::y, Name::z);
            position(Name::pointsAtX, Name::pointsAtY, Name::pointsAtZ);
            v.insert(v.end(), {float(number_or(doc, light, Name::specularExponent, 1)),
                               float(number_or(doc, light, Name::limitingConeAngle, 90))});
            break;
        }
        break;
      }
      case Elem::feTurbulence: {
        head |= DDTFK_TURBULENCE | (trim(doc.attr(p, Name::type)) == "fractalNoise" ? 1u : 0u) << 8;
        // The noise's own units: user units, or shares of the bounding box.
        const Matrix own = bbox_primitives ? m * Matrix{bw, 0, 0, bh, bbox.x0, bbox.y0} : m;
        v.insert(v.end(), {float(own.a), float(own.b), float(own.c), float(own.d), float(own.e), float(own.f)});
        double bx = 0, by = 0;
        if (!number_pair(doc, p, Name::baseFrequency, bx, by) || bx < 0 || by < 0) bx = by = 0;
        // Octaves are cut towards zero and then clamped: 2.9 gives 2 and -3 gives 0.
        const double octaves = std::trunc(number_or(doc, p, Name::numOctaves, 1));
        v.insert(v.end(), {float(bx), float(by), float(std::clamp(octaves, 0.0, 1000.0)),
                           float(std::trunc(number_or(doc, p, Name::seed, 0))),
                           trim(doc.attr(p, Name::stitchTiles)) == "stitch" ? 1.0f : 0.0f});
        // The subregion once more, this time in the noise's own units and not mapped to the
        // drawing: with a box from 50, 200 wide, an x of 70 is sent as 0.1.
        if (bbox_primitives)
          v.insert(v.end(), {float((sx - bbox.x0) / bw), float((sy - bbox.y0) / bh), float(sw / bw), float(sh / bh)});
        else
          v.insert(v.end(), {float(sx), float(sy), float(sw), float(sh)});
        break;
      }
      case Elem::feDisplacementMap:
        // Two channels share the space above the kind, x in the lower four bits and y in the next:
        // R for x and G for y give 0x10, shifted to 0x1000.
        head |= DDTFK_DISPLACE | (channel(trim(doc.attr(p, Name::xChannelSelector))) |
                                  channel(trim(doc.attr(p, Name::yChannelSelector))) << 4) << 8;
        in2 = input(doc.attr(p, Name::in2));
        {
          const double scale = number_or(doc, p, Name::scale, 0);
          offsets(scale, scale);
        }
        break;
      default: break;  // filter_use let nothing else through
    }
    // A single value that is infinite or not a number becomes 0, and the rest of the primitive is
    // still sent.
    for (float &x : v)
      if (!std::isfinite(x)) x = 0;
    // The last field packs the first input in the low 8 bits, the second from bit 8 and the count
    // of values from bit 16. The count is the true one, before padding: a point light's 15 values
    // are sent as 8 pairs, the last filled up with 0.
    push({DDTM_ADDATTR, DDTAT_FILTERPRIMITIVE, head, in | in2 << 8 | ULONG(v.size()) << 16});
    for (size_t k = 0; k < v.size(); k += 2) value_pair(v[k], k + 1 < v.size() ? v[k + 1] : 0.0f);
    // The picture gets its place in user units, not drawing units. If it yields no records, the
    // pair of image records around it is left out as well.
    if (kind == Elem::feImage && picture && sw > 0 && sh > 0) {
      std::vector<Record> content;
      const double where[4] = {sx, sy, sw, sh};
      picture(p, where, content);
      if (!content.empty()) {
        push({DDTM_ADDATTR, DDTAT_FILTERIMAGE, 0, 0});
        out.insert(out.end(), content.begin(), content.end());
        push({DDTM_ADDATTR, DDTAT_FILTERIMAGEEND, 0, 0});
      }
    }
    const std::string_view result = trim(doc.attr(p, Name::result));
    // Entered after the primitive is sent, so only later ones can name it; a repeated name then
    // means the latest. With one flood ahead, the primitive at i = 2 is result 3. The keys are
    // views of the document's text, which must stay in place during the walk.
    if (!result.empty()) results[result] = ULONG(DDTFI_RESULT + first + i);
  }
  // Closes the filter's head; the records of the filtered content belong after it.
  push({DDTM_ADDATTR, DDTAT_FILTERCONTENT, 0, 0});
  return true;
}

}  // namespace front
