// The SVG class, loaded as a library: documents into records, and each way a load fails.
#include "fixture.h"
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>

namespace {

const char kSquare[] =
    "<svg xmlns='http://www.w3.org/2000/svg' width='200' height='100'>"
    "<path d='M10 10 L20 10 L20 20 Z' fill='#ff0000'/>"
    "<path d='M1 2 C3 4 5 6 7 8' fill='none' stroke='#00ff00'/>"
    "<text x='5' y='5'>hi</text></svg>";

class SvgLoader : public SvgClass {
 protected:
  Object *load(const std::string &file, ULONG source = DTST_FILE, BPTR *fh = nullptr) {
    BPTR handle = file.empty() ? 0 : IDOS->Open(file.c_str(), MODE_OLDFILE);
    IDOS->SetIoErr(0);
    Object *o = IIntuition->NewObject(svg.cl, nullptr, DTA_SourceType, source, DTA_Handle, handle, TAG_END);
    if (fh) *fh = handle;
    else if (handle) IDOS->Close(handle);
    return o;
  }
};

TEST_F(SvgLoader, DocumentBecomesSizeAndRecords) {
  Object *o = load(tempFile(kSquare));
  ASSERT_NE(o, nullptr);
  IPTR w = 0, h = 0, header = 0;
  EXPECT_EQ(IDataTypes->GetDTAttrs(o, DTA_NominalHoriz, &w, DTA_NominalVert, &h, TAG_END), 2u);
  EXPECT_EQ(w, 200u);
  EXPECT_EQ(h, 100u);
  IIntuition->GetAttr(DDTA_Header, o, &header);
  auto *hd = reinterpret_cast<ddtHeader *>(header);
  EXPECT_EQ(hd->ddth_XLeft, 0.0f);
  EXPECT_EQ(hd->ddth_XRight, 200.0f);
  EXPECT_EQ(hd->ddth_YBot, 100.0f);
  const std::vector<std::string> expected = {
      "attr 0 1000000 ff0000", "move 10 10", "line 20 10", "line 20 20", "close", "end",
      "attr 0 ff00 1000000",   "move 1 2",   "curve 3 4 5 6 7 8",       "end",
      "attr 0 1000000 0"};  // the text: its colours only
  EXPECT_EQ(recordLines(o), expected);
  IIntuition->DisposeObject(o);
}

TEST_F(SvgLoader, FailuresSetTheirErrorAndLeaveNothingBehind) {
  const long before = host::LiveAllocations();
  struct Row {
    const char *what;
    std::string file;
    ULONG source;
    LONG error;  // 0: an object comes back
  } rows[] = {
      {"ram source gives an empty drawing", "", DTST_RAM, 0},
      {"ram source with a handle is not read", tempFile(kSquare), DTST_RAM, 0},
      {"clipboard source", tempFile(kSquare), DTST_CLIPBOARD, ERROR_OBJECT_NOT_FOUND},
      {"file source without a handle", "", DTST_FILE, ERROR_OBJECT_NOT_FOUND},
      {"not an SVG document", tempFile("hello, world"), DTST_FILE, DTERROR_COULDNT_OPEN},
      {"empty file", tempFile(""), DTST_FILE, DTERROR_COULDNT_OPEN},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    Object *o = load(row.file, row.source);
    if (row.error == 0) {
      ASSERT_NE(o, nullptr);
      EXPECT_TRUE(recordLines(o).empty());
      IIntuition->DisposeObject(o);
    } else {
      EXPECT_EQ(o, nullptr);
      EXPECT_EQ(IDOS->IoErr(), row.error);
    }
    EXPECT_EQ(host::LiveAllocations(), before);
  }
}

// The descriptor through which this process has the file open, or -1.
int descriptorOf(const std::string &path) {
  for (const auto &fd : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    if (std::filesystem::read_symlink(fd.path(), ec) == path) return std::stoi(fd.path().filename().string());
  }
  return -1;
}

// A document is read whole or not at all: a read that fails gives the read's error, one
// that comes back short is invalid data, and a document past the size limit is refused
// before anything is allocated for it.
TEST_F(SvgLoader, EveryReadIsCheckedAndTheSizeBounded) {
  const long before = host::LiveAllocations();
  // Past the limit, and past 4 GB (whose size modulo 4 GB is that of the document at its
  // start): sparse files, refused with ERROR_OBJECT_TOO_LARGE.
  for (off_t size : {(off_t)(256 << 20) + 1, ((off_t)1 << 32) + (off_t)std::strlen(kSquare)}) {
    SCOPED_TRACE(size);
    const std::string file = tempFile(kSquare);
    ASSERT_EQ(truncate(file.c_str(), size), 0);
    EXPECT_EQ(load(file), nullptr);
    EXPECT_EQ(IDOS->IoErr(), ERROR_OBJECT_TOO_LARGE);
    EXPECT_EQ(host::LiveAllocations(), before);
  }
  // Just under the limit is read (a document, then white space).
  {
    std::string big(kSquare);
    big.resize(1 << 20, ' ');
    Object *o = load(tempFile(big));
    ASSERT_NE(o, nullptr);
    IIntuition->DisposeObject(o);
  }

  // A read that fails: the handle's descriptor is made one the file cannot be read through.
  {
    const std::string file = tempFile(kSquare);
    BPTR handle = IDOS->Open(file.c_str(), MODE_OLDFILE);
    ASSERT_NE(handle, 0u);
    const int fd = descriptorOf(file), writeOnly = ::open(file.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_GE(writeOnly, 0);
    ASSERT_EQ(dup2(writeOnly, fd), fd);
    ::close(writeOnly);
    IDOS->SetIoErr(0);
    Object *o = IIntuition->NewObject(svg.cl, nullptr, DTA_SourceType, DTST_FILE, DTA_Handle, handle, TAG_END);
    EXPECT_EQ(o, nullptr);
    EXPECT_EQ(IDOS->IoErr(), ERROR_READ_PROTECTED);
    IDOS->Close(handle);
    EXPECT_EQ(host::LiveAllocations(), before);
  }

}

// A read that comes back short is not parsed as if whole: a kernel attribute file says it
// has 4096 bytes and holds fewer.
TEST_F(SvgLoader, AShortReadIsInvalidData) {
  const long before = host::LiveAllocations();
  for (const char *file : {"/sys/kernel/mm/transparent_hugepage/enabled", "/sys/power/state", "/sys/kernel/uevent_seqnum"}) {
    struct stat st;
    if (stat(file, &st) != 0 || st.st_size != 4096 || access(file, R_OK) != 0) continue;
    Object *o = load(file);
    EXPECT_EQ(o, nullptr);
    EXPECT_EQ(IDOS->IoErr(), DTERROR_INVALID_DATA);
    EXPECT_EQ(host::LiveAllocations(), before);
    return;
  }
  GTEST_SKIP() << "no file here that reads shorter than its size";
}

// Whichever allocation fails, the load gives the whole drawing or fails with 103: a
// drawing with records left out is never handed out.
TEST_F(SvgLoader, EveryFailedAllocationEndsCleanly) {
  const std::string file = tempFile(kSquare);
  Object *whole = load(file);
  ASSERT_NE(whole, nullptr);
  const std::vector<std::string> all = recordLines(whole);
  IIntuition->DisposeObject(whole);
  const long before = host::LiveAllocations();
  bool succeeded = false;
  for (unsigned n = 1; n < 200 && !succeeded; n++) {
    SCOPED_TRACE(n);
    host::FailAllocation(n);
    Object *o = load(file);
    host::FailAllocation(0);
    if (o) {
      succeeded = true;  // the nth allocation came after the load
      EXPECT_EQ(recordLines(o), all);
      IIntuition->DisposeObject(o);
    } else {
      EXPECT_EQ(IDOS->IoErr(), ERROR_NO_FREE_STORE);
    }
    EXPECT_EQ(host::LiveAllocations(), before);
  }
  EXPECT_TRUE(succeeded);
}

TEST_F(SvgLoader, OneDebugLinePerMethodAndWritePassedUpOnce) {
  Object *o = load(tempFile(kSquare));
  ASSERT_NE(o, nullptr);
  host::TakeCapturedDebug();
  std::string saved[2];
  for (ULONG mode : {(ULONG)DTWM_IFF, (ULONG)DTWM_RAW}) {
    std::string out = tempFile("", ".dr2d");
    BPTR fh = IDOS->Open(out.c_str(), MODE_NEWFILE);
    struct dtWrite msg = {DTM_WRITE, nullptr, fh, mode, nullptr};
    EXPECT_EQ(IIntuition->IDoMethodA(o, reinterpret_cast<Msg>(&msg)), 1u);
    IDOS->Close(fh);
    FILE *f = std::fopen(out.c_str(), "rb");
    char buf[4096];
    saved[mode].assign(buf, std::fread(buf, 1, sizeof buf, f));
    std::fclose(f);
  }
  EXPECT_EQ(saved[0], saved[1]);
  EXPECT_EQ(saved[0].substr(0, 4), "FORM");
  IIntuition->DisposeObject(o);

  char line[80];
  std::string expected;
  for (ULONG id : {(ULONG)DTM_WRITE, (ULONG)DTM_WRITE, (ULONG)OM_DISPOSE}) {
    std::snprintf(line, sizeof line, "[svg.dt] Method ID %lx, Object %lx\n", (unsigned long)id,
                  (unsigned long)reinterpret_cast<IPTR>(o));
    expected += line;
  }
  EXPECT_EQ(host::TakeCapturedDebug(), expected);
}

}  // namespace
