// Parsing into the arena: elements and attributes as ids, the id map, style sheets, and
// documents refused by the hardened parser.
#include <gtest/gtest.h>
#include <zlib.h>
#include <string>
#include "front/document.h"
#include "front/gzip.h"
#include "recorder.h"

using namespace front;
using front_test::doc;

namespace {

// The length is passed on its own, so text with zero bytes in it, such as gzip output, reaches the
// parser whole.
Result parse_text(const std::string &text, Document &d) { return parse(text.data(), text.size(), d); }

// Compresses in a single deflate() call. That works because the output buffer is sized for the
// worst case first, so Z_FINISH can run to the end of the stream without a loop.
std::string gzip(const std::string &plain) {
  z_stream z = {};
  // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own
  // wrapper.
  deflateInit2(&z, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  // deflateBound() depends on the level and wrapper set by deflateInit2(), so it has to come after
  // it.
  std::string out(deflateBound(&z, plain.size()), '\0');
  z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(plain.data()));
  z.avail_in = static_cast<uInt>(plain.size());
  z.next_out = reinterpret_cast<Bytef *>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  // Cuts the worst-case buffer down to the bytes written; the padding left behind would otherwise
  // follow the gzip trailer.
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

TEST(Parse, ElementsAttributesAndIdsInDocumentOrder) {
  Document d;
  ASSERT_TRUE(parse_text(doc("<g id=\"a\" fill=\"red\"><rect id=\"b\" width=\"5\" foo=\"x\"/><ns:x xmlns:ns=\"urn:x\"/></g>"
                             "<use xlink:href=\"#b\"/><circle id=\"a\"/>"),
                         d)
                  .ok());
  ASSERT_EQ(d.nodes.size(), 6u);
  // The ids run svg 0, g 1, rect 2, ns:x 3, use 4, circle 5. The element of a foreign namespace
  // still takes an id, as unknown, so the ids after it count it too.
  const Elem kinds[] = {Elem::svg, Elem::g, Elem::rect, Elem::unknown, Elem::use, Elem::circle};
  for (size_t i = 0; i < 6; i++) EXPECT_EQ(d.nodes[i].kind, kinds[i]) << i;
  EXPECT_EQ(d.nodes[2].parent, 1u);
  EXPECT_EQ(d.nodes[2].next_sibling, 3u);
  EXPECT_EQ(d.nodes[3].previous_sibling, 2u);
  // The sibling of g is 4, not 2: nodes 2 and 3 are its children, and a sibling link steps over
  // the whole subtree.
  EXPECT_EQ(d.nodes[1].next_sibling, 4u);
  EXPECT_EQ(d.attr(1, Name::fill), "red");
  EXPECT_EQ(d.attr(2, Name::width), "5");
  EXPECT_EQ(d.nodes[2].attr_end - d.nodes[2].attr_begin, 2u);  // the unknown attribute is not kept
  EXPECT_EQ(d.attr(4, Name::href), "#b");                      // xlink:href
  EXPECT_EQ(d.reference("#a"), 1u);                            // the first of two equal ids
  EXPECT_EQ(d.reference("#b"), 2u);
  EXPECT_EQ(d.reference("#c"), kNone);
  // Without the leading # the text is no reference, although an element with the id b exists.
  EXPECT_EQ(d.reference("b"), kNone);
}

// A style element without a type counts as CSS, and a CDATA section gives its bare text. The sheet
// of another type is left out, so three elements give two sheets.
TEST(Parse, StyleSheetsOfCssOnly) {
  Document d;
  ASSERT_TRUE(parse_text(doc("<style>.a{fill:red}</style><style type=\"text/css\"><![CDATA[#b{}]]></style>"
                             "<style type=\"text/other\">x</style>"),
                         d)
                  .ok());
  ASSERT_EQ(d.sheets.size(), 2u);
  EXPECT_EQ(d.str(d.sheets[0]), ".a{fill:red}");
  EXPECT_EQ(d.str(d.sheets[1]), "#b{}");
}

TEST(Parse, RefusedDocuments) {
  struct Case {
    const char *what;
    std::string text;
    Code code;
  };
  // Well formed apart from its depth of 2000 groups, so the nesting alone is the reason for the
  // refusal.
  std::string deep = "<svg xmlns=\"http://www.w3.org/2000/svg\">";
  for (int i = 0; i < 2000; i++) deep += "<g>";
  for (int i = 0; i < 2000; i++) deep += "</g>";
  deep += "</svg>";
  std::string laughs = "<?xml version=\"1.0\"?><!DOCTYPE svg [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">";
  const char *prev = "a";
  const char *names[] = {"b", "c", "d", "e", "f", "g", "h"};
  // Each of the seven entities is ten references to the one before it, so h stands for 10^7 copies
  // of the text of a, from a document of a few hundred bytes.
  for (const char *n : names) {
    laughs += std::string("<!ENTITY ") + n + " \"";
    for (int i = 0; i < 10; i++) laughs += std::string("&") + prev + ";";
    laughs += "\">";
    prev = n;
  }
  laughs += "]><svg xmlns=\"http://www.w3.org/2000/svg\"><style>&h;</style></svg>";
  // The damaged gzip text gives its length, 4 header bytes and 7 letters, because its zero byte
  // would otherwise end the string early.
  const Case cases[] = {
      {"not XML", "<svg", Code::bad_xml},
      {"empty", "", Code::bad_xml},
      {"another root", "<html/>", Code::not_svg},
      {"nested past the parser's bound", deep, Code::bad_xml},
      {"entities expanding without end", laughs, Code::bad_xml},
      {"damaged gzip", std::string("\x1f\x8b\x08\x00garbage", 11), Code::bad_gzip},
  };
  for (const Case &c : cases) {
    // A new document for each case, so nothing left by a refused parse reaches the next one.
    Document d;
    EXPECT_EQ(parse_text(c.text, d).code, c.code) << c.what;
  }
}

TEST(Parse, ExternalEntitiesAreNeverRead) {
  Document d;
  const std::string text =
      "<?xml version=\"1.0\"?><!DOCTYPE svg [<!ENTITY x SYSTEM \"/etc/hostname\">]>"
      "<svg xmlns=\"http://www.w3.org/2000/svg\"><style>&x;</style></svg>";
  ASSERT_TRUE(parse_text(text, d).ok());
  // The document is accepted and the style element still gives a sheet; the entity adds no text to
  // it.
  ASSERT_EQ(d.sheets.size(), 1u);
  EXPECT_EQ(d.str(d.sheets[0]), "");
}

TEST(Parse, GzipByContentWithABoundOnItsSize) {
  const std::string plain = doc("<rect id=\"r\" width=\"10\" height=\"10\"/>");
  Document d;
  ASSERT_TRUE(parse_text(gzip(plain), d).ok());
  // The rect is node 1, after the root, as it would be from the plain text: parse() itself noticed
  // the compression.
  EXPECT_EQ(d.reference("#r"), 1u);

  std::string out;
  // 100000 spaces despite the name. The bound is inclusive: a limit of exactly the unpacked size
  // passes, and one byte less fails.
  const std::string zeros = gzip(std::string(100000, ' '));
  EXPECT_TRUE(gunzip(zeros.data(), zeros.size(), 100000, out));
  EXPECT_EQ(out.size(), 100000u);
  EXPECT_FALSE(gunzip(zeros.data(), zeros.size(), 99999, out));
  // A gzip trailer is a 4-byte checksum and a 4-byte length. Taking 4 bytes off leaves the
  // compressed data whole, so this checks that a missing end is noticed even when the content
  // could be unpacked.
  EXPECT_FALSE(gunzip(zeros.data(), zeros.size() - 4, 100000, out));  // cut short
}

}  // namespace
