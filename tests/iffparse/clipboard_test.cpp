// The clipboard: a unit written through an IFF handle and read back, its content
// replaced only when the writing handle is closed.
#include "iff_support.h"

namespace ifftest {
namespace {

class IffClip : public IffTest {
 protected:
  void SetUp() override {
    IffTest::SetUp();
    host::SetClipboardPath(Path("clips/nested"));  // made on first use
  }
  void TearDown() override {
    host::SetClipboardPath("");
    IffTest::TearDown();
  }

  IFFHandle *OpenClip(ClipboardHandle *clip, LONG rw) {
    IFFHandle *h = iff_->AllocIFF();
    h->iff_Stream = (IPTR)clip;
    iff_->InitIFFasClip(h);
    EXPECT_EQ(iff_->OpenIFF(h, rw), 0);
    return h;
  }
  // Writes FORM FTXT with one CHRS chunk; the handle is returned still open when
  // close is false, as a writer that is not done yet.
  IFFHandle *WriteForm(ClipboardHandle *clip, const std::string &text, bool close) {
    IFFHandle *h = OpenClip(clip, IFFF_WRITE);
    EXPECT_EQ(iff_->PushChunk(h, Id("FTXT"), ID_FORM, IFFSIZE_UNKNOWN), 0);
    EXPECT_EQ(iff_->PushChunk(h, 0, Id("CHRS"), IFFSIZE_UNKNOWN), 0);
    EXPECT_EQ(iff_->WriteChunkBytes(h, text.data(), (LONG)text.size()), (LONG)text.size());
    if (!close) return h;
    iff_->CloseIFF(h);
    iff_->FreeIFF(h);
    return nullptr;
  }
  // The text of the first CHRS chunk on the unit, or the ParseIFF error as text.
  std::string ReadText(ClipboardHandle *clip) {
    IFFHandle *h = OpenClip(clip, IFFF_READ);
    EXPECT_EQ(iff_->StopChunk(h, Id("FTXT"), Id("CHRS")), 0);
    std::string out;
    if (LONG r = iff_->ParseIFF(h, IFFPARSE_SCAN)) {
      out = "error " + std::to_string(r);
    } else {
      char buf[64];
      LONG n = iff_->ReadChunkBytes(h, buf, sizeof buf);
      out.assign(buf, n > 0 ? n : 0);
    }
    iff_->CloseIFF(h);
    iff_->FreeIFF(h);
    return out;
  }
};

TEST_F(IffClip, WriteThenReadBack) {
  ClipboardHandle *clip = iff_->OpenClipboard(0);
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(ReadText(clip), "error " + std::to_string(IFFERR_EOF)) << "an empty unit";
  WriteForm(clip, "hello", true);
  EXPECT_EQ(Load(Path("clips/nested/0")), Group("FORM", "FTXT", Chunk("CHRS", "hello")));
  EXPECT_EQ(ReadText(clip), "hello");
  iff_->CloseClipboard(clip);

  // Units are apart; another handle on the same unit sees the same clip.
  ClipboardHandle *other = iff_->OpenClipboard(1);
  ClipboardHandle *again = iff_->OpenClipboard(0);
  ASSERT_NE(other, nullptr);
  ASSERT_NE(again, nullptr);
  WriteForm(other, "unit one", true);
  EXPECT_EQ(ReadText(again), "hello");
  EXPECT_EQ(ReadText(other), "unit one");
  iff_->CloseClipboard(other);
  iff_->CloseClipboard(again);
}

TEST_F(IffClip, ContentIsReplacedWhenTheWriterCloses) {
  ClipboardHandle *writer = iff_->OpenClipboard(2), *reader = iff_->OpenClipboard(2);
  ASSERT_NE(writer, nullptr);
  ASSERT_NE(reader, nullptr);
  WriteForm(writer, "old", true);
  IFFHandle *h = WriteForm(writer, "new text", false);
  EXPECT_EQ(ReadText(reader), "old");
  iff_->CloseIFF(h);
  EXPECT_EQ(ReadText(reader), "new text");
  iff_->FreeIFF(h);
  iff_->CloseClipboard(writer);
  iff_->CloseClipboard(reader);
}

TEST_F(IffClip, UnitsOutsideTheRangeDoNotOpen) {
  EXPECT_EQ(iff_->OpenClipboard(-1), nullptr);
  EXPECT_EQ(iff_->OpenClipboard(256), nullptr);
}

}  // namespace
}  // namespace ifftest
