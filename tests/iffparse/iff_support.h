// Shared by the iffparse tests: a temporary folder, the iffparse and dos interfaces,
// and a builder for IFF bytes to compare with or to parse.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <host/host.h>
#include <interfaces/dos.h>
#include <interfaces/exec.h>
#include <interfaces/iffparse.h>

namespace ifftest {

inline LONG Id(const char *s) { return MAKE_ID(s[0], s[1], s[2], s[3]); }

inline std::string BE(ULONG v) {
  return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

// A chunk as it stands in a file: ID, size of the data, data, pad byte after odd data.
inline std::string Chunk(const char *id, const std::string &data) {
  std::string out = std::string(id, 4) + BE((ULONG)data.size()) + data;
  if (data.size() & 1) out += '\0';
  return out;
}

// A FORM, LIST, CAT or PROP of the given type around already built chunks.
inline std::string Group(const char *id, const char *type, const std::string &body) {
  return Chunk(id, std::string(type, 4) + body);
}

class IffTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ExecIFace *exec = host::Exec();
    iffBase_ = exec->OpenLibrary("iffparse.library", 0);
    dosBase_ = exec->OpenLibrary("dos.library", 0);
    ASSERT_NE(iffBase_, nullptr);
    ASSERT_NE(dosBase_, nullptr);
    iff_ = reinterpret_cast<IFFParseIFace *>(exec->GetInterface(iffBase_, "main", 1, nullptr));
    dos_ = reinterpret_cast<DOSIFace *>(exec->GetInterface(dosBase_, "main", 1, nullptr));
    ASSERT_NE(iff_, nullptr);
    ASSERT_NE(dos_, nullptr);
    std::string pattern = (std::filesystem::temp_directory_path() / "iffparse-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }

  void TearDown() override {
    host::FailAllocation(0);
    ExecIFace *exec = host::Exec();
    if (iff_) exec->DropInterface(reinterpret_cast<struct Interface *>(iff_));
    if (dos_) exec->DropInterface(reinterpret_cast<struct Interface *>(dos_));
    if (iffBase_) exec->CloseLibrary(iffBase_);
    if (dosBase_) exec->CloseLibrary(dosBase_);
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }

  std::string Path(const std::string &name) const { return dir_ + "/" + name; }

  static void Store(const std::string &path, const std::string &bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string Load(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  // An IFF handle over a dos file handle, open in the given mode; Done() closes both.
  IFFHandle *OpenDos(const std::string &path, LONG rw) {
    file_ = dos_->Open(path.c_str(), rw == IFFF_WRITE ? MODE_NEWFILE : MODE_OLDFILE);
    EXPECT_NE(file_, ZERO);
    IFFHandle *h = iff_->AllocIFF();
    EXPECT_NE(h, nullptr);
    if (!h) return nullptr;
    h->iff_Stream = (IPTR)file_;
    iff_->InitIFFasDOS(h);
    EXPECT_EQ(iff_->OpenIFF(h, rw), 0);
    return h;
  }
  void Done(IFFHandle *h) {
    iff_->CloseIFF(h);
    iff_->FreeIFF(h);
    if (file_) dos_->Close(file_);
    file_ = ZERO;
  }

  struct Library *iffBase_ = nullptr, *dosBase_ = nullptr;
  IFFParseIFace *iff_ = nullptr;
  DOSIFace *dos_ = nullptr;
  BPTR file_ = ZERO;
  std::string dir_;
};

}  // namespace ifftest
