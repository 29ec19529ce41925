// The DR2D class, loaded as a library: foreign files into records, the sources it takes,
// and drawings saved by the drawing class coming back.
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <interfaces/graphics.h>
#include "fixture.h"

namespace {

// Builds a FORM DR2D byte by byte.
struct Dr2dBuilder {
  std::string body;
  static void be(std::string &s, ULONG v, int bytes) {
    for (int i = bytes - 1; i >= 0; i--) s += char((v >> (8 * i)) & 0xff);
  }
  static ULONG bits(float f) {
    ULONG u;
    std::memcpy(&u, &f, 4);
    return u;
  }
  Dr2dBuilder &chunk(const char *id, const std::string &data) {
    body += id;
    be(body, (ULONG)data.size(), 4);
    body += data;
    if (data.size() & 1) body += '\0';
    return *this;
  }
  static std::string floats(std::initializer_list<float> v) {
    std::string s;
    for (float f : v) be(s, bits(f), 4);
    return s;
  }
  // Entries: a number below 0 is an indicator with flags -n, else x and y follow.
  static std::string poly(std::initializer_list<float> v, int count = -1) {
    std::string e;
    int n = 0;
    for (auto it = v.begin(); it != v.end(); n++) {
      if (*it < 0) {
        be(e, 0xffffffff, 4), be(e, (ULONG)-*it, 4), ++it;
      } else {
        be(e, bits(*it), 4), ++it;
        be(e, bits(*it), 4), ++it;
      }
    }
    std::string s;
    be(s, count < 0 ? n : count, 2);
    return s + e;
  }
  static std::string attr(UBYTE fillType, UWORD fill, UBYTE dash, UWORD edge) {
    std::string s;
    be(s, fillType, 1), be(s, 0, 1), be(s, dash, 1), be(s, 0, 1);
    be(s, fill, 2), be(s, edge, 2), be(s, 0, 2);
    return s + floats({1.0f});
  }
  std::string file() const {
    std::string f = "FORM";
    be(f, (ULONG)body.size() + 4, 4);
    return f + "DR2D" + body;
  }
};

class Dr2dLoader : public Classes {
 protected:
  Object *open(const std::string &bytes) {
    IDOS->SetIoErr(0);
    return IDataTypes->NewDTObject(tempFile(bytes, ".dr2d").c_str(), TAG_END);
  }
};

TEST_F(Dr2dLoader, ForeignFileBecomesRecords) {
  Dr2dBuilder b;
  b.chunk("NAME", std::string("x\0", 2))
      .chunk("ATTR", Dr2dBuilder::attr(1, 0, 1, 0))  // before any CMAP: passed over
      .chunk("DRHD", Dr2dBuilder::floats({10.5f, 0.0f, 110.2f, 50.9f}))
      .chunk("CMAP", std::string("\x00\x00\xff\x10\x20\x30\xff\x00\x00", 9))
      .chunk("ATTR", Dr2dBuilder::attr(1, 2, 0, 0))   // fill red, no outline
      .chunk("CPLY", Dr2dBuilder::poly({-1, 0, 0, 1, 1, 2, 2, 3, 3}))
      .chunk("ATTR", Dr2dBuilder::attr(7, 0, 1, 0xffff))  // fill kept, outline beyond the table
      .chunk("OPLY", Dr2dBuilder::poly({0, 0, 1, 1, -2, 2, 2, 3, 3}))
      .chunk("ATTR", std::string("\x01\x00\x01", 3))  // too short to read: passed over
      .chunk("OPLY", Dr2dBuilder::poly({-2, 5, 5, -1, 5, 5, 6, 6, 7, 7, 8, 8}))
      .chunk("OPLY", Dr2dBuilder::poly({-7, 1, 1, -1, 9, 9}))  // unknown flags; a curve cut short
      .chunk("CPLY", Dr2dBuilder::poly({}, 0));
  Object *o = open(b.file());
  ASSERT_NE(o, nullptr);
  EXPECT_STREQ(OCLASS(o)->cl_ID, "dr2d.datatype");
  IPTR w = 0, h = 0;
  IDataTypes->GetDTAttrs(o, DTA_NominalHoriz, &w, DTA_NominalVert, &h, TAG_END);
  EXPECT_EQ(w, 99u);
  EXPECT_EQ(h, 50u);
  const std::vector<std::string> expected = {
      "attr 0 1000000 ffff0000", "move 0 0", "curve 1 1 2 2 3 3", "close", "end",
      "attr 0 ff000000 ffff0000", "move 0 0", "line 1 1", "move 2 2", "line 3 3", "end",
      "move 5 5", "line 5 5", "curve 6 6 7 7 8 8", "end",
      "move 1 1", "end",
      "close", "end"};
  EXPECT_EQ(recordLines(o), expected);
  IPTR header = 0;
  IIntuition->GetAttr(DDTA_Header, o, &header);
  EXPECT_EQ(reinterpret_cast<ddtHeader *>(header)->ddth_XRight, 110.2f);
  IDataTypes->DisposeDTObject(o);
}

TEST_F(Dr2dLoader, DamagedFileKeepsWhatWasRead) {
  Dr2dBuilder b;
  b.chunk("CMAP", std::string("\xff\x00\x00", 3)).chunk("ATTR", Dr2dBuilder::attr(1, 0, 0, 0))
      .chunk("OPLY", Dr2dBuilder::poly({0, 0, 1, 1}));
  std::string file = b.file();
  file.resize(file.size() - 6);  // the last point is cut short
  Object *o = open(file);
  ASSERT_NE(o, nullptr);
  IPTR w = 0;
  IDataTypes->GetDTAttrs(o, DTA_NominalHoriz, &w, TAG_END);
  EXPECT_EQ(w, 100u) << "no DRHD: the nominal size of the starting bounds";
  auto lines = recordLines(o);
  ASSERT_GE(lines.size(), 1u);
  EXPECT_EQ(lines[0], "attr 0 1000000 ffff0000");
  IDataTypes->DisposeDTObject(o);
}

// A CPLY or OPLY converts only the entries its data holds: a NumPoints beyond them makes
// no points at the origin, so tiny damaged chunks cannot grow into huge drawings.
TEST_F(Dr2dLoader, PolygonsMakeOnlyTheEntriesTheyHold) {
  const std::string p2 = Dr2dBuilder::poly({1, 1, 2, 2}, 5);  // says 5, holds 2
  struct Case {
    const char *what;
    std::string chunk, data;
    std::vector<std::string> lines;
  } cases[] = {
      {"NumPoints 0xFFFF, nothing held", "CPLY", std::string("\xff\xff", 2), {"close", "end"}},
      {"NumPoints beyond the entries", "OPLY", p2, {"move 1 1", "line 2 2", "end"}},
      {"a last entry cut short", "OPLY", p2 + std::string(5, '\x40'), {"move 1 1", "line 2 2", "end"}},
      {"a curve whose entries are missing", "OPLY", Dr2dBuilder::poly({-1, 1, 1, 2, 2}, 5), {"end"}},
      {"no NumPoints at all", "CPLY", std::string(1, '\x01'), {"close", "end"}},
  };
  for (const Case &c : cases) {
    Dr2dBuilder b;
    b.chunk(c.chunk.c_str(), c.data);
    Object *o = open(b.file());
    ASSERT_NE(o, nullptr) << c.what;
    EXPECT_EQ(recordLines(o), c.lines) << c.what;
    IDataTypes->DisposeDTObject(o);
  }

  // A polygon at the end of a file cut short: only the entries that are there.
  Dr2dBuilder cut;
  cut.chunk("OPLY", Dr2dBuilder::poly({1, 1, 2, 2, 3, 3, 4, 4}));
  std::string file = cut.file();
  file.resize(file.size() - 11);  // two entries and five bytes of the third are left
  Object *o = open(file);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(recordLines(o), (std::vector<std::string>{"move 1 1", "line 2 2", "end"}));
  IDataTypes->DisposeDTObject(o);

  // A polygon larger than the first block the loader reads into comes whole.
  std::string points;
  Dr2dBuilder::be(points, 3000, 2);
  for (int i = 0; i < 3000; i++) points += Dr2dBuilder::floats({float(i), 1});
  Dr2dBuilder large;
  large.chunk("OPLY", points);
  o = open(large.file());
  ASSERT_NE(o, nullptr);
  const std::vector<std::string> got = recordLines(o);
  ASSERT_EQ(got.size(), 3001u);
  EXPECT_EQ(got[2999], "line 2999 1");
  IDataTypes->DisposeDTObject(o);

  // 2000 chunks that each claim 65535 points: two records each.
  Dr2dBuilder many;
  for (int i = 0; i < 2000; i++) many.chunk("CPLY", std::string("\xff\xff", 2));
  o = open(many.file());
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(recordLines(o).size(), 4000u);
  IDataTypes->DisposeDTObject(o);
}

// A FORM whose size runs past the end of the file is read to the end of the file.
TEST_F(Dr2dLoader, FormSizeBeyondTheFileIsReadToItsEnd) {
  Dr2dBuilder b;
  b.chunk("DRHD", Dr2dBuilder::floats({0, 0, 30, 20})).chunk("OPLY", Dr2dBuilder::poly({1, 2, 3, 4}));
  const std::vector<std::string> lines = {"move 1 2", "line 3 4", "end"};
  for (ULONG size : {0xffffffffu, 0x80000000u, 0x7fffffffu, (ULONG)b.body.size() + 4 + 13}) {
    std::string file = b.file();
    for (int i = 0; i < 4; i++) file[4 + i] = char(size >> (24 - 8 * i));
    Object *o = open(file);
    ASSERT_NE(o, nullptr) << std::hex << size;
    EXPECT_EQ(recordLines(o), lines) << std::hex << size;
    IPTR w = 0;
    IDataTypes->GetDTAttrs(o, DTA_NominalHoriz, &w, TAG_END);
    EXPECT_EQ(w, 30u);
    IPTR cut = 0;
    IIntuition->GetAttr(DDTA_CutShort, o, &cut);
    EXPECT_EQ(cut, 1u) << "the file ends before its FORM: " << std::hex << size;
    IDataTypes->DisposeDTObject(o);
  }

  // So is a last polygon whose size claims 256 MB: the points that are there.
  std::string file = b.file() + "OPLY" + std::string("\x10\x00\x00\x00", 4) + Dr2dBuilder::poly({5, 6, 7, 8}, 0xffff);
  for (int i = 4; i < 8; i++) file[i] = '\xff';
  Object *o = open(file);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(recordLines(o), (std::vector<std::string>{"move 1 2", "line 3 4", "end", "move 5 6", "line 7 8", "end"}));
  IDataTypes->DisposeDTObject(o);
}

// DDTA_CutShort says whether the file ended before its FORM did: wherever it is cut (in a
// header, in a chunk that is read or one that is passed over, between chunks), the drawing
// keeps what was there and says so; a whole file, or one damaged inside but not cut, does
// not.
TEST_F(Dr2dLoader, SaysWhenTheFileEndsBeforeItsForm) {
  Dr2dBuilder b;
  b.chunk("DRHD", Dr2dBuilder::floats({0, 0, 30, 20}))
      .chunk("CMAP", std::string("\xff\x00\x00", 3))
      .chunk("ATTR", Dr2dBuilder::attr(1, 0, 0, 0))
      .chunk("OPLY", Dr2dBuilder::poly({1, 2, 3, 4}))
      .chunk("ANNO", std::string(40, 'a'));
  const std::string whole = b.file();
  const size_t anno = whole.size() - 48, oply = anno - 26;
  const std::string extraChunk = std::string("XTRA") + std::string("\0\0\0\x02", 4) + "zz";
  std::string grown = whole + extraChunk;  // bytes after the FORM: not part of it
  std::string damaged = whole;             // a chunk claims more than its FORM holds
  damaged[oply + 7] = '\x7f';
  struct Case {
    const char *what;
    std::string file;
    bool cut;
    size_t records;  // of the whole drawing's 4
  } cases[] = {
      {"whole", whole, false, 4},
      {"bytes after the FORM", grown, false, 4},
      {"inside a polygon that is read", whole.substr(0, oply + 14), true, 2},
      {"inside a chunk that is passed over", whole.substr(0, whole.size() - 10), true, 4},
      {"between chunks", whole.substr(0, anno), true, 4},
      {"inside a chunk header", whole.substr(0, anno + 5), true, 4},
      {"a chunk size beyond its FORM, the bytes there", damaged, false, 1},
  };
  for (const Case &c : cases) {
    Object *o = open(c.file);
    ASSERT_NE(o, nullptr) << c.what;
    IPTR cut = 7;
    EXPECT_EQ(IIntuition->GetAttr(DDTA_CutShort, o, &cut), 1u) << c.what;
    EXPECT_EQ(cut, c.cut ? 1u : 0u) << c.what;
    EXPECT_EQ(recordLines(o).size(), c.records) << c.what;
    IDataTypes->DisposeDTObject(o);
  }
}

// Whichever allocation fails, the load gives the whole drawing or fails with 103.
TEST_F(Dr2dLoader, EveryFailedAllocationGivesAllOrNothing) {
  Dr2dBuilder b;
  b.chunk("DRHD", Dr2dBuilder::floats({0, 0, 30, 20}))
      .chunk("CMAP", std::string("\xff\x00\x00\x00\xff\x00", 6))
      .chunk("ATTR", Dr2dBuilder::attr(1, 0, 1, 1))
      .chunk("CPLY", Dr2dBuilder::poly({-2, 1, 1, 2, 2, -1, 2, 2, 3, 3, 4, 4, 5, 5}))
      .chunk("OPLY", Dr2dBuilder::poly({6, 6, 7, 7}));
  const std::string file = tempFile(b.file(), ".dr2d");
  Object *whole = IDataTypes->NewDTObject(file.c_str(), TAG_END);
  ASSERT_NE(whole, nullptr);
  const std::vector<std::string> all = recordLines(whole);
  IDataTypes->DisposeDTObject(whole);
  const long before = host::LiveAllocations();
  bool succeeded = false;
  unsigned failed = 0;
  for (unsigned n = 1; n < 300 && !succeeded; n++) {
    SCOPED_TRACE(n);
    host::FailAllocation(n);
    IDOS->SetIoErr(0);
    Object *o = IDataTypes->NewDTObject(file.c_str(), TAG_END);
    host::FailAllocation(0);
    if (o) {
      succeeded = true;
      EXPECT_EQ(recordLines(o), all);
      IDataTypes->DisposeDTObject(o);
    } else {
      failed++;
      EXPECT_EQ(IDOS->IoErr(), ERROR_NO_FREE_STORE);
    }
    EXPECT_EQ(host::LiveAllocations(), before);
  }
  EXPECT_TRUE(succeeded);
  EXPECT_GT(failed, all.size());  // every record's allocations were among those failed
}

// The file a drawing is loaded from is opened to be read only.
TEST_F(Dr2dLoader, TheInputIsOpenedReadOnly) {
  Dr2dBuilder b;
  b.chunk("OPLY", Dr2dBuilder::poly({1, 2}));
  const std::string file = tempFile(b.file(), ".dr2d");
  Object *o = IDataTypes->NewDTObject(file.c_str(), TAG_END);
  ASSERT_NE(o, nullptr);
  int seen = 0;
  for (const auto &fd : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    if (std::filesystem::read_symlink(fd.path(), ec) != file) continue;
    std::ifstream info("/proc/self/fdinfo/" + fd.path().filename().string());
    std::string key, flags;
    while (info >> key >> flags && key != "flags:") {}
    EXPECT_EQ(std::stoul(flags, nullptr, 8) & O_ACCMODE, (unsigned long)O_RDONLY);
    seen++;
  }
  EXPECT_EQ(seen, 1);
  IDataTypes->DisposeDTObject(o);
}

TEST_F(Dr2dLoader, SourcesOtherThanFiles) {
  ClassLibrary dr2d = classLibrary("datatypes/dr2d.datatype");
  ASSERT_NE(dr2d.cl, nullptr);
  EXPECT_EQ(dr2d.cl, IIntuition->FindClass("dr2d.datatype"));
  Object *ram = IIntuition->NewObject(dr2d.cl, nullptr, DTA_SourceType, DTST_RAM, TAG_END);
  ASSERT_NE(ram, nullptr);
  EXPECT_TRUE(recordLines(ram).empty());
  IIntuition->DisposeObject(ram);
  for (ULONG source : {(ULONG)DTST_FILE, (ULONG)DTST_HOTLINK}) {
    IDOS->SetIoErr(0);
    EXPECT_EQ(IIntuition->NewObject(dr2d.cl, nullptr, DTA_SourceType, source, TAG_END), nullptr);
    EXPECT_EQ(IDOS->IoErr(), ERROR_OBJECT_NOT_FOUND);
  }

  char dir[] = "/tmp/drawdt-clip-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  host::SetClipboardPath(dir);
  Dr2dBuilder b;
  b.chunk("DRHD", Dr2dBuilder::floats({0, 0, 30, 20})).chunk("OPLY", Dr2dBuilder::poly({1, 2}));
  std::ofstream(std::string(dir) + "/0", std::ios::binary) << b.file();
  Object *clip = IDataTypes->NewDTObject(nullptr, DTA_SourceType, DTST_CLIPBOARD, TAG_END);
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(recordLines(clip), (std::vector<std::string>{"move 1 2", "end"}));
  IDataTypes->DisposeDTObject(clip);
  host::SetClipboardPath("");
  std::remove((std::string(dir) + "/0").c_str());
  rmdir(dir);
}

// A drawing saved by the drawing class loads back as the writer and reader agree: bounds
// of the box, colours with 0xFF on top, a line before each curve, one path per CPLY.
TEST_F(Dr2dLoader, SavedDrawingComesBack) {
  const char svg[] =
      "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='50'>"
      "<path d='M0 0 L10 0 L10 10 Z M20 20 L30 20 L30 30 Z' fill='#102030' stroke='#405060'/>"
      "<path d='M1 1 L2 2 C3 3 4 4 5 5' fill='none' stroke='#00ff00'/></svg>";
  Object *o = IDataTypes->NewDTObject(tempFile(svg).c_str(), TAG_END);
  ASSERT_NE(o, nullptr);
  IIntuition->SetAttrs(o, GA_Left, 0, GA_Top, 0, GA_Width, 200, GA_Height, 100, TAG_END);
  GadgetInfo none = {};
  struct gpLayout lay = {GM_LAYOUT, &none, 1};
  IIntuition->IDoMethodA(o, reinterpret_cast<Msg>(&lay));
  std::string out = tempFile("", ".dr2d");
  BPTR fh = IDOS->Open(out.c_str(), MODE_NEWFILE);
  struct dtWrite write = {DTM_WRITE, nullptr, fh, DTWM_IFF, nullptr};
  EXPECT_EQ(IIntuition->IDoMethodA(o, reinterpret_cast<Msg>(&write)), 1u);
  IDOS->Close(fh);
  IDataTypes->DisposeDTObject(o);

  Object *back = IDataTypes->NewDTObject(out.c_str(), TAG_END);
  ASSERT_NE(back, nullptr);
  IPTR w = 0, h = 0;
  IDataTypes->GetDTAttrs(back, DTA_NominalHoriz, &w, DTA_NominalVert, &h, TAG_END);
  EXPECT_EQ(w, 200u);
  EXPECT_EQ(h, 100u);
  const std::vector<std::string> expected = {
      "attr 0 ff405060 ff102030", "move 0 0", "line 20 0", "line 20 20", "close", "end",
      "move 40 40", "line 60 40", "line 60 60", "close", "end",
      "attr 0 ff00ff00 1000000", "move 2 2", "line 4 4", "line 4 4", "curve 6 6 8 8 10 10", "end"};
  EXPECT_EQ(recordLines(back), expected);
  IDataTypes->DisposeDTObject(back);
}

}  // namespace
