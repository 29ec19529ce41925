// Text drawn as glyph outlines: positions checked against the font files themselves, read
// here with FreeType, so that a fault in shaping, placing or scaling shows as a number.
#include <gtest/gtest.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <cmath>
#include <string>
#include <vector>
#include "front/limits.h"
#include "recorder.h"

using front_test::doc;
using front_test::records_of;

namespace {

struct Point {
  double x, y;
};

// One shape as sent: its colours and the points that start its contours.
struct Shape {
  ULONG stroke = 0, fill = 0;
  std::vector<Point> moves;
  std::vector<Point> points;  // every point, in order
};

struct Shapes : front_test::Recorder {
  std::vector<Shape> shapes;
  ULONG stroke = DRAWING_NOCOLOUR, fill = DRAWING_NOCOLOUR;
  bool open = false;
  size_t elements = 0, glyphs = 0;
  void attr(const ddtAttr &r) override {
    if (r.ddta_Type == DDTAT_COLOURS) stroke = r.ddta_Data, fill = r.ddta_Data2;
  }
  void poly(const ddtPolygon &r) override {
    if (!open) shapes.push_back({stroke, fill, {}, {}}), open = true;
    Shape &s = shapes.back();
    if (r.ddtp_Type == DDTP_END) open = false;
    if (r.ddtp_Type == DDTP_MOVE) s.moves.push_back({r.ddtp_PosX, r.ddtp_PosY});
    if (r.ddtp_Type == DDTP_MOVE || r.ddtp_Type == DDTP_LINE) s.points.push_back({r.ddtp_PosX, r.ddtp_PosY});
    if (r.ddtp_Type == DDTP_CURVE) s.points.push_back({r.ddtp_PosX3, r.ddtp_PosY3});
  }
  void text_drawn(size_t e, size_t g) override { elements = e, glyphs = g; }
};

Shapes read_shapes(const std::string &svg) {
  Shapes s;
  const front::Result r = front::read(svg.data(), svg.size(), front::Options(), s);
  EXPECT_TRUE(r.ok()) << r.message;
  return s;
}

// A font file found as the desktop finds it, opened with FreeType.
class TestFont {
 public:
  explicit TestFont(const char *family) {
    FcPattern *p = FcNameParse(reinterpret_cast<const FcChar8 *>(family));
    FcConfigSubstitute(nullptr, p, FcMatchPattern);
    FcDefaultSubstitute(p);
    FcResult result;
    FcPattern *m = FcFontMatch(nullptr, p, &result);
    FcChar8 *file = nullptr;
    FcChar8 *found = nullptr;
    if (m && FcPatternGetString(m, FC_FILE, 0, &file) == FcResultMatch &&
        FcPatternGetString(m, FC_FAMILY, 0, &found) == FcResultMatch) {
      family_ = reinterpret_cast<const char *>(found);
      FT_Init_FreeType(&lib_);
      FT_New_Face(lib_, reinterpret_cast<const char *>(file), 0, &face_);
    }
    if (m) FcPatternDestroy(m);
    FcPatternDestroy(p);
  }
  ~TestFont() {
    if (face_) FT_Done_Face(face_);
    if (lib_) FT_Done_FreeType(lib_);
  }
  bool ok() const { return face_ != nullptr; }
  const std::string &family() const { return family_; }
  double em() const { return face_->units_per_EM; }
  double ascent() const { return face_->ascender; }
  double descent() const { return -face_->descender; }
  unsigned glyph(char32_t c) const { return FT_Get_Char_Index(face_, c); }
  double advance(unsigned g) const {
    FT_Load_Glyph(face_, g, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING);
    return static_cast<double>(face_->glyph->advance.x);
  }
  double kerning(unsigned left, unsigned right) const {
    FT_Vector k{0, 0};
    FT_Get_Kerning(face_, left, right, FT_KERNING_UNSCALED, &k);
    return static_cast<double>(k.x);
  }
  // The start of every contour of a glyph, in font units.
  std::vector<Point> starts(unsigned g) const {
    FT_Load_Glyph(face_, g, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING);
    std::vector<Point> out;
    const FT_Outline &o = face_->glyph->outline;
    FT_Outline_Funcs funcs{[](const FT_Vector *to, void *u) {
                             static_cast<std::vector<Point> *>(u)->push_back({double(to->x), double(to->y)});
                             return 0;
                           },
                           [](const FT_Vector *, void *) { return 0; },
                           [](const FT_Vector *, const FT_Vector *, void *) { return 0; },
                           [](const FT_Vector *, const FT_Vector *, const FT_Vector *, void *) { return 0; }, 0, 0};
    FT_Outline_Decompose(const_cast<FT_Outline *>(&o), &funcs, &out);
    return out;
  }
  // Where the contours of the characters start when set from (x, y) at size, each glyph
  // rotated by its angle (degrees) about its origin; kerning between neighbours when kern.
  std::vector<Point> line(const std::u32string &text, double x, double y, double size, bool kern = true,
                          std::vector<double> angles = {}) const {
    std::vector<Point> out;
    const double s = size / em();
    unsigned previous = 0;
    for (size_t i = 0; i < text.size(); i++) {
      const unsigned g = glyph(text[i]);
      if (kern && i > 0) x += kerning(previous, g) * s;
      const double a = (i < angles.size() ? angles[i] : angles.empty() ? 0 : angles.back()) * M_PI / 180;
      for (Point p : starts(g)) {
        const double px = p.x * s, py = -p.y * s;
        out.push_back({x + std::cos(a) * px - std::sin(a) * py, y + std::sin(a) * px + std::cos(a) * py});
      }
      x += advance(g) * s;
      previous = g;
    }
    return out;
  }
  double width(const std::u32string &text, double size) const {
    double w = 0;
    unsigned previous = 0;
    for (size_t i = 0; i < text.size(); i++) {
      const unsigned g = glyph(text[i]);
      if (i > 0) w += kerning(previous, g);
      w += advance(g);
      previous = g;
    }
    return w * size / em();
  }

 private:
  FT_Library lib_ = nullptr;
  FT_Face face_ = nullptr;
  std::string family_;
};

std::vector<Point> all_moves(const Shapes &s) {
  std::vector<Point> out;
  for (const Shape &shape : s.shapes) out.insert(out.end(), shape.moves.begin(), shape.moves.end());
  return out;
}

void expect_points(const std::vector<Point> &got, const std::vector<Point> &want, const std::string &what,
                   double dx = 0) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < got.size(); i++) {
    EXPECT_NEAR(got[i].x, want[i].x + dx, 2e-3 * std::max(1.0, std::fabs(want[i].x))) << what << " point " << i;
    EXPECT_NEAR(got[i].y, want[i].y, 2e-3 * std::max(1.0, std::fabs(want[i].y))) << what << " point " << i;
  }
}

std::string text(const std::string &attrs, const std::string &content) {
  return doc("<text " + attrs + ">" + content + "</text>", "width=\"400\" height=\"200\"");
}

class Text : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(sans.ok() && sans.family() == "DejaVu Sans") << "DejaVu Sans is not installed"; }
  TestFont sans{"DejaVu Sans"};
};

TEST_F(Text, LineAtTheFontsAdvancesAndKerning) {
  // "AV" and "To" kern in DejaVu Sans: the pairs close up by the font's own amounts.
  ASSERT_LT(sans.kerning(sans.glyph('A'), sans.glyph('V')), 0) << "the font's kerning table";
  const std::u32string line = U"AVATo, Wave";
  const Shapes s = read_shapes(text("x=\"10\" y=\"50\" font-family=\"DejaVu Sans\" font-size=\"20\"", "AVATo, Wave"));
  ASSERT_EQ(s.shapes.size(), 1u) << "one run of one style is one shape";
  EXPECT_EQ(s.shapes[0].fill, 0x000000u);
  EXPECT_EQ(s.shapes[0].stroke, DRAWING_NOCOLOUR);
  expect_points(all_moves(s), sans.line(line, 10, 50, 20), "kerned line");
  EXPECT_EQ(s.elements, 1u);
  EXPECT_EQ(s.glyphs, line.size());
  EXPECT_TRUE(s.diagnostics.empty());
}

TEST_F(Text, AnchorsMoveEachChunkByItsAdvance) {
  const double w = sans.width(U"Hello", 16);
  const struct {
    const char *anchor;
    double shift;
  } cases[] = {{"start", 0}, {"middle", -w / 2}, {"end", -w}};
  for (const auto &c : cases) {
    const Shapes s = read_shapes(text(std::string("x=\"200\" y=\"40\" font-family=\"DejaVu Sans\" font-size=\"16\" text-anchor=\"") +
                                          c.anchor + "\"",
                                      "Hello"));
    expect_points(all_moves(s), sans.line(U"Hello", 200, 40, 16), c.anchor, c.shift);
  }
  // Two chunks: each absolute x starts one, anchored on its own.
  const Shapes s = read_shapes(text("x=\"100 300\" y=\"40\" font-family=\"DejaVu Sans\" font-size=\"16\" text-anchor=\"end\"", "oo"));
  std::vector<Point> want = sans.line(U"o", 100 - sans.width(U"o", 16), 40, 16);
  for (Point p : sans.line(U"o", 300 - sans.width(U"o", 16), 40, 16)) want.push_back(p);
  expect_points(all_moves(s), want, "two chunks");
}

TEST_F(Text, RotatedGlyphsAndARotatedLine) {
  // rotate: one angle per character, the last holding for the rest.
  const Shapes s = read_shapes(text("x=\"20\" y=\"60\" font-family=\"DejaVu Sans\" font-size=\"30\" rotate=\"90 0 -45\"", "Tilt"));
  expect_points(all_moves(s), sans.line(U"Tilt", 20, 60, 30, true, {90, 0, -45}), "rotate list");
  // A transform turns the whole line about the origin.
  const Shapes t = read_shapes(text("transform=\"rotate(90)\" font-family=\"DejaVu Sans\" font-size=\"10\"", "Up"));
  std::vector<Point> want;
  for (Point p : sans.line(U"Up", 0, 0, 10)) want.push_back({-p.y, p.x});
  expect_points(all_moves(t), want, "rotated line");
}

TEST_F(Text, TspanChangesStyleMidLine) {
  const Shapes s = read_shapes(text("x=\"10\" y=\"80\" font-family=\"DejaVu Sans\" font-size=\"20\"",
                                    "ab<tspan fill=\"red\" font-size=\"40\" dy=\"-5\">cd</tspan>ef"));
  ASSERT_EQ(s.shapes.size(), 3u);
  EXPECT_EQ(s.shapes[0].fill, 0x000000u);
  EXPECT_EQ(s.shapes[1].fill, 0xff0000u);
  EXPECT_EQ(s.shapes[2].fill, 0x000000u);
  // Runs of one style are shaped apart: no kerning across the change. The dy moves the
  // line for what follows too.
  double x = 10;
  expect_points(s.shapes[0].moves, sans.line(U"ab", x, 80, 20), "before");
  x += sans.width(U"ab", 20);
  expect_points(s.shapes[1].moves, sans.line(U"cd", x, 75, 40), "inside");
  x += sans.width(U"cd", 40);
  expect_points(s.shapes[2].moves, sans.line(U"ef", x, 75, 20), "after");
}

TEST_F(Text, HebrewIsSetRightToLeft) {
  // Logical order shin, lamed, vav, final mem: the final mem is the leftmost glyph.
  const std::u32string word = U"\u05E9\u05DC\u05D5\u05DD";
  const Shapes s = read_shapes(text("x=\"50\" y=\"50\" font-family=\"DejaVu Sans\" font-size=\"20\"", "\u05E9\u05DC\u05D5\u05DD"));
  const std::u32string visual(word.rbegin(), word.rend());
  expect_points(all_moves(s), sans.line(visual, 50, 50, 20, false), "visual order");
  // direction rtl: the start of the line is its right end.
  const Shapes r = read_shapes(text("x=\"350\" y=\"50\" font-family=\"DejaVu Sans\" font-size=\"20\" direction=\"rtl\"",
                                    "\u05E9\u05DC\u05D5\u05DD"));
  expect_points(all_moves(r), sans.line(visual, 350 - sans.width(visual, 20), 50, 20, false), "anchored at the right");
  // Within left-to-right text the Hebrew word turns round; the spaces stay where they are.
  const Shapes mixed = read_shapes(text("x=\"0\" y=\"50\" font-family=\"DejaVu Sans\" font-size=\"20\"",
                                        "ll \u05E9\u05DC\u05D5\u05DD ll"));
  std::vector<Point> want = sans.line(U"ll ", 0, 50, 20);
  double x = sans.width(U"ll ", 20);
  for (Point p : sans.line(visual, x, 50, 20, false)) want.push_back(p);
  x += sans.width(visual, 20);
  for (Point p : sans.line(U" ll", x, 50, 20)) want.push_back(p);
  expect_points(all_moves(mixed), want, "mixed directions");
}

TEST_F(Text, ArabicLettersJoin) {
  // Beh beh beh: initial, medial and final forms, not the isolated letter three times.
  const std::u32string word = U"\u0628\u0628\u0628";
  const Shapes s = read_shapes(text("x=\"0\" y=\"50\" font-family=\"DejaVu Sans\" font-size=\"20\"", "\u0628\u0628\u0628"));
  EXPECT_EQ(s.glyphs, 3u);
  const std::vector<Point> isolated = sans.line(word, 0, 50, 20, false);
  const std::vector<Point> got = all_moves(s);
  bool differs = got.size() != isolated.size();
  for (size_t i = 0; !differs && i < got.size(); i++)
    differs = std::fabs(got[i].x - isolated[i].x) > 0.01 || std::fabs(got[i].y - isolated[i].y) > 0.01;
  EXPECT_TRUE(differs) << "joined forms";
}

TEST_F(Text, CombiningMarksAndMissingGlyphsAreDrawn) {
  // q and a combining acute (no precomposed form): two glyphs, the mark placed over the q
  // by the font, not after it.
  const Shapes s = read_shapes(text("x=\"0\" y=\"50\" font-family=\"DejaVu Sans\" font-size=\"20\"", "q\u0301"));
  EXPECT_EQ(s.glyphs, 2u);
  const std::vector<Point> moves = all_moves(s);
  ASSERT_GT(moves.size(), sans.starts(sans.glyph('q')).size());
  EXPECT_LT(moves.back().x, sans.width(U"q", 20)) << "the mark sits over its base";
  // A character no font has: the missing-glyph box, a shape with contours.
  const Shapes m = read_shapes(text("x=\"0\" y=\"50\" font-family=\"DejaVu Sans\" font-size=\"20\"", "\xF4\x8F\xBF\xBD"));
  EXPECT_EQ(m.glyphs, 1u);
  EXPECT_FALSE(all_moves(m).empty());
}

TEST_F(Text, TextPathPlacesGlyphsAlongThePath) {
  const std::string font = "font-family=\"DejaVu Sans\" font-size=\"20\"";
  // Along a level line from (10, 50), 20 in: as if set at x 30.
  const Shapes level = read_shapes(doc("<path id=\"p\" d=\"M10 50H390\"/><text " + font +
                                           "><textPath href=\"#p\" startOffset=\"20\">Path</textPath></text>",
                                       "width=\"400\" height=\"200\""));
  ASSERT_FALSE(level.shapes.empty());
  std::vector<Point> got;
  for (size_t i = 1; i < level.shapes.size(); i++)
    got.insert(got.end(), level.shapes[i].moves.begin(), level.shapes[i].moves.end());
  expect_points(got, sans.line(U"Path", 30, 50, 20), "level path");
  // Down a vertical line: each glyph turned a quarter, centred on its point of the path.
  const Shapes down = read_shapes(doc("<defs><path id=\"p\" d=\"M100 0V200\"/></defs><text " + font +
                                          "><textPath xlink:href=\"#p\">I</textPath></text>",
                                      "width=\"400\" height=\"200\""));
  std::vector<Point> want;
  const double half = sans.width(U"I", 20) / 2;
  for (Point p : sans.line(U"I", -half, 0, 20)) want.push_back({100 - p.y, half + p.x});
  expect_points(all_moves(down), want, "vertical path");
  // Glyphs whose middles fall past the end are not drawn.
  const Shapes cut = read_shapes(doc("<path id=\"p\" d=\"M0 50H20\" fill=\"none\"/><text " + font +
                                         "><textPath href=\"#p\">mmmm</textPath></text>",
                                     "width=\"400\" height=\"200\""));
  EXPECT_EQ(cut.glyphs, 1u);
}

TEST_F(Text, FontPropertiesAsEquivalentDeclarations) {
  // Each pair draws the same records: font-size in its units and keywords, the font
  // shorthand, inheritance and "inherit".
  const struct {
    const char *what, *a, *b;
  } cases[] = {
      {"em of the parent", "<g font-size=\"10\"><text font-size=\"2em\">x</text></g>", "<text font-size=\"20\">x</text>"},
      {"percent", "<g font-size=\"10\"><text font-size=\"150%\">x</text></g>", "<text font-size=\"15\">x</text>"},
      {"larger", "<g font-size=\"10\"><text font-size=\"larger\">x</text></g>", "<text font-size=\"12\">x</text>"},
      {"points", "<text font-size=\"12pt\">x</text>", "<text font-size=\"16\">x</text>"},
      {"inches", "<text font-size=\"0.25in\">x</text>", "<text font-size=\"24px\">x</text>"},
      {"medium", "<text font-size=\"medium\">x</text>", "<text font-size=\"12\">x</text>"},
      {"the initial size", "<text>x</text>", "<text font-size=\"12\">x</text>"},
      {"shorthand", "<text style=\"font: italic bold 20px/30px 'DejaVu Sans', serif\">x</text>",
       "<text font-style=\"italic\" font-weight=\"bold\" font-size=\"20\" font-family=\"DejaVu Sans\">x</text>"},
      {"a missing family falls back", "<text font-family=\"No Such Font, DejaVu Sans\">x</text>",
       "<text font-family=\"DejaVu Sans\">x</text>"},
      {"generic families: the installed fonts of web metrics", "<text font-family=\"monospace\">x</text>",
       "<text font-family=\"Liberation Mono\">x</text>"},
      {"sans-serif", "<text font-family=\"Sans-Serif\">x</text>", "<text font-family=\"Liberation Sans\">x</text>"},
      {"serif, also the default", "<text>x</text>", "<text font-family=\"Liberation Serif\">x</text>"},
      {"weight 700", "<text font-weight=\"700\" font-family=\"DejaVu Sans\">x</text>",
       "<text font-weight=\"bold\" font-family=\"DejaVu Sans\">x</text>"},
      {"inherited through a style sheet", "<style>g{font-family:'DejaVu Serif'}</style><g><text>x</text></g>",
       "<text font-family=\"DejaVu Serif\">x</text>"},
      {"inherit", "<g font-size=\"30\"><text font-size=\"5\"><tspan font-size=\"inherit\">x</tspan></text></g>",
       "<text font-size=\"5\"><tspan>x</tspan></text>"},
  };
  for (const auto &c : cases) EXPECT_EQ(records_of(doc(c.a)), records_of(doc(c.b))) << c.what;
  // And what must differ does.
  EXPECT_NE(records_of(doc("<text font-family=\"DejaVu Sans\">x</text>")),
            records_of(doc("<text font-family=\"DejaVu Sans\" font-weight=\"bold\">x</text>")));
  EXPECT_NE(records_of(doc("<text font-family=\"sans-serif\">x</text>")), records_of(doc("<text font-family=\"serif\">x</text>")));
  EXPECT_NE(records_of(doc("<text font-family=\"Liberation Sans\">x</text>")),
            records_of(doc("<text font-family=\"DejaVu Sans\">x</text>")));
}

TEST_F(Text, WhiteSpaceAndSpacing) {
  const struct {
    const char *what, *a, *b;
  } cases[] = {
      {"collapsed", "<text>  a \n\t  b  </text>", "<text>a b</text>"},
      {"collapsed across spans", "<text>a <tspan> b</tspan></text>", "<text>a <tspan>b</tspan></text>"},
      {"preserved: newlines and tabs are spaces", "<text xml:space=\"preserve\">a\n\tb</text>",
       "<text xml:space=\"preserve\">a  b</text>"},
      {"letter-spacing", "<text letter-spacing=\"5\">abc</text>", "<text dx=\"0 5 5\">abc</text>"},
      {"word-spacing", "<text word-spacing=\"4\">a b</text>", "<text dx=\"0 0 4\">a b</text>"},
  };
  for (const auto &c : cases) EXPECT_EQ(records_of(doc(c.a)), records_of(doc(c.b))) << c.what;
  // textLength: the three advances made to add up to the length, the spare shared out.
  const double w = sans.width(U"abc", 12);
  const std::string extra = std::to_string((40 - w) / 3);
  const Shapes stretched = read_shapes(doc("<text font-family=\"DejaVu Sans\" font-size=\"12\" textLength=\"40\">abc</text>"));
  const Shapes spaced = read_shapes(
      doc("<text font-family=\"DejaVu Sans\" font-size=\"12\" dx=\"0 " + extra + " " + extra + "\">abc</text>"));
  expect_points(all_moves(stretched), all_moves(spaced), "textLength");
}

TEST_F(Text, TrefDrawsTheReferencedCharacterData) {
  // Each pair draws the same records: a <tref> draws the character data of the element it
  // refers to (all of it, flattened), in its own style, as a span would.
  const std::string hello = "<defs><text id=\"h\">Hello</text></defs>";
  const struct {
    const char *what;
    std::string a, b;
  } cases[] = {
      {"a referenced <text>", hello + "<text x=\"5\" y=\"20\"><tref href=\"#h\"/></text>",
       "<text x=\"5\" y=\"20\"><tspan>Hello</tspan></text>"},
      {"xlink:href", hello + "<text><tref xlink:href=\"#h\"/></text>", "<text><tspan>Hello</tspan></text>"},
      {"styled by the tref, after what comes before", hello + "<text>a <tref href=\"#h\" fill=\"red\" font-size=\"20\"/></text>",
       "<text>a <tspan fill=\"red\" font-size=\"20\">Hello</tspan></text>"},
      {"flattened: the target's spans and their styles left out",
       "<defs><text id=\"f\">F<tspan fill=\"blue\" font-size=\"40\" dx=\"50\">la</tspan>t<tspan>t<tspan>en</tspan></tspan></text></defs>"
       "<text><tref href=\"#f\"/></text>",
       "<text><tspan>Flatten</tspan></text>"},
      {"two, with the white space between collapsed",
       hello + "<defs><text id=\"w\">World</text></defs><text><tref href=\"#h\"/>\n  <tref href=\"#w\"/></text>",
       "<text><tspan>Hello</tspan> <tspan>World</tspan></text>"},
      {"text outside <text>, in another vocabulary",
       "<foo xmlns=\"http://example.org/foo\"><bar id=\"w\">World</bar></foo><text><tref href=\"#w\"/></text>",
       "<text><tspan>World</tspan></text>"},
      {"its own <text>: the character data once, no tref followed",
       "<text id=\"t\">a<tref href=\"#t\"/>b</text>", "<text>a<tspan>ab</tspan>b</text>"},
      {"a reference to nothing draws nothing", "<text>a<tref href=\"#none\"/></text>", "<text>a</text>"},
      {"display none draws nothing", hello + "<text>a<tref href=\"#h\" display=\"none\"/></text>", "<text>a</text>"},
  };
  for (const auto &c : cases) EXPECT_EQ(records_of(doc(c.a)), records_of(doc(c.b))) << c.what;
  // Another file's text is never read, but the not-drawn list says so.
  front_test::Recorder r;
  EXPECT_EQ(records_of(doc("<text>a<tref href=\"other.svg#t\"/></text>"), &r), records_of(doc("<text>a</text>")));
  EXPECT_EQ(r.diagnostics[front::Diagnostic::external], 1);
}

TEST_F(Text, BaselineShiftMovesASpanByItsOwnFontSize) {
  // sub and super by shares of the span's own font size (a fifth down, two fifths up), a
  // length by itself; the text after the span is back on the line.
  const struct {
    const char *shift;
    double down;
  } cases[] = {{"sub", 0.2 * 10}, {"super", -0.4 * 10}, {"3", -3}, {"baseline", 0}};
  for (const auto &c : cases) {
    const Shapes s = read_shapes(text("x=\"10\" y=\"50\" font-family=\"DejaVu Sans\" font-size=\"20\"",
                                      std::string("a<tspan fill=\"red\" font-size=\"10\" baseline-shift=\"") + c.shift +
                                          "\">b</tspan>c"));
    ASSERT_EQ(s.shapes.size(), 3u) << c.shift;
    const double x = 10 + sans.width(U"a", 20);
    expect_points(s.shapes[1].moves, sans.line(U"b", x, 50 + c.down, 10), c.shift);
    expect_points(s.shapes[2].moves, sans.line(U"c", x + sans.width(U"b", 10), 50, 20), c.shift);
  }
  // Nested shifts add up.
  const Shapes n = read_shapes(text("x=\"10\" y=\"50\" font-family=\"DejaVu Sans\" font-size=\"20\"",
                                    "<tspan baseline-shift=\"super\">a<tspan fill=\"red\" baseline-shift=\"super\">b</tspan></tspan>"));
  ASSERT_EQ(n.shapes.size(), 2u);
  expect_points(n.shapes[1].moves, sans.line(U"b", 10 + sans.width(U"a", 20), 50 - 2 * 0.4 * 20, 20), "nested");
}

TEST_F(Text, TheFontsLigaturesForm) {
  // DejaVu Sans joins "fi" into one glyph: "fit" is two glyphs, the ligature at the pen and
  // the "t" after the ligature's advance.
  const Shapes s = read_shapes(text("x=\"10\" y=\"50\" font-family=\"DejaVu Sans\" font-size=\"20\"", "fit"));
  EXPECT_EQ(s.glyphs, 2u);
}

TEST_F(Text, DecorationsUseTheFontsMetrics) {
  const Shapes s = read_shapes(text("x=\"10\" y=\"50\" font-family=\"DejaVu Sans\" font-size=\"20\" text-decoration=\"underline\"", "ab"));
  ASSERT_EQ(s.shapes.size(), 2u) << "the underline, then the glyphs";
  const std::vector<Point> &bar = s.shapes[0].points;
  ASSERT_EQ(bar.size(), 4u);
  EXPECT_NEAR(bar[0].x, 10, 1e-3);
  EXPECT_NEAR(bar[1].x, 10 + sans.width(U"ab", 20), 1e-3);
  EXPECT_GT(bar[0].y, 50) << "below the baseline";
  EXPECT_GT(bar[2].y - bar[0].y, 0.5);
}

TEST_F(Text, CharacterDataIsNoSiblingToSelectors) {
  EXPECT_NE(records_of(doc("<style>tspan:first-child{fill:red}</style><text>a<tspan>b</tspan></text>"))
                .find("colours none ff0000"),
            std::string::npos);
}

TEST_F(Text, BoundedInCharactersAndSize) {
  // Past the limit of characters, the rest is not drawn, and says so.
  std::string many(front::limits::kTextCharacters + 10, ' ');
  Shapes s = read_shapes(doc("<text xml:space=\"preserve\">" + many + "x</text>"));
  EXPECT_EQ(s.diagnostics[front::Diagnostic::text], 1);
  EXPECT_EQ(s.glyphs, front::limits::kTextCharacters);
  // A huge size scales the cached outline: drawn if its points fit, refused if not.
  for (const char *size : {"1e9", "1e30", "1e300"}) {
    Shapes h = read_shapes(doc(std::string("<text font-size=\"") + size + "\">x</text>"));
    EXPECT_TRUE(!h.shapes.empty() || h.diagnostics[front::Diagnostic::bad_path] == 1) << size;
  }
}

TEST_F(Text, VerticalTextRunsDownItsColumn) {
  // Latin letters lie on their side, a quarter turn clockwise, centred on the column at x,
  // one after the other down from y by their advances; the column is anchored along y.
  const double s = 20 / sans.em(), centre = (sans.ascent() - sans.descent()) / 2 * s;
  const struct {
    const char *anchor;
    double shift;
  } cases[] = {{"start", 0}, {"end", -(sans.advance(sans.glyph('l')) * 2 * s)}};
  for (const auto &c : cases) {
    const Shapes v = read_shapes(text(std::string("x=\"50\" y=\"20\" writing-mode=\"tb\" font-family=\"DejaVu Sans\" "
                                                  "font-size=\"20\" text-anchor=\"") + c.anchor + "\"",
                                      "ll"));
    std::vector<Point> want;
    double y = 20 + c.shift;
    for (int i = 0; i < 2; i++) {
      for (Point p : sans.starts(sans.glyph('l'))) want.push_back({50 - centre + p.y * s, y + p.x * s});
      y += sans.advance(sans.glyph('l')) * s;
    }
    expect_points(all_moves(v), want, c.anchor);
  }
}

TEST_F(Text, NewFontLookupsPerDocumentAreBounded) {
  // Past the bound, a family list new to the process is drawn in the default font, so that
  // thousands of made-up names cost no more than a few.
  std::string many;
  for (size_t i = 0; i < front::limits::kFontLookups; i++)
    many += "<text font-family=\"Bounded " + std::to_string(i) + ", serif\">x</text>";
  const std::string last = "<text font-family=\"Bounded last, DejaVu Sans Mono\">x</text>";
  const std::string records = records_of(doc(many + last));
  const std::string alone = records_of(doc("<text>x</text>"));
  const std::string tail = alone.substr(alone.find("colours"));  // the last shape
  EXPECT_EQ(records.substr(records.size() - tail.size()), tail);
  EXPECT_NE(records_of(doc(last)), alone) << "on its own the family is found";
}

}  // namespace
