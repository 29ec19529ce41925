// Reading IFF through a dos file handle: the walk over nested contexts, stop chunks,
// reading inside a chunk, and damaged files that must end the walk with an error.
#include <vector>

#include "iff_support.h"

namespace ifftest {
namespace {

// Each test stores hand-built bytes in the temporary folder, opens them through a dos file handle
// and lets ParseIFF walk them. In the scanning tests the stop chunks are registered before the
// first ParseIFF; a result of 0 then means that a chunk is current and ReadChunkBytes can take its
// data. Any other result ends a scan, and asking again must give the same answer. Stepping needs
// no stops and also reports each context it is about to leave.
class IffRead : public IffTest {
 protected:
  IFFHandle *OpenBytes(const std::string &bytes) {
    Store(Path("in.iff"), bytes);
    return OpenDos(Path("in.iff"), IFFF_READ);
  }
  // A failed ASSERT leaves only this helper, so the calling test goes on without the stop.
  void Stop(IFFHandle *h, const char *type, const char *id) { ASSERT_EQ(iff_->StopChunk(h, Id(type), Id(id)), 0); }
  // One call takes at most 64 bytes, enough for the chunks read here. An exhausted chunk (0) and
  // an error (negative) both give an empty string.
  std::string ReadAll(IFFHandle *h) {
    char buf[64];
    LONG n = iff_->ReadChunkBytes(h, buf, sizeof buf);
    return n > 0 ? std::string(buf, n) : std::string();
  }
};

TEST_F(IffRead, StopsInNestedContextsWithTheirFormTypes) {
  const std::string drhd(16, '\x44'), attr(14, '\x55');
  const std::string list = Group("LIST", "DR2D",
                                 Group("PROP", "DR2D", Chunk("CMAP", "abc")) +
                                     Group("FORM", "DR2D", Chunk("NAME", "x") + Chunk("DRHD", drhd)));
  // The CMAP in the ILBM form shares its ID with a registered stop but not its type, so the scan
  // has to pass it. NAME has no stop under any type.
  const std::string file = Group("CAT ", "    ",
                                 list + Group("FORM", "ILBM", Chunk("CMAP", "zz") + Chunk("BODY", "b")) +
                                     Group("FORM", "DR2D", Chunk("ATTR", attr)));
  IFFHandle *h = OpenBytes(file);
  Stop(h, "DR2D", "CMAP");
  Stop(h, "DR2D", "DRHD");
  Stop(h, "DR2D", "ATTR");
  Stop(h, "ILBM", "BODY");

  struct Expected {
    const char *id, *type;
    LONG size;
    const char *parent, *grandparent;
    bool read;  // read the data here, or leave it for the next ParseIFF to pass over
    std::string data;
  };
  // In file order. DRHD is left unread, so the next scan must skip its 16 bytes by itself. CMAP
  // and BODY have odd sizes, so after reading them a pad byte still lies before the next header.
  const Expected expected[] = {
      {"CMAP", "DR2D", 3, "PROP", "LIST", true, "abc"},
      {"DRHD", "DR2D", 16, "FORM", "LIST", false, ""},
      {"BODY", "ILBM", 1, "FORM", "CAT ", true, "b"},
      {"ATTR", "DR2D", 14, "FORM", "CAT ", true, attr},
  };
  for (const Expected &e : expected) {
    SCOPED_TRACE(e.id);
    ASSERT_EQ(iff_->ParseIFF(h, IFFPARSE_SCAN), 0);
    ContextNode *cn = iff_->CurrentChunk(h);
    ASSERT_NE(cn, nullptr);
    EXPECT_EQ(cn->cn_ID, Id(e.id));
    EXPECT_EQ(cn->cn_Type, Id(e.type));
    EXPECT_EQ(cn->cn_Size, e.size);
    // Stopping at a chunk consumes none of its data.
    EXPECT_EQ(cn->cn_Scan, 0);
    ContextNode *parent = iff_->ParentChunk(cn);
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(parent->cn_ID, Id(e.parent));
    ASSERT_NE(iff_->ParentChunk(parent), nullptr);
    EXPECT_EQ(iff_->ParentChunk(parent)->cn_ID, Id(e.grandparent));
    if (e.read) {
      EXPECT_EQ(ReadAll(h), e.data);
    }
  }
  EXPECT_EQ(iff_->ParseIFF(h, IFFPARSE_SCAN), IFFERR_EOF);
  // The end is lasting: a second call must not start over or find another chunk, and no context
  // stays open.
  EXPECT_EQ(iff_->ParseIFF(h, IFFPARSE_SCAN), IFFERR_EOF);
  EXPECT_EQ(iff_->CurrentChunk(h), nullptr);
  Done(h);
}

TEST_F(IffRead, ReadChunkBytesStaysInsideTheChunk) {
  IFFHandle *h = OpenBytes(Group("FORM", "DR2D", Chunk("DRHD", "12345") + Chunk("CPLY", "zz")));
  char buf[100];
  EXPECT_EQ(iff_->ReadChunkBytes(h, buf, 4), IFFERR_EOC) << "no chunk entered yet";
  Stop(h, "DR2D", "DRHD");
  Stop(h, "DR2D", "CPLY");
  ASSERT_EQ(iff_->ParseIFF(h, IFFPARSE_SCAN), 0);
  EXPECT_EQ(iff_->ReadChunkBytes(h, buf, 2), 2);
  EXPECT_EQ(std::string(buf, 2), "12");
  // 100 bytes are asked for, but of the 5 in the chunk 2 are already taken, so 3 come back.
  EXPECT_EQ(iff_->ReadChunkBytes(h, buf, sizeof buf), 3);
  EXPECT_EQ(std::string(buf, 3), "345");
  // A chunk read to its end gives 0, while IFFERR_EOC is kept for having no current chunk, as
  // before the first ParseIFF and after the last.
  EXPECT_EQ(iff_->ReadChunkBytes(h, buf, sizeof buf), 0);
  EXPECT_EQ(iff_->CurrentChunk(h)->cn_Scan, 5);
  // The pad byte after the odd chunk is passed over, not taken as data.
  ASSERT_EQ(iff_->ParseIFF(h, IFFPARSE_SCAN), 0);
  EXPECT_EQ(ReadAll(h), "zz");
  EXPECT_EQ(iff_->ParseIFF(h, IFFPARSE_SCAN), IFFERR_EOF);
  EXPECT_EQ(iff_->ReadChunkBytes(h, buf, sizeof buf), IFFERR_EOC);
  EXPECT_EQ(iff_->WriteChunkBytes(h, buf, 1), IFFERR_NOSCOPE) << "writing a handle open for reading";
  Done(h);
}

TEST_F(IffRead, DamagedFilesEndWithAnError) {
  const std::string drhd(16, 'd');
  struct Case {
    const char *what;
    std::string bytes;
    LONG error;
    int stops;  // stop chunks met before the error
  };
  // Sizes count the 4 type bytes. In the chunk that runs past its FORM, 14 is 4 for the type, 8
  // for the header and 2 of data, while DRHD claims 100. Where the file ends between chunks, only
  // 4 + 8 + 16 = 28 of the declared 100 bytes exist, yet DRHD is complete and is still met once.
  // The left over "xyz" is shorter than the 8 bytes of a header. 0x80000000 is one more than a
  // signed 32-bit size can hold.
  const Case cases[] = {
      {"empty file", "", IFFERR_EOF, 0},
      {"not IFF", "JUNK" + BE(4) + "DR2D", IFFERR_NOTIFF, 0},
      {"shorter than an ID", "FO", IFFERR_NOTIFF, 0},
      {"PROP outside a LIST", Group("PROP", "DR2D", ""), IFFERR_NOTIFF, 0},
      {"FORM header cut", "FORM" + BE(4), IFFERR_MANGLED, 0},
      {"FORM without a type", Group("FORM", "    ", ""), IFFERR_SYNTAX, 0},
      {"FORM size beyond 2 GB", "FORM" + BE(0x80000000u) + "DR2D", IFFERR_MANGLED, 0},
      {"chunk runs past its FORM", "FORM" + BE(14) + "DR2D" + "DRHD" + BE(100) + "ab", IFFERR_MANGLED, 0},
      {"bad chunk ID", Group("FORM", "DR2D", std::string("\1\2\3\4", 4) + BE(0)), IFFERR_SYNTAX, 0},
      {"file ends between chunks", "FORM" + BE(100) + "DR2D" + Chunk("DRHD", drhd), IFFERR_MANGLED, 1},
      {"file ends inside a header", "FORM" + BE(100) + "DR2D" + Chunk("DRHD", drhd) + "DR", IFFERR_MANGLED, 1},
      {"data chunk in a LIST", Group("LIST", "DR2D", Chunk("DRHD", "ab")), IFFERR_SYNTAX, 0},
      {"PROP in a FORM", Group("FORM", "DR2D", Group("PROP", "DR2D", Chunk("DRHD", "ab"))), IFFERR_SYNTAX, 0},
      {"bytes left over in a FORM", Group("FORM", "DR2D", Chunk("DRHD", "ab") + "xyz"), IFFERR_MANGLED, 1},
      {"group too small for its type", Group("CAT ", "    ", "FORM" + BE(2) + "DR"), IFFERR_MANGLED, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    IFFHandle *h = OpenBytes(c.bytes);
    Stop(h, "DR2D", "DRHD");
    LONG r = 0;
    // The cap keeps a parser that never reports an error from hanging the test: the 50th success
    // ends the loop with r still 0, which then fails the comparison.
    int stops = 0, calls = 0;
    while ((r = iff_->ParseIFF(h, IFFPARSE_SCAN)) == 0 && ++calls < 50) stops++;
    EXPECT_EQ(r, c.error);
    EXPECT_EQ(stops, c.stops);
    EXPECT_EQ(iff_->ParseIFF(h, IFFPARSE_SCAN), c.error) << "the error stays";
    Done(h);
  }
}

TEST_F(IffRead, FileEndingInsideAStopChunkGivesWhatIsThere) {
  // The FORM promises 100 bytes and DRHD 16, but only 4 bytes of data follow.
  IFFHandle *h = OpenBytes("FORM" + BE(100) + "DR2D" + "DRHD" + BE(16) + "abcd");
  Stop(h, "DR2D", "DRHD");
  ASSERT_EQ(iff_->ParseIFF(h, IFFPARSE_SCAN), 0);
  // The size is the declared one, so a reader must go by the count that ReadChunkBytes returns.
  EXPECT_EQ(iff_->CurrentChunk(h)->cn_Size, 16);
  EXPECT_EQ(ReadAll(h), "abcd");
  char buf[4];
  EXPECT_EQ(iff_->ReadChunkBytes(h, buf, 4), 0);
  // Either error will do; what must not happen is a result of 0, as if the chunk had been whole.
  LONG r = iff_->ParseIFF(h, IFFPARSE_SCAN);
  EXPECT_TRUE(r == IFFERR_MANGLED || r == IFFERR_EOF) << r;
  Done(h);
}

TEST_F(IffRead, StepEntersEveryChunkAndReportsLeavingContexts) {
  IFFHandle *h = OpenBytes(Group("LIST", "DR2D", Group("PROP", "DR2D", Chunk("CMAP", "abc")) +
                                                     Group("FORM", "DR2D", Chunk("DRHD", "12"))));
  std::vector<std::string> entered;
  int leaves = 0, calls = 0;
  LONG r;
  // Stepping returns 0 on entering a context and IFFERR_EOC on leaving one, so both keep the loop
  // going.
  while ((r = iff_->ParseIFF(h, IFFPARSE_STEP)) == 0 || r == IFFERR_EOC) {
    ASSERT_LT(++calls, 50);
    if (r == IFFERR_EOC) {
      leaves++;
      continue;
    }
    LONG id = iff_->CurrentChunk(h)->cn_ID;
    // BE turns the numeric ID back into its four characters, which makes a failed comparison
    // readable.
    entered.push_back(std::string(ifftest::BE((ULONG)id)));
  }
  EXPECT_EQ(r, IFFERR_EOF);
  EXPECT_EQ(entered, (std::vector<std::string>{"LIST", "PROP", "CMAP", "FORM", "DRHD"}));
  EXPECT_EQ(leaves, 4);  // CMAP, PROP, DRHD, FORM; leaving the LIST is the end
  Done(h);
}

}  // namespace
}  // namespace ifftest
