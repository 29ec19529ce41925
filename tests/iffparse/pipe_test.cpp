// Output that cannot seek (a pipe): chunks of given size are written, sizes left open
// are refused since they could never be filled in.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "iff_support.h"

namespace ifftest {
namespace {

class IffPipe : public IffTest {
 protected:
  void SetUp() override {
    IffTest::SetUp();
    ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0600), 0);
    // Held open for both ends, so that dos opens the pipe without waiting.
    fd_ = open(Path("pipe").c_str(), O_RDWR);
    ASSERT_GE(fd_, 0);
  }
  void TearDown() override {
    if (fd_ >= 0) close(fd_);
    IffTest::TearDown();
  }
  int fd_ = -1;
};

TEST_F(IffPipe, WritingRefusesSizesLeftOpen) {
  IFFHandle *h = OpenDos(Path("pipe"), IFFF_WRITE);
  EXPECT_EQ(iff_->PushChunk(h, Id("DR2D"), ID_FORM, IFFSIZE_UNKNOWN), IFFERR_SEEK);
  ASSERT_EQ(iff_->PushChunk(h, Id("DR2D"), ID_FORM, 14), 0);
  ASSERT_EQ(iff_->PushChunk(h, 0, Id("DASH"), 1), 0);
  EXPECT_EQ(iff_->WriteChunkBytes(h, "d", 1), 1);
  EXPECT_EQ(iff_->PopChunk(h), 0);
  EXPECT_EQ(iff_->PopChunk(h), 0);
  Done(h);
  std::string expected = Group("FORM", "DR2D", Chunk("DASH", "d"));
  std::string got(expected.size(), '\0');
  ASSERT_EQ(read(fd_, got.data(), got.size()), (ssize_t)got.size());
  EXPECT_EQ(got, expected);
}

}  // namespace
}  // namespace ifftest
