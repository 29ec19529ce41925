// Text layout: the characters of a <text> element gathered with their white space
// collapsed, positioned by the x, y, dx, dy and rotate lists, shaped in runs of one style
// and one font, anchored per text chunk, and drawn as glyph outlines.
#include "text_layout.h"
#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include "font.h"
#include "limits.h"
#include "text_libs.h"

namespace front {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kPi = 3.14159265358979323846;

struct TextSpan {
  uint32_t element;
  int parent;         // index of the enclosing span, -1 for the <text> itself
  Style style;
  size_t first = 0, end = 0;  // its characters, descendants' included
  int path = -1;      // the <textPath> it lies in
  FontSet *fonts = nullptr;
  Face *face = nullptr;  // the primary face, for metrics
  double scale = 0;   // user units per font unit of face
  double y_offset = 0;  // baseline alignment and shift, downwards, in user units
};

struct Char {
  char32_t c;
  uint32_t span;
  bool preserve;
};

struct Placed {
  Face *face;
  uint32_t glyph;
  uint32_t span;
  size_t cluster;
  double x, y;      // the glyph's origin (for a text path: distance along it and offset across it)
  double pen_y;     // the baseline of the chunk's line, before span offsets
  double advance;   // in user units
  double rotate;    // degrees
  double sx = 1;    // horizontal scale from lengthAdjust
};

struct Chunk {
  size_t begin, end;  // placed glyphs
  int path;
  size_t chars_begin, chars_end;
  bool vertical = false;
};

// A flattened path with the distance along it at every point.
struct Guide {
  double start = 0;  // startOffset
  std::vector<Point> points;
  std::vector<double> at;
  std::vector<bool> jump;  // a move: no length from the previous point
  double length() const { return at.empty() ? 0 : at.back(); }
  // The point and direction (radians) at distance d along the path.
  bool locate(double d, Point &p, double &angle) const {
    if (points.size() < 2 || d < 0 || d > length()) return false;
    size_t i = static_cast<size_t>(std::upper_bound(at.begin(), at.end(), d) - at.begin());
    if (i >= points.size()) i = points.size() - 1;
    while (i > 1 && (jump[i] || at[i] == at[i - 1])) i--;
    if (i == 0) i = 1;
    const Point a = points[i - 1], b = points[i];
    const double seg = at[i] - at[i - 1];
    const double t = seg > 0 ? std::clamp((d - at[i - 1]) / seg, 0.0, 1.0) : 0;
    p = {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    angle = std::atan2(b.y - a.y, b.x - a.x);
    return true;
  }
};

Guide flatten(const Path &path) {
  Guide g;
  Point at{}, start{};
  auto add = [&](Point p, bool jump) {
    const double d = g.points.empty() || jump ? 0 : std::hypot(p.x - g.points.back().x, p.y - g.points.back().y);
    g.at.push_back((g.at.empty() ? 0 : g.at.back()) + d);
    g.points.push_back(p);
    g.jump.push_back(jump);
  };
  for (const Step &s : path) {
    switch (s.kind) {
      case Step::move: at = start = s.p[0]; add(at, true); break;
      case Step::line: at = s.p[0]; add(at, false); break;
      case Step::close: at = start; add(at, false); break;
      case Step::curve:
        for (int k = 1; k <= 16; k++) {
          const double t = k / 16.0, u = 1 - t;
          add({u * u * u * at.x + 3 * u * u * t * s.p[0].x + 3 * u * t * t * s.p[1].x + t * t * t * s.p[2].x,
               u * u * u * at.y + 3 * u * u * t * s.p[0].y + 3 * u * t * t * s.p[1].y + t * t * t * s.p[2].y},
              false);
        }
        at = s.p[2];
        break;
    }
  }
  return g;
}

// A list of lengths ("10 20px,3em"); em and ex by the font size, percentages of base.
std::vector<double> length_list(std::string_view text, double font_size, double base, size_t most) {
  std::vector<double> out;
  size_t i = 0;
  while (i < text.size() && out.size() < most) {
    while (i < text.size() && (is_space(text[i]) || text[i] == ',')) i++;
    size_t j = i;
    while (j < text.size() && !is_space(text[j]) && text[j] != ',') j++;
    if (j == i) break;
    Length l;
    if (!parse_length(text.substr(i, j - i), l)) break;
    double v = l.unit == Length::em ? l.value * font_size
               : l.unit == Length::ex ? l.value * font_size / 2
                                      : user_units(l, base);
    if (!std::isfinite(v)) break;
    out.push_back(v);
    i = j;
  }
  return out;
}

// UTF-8 to code points; a faulty byte reads as U+FFFD.
template <typename F>
void decode(std::string_view s, F &&each) {
  size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    int n = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    char32_t c = n == 0 ? b : n == 1 ? (b & 0x1F) : n == 2 ? (b & 0x0F) : (b & 0x07);
    bool ok = n >= 0 && i + static_cast<size_t>(n) < s.size() + (n == 0 ? 1 : 0);
    for (int k = 1; ok && k <= n; k++) {
      if (i + static_cast<size_t>(k) >= s.size()) ok = false;
      else {
        const auto t = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
        if ((t & 0xC0) != 0x80) ok = false;
        else c = c << 6 | (t & 0x3F);
      }
    }
    if (!ok || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      each(char32_t{0xFFFD});
      i++;
      continue;
    }
    each(c);
    i += static_cast<size_t>(n) + 1;
  }
}

class Layout {
 public:
  Layout(const Document &doc, const Viewport &vp, TextPainter &painter, TextCounts &counts, Fonts &fonts)
      : doc_(doc), vp_(vp), painter_(painter), counts_(counts), fonts_(fonts) {}

  void run(uint32_t text, const Style &style) {
    spans_.push_back({text, -1, style});
    const bool preserve = doc_.attr(text, Name::xml_space) == "preserve";
    gather(text, 0, preserve);
    // Trailing spaces of the whole text go, unless kept.
    while (!chars_.empty() && chars_.back().c == ' ' && !chars_.back().preserve) chars_.pop_back();
    for (TextSpan &s : spans_) s.end = std::min(s.end, chars_.size()), s.first = std::min(s.first, s.end);
    if (chars_.empty()) return;
    counts_.elements++;
    if (!resolve_fonts()) return;
    for (uint32_t k = 0; k < spans_.size(); k++) {
      const Elem kind = doc_.nodes[spans_[k].element].kind;
      if ((kind == Elem::text || kind == Elem::tspan) && doc_.has(spans_[k].element, Name::textLength)) lengths_.push_back(k);
      if (spans_[k].style.text.decoration) decorated_.push_back(k);
    }
    positions();
    place();
    draw();
  }

 private:
  void gather(uint32_t e, int span, bool preserve) {
    spans_[static_cast<size_t>(span)].first = chars_.size();
    for (uint32_t c = doc_.nodes[e].first_child; c != kNone; c = doc_.nodes[c].next_sibling) {
      const Elem kind = doc_.nodes[c].kind;
      if (kind == Elem::characters) {
        const Node &n = doc_.nodes[c];
        if (n.attr_begin < n.attr_end) add_text(doc_.str(doc_.attributes[n.attr_begin].value), span, preserve);
        continue;
      }
      if (kind != Elem::tspan && kind != Elem::a && kind != Elem::tref && !(kind == Elem::textPath && span == 0))
        continue;
      const Style s = compute_style(doc_, c, spans_[static_cast<size_t>(span)].style);
      if (s.display_none) continue;
      if (kind == Elem::tref) {
        const int index = static_cast<int>(spans_.size());
        spans_.push_back({c, span, s});
        spans_.back().path = spans_[static_cast<size_t>(span)].path;
        const std::string_view space = doc_.attr(c, Name::xml_space);
        referenced_text(c, index, space == "preserve" ? true : space == "default" ? false : preserve);
        continue;
      }
      int path = spans_[static_cast<size_t>(span)].path;
      if (kind == Elem::textPath) {
        path = text_path(c, s);
        if (path < 0) continue;  // a text path on nothing draws nothing
      }
      const int index = static_cast<int>(spans_.size());
      spans_.push_back({c, span, s});
      spans_.back().path = path;
      const std::string_view space = doc_.attr(c, Name::xml_space);
      gather(c, index, space == "preserve" ? true : space == "default" ? false : preserve);
    }
    spans_[static_cast<size_t>(span)].end = chars_.size();
  }

  // A <tref>: the character data of the element it refers to, all of it in document order
  // (that of its descendants too, their markup and styles left out), set in the style of
  // the <tref> as a span of its own. Other <tref>s inside are not followed, so references
  // cannot loop.
  void referenced_text(uint32_t tref, int span, bool preserve) {
    spans_[static_cast<size_t>(span)].first = chars_.size();
    const std::string_view href = trim(doc_.attr(tref, Name::href));
    const uint32_t target = doc_.reference(href);
    if (target == kNone && !href.empty() && href.front() != '#') painter_.external(tref);
    if (target != kNone) {
      // Depth first through the target's subtree, without recursion.
      uint32_t at = doc_.nodes[target].first_child;
      while (at != kNone) {
        if (++counts_.tref_nodes > limits::kTrefNodes) {
          counts_.past_limit = true;
          break;
        }
        const Node &n = doc_.nodes[at];
        if (n.kind == Elem::characters && n.attr_begin < n.attr_end)
          add_text(doc_.str(doc_.attributes[n.attr_begin].value), span, preserve);
        if (n.first_child != kNone) {
          at = n.first_child;
          continue;
        }
        while (at != target && doc_.nodes[at].next_sibling == kNone) at = doc_.nodes[at].parent;
        at = at == target ? kNone : doc_.nodes[at].next_sibling;
      }
    }
    spans_[static_cast<size_t>(span)].end = chars_.size();
  }

  void add_text(std::string_view text, int span, bool preserve) {
    decode(text, [&](char32_t c) {
      if (counts_.characters >= limits::kTextCharacters) {
        counts_.past_limit = true;
        return;
      }
      if (preserve) {
        if (c == '\n' || c == '\t' || c == '\r') c = ' ';
      } else {
        if (c == '\n' || c == '\r') return;
        if (c == '\t') c = ' ';
        if (c == ' ' && (chars_.empty() || chars_.back().c == ' ')) return;
      }
      counts_.characters++;
      chars_.push_back({c, static_cast<uint32_t>(span), preserve});
    });
  }

  int text_path(uint32_t e, const Style &style) {
    const uint32_t target = doc_.reference(doc_.attr(e, Name::href));
    if (target == kNone || doc_.nodes[target].kind != Elem::path) return -1;
    Path path;
    if (!parse_path_data(doc_.attr(target, Name::d), path)) return -1;
    Matrix t;
    if (parse_transform(doc_.attr(target, Name::transform), t))
      for (Step &s : path)
        for (Point &p : s.p) p = apply(t, p);
    Guide g = flatten(path);
    if (g.length() <= 0) return -1;
    const std::vector<double> offset = length_list(doc_.attr(e, Name::startOffset), style.text.size, g.length(), 1);
    g.start = offset.empty() ? 0 : offset[0];
    guides_.push_back(std::move(g));
    return static_cast<int>(guides_.size() - 1);
  }

  bool resolve_fonts() {
    for (TextSpan &s : spans_) {
      const TextStyle &t = s.style.text;
      size_t left = limits::kFontLookups - std::min(counts_.font_lookups, limits::kFontLookups);
      const size_t before = left;
      s.fonts = &fonts_.match({doc_.str(t.family), t.weight, t.slant, t.stretch}, left);
      counts_.font_lookups += before - left;
      s.face = s.fonts->primary();
      if (!s.face) {
        counts_.no_font = true;
        return false;
      }
      s.scale = t.size / s.face->units_per_em;
      // Baseline alignment against the font's own metrics, then shifts, which add up
      // through nested spans.
      const Face &f = *s.face;
      const TextStyle::Baseline b = t.alignment != TextStyle::auto_ ? t.alignment : t.dominant;
      double y = 0;
      switch (b) {
        case TextStyle::middle_: y = f.x_height / 2; break;
        case TextStyle::central: y = (f.ascent - f.descent) / 2; break;
        case TextStyle::hanging: y = 0.8 * f.ascent; break;
        case TextStyle::mathematical: y = 0.5 * f.ascent; break;
        case TextStyle::text_before_edge: y = f.ascent; break;
        case TextStyle::text_after_edge:
        case TextStyle::ideographic: y = -f.descent; break;
        default: break;
      }
      y *= s.scale;
      const double own_shift = baseline_shift(t);
      if (s.parent < 0) {
        y += own_shift;
      } else {
        // A span that picks no baseline of its own sits on its parent's.
        const TextSpan &p = spans_[static_cast<size_t>(s.parent)];
        if (t.alignment != TextStyle::auto_ || t.dominant != p.style.text.dominant) y += own_shift + shift_of(p);
        else y = own_shift + p.y_offset;
      }
      s.y_offset = y;
    }
    return true;
  }

  // An element's own baseline-shift, downwards in user units. sub and super move by fixed
  // shares of the element's font size (a fifth down, two fifths up) as librsvg does, rather
  // than by the font's subscript and superscript offsets, which few fonts agree on.
  static double baseline_shift(const TextStyle &t) {
    switch (t.shift) {
      case TextStyle::sub: return 0.2 * t.size;
      case TextStyle::super: return -0.4 * t.size;
      case TextStyle::length: return -t.shift_length;
      case TextStyle::baseline: break;
    }
    return 0;
  }

  // What a span's baseline is shifted by, without its alignment.
  double shift_of(const TextSpan &s) const {
    double y = 0;
    for (const TextSpan *p = &s;; p = &spans_[static_cast<size_t>(p->parent)]) {
      y += baseline_shift(p->style.text);
      if (p->parent < 0) break;
    }
    return y;
  }

  void positions() {
    const size_t n = chars_.size();
    x_.assign(n, kNaN);
    y_.assign(n, kNaN);
    dx_.assign(n, 0);
    dy_.assign(n, 0);
    rotate_.assign(n, kNaN);
    // Outer elements first: an inner element's values win for its characters.
    for (const TextSpan &s : spans_) {
      const uint32_t e = s.element;
      const Elem kind = doc_.nodes[e].kind;
      if (kind != Elem::text && kind != Elem::tspan) continue;
      const size_t count = s.end - s.first;
      const double size = s.style.text.size;
      auto set = [&](Name name, std::vector<double> &out, double base) {
        const std::vector<double> v = length_list(doc_.attr(e, name), size, base, count);
        for (size_t k = 0; k < v.size(); k++) out[s.first + k] = v[k];
      };
      set(Name::x, x_, vp_.width);
      set(Name::y, y_, vp_.height);
      set(Name::dx, dx_, vp_.width);
      set(Name::dy, dy_, vp_.height);
      const std::vector<double> r = length_list(doc_.attr(e, Name::rotate), 1, 1, count);
      // The last angle holds for the rest of the element's characters.
      if (!r.empty())
        for (size_t k = 0; k < count; k++) rotate_[s.first + k] = r[std::min(k, r.size() - 1)];
    }
  }

  // A piece of a chunk shaped at once: one span, one face, one script, one direction.
  struct Item {
    size_t begin, end;
    Face *face;
    hb_script_t script;
    bool rtl;
    bool upright = false;  // in vertical text: set upright, one under the other
  };

  // Scripts whose characters stand upright in vertical text; others lie on their side.
  static bool stands_upright(hb_script_t s) {
    return s == HB_SCRIPT_HAN || s == HB_SCRIPT_HIRAGANA || s == HB_SCRIPT_KATAKANA || s == HB_SCRIPT_HANGUL ||
           s == HB_SCRIPT_BOPOMOFO || s == HB_SCRIPT_YI;
  }

  static bool is_mark(char32_t c) {
    const auto cat = text_libs()->hb_unicode_general_category(text_libs()->hb_unicode_funcs_get_default(), c);
    return cat == HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK || cat == HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK ||
           cat == HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK || c == 0x200D || c == 0x200C;
  }

  // The characters of a chunk as items in the order they are set, left to right. Each
  // character's direction is its script's; characters of no script (spaces, punctuation)
  // take the direction around them when both sides agree, else the text's. Runs of
  // right-to-left items are set in reverse, as a plain form of the bidirectional order.
  std::vector<Item> items(size_t begin, size_t end) const {
    hb_unicode_funcs_t *u = text_libs()->hb_unicode_funcs_get_default();
    const bool base_rtl = spans_[0].style.text.rtl;
    const size_t n = end - begin;
    std::vector<hb_script_t> script(n);
    std::vector<int8_t> dir(n, 0);  // 1 right to left, -1 left to right, 0 open
    for (size_t k = 0; k < n; k++) {
      script[k] = text_libs()->hb_unicode_script(u, chars_[begin + k].c);
      if (script[k] == HB_SCRIPT_COMMON || script[k] == HB_SCRIPT_INHERITED || script[k] == HB_SCRIPT_UNKNOWN) continue;
      dir[k] = text_libs()->hb_script_get_horizontal_direction(script[k]) == HB_DIRECTION_RTL ? 1 : -1;
    }
    // Marks follow their base; other open characters take the agreeing sides' direction.
    for (size_t k = 0; k < n; k++) {
      if (dir[k] != 0) continue;
      if (k > 0 && (script[k] == HB_SCRIPT_INHERITED || is_mark(chars_[begin + k].c))) {
        dir[k] = dir[k - 1], script[k] = script[k - 1];
        continue;
      }
      size_t m = k;
      while (m < n && dir[m] == 0) m++;
      const int8_t before = k > 0 ? dir[k - 1] : 0, after = m < n ? dir[m] : 0;
      const int8_t d = before == after && before != 0 ? before : base_rtl ? 1 : -1;
      for (size_t q = k; q < m; q++) {
        dir[q] = d;
        script[q] = k > 0 && dir[k - 1] == d ? script[k - 1] : m < n && dir[m] == d ? script[m] : HB_SCRIPT_COMMON;
      }
    }
    std::vector<Item> out;
    for (size_t k = 0; k < n;) {
      const size_t i = begin + k;
      const TextSpan &span = spans_[chars_[i].span];
      Face *face = span.fonts->face_for(chars_[i].c);
      size_t m = k + 1;
      while (m < n && chars_[begin + m].span == chars_[i].span && dir[m] == dir[k] && script[m] == script[k] &&
             (chars_[begin + m].c == ' ' || is_mark(chars_[begin + m].c) || span.fonts->face_for(chars_[begin + m].c) == face))
        m++;
      out.push_back({i, begin + m, face, script[k], dir[k] > 0, vertical_ && stands_upright(script[k])});
      k = m;
    }
    // Visual order: in left-to-right text each run of right-to-left items turns round; in
    // right-to-left text the whole chunk does, and then each run of left-to-right items
    // turns back.
    auto reverse_runs = [&](bool rtl) {
      for (size_t k = 0; k < out.size();) {
        if (out[k].rtl != rtl) {
          k++;
          continue;
        }
        size_t m = k;
        while (m < out.size() && out[m].rtl == rtl) m++;
        std::reverse(out.begin() + static_cast<long>(k), out.begin() + static_cast<long>(m));
        k = m;
      }
    };
    if (vertical_) {
      // Top to bottom in logical order.
    } else if (base_rtl) {
      std::reverse(out.begin(), out.end());
      reverse_runs(false);
    } else {
      reverse_runs(true);
    }
    return out;
  }

  void shape(const Item &item, double &pen_x, double &pen_y) {
    Face *face = item.face;
    const size_t begin = item.begin, end = item.end;
    const TextSpan &span = spans_[chars_[begin].span];
    hb_buffer_t *buf = text_libs()->hb_buffer_create();
    // The text around the item goes in as context, for joining and contextual forms
    // across a change of style.
    if (codepoints_.size() != chars_.size()) {
      codepoints_.resize(chars_.size());
      for (size_t k = 0; k < chars_.size(); k++) codepoints_[k] = chars_[k].c;
    }
    text_libs()->hb_buffer_add_codepoints(buf, codepoints_.data(), static_cast<int>(codepoints_.size()), static_cast<unsigned>(begin),
                             static_cast<int>(end - begin));
    text_libs()->hb_buffer_set_script(buf, item.script);
    text_libs()->hb_buffer_set_direction(buf, item.upright ? HB_DIRECTION_TTB : item.rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    text_libs()->hb_buffer_guess_segment_properties(buf);
    // The font's own ligatures form, as browsers set text (librsvg on Pango 1.50 keeps
    // "fi" and "fl" apart).
    hb_feature_t features[1];
    unsigned nfeatures = 0;
    if (span.style.text.small_caps) text_libs()->hb_feature_from_string("smcp", -1, &features[nfeatures++]);
    text_libs()->hb_shape(face->hb, buf, features, nfeatures);
    unsigned count = 0;
    const hb_glyph_info_t *info = text_libs()->hb_buffer_get_glyph_infos(buf, &count);
    const hb_glyph_position_t *pos = text_libs()->hb_buffer_get_glyph_positions(buf, nullptr);
    const double scale = span.style.text.size / face->units_per_em;
    // Each cluster's characters: from its cluster value to the next larger one.
    std::vector<size_t> starts;
    for (unsigned g = 0; g < count; g++) starts.push_back(info[g].cluster);
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    auto cluster_end = [&](size_t c) {
      auto it = std::upper_bound(starts.begin(), starts.end(), c);
      return it == starts.end() ? end : *it;
    };
    for (unsigned g = 0; g < count; g++) {
      const size_t c = info[g].cluster;
      const size_t ce = cluster_end(c);
      if (g == 0 || info[g - 1].cluster != c)
        for (size_t k = c; k < ce; k++) pen_x += dx_[k], pen_y += dy_[k];
      Placed p;
      p.face = face;
      p.glyph = info[g].codepoint;
      p.span = chars_[c].span;
      p.cluster = c;
      p.rotate = std::isnan(rotate_[c]) ? 0 : rotate_[c];
      p.pen_y = pen_y;
      if (item.upright) {
        // Shaped top to bottom: the offsets put the glyph's top centre on the pen.
        p.x = pen_x + pos[g].x_offset * scale;
        p.y = pen_y - pos[g].y_offset * scale;
        p.advance = -pos[g].y_advance * scale;
        pen_y += p.advance;
      } else if (vertical_) {
        // On its side, a quarter turn clockwise, centred on the line.
        p.x = pen_x - (face->ascent - face->descent) / 2 * scale + pos[g].y_offset * scale;
        p.y = pen_y + pos[g].x_offset * scale;
        p.advance = pos[g].x_advance * scale;
        p.rotate += 90;
        pen_y += p.advance;
      } else {
        p.x = pen_x + pos[g].x_offset * scale;
        p.y = pen_y - pos[g].y_offset * scale + spans_[p.span].y_offset;
        p.advance = pos[g].x_advance * scale;
        pen_x += p.advance;
        pen_y -= pos[g].y_advance * scale;
      }
      placed_.push_back(p);
      if (g + 1 == count || info[g + 1].cluster != c)
        for (size_t k = c; k < ce; k++) {
          const TextStyle &t = spans_[chars_[k].span].style.text;
          double &along = vertical_ ? pen_y : pen_x;
          along += t.letter_spacing;
          if (chars_[k].c == ' ') along += t.word_spacing;
        }
    }
    text_libs()->hb_buffer_destroy(buf);
  }

  void place() {
    double pen_x = 0, pen_y = 0;
    size_t i = 0;
    const size_t n = chars_.size();
    while (i < n) {
      // A chunk: from a character placed absolutely (or the first, or a text path's
      // first) to the next such.
      const int path = spans_[chars_[i].span].path;
      if (path >= 0 && (i == 0 || spans_[chars_[i - 1].span].path != path)) {
        pen_x = guides_[static_cast<size_t>(path)].start, pen_y = 0;
      }
      if (!std::isnan(x_[i])) pen_x = x_[i];
      if (!std::isnan(y_[i]) && path < 0) pen_y = y_[i];
      size_t j = i + 1;
      while (j < n && std::isnan(x_[j]) && std::isnan(y_[j]) && spans_[chars_[j].span].path == path) j++;
      Chunk chunk{placed_.size(), 0, path, i, j};
      vertical_ = spans_[0].style.text.vertical && path < 0;
      const double start_x = pen_x, start_y = pen_y;
      for (const Item &item : items(i, j)) shape(item, pen_x, pen_y);
      chunk.end = placed_.size();
      double advance = vertical_ ? pen_y - start_y : pen_x - start_x;
      if (!vertical_) advance += adjust_length(chunk, i, j);
      // The anchor of the chunk's first character's element; right to left text starts
      // at its right end.
      TextStyle::Anchor anchor = spans_[chars_[i].span].style.text.anchor;
      if (!vertical_ && spans_[0].style.text.rtl && anchor != TextStyle::middle)
        anchor = anchor == TextStyle::start ? TextStyle::end : TextStyle::start;
      const double shift = anchor == TextStyle::middle ? -advance / 2 : anchor == TextStyle::end ? -advance : 0;
      for (size_t g = chunk.begin; g < chunk.end; g++) (vertical_ ? placed_[g].y : placed_[g].x) += shift;
      (vertical_ ? pen_y : pen_x) += shift;
      chunk.vertical = vertical_;
      chunks_.push_back(chunk);
      i = j;
    }
  }

  // textLength on an element whose characters lie in this chunk: their advances are
  // stretched (lengthAdjust spacingAndGlyphs) or spaced out to the length. What the chunk
  // grows by.
  double adjust_length(const Chunk &chunk, size_t first, size_t end) {
    double grown = 0;
    for (const uint32_t si : lengths_) {
      const TextSpan &s = spans_[si];
      if (s.first < first || s.end > end || s.first >= s.end) continue;
      if (!spend(chunk.end - chunk.begin)) break;
      const std::vector<double> v = length_list(doc_.attr(s.element, Name::textLength), s.style.text.size, vp_.width, 1);
      if (v.empty() || !(v[0] >= 0)) continue;
      double lo = INFINITY, hi = -INFINITY;
      size_t clusters = 0;
      for (size_t g = chunk.begin; g < chunk.end; g++) {
        const Placed &p = placed_[g];
        if (p.cluster < s.first || p.cluster >= s.end) continue;
        lo = std::min(lo, p.x), hi = std::max(hi, p.x + p.advance);
        if (g == chunk.begin || placed_[g - 1].cluster != p.cluster) clusters++;
      }
      if (!(hi > lo) || clusters == 0) continue;
      const double actual = hi - lo, delta = v[0] - actual;
      const bool glyphs = doc_.attr(s.element, Name::lengthAdjust) == "spacingAndGlyphs";
      const double k = v[0] / actual, extra = delta / static_cast<double>(clusters);
      size_t seen = 0;
      for (size_t g = chunk.begin; g < chunk.end; g++) {
        Placed &p = placed_[g];
        if (p.cluster >= s.end) {
          p.x += delta;
        } else if (p.cluster >= s.first) {
          if (glyphs) {
            p.x = lo + (p.x - lo) * k;
            p.sx *= k;
            p.advance *= k;
          } else {
            if (g == chunk.begin || placed_[g - 1].cluster != p.cluster) seen++;
            p.x += extra * static_cast<double>(seen - 1);
          }
        }
      }
      grown += delta;
    }
    return grown;
  }

  // The matrix that takes a glyph's outline (font units, y up) to user space; false when
  // the glyph falls off its text path.
  bool glyph_matrix(const Placed &p, int path, Matrix &out) const {
    const double s = p.advance >= 0 ? spans_[p.span].style.text.size / p.face->units_per_em : 0;
    const double r = p.rotate * kPi / 180;
    const Matrix glyph = Matrix{std::cos(r), std::sin(r), -std::sin(r), std::cos(r), 0, 0} *
                         Matrix::scale(s * p.sx, -s);
    if (path < 0) {
      out = Matrix::translate(p.x, p.y) * glyph;
      return true;
    }
    const Guide &g = guides_[static_cast<size_t>(path)];
    const double mid = p.x + p.advance / 2;
    Point at;
    double angle;
    if (!g.locate(mid, at, angle)) return false;
    out = Matrix::translate(at.x, at.y) *
          Matrix{std::cos(angle), std::sin(angle), -std::sin(angle), std::cos(angle), 0, 0} *
          Matrix::translate(-p.advance / 2, p.y) * glyph;
    return true;
  }

  void decorations(const Chunk &chunk, bool before, std::vector<std::pair<uint32_t, Path>> &out) {
    if (chunk.path >= 0 || chunk.vertical) return;  // along a path or a column only the glyphs are drawn
    for (const uint32_t si : decorated_) {
      const TextSpan &s = spans_[si];
      if (s.first >= chunk.chars_end || s.end <= chunk.chars_begin) continue;
      if (!spend(chunk.end - chunk.begin)) break;
      const uint8_t bits = s.style.text.decoration & (before ? TextStyle::underline | TextStyle::overline : TextStyle::line_through);
      if (!bits || s.style.hidden) continue;
      size_t g = chunk.begin;
      while (g < chunk.end) {
        while (g < chunk.end && (placed_[g].cluster < s.first || placed_[g].cluster >= s.end)) g++;
        if (g >= chunk.end) break;
        double lo = INFINITY, hi = -INFINITY;
        const double y = placed_[g].pen_y + s.y_offset;
        while (g < chunk.end && placed_[g].cluster >= s.first && placed_[g].cluster < s.end) {
          lo = std::min(lo, placed_[g].x), hi = std::max(hi, placed_[g].x + placed_[g].advance);
          g++;
        }
        if (!(hi > lo)) continue;
        const Face &f = *s.face;
        Path path;
        auto bar = [&](double centre, double thickness) {
          const double top = y - (centre + thickness / 2) * s.scale, bottom = top + thickness * s.scale;
          path.push_back({Step::move, {{lo, top}}});
          path.push_back({Step::line, {{hi, top}}});
          path.push_back({Step::line, {{hi, bottom}}});
          path.push_back({Step::line, {{lo, bottom}}});
          path.push_back({Step::close, {}});
        };
        if (bits & TextStyle::underline) bar(f.underline_position, f.underline_thickness);
        if (bits & TextStyle::overline) bar(f.ascent - f.underline_thickness / 2, f.underline_thickness);
        if (bits & TextStyle::line_through) bar(f.strikeout_position - f.strikeout_thickness / 2, f.strikeout_thickness);
        out.emplace_back(si, std::move(path));
      }
    }
  }

  void draw() {
    std::vector<std::pair<uint32_t, Path>> before, after;
    for (const Chunk &c : chunks_) decorations(c, true, before);
    for (const Chunk &c : chunks_) decorations(c, false, after);
    for (const auto &[span, path] : before) painter_.paint(path, spans_[span].style);
    Path path;
    uint32_t span = 0;
    auto flush = [&] {
      if (!path.empty()) painter_.paint(path, spans_[span].style);
      path.clear();
    };
    for (const Chunk &c : chunks_)
      for (size_t g = c.begin; g < c.end; g++) {
        const Placed &p = placed_[g];
        Matrix m;
        if (!glyph_matrix(p, c.path, m)) continue;
        counts_.glyphs++;
        if (spans_[p.span].style.hidden) continue;
        if (p.span != span || path.size() >= limits::kTextShapeSteps) flush();
        span = p.span;
        append_outline(p.face->outline(p.glyph), m, path);
      }
    flush();
    for (const auto &[s, p] : after) painter_.paint(p, spans_[s].style);
  }

  const Document &doc_;
  const Viewport vp_;
  TextPainter &painter_;
  TextCounts &counts_;
  Fonts &fonts_;
  std::vector<TextSpan> spans_;
  std::vector<Char> chars_;
  std::vector<Guide> guides_;
  std::vector<double> x_, y_, dx_, dy_, rotate_;
  std::vector<Placed> placed_;
  std::vector<Chunk> chunks_;
  std::vector<uint32_t> codepoints_;
  bool vertical_ = false;  // the chunk being set runs top to bottom
  std::vector<uint32_t> lengths_, decorated_;  // spans with textLength, with decorations
  size_t work_ = 0;
  // Glyphs looked at again for textLength and decorations: past the bound, nested
  // elements over long lines are left as they are, so that the work stays in proportion.
  bool spend(size_t glyphs) {
    work_ += glyphs;
    return work_ <= limits::kTextRevisits;
  }
};

}  // namespace

void draw_text(const Document &doc, uint32_t e, const Style &style, const Viewport &vp, TextPainter &painter,
               TextCounts &counts) {
  if (counts.characters >= limits::kTextCharacters) {
    counts.past_limit = true;
    return;
  }
  std::unique_lock<std::mutex> lock;
  Fonts &f = fonts(lock);
  if (counts.elements == 0) f.trim();  // before the document's first text
  Layout(doc, vp, painter, counts, f).run(e, style);
}

}  // namespace front
