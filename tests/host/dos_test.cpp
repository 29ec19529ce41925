// dos: buffered file handles, positions, examining, errors and their texts.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <datatypes/datatypes.h>
#include <host/host.h>
#include <interfaces/dos.h>
#include <interfaces/exec.h>

namespace {

// Runs the dos interface against real files and compares what its handles report with what the
// file system holds. Dos() fetches the interface on first use and keeps it for the whole process,
// so the tests and the extra thread share it. DosFiles gives its tests a new temporary directory,
// with Make and Contents going round the dos calls so that those are checked against something
// independent. Results follow the dos convention: Open gives ZERO, Read and Write give -1, and the
// other calls give 0 on failure, with the reason in IoErr. That value outlives the call, so tests
// clear it before a failure they mean to examine.
DOSIFace *Dos() {
  static DOSIFace *iface = [] {
    ExecIFace *exec = host::Exec();
    Library *lib = exec->OpenLibrary("dos.library", 52);
    return reinterpret_cast<DOSIFace *>(exec->GetInterface(lib, "main", 1, nullptr));
  }();
  return iface;
}

class DosFiles : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/dostest.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string Path(const char *name) { return dir + "/" + name; }
  std::string Contents(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void Make(const std::string &path, const std::string &text, mode_t mode = 0644) {
    // The mode is set after the text is written, as a file made 0444 or 0000 first could not be
    // filled. chmod also isn't subject to the umask.
    std::ofstream(path, std::ios::binary) << text;
    chmod(path.c_str(), mode);
  }
  std::string dir;
};

TEST_F(DosFiles, WriteAndReadBackInUnevenPieces) {
  std::string data(20000, '\0');
  // i * 7 alone repeats every 256 bytes; adding i / 251 shifts the pattern, so data misplaced by a
  // whole 8192 bytes still compares unequal.
  for (size_t i = 0; i < data.size(); i++) data[i] = static_cast<char>(i * 7 + i / 251);
  // Sizes of 1, just below, at and above 8192. Writing cuts the last piece to 3513 bytes, as the
  // first five make 16487 of 20000.
  const LONG pieces[] = {1, 100, 8191, 8192, 3, 9000};

  BPTR out = Dos()->Open(Path("f").c_str(), MODE_NEWFILE);
  ASSERT_NE(out, ZERO);
  size_t at = 0;
  for (size_t i = 0; at < data.size(); i++) {
    LONG n = std::min<LONG>(pieces[i % 6], static_cast<LONG>(data.size() - at));
    ASSERT_EQ(Dos()->Write(out, data.data() + at, n), n);
    at += static_cast<size_t>(n);
  }
  ExamineData *exam = Dos()->ExamineObjectTags(EX_FileHandleInput, out, TAG_END);
  ASSERT_NE(exam, nullptr);
  // Copied out, since the record is gone after FreeDosObject.
  UQUAD size = exam->FileSize;  // counts what was still buffered
  EXPECT_EQ(size, data.size());
  EXPECT_STREQ(exam->Name, "f");
  EXPECT_EQ(exam->Type, FSO_TYPE_FILE);
  Dos()->FreeDosObject(DOS_EXAMINEDATA, exam);
  EXPECT_NE(Dos()->Close(out), 0);
  EXPECT_EQ(Contents(Path("f")), data);

  BPTR in = Dos()->Open(Path("f").c_str(), MODE_OLDFILE);
  ASSERT_NE(in, ZERO);
  std::string back(data.size(), '\0');
  at = 0;
  for (size_t i = 0; at < back.size(); i++) {
    // Starting three pieces further on makes the reads (8192, 3, 9000, ...) meet the file at other
    // boundaries than the writes did.
    LONG n = std::min<LONG>(pieces[(i + 3) % 6], static_cast<LONG>(back.size() - at));
    ASSERT_EQ(Dos()->Read(in, back.data() + at, n), n);
    at += static_cast<size_t>(n);
  }
  EXPECT_EQ(back, data);
  char extra;
  // The end of the file is a result of 0, not the -1 of an error.
  EXPECT_EQ(Dos()->Read(in, &extra, 1), 0);
  EXPECT_NE(Dos()->Close(in), 0);
}

TEST_F(DosFiles, PositionsMoveWithReadsWritesAndSeeks) {
  Make(Path("p"), "0123456789");
  BPTR f = Dos()->Open(Path("p").c_str(), MODE_READWRITE);
  ASSERT_NE(f, ZERO);
  char buf[4] = {};
  ASSERT_NE(Dos()->ChangeFilePosition(f, 4, OFFSET_BEGINNING), 0);
  ASSERT_EQ(Dos()->Read(f, buf, 2), 2);
  EXPECT_EQ(std::string(buf, 2), "45");
  EXPECT_EQ(Dos()->GetFilePosition(f), 6);
  ASSERT_NE(Dos()->ChangeFilePosition(f, -3, OFFSET_END), 0);
  // From position 7 three bytes are left, so a request for 4 comes back short and the position
  // stops at 10.
  ASSERT_EQ(Dos()->Read(f, buf, 4), 3);
  EXPECT_EQ(std::string(buf, 3), "789");
  ASSERT_NE(Dos()->ChangeFilePosition(f, -8, OFFSET_CURRENT), 0);
  ASSERT_EQ(Dos()->Read(f, buf, 1), 1);  // reads ahead; the write must land after "2"
  EXPECT_EQ(buf[0], '2');
  ASSERT_EQ(Dos()->Write(f, "ab", 2), 2);
  // The read left the position at 3 however much was fetched ahead, so the two bytes go to 3 and
  // 4.
  EXPECT_EQ(Dos()->GetFilePosition(f), 5);
  // Seeking before the start is refused, with 0 as the result.
  EXPECT_EQ(Dos()->ChangeFilePosition(f, -1, OFFSET_BEGINNING), 0);
  EXPECT_EQ(Dos()->IoErr(), ERROR_SEEK_ERROR);
  EXPECT_NE(Dos()->Close(f), 0);
  EXPECT_EQ(Contents(Path("p")), "012ab56789");
}

// Going back into what is still buffered, as IFF writing does to fill in a chunk's size,
// overwrites it there; reads, sizes and Close all see the file as written.
TEST_F(DosFiles, SeeksBackIntoUnwrittenDataOverwriteIt) {
  BPTR f = Dos()->Open(Path("w").c_str(), MODE_NEWFILE);
  ASSERT_NE(f, ZERO);
  ASSERT_EQ(Dos()->Write(f, "0123456789", 10), 10);
  ASSERT_NE(Dos()->ChangeFilePosition(f, 2, OFFSET_BEGINNING), 0);
  EXPECT_EQ(Dos()->GetFilePosition(f), 2);
  ASSERT_EQ(Dos()->Write(f, "ab", 2), 2);
  // From 4, where writing "ab" ended, to 7; "c" then replaces the 7 and leaves the position at 8.
  ASSERT_NE(Dos()->ChangeFilePosition(f, 3, OFFSET_CURRENT), 0);
  ASSERT_EQ(Dos()->Write(f, "c", 1), 1);
  EXPECT_EQ(Dos()->GetFilePosition(f), 8);
  // Position 10 is the end of the data so far, so "X" lengthens the file to 11 bytes where the
  // earlier writes replaced some.
  ASSERT_NE(Dos()->ChangeFilePosition(f, 10, OFFSET_BEGINNING), 0);
  ASSERT_EQ(Dos()->Write(f, "X", 1), 1);
  ASSERT_NE(Dos()->ChangeFilePosition(f, 1, OFFSET_BEGINNING), 0);
  char buf[5] = {};
  ASSERT_EQ(Dos()->Read(f, buf, 4), 4);  // reads what is buffered, in its new form
  EXPECT_EQ(std::string(buf, 4), "1ab4");
  ASSERT_NE(Dos()->ChangeFilePosition(f, 4, OFFSET_BEGINNING), 0);
  ASSERT_EQ(Dos()->Write(f, "d", 1), 1);
  ExamineData *exam = Dos()->ExamineObjectTags(EX_FileHandleInput, f, TAG_END);
  ASSERT_NE(exam, nullptr);
  EXPECT_EQ(exam->FileSize, 11u);
  Dos()->FreeDosObject(DOS_EXAMINEDATA, exam);
  // Writing "d" at 4 left the position at 5, and examining the handle must not move it.
  EXPECT_EQ(Dos()->GetFilePosition(f), 5);
  ASSERT_NE(Dos()->ChangeFilePosition(f, 0, OFFSET_BEGINNING), 0);  // closed with the position
  ASSERT_EQ(Dos()->Write(f, "Z", 1), 1);                            // inside the window
  EXPECT_NE(Dos()->Close(f), 0);
  // Byte by byte: Z at 0, the old 1, "ab" at 2, d at 4, the old 5 and 6, c at 7, the old 8 and 9,
  // X at 10.
  EXPECT_EQ(Contents(Path("w")), "Z1abd56c89X");
}

TEST_F(DosFiles, PositionsAndSizesBeyondFourGigabytes) {
  // Widened before the shift, as a 32-bit 1 can't be shifted by 32. Cut to 32 bits the position
  // would be 10, so a lost upper half shows.
  const QUAD far = (QUAD(1) << 32) + 10;
  BPTR f = Dos()->Open(Path("big").c_str(), MODE_NEWFILE);
  ASSERT_NE(f, ZERO);
  ASSERT_NE(Dos()->ChangeFilePosition(f, far, OFFSET_BEGINNING), 0);
  EXPECT_EQ(Dos()->GetFilePosition(f), far);
  ASSERT_EQ(Dos()->Write(f, "x", 1), 1);  // a sparse file: nothing before it is stored
  EXPECT_NE(Dos()->Close(f), 0);
  ExamineData *exam = Dos()->ExamineObjectTags(EX_StringNameInput, Path("big").c_str(), TAG_END);
  ASSERT_NE(exam, nullptr);
  EXPECT_EQ(exam->FileSize, UQUAD(far) + 1);
  Dos()->FreeDosObject(DOS_EXAMINEDATA, exam);
}

TEST_F(DosFiles, FailedOpensSetIoErr) {
  // No permission bits at all. TearDown can still remove it, since deleting depends on the
  // directory's permissions.
  Make(Path("locked"), "x", 0000);
  Make(Path("readonly"), "x", 0444);
  struct Case {
    std::string name;
    LONG mode;
    LONG error;
    bool needsPermissions;  // root may open anything
  } cases[] = {
      {Path("missing"), MODE_OLDFILE, ERROR_OBJECT_NOT_FOUND, false},
      {Path("nodir/new"), MODE_NEWFILE, ERROR_OBJECT_NOT_FOUND, false},
      {dir, MODE_OLDFILE, ERROR_OBJECT_WRONG_TYPE, false},
      {dir, MODE_NEWFILE, ERROR_OBJECT_WRONG_TYPE, false},
      {Path("locked"), MODE_OLDFILE, ERROR_READ_PROTECTED, true},
      {Path("readonly"), MODE_NEWFILE, ERROR_WRITE_PROTECTED, true},
  };
  for (const Case &c : cases) {
    // Permission bits don't hold root back, so these opens would succeed.
    if (c.needsPermissions && geteuid() == 0) continue;
    // Neighbouring cases expect the same code, so a value left from the one before could pass for
    // this one's.
    Dos()->SetIoErr(0);
    EXPECT_EQ(Dos()->Open(c.name.c_str(), c.mode), ZERO) << c.name;
    EXPECT_EQ(Dos()->IoErr(), c.error) << c.name;
  }
  Dos()->SetIoErr(0);
  EXPECT_EQ(Dos()->ExamineObjectTags(EX_StringNameInput, Path("missing").c_str(), TAG_END), nullptr);
  EXPECT_EQ(Dos()->IoErr(), ERROR_OBJECT_NOT_FOUND);
}

TEST_F(DosFiles, AnExistingFileIsOpenedToBeReadOnly) {
  // Read-only files too (root may open anything, so this also holds for 0644).
  for (mode_t mode : {0644, 0444}) {
    // The second pass rewrites the same file, so 0644 has to come first: a 0444 file could not be
    // opened for writing again except by root.
    Make(Path("ro"), "abc", mode);
    BPTR f = Dos()->Open(Path("ro").c_str(), MODE_OLDFILE);
    ASSERT_NE(f, ZERO) << mode;
    char buf[3];
    EXPECT_EQ(Dos()->Read(f, buf, 3), 3);
    Dos()->SetIoErr(0);
    // The write is refused at once rather than buffered, so Close has nothing to flush and
    // succeeds.
    EXPECT_EQ(Dos()->Write(f, "zz", 2), -1) << mode;
    EXPECT_EQ(Dos()->IoErr(), ERROR_WRITE_PROTECTED);
    EXPECT_NE(Dos()->Close(f), 0);
    EXPECT_EQ(Contents(Path("ro")), "abc");
  }
  // The descriptor itself is read-only, so nothing written to it by number lands there.
  BPTR f = Dos()->Open(Path("ro").c_str(), MODE_OLDFILE);
  ASSERT_NE(f, ZERO);
  int fd = -1;
  // Looks through the process's descriptors on Linux for the one whose link names the file.
  // exists() passes over numbers not in use, for which read_symlink would throw.
  for (int i = 0; i < 1024 && fd < 0; i++)
    if (char link[64]; std::snprintf(link, sizeof link, "/proc/self/fd/%d", i) > 0)
      if (std::filesystem::exists(link) && std::filesystem::read_symlink(link) == Path("ro")) fd = i;
  ASSERT_GE(fd, 0);
  EXPECT_EQ(::write(fd, "x", 1), -1);
  EXPECT_NE(Dos()->Close(f), 0);
  EXPECT_EQ(Contents(Path("ro")), "abc");
}

// A device that takes no data (the whole disk full): every way data leaves the handle
// reports the failure, and what could not be written is not dropped by a failed flush.
TEST(DosWriteFailures, AFullDeviceFailsWritesFlushesAndClose) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no writable /dev/full on this machine";
  BPTR f = Dos()->Open("/dev/full", MODE_NEWFILE);
  ASSERT_NE(f, ZERO);
  EXPECT_EQ(Dos()->Write(f, "abc", 3), 3);  // buffered
  Dos()->SetIoErr(0);
  // The write above succeeded because it just filled the buffer; the flush is the first call to
  // meet the device.
  EXPECT_EQ(Dos()->FlushFile(f), 0);
  EXPECT_EQ(Dos()->IoErr(), ERROR_DISK_FULL);
  Dos()->SetIoErr(0);
  EXPECT_EQ(Dos()->FlushFile(f), 0);  // still pending, still failing
  EXPECT_EQ(Dos()->IoErr(), ERROR_DISK_FULL);
  // Three bytes are pending, so position 1 can be reached without writing them out.
  EXPECT_NE(Dos()->ChangeFilePosition(f, 1, OFFSET_BEGINNING), 0);  // inside the buffer
  EXPECT_EQ(Dos()->ChangeFilePosition(f, 100000, OFFSET_BEGINNING), 0);  // must write it out
  std::string big(20000, 'x');  // larger than the buffer: written at once
  EXPECT_EQ(Dos()->Write(f, big.data(), (LONG)big.size()), -1);
  Dos()->SetIoErr(0);
  // The three bytes are still pending here, so Close tries once more and passes on the failure.
  EXPECT_EQ(Dos()->Close(f), 0);
  EXPECT_EQ(Dos()->IoErr(), ERROR_DISK_FULL);

  // Only the last flush, at Close, can show it.
  f = Dos()->Open("/dev/full", MODE_NEWFILE);
  ASSERT_NE(f, ZERO);
  EXPECT_EQ(Dos()->Write(f, "abc", 3), 3);
  EXPECT_EQ(Dos()->Close(f), 0);
}

TEST(DosErrors, IoErrBelongsToTheThread) {
  Dos()->SetIoErr(ERROR_OBJECT_NOT_FOUND);
  LONG seenByOther = -1, oldOfOther = -1;
  std::thread other([&] {
    oldOfOther = Dos()->SetIoErr(ERROR_NO_FREE_STORE);
    seenByOther = Dos()->IoErr();
  });
  // The join comes before the checks because they read variables the other thread sets.
  other.join();
  // A new thread starts at 0, not at the value the first thread has just set.
  EXPECT_EQ(oldOfOther, 0);
  EXPECT_EQ(seenByOther, ERROR_NO_FREE_STORE);
  // SetIoErr returns the value it replaces, which shows that this thread's code survived the
  // other's.
  EXPECT_EQ(Dos()->SetIoErr(0), ERROR_OBJECT_NOT_FOUND);
}

TEST(DosErrors, FaultGivesTheText) {
  struct Case {
    LONG code;
    const char *header;
    // Room in the buffer, the closing zero included: 7 leaves six characters, "object". The result
    // is the text's length without that zero.
    LONG length;
    const char *expected;
  } cases[] = {
      {ERROR_OBJECT_NOT_FOUND, nullptr, 100, "object not found"},
      {ERROR_NO_FREE_STORE, "drawdt", 100, "drawdt: not enough memory available"},
      {ERROR_OBJECT_WRONG_TYPE, nullptr, 100, "object wrong type"},
      {ERROR_WRITE_PROTECTED, nullptr, 100, "file is write protected"},
      {ERROR_READ_PROTECTED, nullptr, 100, "file is read protected"},
      {DTERROR_COULDNT_OPEN, nullptr, 100, "could not open"},
      {DTERROR_INVALID_DATA, nullptr, 100, "invalid data"},
      {DTERROR_UNKNOWN_DATATYPE, nullptr, 100, "unknown data type"},
      {ERROR_OBJECT_NOT_FOUND, nullptr, 7, "object"},
      {0, "x", 100, ""},
  };
  for (const Case &c : cases) {
    char buf[100];
    // Code 0 has no text, and its header is left out too, so the buffer holds an empty string.
    LONG n = Dos()->Fault(c.code, c.header, buf, c.length);
    EXPECT_STREQ(buf, c.expected) << c.code;
    EXPECT_EQ(n, static_cast<LONG>(std::strlen(c.expected))) << c.code;
  }
}

TEST(DosStandardHandles, InputAndOutputAreHandles) {
  EXPECT_NE(Dos()->Input(), ZERO);
  EXPECT_NE(Dos()->Output(), ZERO);
  EXPECT_NE(Dos()->Input(), Dos()->Output());
  // A length of zero is a valid write with the result 0, and adds nothing to the test's output.
  EXPECT_EQ(Dos()->Write(Dos()->Output(), "", 0), 0);
}

TEST(DosSegLists, NoElfHandleForWhatIsNotASegList) {
  // Starts as its own address, which is not null, so the last check proves that the failed call
  // cleared it.
  APTR handle = &handle;
  int notASegList;
  EXPECT_EQ(Dos()->GetSegListInfoTags(reinterpret_cast<BPTR>(&notASegList), GSLI_ElfHandle, &handle, TAG_END), 0);
  EXPECT_EQ(handle, nullptr);
}

}  // namespace
