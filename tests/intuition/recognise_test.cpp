// Recognising a file by its first bytes, and NewDTObject's answers for files that it
// cannot make an object of.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <interfaces/datatypes.h>
#include <interfaces/dos.h>

#include "../../host/datatypes/recognise.h"
#include "libs.h"

namespace {

using host::dt::ContentKind;

// Checks the recogniser on byte strings held in memory, then NewDTObject on file names. The first
// test hands each string over with its length, so that zero bytes inside it count as data, and
// compares the kind that comes back. The second opens its two libraries through OpenMain and
// compares the null result and the code in IoErr for a missing file and for a plain text file.
ContentKind Recognise(const std::string &bytes) {
  return host::dt::RecogniseContent(reinterpret_cast<const UBYTE *>(bytes.data()), bytes.size());
}

TEST(Recognise, TellsDR2DAndSVGByTheirFirstBytes) {
  // The declaration is 21 characters long, so the root element starts at offset 4117.
  const std::string far = "<?xml version=\"1.0\"?>" + std::string(4096, ' ') + "<svg>";
  // The FORM cases with a length of 16 need it: without it the string would end at the first zero
  // byte of the size. Their literals are split after \x20 because a hex escape would take the D of
  // DR2D as a further digit.
  struct {
    std::string bytes;
    ContentKind expected;
  } cases[] = {
      {std::string("FORM\0\0\0\x20" "DR2DDRHD", 16), ContentKind::DR2D},
      {std::string("FORM\0\0\0\x20" "ILBMBMHD", 16), ContentKind::Unknown},
      {"FORM\0\0\0", ContentKind::NeedMore},  // too short for a form type
      {"<svg xmlns=\"http://www.w3.org/2000/svg\"/>", ContentKind::SVG},
      {"<?xml version=\"1.0\"?>\n<svg width=\"10\">", ContentKind::SVG},
      {"\xEF\xBB\xBF  \n<?xml version=\"1.0\"?><svg>", ContentKind::SVG},  // byte order mark
      {"<!-- drawn by hand -->\n<svg\n>", ContentKind::SVG},
      {"<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\"><svg>", ContentKind::SVG},
      {"<?xml version=\"1.0\"?><html><body/></html>", ContentKind::Unknown},  // XML, not SVG
      {"<?xml version=\"1.0\"?><svgfont/>", ContentKind::Unknown},
      {far, ContentKind::SVG},  // far beyond the first bytes looked at
      {"<?xml version=\"1.0\"?><!-- " + std::string(20000, '-') + " --><svg:svg xmlns:svg=\"x\">", ContentKind::SVG},
      {"<svg:svg\n>", ContentKind::SVG},  // a namespace prefix, as Illustrator writes it
      {"<!DOCTYPE svg [ <!ENTITY a \"<b>\"> ]><svg>", ContentKind::SVG},  // an internal subset
      {"<svg:html>", ContentKind::Unknown},
      {":svg>", ContentKind::Unknown},
      {"<?xml version=\"1.0\"?><!-- a comment that never ends", ContentKind::NeedMore},
      {"  \n", ContentKind::NeedMore},
      {"<!-", ContentKind::NeedMore},
      {"hello <svg>", ContentKind::Unknown},
      {"<?xml version=\"1.0\"?><html><svg/></html>", ContentKind::Unknown},  // svg, but not the root
      {"\x1F\x8B\x08\x00<svg>", ContentKind::Unknown},  // gzip-compressed
      {"", ContentKind::NeedMore},  // (at the end of a file: Unknown)
  };
  // The cut to 40 characters keeps the comment of 20000 dashes out of a failure message.
  for (auto &c : cases) EXPECT_EQ(Recognise(c.bytes), c.expected) << c.bytes.substr(0, 40);
  EXPECT_STREQ(host::dt::ClassLibraryFor(ContentKind::DR2D), "datatypes/dr2d.datatype");
  EXPECT_STREQ(host::dt::ClassLibraryFor(ContentKind::SVG), "datatypes/svg.datatype");
}

TEST(NewDTObject, FailsWithTheReasonInIoErr) {
  auto *datatypes = OpenMain<DataTypesIFace>("datatypes.library");
  auto *dos = OpenMain<DOSIFace>("dos.library");
  ASSERT_NE(datatypes, nullptr);
  ASSERT_NE(dos, nullptr);
  std::string text = testing::TempDir() + "intuition_plain.txt";
  FILE *f = std::fopen(text.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("just some text, no drawing\n", f);
  std::fclose(f);

  struct {
    std::string name;
    LONG error;
  } cases[] = {
      {testing::TempDir() + "intuition_no_such_file.svg", ERROR_OBJECT_NOT_FOUND},
      {text, DTERROR_UNKNOWN_DATATYPE},
  };
  // Counted after the libraries are open, so that what opening them allocates does not look like a
  // leak of the failed calls.
  long live = host::LiveAllocations();
  for (auto &c : cases) {
    // Without this the second case could be judged by the code that the first one left.
    dos->SetIoErr(0);
    EXPECT_EQ(datatypes->NewDTObject(c.name.c_str(), TAG_END), nullptr) << c.name;
    EXPECT_EQ(dos->IoErr(), c.error) << c.name;
  }
  EXPECT_EQ(host::LiveAllocations(), live);
  std::remove(text.c_str());
}

}  // namespace
