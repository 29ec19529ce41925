// The faithful reading: a document through the front end, its records sent to the
// superclass (here a recorder), its "not drawn" line and debug lines, and its errors.
#include <gtest/gtest.h>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <dlfcn.h>
#include <string>
#include <vector>
#include <datatypes/drawingclass.h>
#include "class.h"

// The class's runtime interface: these tests give no document name, so no image file is
// looked for and none is needed.
struct NewlibIFace *INewlib = nullptr;

namespace {

std::vector<std::string> sent;  // one line per message to the superclass
std::string debug;

IPTR record_super(struct Interface *, Class *, Object *, Msg msg) {
  char line[200] = "";
  if (msg->MethodID == DDTM_SETSIZE) {
    auto *m = reinterpret_cast<ddtSize *>(msg);
    std::snprintf(line, sizeof line, "size %g %g", m->ddts_Right, m->ddts_Bottom);
  } else if (msg->MethodID == DDTM_ADDATTR) {
    auto *m = reinterpret_cast<ddtAttr *>(msg);
    std::snprintf(line, sizeof line, "attr %lu %lx %lx", (unsigned long)m->ddta_Type, (unsigned long)m->ddta_Data,
                  (unsigned long)m->ddta_Data2);
  } else if (msg->MethodID == DDTM_ADDPOLY) {
    auto *m = reinterpret_cast<ddtPolygon *>(msg);
    if (m->ddtp_Type == DDTP_CLOSE || m->ddtp_Type == DDTP_END) std::snprintf(line, sizeof line, "poly %lu", (unsigned long)m->ddtp_Type);
    else std::snprintf(line, sizeof line, "poly %lu %g %g", (unsigned long)m->ddtp_Type, m->ddtp_PosX, m->ddtp_PosY);
  } else if (msg->MethodID == OM_SET) {
    auto *m = reinterpret_cast<opSet *>(msg);
    const TagItem *t = m->ops_AttrList;
    if (t && t->ti_Tag == DDTA_NotDrawn)
      std::snprintf(line, sizeof line, "not drawn: %s", reinterpret_cast<const char *>(t->ti_Data));
  }
  sent.push_back(line);
  return 0;
}

void record_debug(struct Interface *, CONST_STRPTR format, va_list args) {
  char line[400];
  std::vsnprintf(line, sizeof line, format, args);
  debug += line;
}

struct Document : ::testing::Test {
  IntuitionIFace intuition = {};
  ExecIFace exec = {};
  ClassBase base = {};
  IClass cl = {};
  LONG width = -1, height = -1;
  void SetUp() override {
    sent.clear();
    debug.clear();
    intuition.v_IDoSuperMethodA = record_super;
    exec.v_VDebugPrintF = record_debug;
    base.IIntuition = &intuition;
    base.IExec = &exec;
  }
  LONG read(const std::string &svg) { return read_document(&base, &cl, nullptr, svg.data(), svg.size(), &width, &height); }
  // The line of the OM_SET of DDTA_NotDrawn, or "" when there was none.
  std::string not_drawn() const {
    for (const std::string &s : sent)
      if (s.rfind("not drawn: ", 0) == 0) return s.substr(11);
    return "";
  }
};

std::string doc(const std::string &content, const std::string &root = "width=\"100\" height=\"50\"") {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" " + root + ">" +
         content + "</svg>";
}

}  // namespace

TEST_F(Document, RecordsGoToTheDrawingClassInOrderAndTheSizeIsTruncatedForTheNominalSize) {
  // A <use> is drawn: the shape it refers to, moved.
  ASSERT_EQ(read(doc("<rect id=\"r\" width=\"10\" height=\"5\" fill=\"#ff0000\"/><use xlink:href=\"#r\" x=\"20\"/>",
                     "width=\"117.7\" height=\"50.9\"")),
            0);
  const std::vector<std::string> expected = {
      "size 117.7 50.9",       "attr 3 1 0",       "attr 0 1000000 ff0000", "poly 2 0 0", "poly 0 10 0",
      "poly 0 10 5",           "poly 0 0 5",       "poly 4",                "poly 8",     "attr 0 1000000 ff0000",
      "poly 2 20 0",           "poly 0 30 0",      "poly 0 30 5",           "poly 0 20 5", "poly 4",
      "poly 8"};
  EXPECT_EQ(sent, expected);
  EXPECT_EQ(width, 117);
  EXPECT_EQ(height, 50);
  EXPECT_EQ(debug, "");
}

TEST_F(Document, WhatIsNotDrawnIsOneLineCountedByKindAndADebugLineEach) {
  struct Case {
    const char *what;
    std::string svg;
    const char *line;  // "" when everything is drawn: no OM_SET at all
  } cases[] = {
      {"everything drawn", doc("<rect width=\"1\" height=\"1\"/>"), ""},
      {"one and more of a kind, in a fixed order",
       doc("<filter id=\"f\"><feBlend mode=\"hue\" in2=\"SourceGraphic\"/></filter>"
           "<rect width=\"1\" height=\"1\" filter=\"url(#f)\"/><image width=\"1\" height=\"1\"/>"
           "<image width=\"1\" height=\"1\"/><image width=\"1\" height=\"1\"/>"),
       "3 images, 1 filter"},
      {"a pattern and a reference loop",
       doc("<pattern id=\"p\" width=\"1\" height=\"1\"/><rect width=\"1\" height=\"1\" fill=\"url(#p) red\"/>"
           "<g id=\"g\"><use xlink:href=\"#g\"/></g>"),
       "1 pattern, 1 reference loop"},
      {"uses of other files' elements, which are never read",
       doc("<use xlink:href=\"other.svg#a\"/><use href=\" /etc/passwd\"/><use href=\"#missing\"/>"),
       "2 references to other files"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    sent.clear();
    debug.clear();
    ASSERT_EQ(read(c.svg), 0);
    EXPECT_EQ(not_drawn(), c.line);
    // One debug line per thing not drawn, each saying what it is.
    size_t lines = 0;
    for (size_t at = debug.find("[svg.dt] not drawn: "); at != std::string::npos;
         at = debug.find("[svg.dt] not drawn: ", at + 1))
      lines++;
    size_t counted = 0;
    for (const char *p = c.line; *p;) {
      counted += std::strtoul(p, const_cast<char **>(&p), 10);
      p = std::strchr(p, ',') ? std::strchr(p, ',') + 1 : p + std::strlen(p);
    }
    EXPECT_EQ(lines, counted) << debug;
  }
  // Elements are named as the document names them; other things say why.
  debug.clear();
  ASSERT_EQ(read(doc("<image id=\"i1\" width=\"1\" height=\"1\"/><filter id=\"f\"><feBlend mode=\"hue\" in2=\"SourceGraphic\"/></filter>"
                     "<g filter=\"url(#f)\"/>"
                     "<pattern id=\"p\"/><rect width=\"1\" height=\"1\" fill=\"url(#p)\"/>")),
            0);
  EXPECT_NE(debug.find("[svg.dt] not drawn: image <image id=\"i1\">: an image without a source\n"), std::string::npos) << debug;
  EXPECT_NE(debug.find("[svg.dt] not drawn: filter <g> <feBlend> mode\n"), std::string::npos) << debug;
  EXPECT_NE(debug.find("[svg.dt] not drawn: pattern ("), std::string::npos) << debug;
  // Text is drawn: nothing is said of it.
  sent.clear();
  debug.clear();
  ASSERT_EQ(read(doc("<text>a</text>")), 0);
  EXPECT_EQ(not_drawn(), "");
  EXPECT_EQ(debug.find("[svg.dt] not drawn: text"), std::string::npos) << debug;
}

TEST_F(Document, ErrorsAreTheClassesOwnCodes) {
  struct Case {
    const char *what;
    std::string bytes;
    LONG error;
  } cases[] = {
      {"not XML", "this is not a document", DTERROR_COULDNT_OPEN},
      {"not well-formed", "<svg xmlns=\"http://www.w3.org/2000/svg\"><g></svg>", DTERROR_COULDNT_OPEN},
      {"another root", "<html xmlns=\"http://www.w3.org/1999/xhtml\"/>", DTERROR_COULDNT_OPEN},
      {"damaged gzip", std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03garbage", 18), DTERROR_COULDNT_OPEN},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    sent.clear();
    EXPECT_EQ(read(c.bytes), c.error);
    EXPECT_EQ(not_drawn(), "");
  }
}

// The font libraries are opened by the first document with text, not when the class is
// loaded: a drawing without text never maps them. Run in a process of its own, since
// other tests draw text.
TEST_F(Document, FontLibrariesAreOpenedOnlyForText) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto loaded = [] {
    void *h = dlopen("libharfbuzz.so.0", RTLD_NOW | RTLD_NOLOAD);
    if (h) dlclose(h);
    return h != nullptr;
  };
  EXPECT_EXIT(
      {
        if (loaded() || read(doc("<rect width=\"10\" height=\"5\"/>")) != 0 || loaded()) std::_Exit(1);
        if (read(doc("<text x=\"5\" y=\"20\">Hi</text>")) != 0 || !loaded()) std::_Exit(2);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}
