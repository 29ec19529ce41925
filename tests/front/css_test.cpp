// The style sheet reader and selector matcher on their own, and the cascade that uses them.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "front/css.h"
#include "front/limits.h"
#include "front/document.h"
#include "front/paint.h"
#include "recorder.h"

using namespace front;
using front_test::doc;

namespace {

// The ids of the elements a selector matches, in document order ("a b c").
std::string matched(const std::string &content, const std::string &selector) {
  const std::string text = doc(content);
  Document d;
  if (!parse(text.data(), text.size(), d).ok()) return "bad document";
  css::Selector sel;
  if (!css::parse_selector(selector, sel)) return "unread";
  std::string out;
  size_t steps = 0;
  for (uint32_t e = 1; e < d.nodes.size(); e++)
    if (css::matches(d, e, sel, steps)) out += (out.empty() ? "" : " ") + std::string(d.attr(e, Name::id));
  return out;
}

TEST(Selectors, MatchTheirElements) {
  const std::string tree =
      "<g id=\"g1\" class=\"layer top\"><rect id=\"r1\" class=\"a\" width=\"1\"/><circle id=\"c1\" class=\"a b\"/>"
      "<g id=\"g2\"><rect id=\"r2\" class=\"b\" fill=\"red\"/></g></g><rect id=\"r3\" fill=\"blue\"/>";
  struct Case {
    const char *selector, *ids;
  } cases[] = {
      {"rect", "r1 r2 r3"},
      {"*", "g1 r1 c1 g2 r2 r3"},
      {"#r2", "r2"},
      {".a", "r1 c1"},
      {".a.b", "c1"},
      {"circle.a", "c1"},
      {"g rect", "r1 r2"},
      {"g > rect", "r1 r2"},
      {"#g1 > rect", "r1"},
      {".top rect", "r1 r2"},
      {"rect + circle", "c1"},
      {"rect ~ g", "g2"},
      {"rect~g", "g2"},
      {"g + rect", "r3"},
      {"[fill]", "r2 r3"},
      {"[fill=red]", "r2"},
      {"[fill=\"blue\"]", "r3"},
      {"[class~=b]", "c1 r2"},
      {"[class^=la]", "g1"},
      {"[class$=op]", "g1"},
      {"[class*=\"a b\"]", "c1"},
      {"rect:first-child", "r1 r2"},
      {"rect:hover", ""},
      {"circle::before", ""},
      {"blink", ""},
      {"svg g g rect", "r2"},
  };
  for (const Case &c : cases) EXPECT_EQ(matched(tree, c.selector), c.ids) << c.selector;
}

TEST(Selectors, SpecificityAndUnreadable) {
  struct Case {
    const char *selector;
    uint32_t specificity;
  } cases[] = {
      {"*", 0}, {"rect", 1}, {"g rect", 2}, {".a", 0x100}, {"rect.a[fill]", 0x201}, {"#x", 0x10000},
      {"#x .a g", 0x10101},
  };
  for (const Case &c : cases) {
    css::Selector s;
    ASSERT_TRUE(css::parse_selector(c.selector, s)) << c.selector;
    EXPECT_EQ(s.specificity, c.specificity) << c.selector;
  }
  for (const char *bad : {"", "rect >", "> rect", "#", ".", "[fill", "rect!", "a,b"}) {
    css::Selector s;
    EXPECT_FALSE(css::parse_selector(bad, s)) << bad;
  }
}

TEST(Sheets, RulesAtRulesAndDeclarations) {
  std::vector<css::Rule> rules;
  css::parse_sheet(
      "/* comment { } */ @import url(\"http://example.com/x.css\"); @charset \"utf-8\";"
      "rect, .a { fill : red ; stroke:blue !important }"
      "@media print { g { fill: green } } @media screen and (min-width: 10px) { g { fill: lime } }"
      "@font-face { font-family: x } circle { unknown: 1; marker: url(#m) } <!-- path { fill: #000 } -->",
      rules);
  ASSERT_EQ(rules.size(), 5u);
  EXPECT_EQ(rules[0].selector.compounds[0].type, Elem::rect);
  EXPECT_EQ(rules[1].selector.specificity, 0x100u);
  const auto &first = *rules[0].declarations;
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0].property, Name::fill);
  EXPECT_EQ(first[0].value, "red");
  EXPECT_FALSE(first[0].important);
  EXPECT_EQ(first[1].value, "blue");
  EXPECT_TRUE(first[1].important);
  EXPECT_EQ(rules[1].declarations, rules[0].declarations);  // one block for the list
  EXPECT_EQ((*rules[2].declarations)[0].value, "lime");  // screen applies, print does not
  ASSERT_EQ(rules[3].declarations->size(), 3u);          // the marker shorthand
  EXPECT_EQ((*rules[3].declarations)[2].property, Name::marker_end);
  EXPECT_EQ(rules[4].selector.compounds[0].type, Elem::path);
}

// The computed fill of the element with id "t", as 0xRRGGBB or "none".
std::string fill_of(const std::string &content) {
  const std::string text = doc(content);
  Document d;
  if (!parse(text.data(), text.size(), d).ok()) return "bad document";
  cascade(d);
  const uint32_t t = d.reference("#t");
  if (t == kNone) return "no #t";
  const Style s = style_at(d, t);
  if (s.fill.kind == Paint::none) return "none";
  return front_test::colour(s.fill.kind == Paint::current_colour ? s.color : s.fill.rgb);
}

TEST(Cascade, OrderOfTheSources) {
  struct Case {
    const char *what;
    std::string content, fill;
  } cases[] = {
      {"a presentation attribute", "<rect id=\"t\" fill=\"red\"/>", "ff0000"},
      {"a sheet over a presentation attribute", "<style>rect{fill:lime}</style><rect id=\"t\" fill=\"red\"/>",
       "00ff00"},
      {"style attribute over a sheet, spaces allowed",
       "<style>#t{fill:lime}</style><rect id=\"t\" style=\" fill : blue ;\"/>", "0000ff"},
      {"a sheet's !important over the style attribute",
       "<style>rect{fill:lime !important}</style><rect id=\"t\" style=\"fill:blue\"/>", "00ff00"},
      {"the style attribute's !important over the sheet's",
       "<style>#t{fill:lime !important}</style><rect id=\"t\" style=\"fill:blue !important\"/>", "0000ff"},
      {"higher specificity wins whatever the order", "<style>#t{fill:lime} rect{fill:red}</style><rect id=\"t\"/>",
       "00ff00"},
      {"equal specificity: the later rule", "<style>.a{fill:lime} .b{fill:blue}</style><rect id=\"t\" class=\"b a\"/>",
       "0000ff"},
      {"inherited from the parent", "<g fill=\"blue\"><rect id=\"t\"/></g>", "0000ff"},
      {"inherit names the parent's value", "<g fill=\"blue\"><rect id=\"t\" fill=\"red\" style=\"fill:inherit\"/></g>",
       "0000ff"},
      {"an unreadable value leaves the one before", "<rect id=\"t\" fill=\"red\" style=\"fill: bogus\"/>", "ff0000"},
      {"none", "<g fill=\"red\"><rect id=\"t\" fill=\"none\"/></g>", "none"},
      {"currentColor", "<g color=\"green\"><rect id=\"t\" fill=\"currentColor\"/></g>", "008000"},
      {"sheets in two <style> elements, in order", "<style>rect{fill:red}</style><style>rect{fill:lime}</style><rect id=\"t\"/>",
       "00ff00"},
      {"a rule of a print sheet does not apply", "<style>@media print{rect{fill:red}}</style><rect id=\"t\"/>",
       "000000"},
  };
  for (const Case &c : cases) EXPECT_EQ(fill_of(c.content), c.fill) << c.what;
}

TEST(Cascade, HugeSheetsStayBounded) {
  // A selector whose descendant steps can be chosen in countless ways, none matching, over
  // a deep tree: matching stops at its step bound instead of running for ages, and the
  // rules after it no longer apply.
  std::string sheet = "defs g g g g g g g g g g g g g g g g g g g g g g g g g g g g g g rect{fill:red}", tree;
  sheet += "rect{fill:lime}";
  for (int i = 0; i < 300; i++) tree += "<g>";
  tree += "<rect id=\"t\"/>";
  for (int i = 0; i < 300; i++) tree += "</g>";
  EXPECT_EQ(fill_of("<style>" + sheet + "</style>" + tree), "000000");
  EXPECT_EQ(fill_of("<style>rect{fill:lime}</style>" + tree), "00ff00");
}

}  // namespace

namespace {

TEST(Cascade, ManyRulesOverManyElementsAllApply) {
  // Rules filed by id, class and type: every element is matched against its own few, so a
  // large sheet over a large drawing stays within the matching bound and every rule applies.
  std::string sheet, tree;
  for (int i = 0; i < 2000; i++) sheet += ".c" + std::to_string(i) + "{fill:#00ff00} #i" + std::to_string(i) + "{stroke:red}";
  for (int i = 0; i < 20000; i++) tree += "<rect id=\"i" + std::to_string(i) + "\" class=\"c" + std::to_string(i % 2000) + "\"/>";
  tree += "<rect id=\"t\" class=\"x c1999\"/>";
  EXPECT_EQ(fill_of("<style>" + sheet + "</style>" + tree), "00ff00");
}

}  // namespace

namespace {

TEST(Cascade, HugeBlocksStayBounded) {
  // One block of 100,000 declarations under 1,000 selectors, over 1,000 elements: each
  // block is read up to its bound, shared by its selectors, and what the sheets give the
  // elements is bounded as a whole.
  std::string block, selectors = "rect", tree;
  for (int i = 0; i < 100000; i++) block += "fill:red;";
  for (int i = 0; i < 1000; i++) selectors += ",#t";
  for (int i = 0; i < 1000; i++) tree += "<rect/>";
  std::vector<css::Rule> rules;
  css::parse_sheet(selectors + "{" + block + "}", rules);
  ASSERT_EQ(rules.size(), 1001u);
  EXPECT_EQ(rules[0].declarations->size(), limits::kBlockDeclarations);
  EXPECT_EQ(fill_of("<style>" + selectors + "{" + block + "}</style>" + tree + "<rect id=\"t\"/>"), "ff0000");
}

}  // namespace
