// Writing IFF through a dos file handle: sizes given and left open, pad bytes, the
// checks on declared sizes and on where chunks may be opened.
#include <unistd.h>

#include "iff_support.h"

namespace ifftest {
namespace {

class IffWrite : public IffTest {
 protected:
  // Pushes a chunk, writes data in one call and pops it; returns PopChunk's result.
  LONG Put(IFFHandle *h, const char *id, const std::string &data, bool knownSize) {
    EXPECT_EQ(iff_->PushChunk(h, 0, Id(id), knownSize ? (LONG)data.size() : IFFSIZE_UNKNOWN), 0) << id;
    EXPECT_EQ(iff_->WriteChunkBytes(h, data.data(), (LONG)data.size()), (LONG)data.size()) << id;
    return iff_->PopChunk(h);
  }
};

TEST_F(IffWrite, FormWithKnownAndOpenSizesAndPadBytes) {
  const std::string name("ab\0", 3), drhd(16, '\x11'), cmap("\xff\x00\x80", 3), attr(14, '\x22');
  IFFHandle *h = OpenDos(Path("out.dr2d"), IFFF_WRITE);
  ASSERT_EQ(iff_->PushChunk(h, Id("DR2D"), ID_FORM, IFFSIZE_UNKNOWN), 0);
  EXPECT_EQ(Put(h, "NAME", name, false), 0);
  EXPECT_EQ(Put(h, "DRHD", drhd, true), 0);

  // While a chunk is open it is the current one, typed by its FORM.
  ASSERT_EQ(iff_->PushChunk(h, 0, Id("CMAP"), IFFSIZE_UNKNOWN), 0);
  EXPECT_EQ(iff_->WriteChunkBytes(h, cmap.data(), 3), 3);
  ContextNode *cn = iff_->CurrentChunk(h);
  ASSERT_NE(cn, nullptr);
  EXPECT_EQ(cn->cn_ID, Id("CMAP"));
  EXPECT_EQ(cn->cn_Type, Id("DR2D"));
  EXPECT_EQ(cn->cn_Scan, 3);
  EXPECT_EQ(h->iff_Depth, 2);
  ContextNode *form = iff_->ParentChunk(cn);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->cn_ID, ID_FORM);
  EXPECT_EQ(iff_->ParentChunk(form), nullptr);
  EXPECT_EQ(iff_->PopChunk(h), 0);

  EXPECT_EQ(Put(h, "ATTR", attr, true), 0);
  EXPECT_EQ(iff_->PopChunk(h), 0);
  EXPECT_EQ(iff_->CurrentChunk(h), nullptr);
  Done(h);

  const std::string body = Chunk("NAME", name) + Chunk("DRHD", drhd) + Chunk("CMAP", cmap) + Chunk("ATTR", attr);
  EXPECT_EQ(Load(Path("out.dr2d")), Group("FORM", "DR2D", body));
}

TEST_F(IffWrite, NestedGroupsAfterBytesAlreadyInTheFile) {
  // Sizes are patched where the chunks are, not where the file began.
  BPTR f = dos_->Open(Path("out.iff").c_str(), MODE_NEWFILE);
  ASSERT_NE(f, ZERO);
  ASSERT_EQ(dos_->Write(f, "lead", 4), 4);
  IFFHandle *h = iff_->AllocIFF();
  h->iff_Stream = (IPTR)f;
  iff_->InitIFFasDOS(h);
  ASSERT_EQ(iff_->OpenIFF(h, IFFF_WRITE), 0);
  ASSERT_EQ(iff_->PushChunk(h, ID_NULL, ID_CAT, IFFSIZE_UNKNOWN), 0);
  ASSERT_EQ(iff_->PushChunk(h, Id("DR2D"), ID_LIST, IFFSIZE_UNKNOWN), 0);
  ASSERT_EQ(iff_->PushChunk(h, Id("DR2D"), ID_PROP, 14), 0);
  EXPECT_EQ(Put(h, "DASH", std::string("\0\1", 2), true), 0);
  EXPECT_EQ(iff_->PopChunk(h), 0);
  ASSERT_EQ(iff_->PushChunk(h, Id("DR2D"), ID_FORM, IFFSIZE_UNKNOWN), 0);
  EXPECT_EQ(Put(h, "CMAP", "xyz", false), 0);
  iff_->CloseIFF(h);  // pops FORM, LIST and CAT
  iff_->FreeIFF(h);
  dos_->Close(f);

  std::string list = Group("LIST", "DR2D", Group("PROP", "DR2D", Chunk("DASH", std::string("\0\1", 2))) +
                                               Group("FORM", "DR2D", Chunk("CMAP", "xyz")));
  EXPECT_EQ(Load(Path("out.iff")), "lead" + Group("CAT ", "    ", list));
}

TEST_F(IffWrite, DeclaredSizeBoundsAndChecksTheData) {
  IFFHandle *h = OpenDos(Path("out.iff"), IFFF_WRITE);
  ASSERT_EQ(iff_->PushChunk(h, Id("TEST"), ID_FORM, IFFSIZE_UNKNOWN), 0);

  // Too much: the write is cut at the declared size and the chunk is fine.
  ASSERT_EQ(iff_->PushChunk(h, 0, Id("LONG"), 3), 0);
  EXPECT_EQ(iff_->WriteChunkBytes(h, "abcdef", 6), 3);
  EXPECT_EQ(iff_->WriteChunkBytes(h, "g", 1), 0);
  EXPECT_EQ(iff_->PopChunk(h), 0);

  // Too little: reported, and the chunk is closed all the same.
  ASSERT_EQ(iff_->PushChunk(h, 0, Id("SHRT"), 4), 0);
  EXPECT_EQ(iff_->WriteChunkBytes(h, "ab", 2), 2);
  EXPECT_EQ(iff_->PopChunk(h), IFFERR_MANGLED);
  EXPECT_EQ(h->iff_Depth, 1);

  // A chunk that cannot fit into its FORM's declared size is refused.
  ASSERT_EQ(iff_->PushChunk(h, Id("TEST"), ID_FORM, 12), 0);
  EXPECT_EQ(iff_->PushChunk(h, 0, Id("BIG "), 1), IFFERR_SYNTAX);
  EXPECT_EQ(iff_->PushChunk(h, 0, Id("FITS"), 0), 0);
  EXPECT_EQ(iff_->PopChunk(h), 0);
  EXPECT_EQ(iff_->PopChunk(h), 0);
  EXPECT_EQ(iff_->PopChunk(h), 0);
  Done(h);

  std::string body = Chunk("LONG", "abc") + "SHRT" + BE(4) + "ab" + Group("FORM", "TEST", Chunk("FITS", ""));
  EXPECT_EQ(Load(Path("out.iff")), Group("FORM", "TEST", body));
}

TEST_F(IffWrite, RefusesMisplacedChunksAndBadIds) {
  IFFHandle *h = OpenDos(Path("out.iff"), IFFF_WRITE);
  struct Case {
    const char *what;
    LONG type, id;
  };
  const Case atTop[] = {
      {"data chunk outside a FORM", 0, Id("NAME")},
      {"PROP outside a LIST", Id("DR2D"), ID_PROP},
      {"FORM without a type", ID_NULL, ID_FORM},
      {"control character in an ID", Id("DR2D"), MAKE_ID('F', 'O', 'R', '\n')},
  };
  for (const Case &c : atTop) EXPECT_EQ(iff_->PushChunk(h, c.type, c.id, IFFSIZE_UNKNOWN), IFFERR_SYNTAX) << c.what;
  EXPECT_EQ(iff_->WriteChunkBytes(h, "x", 1), IFFERR_EOC);
  EXPECT_EQ(iff_->PopChunk(h), IFFERR_EOC);

  ASSERT_EQ(iff_->PushChunk(h, Id("DR2D"), ID_FORM, IFFSIZE_UNKNOWN), 0);
  ASSERT_EQ(iff_->PushChunk(h, 0, Id("NAME"), IFFSIZE_UNKNOWN), 0);
  EXPECT_EQ(iff_->PushChunk(h, 0, Id("DRHD"), IFFSIZE_UNKNOWN), IFFERR_SYNTAX) << "chunk inside a data chunk";
  EXPECT_EQ(iff_->PopChunk(h), 0);
  EXPECT_EQ(iff_->PushChunk(h, Id("DR2D"), ID_PROP, IFFSIZE_UNKNOWN), IFFERR_SYNTAX) << "PROP in a FORM";
  EXPECT_EQ(iff_->ParseIFF(h, IFFPARSE_SCAN), IFFERR_NOSCOPE) << "reading a handle open for writing";
  Done(h);
  EXPECT_EQ(Load(Path("out.iff")), Group("FORM", "DR2D", Chunk("NAME", "")));
}

TEST_F(IffWrite, AllocationFailuresAreReported) {
  host::FailAllocation(1);
  EXPECT_EQ(iff_->AllocIFF(), nullptr);

  IFFHandle *h = OpenDos(Path("out.iff"), IFFF_WRITE);
  host::FailAllocation(1);
  EXPECT_EQ(iff_->PushChunk(h, Id("DR2D"), ID_FORM, IFFSIZE_UNKNOWN), IFFERR_NOMEM);
  host::FailAllocation(1);
  EXPECT_EQ(iff_->StopChunk(h, Id("DR2D"), Id("DRHD")), IFFERR_NOMEM);
  host::FailAllocation(0);
  EXPECT_EQ(h->iff_Depth, 0);
  Done(h);
  EXPECT_EQ(Load(Path("out.iff")), "");
}

// A stream that takes no data: the failure reaches the writer at the first call that
// moves data out of the file handle (at the latest when the outermost chunk is popped),
// every later write fails as well, and CloseIFF says so even when nothing before it could
// see the failure.
TEST_F(IffWrite, AFullDeviceFailsPopsWritesAndClose) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no writable /dev/full on this machine";
  // CloseIFF and the file's Close both report what could not be written.
  auto endFailing = [&](IFFHandle *h) {
    EXPECT_EQ(iff_->CloseIFF(h), IFFERR_WRITE);
    iff_->FreeIFF(h);
    EXPECT_EQ(dos_->Close(file_), 0);
    file_ = ZERO;
  };
  IFFHandle *h = OpenDos("/dev/full", IFFF_WRITE);
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(iff_->PushChunk(h, Id("DR2D"), ID_FORM, IFFSIZE_UNKNOWN), 0);  // still buffered
  ASSERT_EQ(iff_->PushChunk(h, 0, Id("NAME"), IFFSIZE_UNKNOWN), 0);
  EXPECT_EQ(iff_->WriteChunkBytes(h, "ab", 2), 2);
  EXPECT_EQ(iff_->PopChunk(h), 0);  // its size is patched in the buffer
  const std::string big(20000, 'x');  // more than the buffer holds: it must go out
  ASSERT_EQ(iff_->PushChunk(h, 0, Id("BODY"), IFFSIZE_UNKNOWN), 0);
  EXPECT_LT(iff_->WriteChunkBytes(h, big.data(), LONG(big.size())), 0);
  EXPECT_LT(iff_->WriteChunkBytes(h, "ab", 2), 0);
  EXPECT_NE(iff_->PopChunk(h), 0);
  EXPECT_NE(iff_->PopChunk(h), 0);
  endFailing(h);

  h = OpenDos("/dev/full", IFFF_WRITE);
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(iff_->PushChunk(h, Id("DR2D"), ID_FORM, IFFSIZE_UNKNOWN), 0);
  EXPECT_EQ(Put(h, "DRHD", "abcd", true), 0);  // small enough to stay buffered
  EXPECT_EQ(iff_->PopChunk(h), IFFERR_WRITE);  // the whole FORM goes out, and cannot
  endFailing(h);

  h = OpenDos("/dev/full", IFFF_WRITE);
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(iff_->PushChunk(h, Id("DR2D"), ID_FORM, 16), 0);  // sizes given: no going back
  EXPECT_EQ(Put(h, "DRHD", "abcd", true), 0);
  EXPECT_EQ(iff_->PopChunk(h), IFFERR_WRITE);  // the flush when the FORM ends
  EXPECT_EQ(iff_->CloseIFF(h), IFFERR_WRITE);  // and again at the close
  Done(h);
}

}  // namespace
}  // namespace ifftest
