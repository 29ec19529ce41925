// exec libraries: the builtin ones, and loading, opening and expunging one from disk.
#include <gtest/gtest.h>

#include <string>

#include <host/host.h>
#include <interfaces/elf.h>
#include <interfaces/exec.h>

#include "testlib/testlib.h"

namespace {

// Checks how libraries open, count their users and go away, first for the builtin ones and then
// for the test library loaded from disk. The disk tests drive the open, close and expunge
// functions in testlib.cpp through exec, and watch residency, the open count of dos.library and
// the number of live allocations. Availability and residency are global host state, so the
// DiskLibrary fixture restores them after each test.
ExecIFace *IExec = host::Exec();
// The name used for opening carries a directory, while the library's own node name is just
// "testlib.library".
const char *const kTestLib = "datatypes/testlib.library";
const std::string kTestLibFile = std::string(DRAWDT_BUILD_DIR) + "/datatypes/testlib.library";

bool Loaded() { return host::LibraryResident(kTestLib); }

UWORD OpenCount(const char *builtin) {
  Library *lib = IExec->OpenLibrary(builtin, 0);
  // The probe's own open is part of lib_OpenCnt, so one is taken off. The named library must be
  // able to open, because lib is read at once.
  UWORD count = lib->lib_OpenCnt - 1;
  IExec->CloseLibrary(lib);
  return count;
}

TEST(BuiltinLibraries, OpenUpToTheirVersion) {
  const char *names[] = {"exec.library",     "dos.library",      "utility.library",  "intuition.library",
                         "graphics.library", "layers.library",   "datatypes.library", "iffparse.library",
                         "newlib.library",   "elf.library"};
  for (const char *name : names) {
    // The pair 54 and 55 pins the version from both sides: a request equal to the library's
    // version opens, one above it gives null.
    Library *lib = IExec->OpenLibrary(name, 54);
    ASSERT_NE(lib, nullptr) << name;
    EXPECT_STREQ(lib->lib_Node.ln_Name, name);
    EXPECT_EQ(IExec->OpenLibrary(name, 55), nullptr) << name;
    Interface *main = IExec->GetInterface(lib, "main", 1, nullptr);
    ASSERT_NE(main, nullptr) << name;
    EXPECT_EQ(main->Data.LibBase, lib) << name;
    IExec->DropInterface(main);
    IExec->CloseLibrary(lib);
  }
  EXPECT_EQ(IExec->OpenLibrary("nosuch.library", 0), nullptr);
}

TEST(BuiltinLibraries, MainInterfaceIsSharedAndCounted) {
  Library *lib = IExec->OpenLibrary("exec.library", 52);
  Interface *a = IExec->GetInterface(lib, "main", 1, nullptr);
  Interface *b = IExec->GetInterface(lib, "main", 1, nullptr);
  EXPECT_EQ(reinterpret_cast<ExecIFace *>(a), IExec);
  EXPECT_EQ(a, b);
  // Read while a and b both hold the shared interface, so dropping b must lower the count seen
  // through a by exactly one.
  ULONG count = a->Data.RefCount;
  IExec->DropInterface(b);
  EXPECT_EQ(a->Data.RefCount, count - 1);
  IExec->DropInterface(a);
  IExec->DropInterface(nullptr);
  // An unknown name and a version above the offered one both give null, so neither leaves a
  // reference to drop.
  EXPECT_EQ(IExec->GetInterface(lib, "other", 1, nullptr), nullptr);
  EXPECT_EQ(IExec->GetInterface(lib, "main", 2, nullptr), nullptr);
  IExec->CloseLibrary(lib);
}

TEST(BuiltinLibraries, UnavailableOnesDoNotOpen) {
  host::SetLibraryAvailable("graphics.library", false);
  EXPECT_EQ(IExec->OpenLibrary("graphics.library", 52), nullptr);
  // The switch outlasts the test, so it is turned back on here for later users of
  // graphics.library.
  host::SetLibraryAvailable("graphics.library", true);
  Library *lib = IExec->OpenLibrary("graphics.library", 52);
  EXPECT_NE(lib, nullptr);
  IExec->CloseLibrary(lib);
}

class DiskLibrary : public testing::Test {
 protected:
  // Runs after a failed assertion too, so switches a test left off are restored here. The expunge
  // result is ignored because the library may not be loaded; a library left open would survive it
  // and fail the Loaded() check.
  void TearDown() override {
    host::SetLibraryAvailable("dos.library", true);
    host::SetLibraryAvailable(kTestLib, true);
    host::ExpungeLibrary(kTestLib);
    EXPECT_FALSE(Loaded());
  }
};

TEST_F(DiskLibrary, OpensUpToItsVersion) {
  struct Case {
    ULONG version;
    bool opens;
  } cases[] = {{0, true}, {53, true}, {54, false}};
  // Version 54 is refused by libOpen itself, since it is above kVersion (53); by then the earlier
  // rounds have already made the library resident.
  for (const Case &c : cases) {
    Library *lib = IExec->OpenLibrary(kTestLib, c.version);
    EXPECT_EQ(lib != nullptr, c.opens) << c.version;
    if (lib) {
      EXPECT_STREQ(lib->lib_Node.ln_Name, "testlib.library");
      EXPECT_EQ(lib->lib_OpenCnt, 1);
      EXPECT_EQ(IExec->CloseLibrary(lib), nullptr);
      // Reading lib after the close is valid only because no expunge was pending, so the base is
      // still in memory.
      EXPECT_EQ(lib->lib_OpenCnt, 0);
    }
  }
  EXPECT_TRUE(Loaded()) << "stays resident after its last close";
}

TEST_F(DiskLibrary, InterfacesCallIntoTheLibrary) {
  Library *lib = IExec->OpenLibrary(kTestLib, 53);
  ASSERT_NE(lib, nullptr);
  auto *main = reinterpret_cast<TestLibIFace *>(IExec->GetInterface(lib, "main", 1, nullptr));
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->Data.LibBase, lib);
  EXPECT_EQ(main->Data.RefCount, 1u);
  EXPECT_EQ(main->Twice(21), 42);
  EXPECT_EQ(IExec->GetInterface(lib, "main", 2, nullptr), nullptr);
  EXPECT_EQ(IExec->GetInterface(lib, "other", 1, nullptr), nullptr);

  Library *elfBase = IExec->OpenLibrary("elf.library", 53);
  auto *elf = reinterpret_cast<ElfIFace *>(IExec->GetInterface(elfBase, "main", 1, nullptr));
  ASSERT_NE(main->ElfHandle(), nullptr);
  // The handle was fetched by libInit from the library's own seglist, so its name must lead back
  // to the file that was loaded.
  EXPECT_EQ(std::string(elf->GetElfName(main->ElfHandle())), kTestLibFile);
  IExec->DropInterface(reinterpret_cast<Interface *>(elf));
  IExec->CloseLibrary(elfBase);

  IExec->DropInterface(reinterpret_cast<Interface *>(main));
  EXPECT_EQ(main->Data.RefCount, 0u);
  IExec->CloseLibrary(lib);
}

TEST_F(DiskLibrary, ExpungeWhileOpenWaitsForTheLastClose) {
  // Taken before the load, because libInit keeps dos.library open for as long as the library is
  // resident; that shows as one more open below.
  UWORD dosOpens = OpenCount("dos.library");
  Library *lib = IExec->OpenLibrary(kTestLib, 53);
  ASSERT_NE(lib, nullptr);
  EXPECT_EQ(OpenCount("dos.library"), dosOpens + 1);
  EXPECT_FALSE(host::ExpungeLibrary(kTestLib));
  EXPECT_TRUE(lib->lib_Flags & LIBF_DELEXP);
  EXPECT_TRUE(Loaded());
  // libClose takes the count from 1 to 0, finds LIBF_DELEXP set and runs libExpunge, which frees
  // the base. After this line lib must not be used.
  EXPECT_NE(IExec->CloseLibrary(lib), nullptr) << "the last close hands back the seglist";
  EXPECT_FALSE(Loaded());
  EXPECT_EQ(OpenCount("dos.library"), dosOpens);

  Library *again = IExec->OpenLibrary(kTestLib, 53);  // loaded afresh
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->lib_OpenCnt, 1);
  EXPECT_FALSE(again->lib_Flags & LIBF_DELEXP);
  IExec->CloseLibrary(again);
}

TEST_F(DiskLibrary, OpenAfterExpungeRequestKeepsItResident) {
  Library *first = IExec->OpenLibrary(kTestLib, 53);
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(host::ExpungeLibrary(kTestLib));
  // libOpen clears LIBF_DELEXP, which cancels the pending expunge. The count then goes 2, 1, 0
  // with both closes returning null, and a new request is needed to unload.
  Library *second = IExec->OpenLibrary(kTestLib, 53);
  EXPECT_EQ(second, first);
  EXPECT_EQ(IExec->CloseLibrary(first), nullptr);
  EXPECT_EQ(IExec->CloseLibrary(second), nullptr);
  EXPECT_TRUE(Loaded());
  EXPECT_TRUE(host::ExpungeLibrary(kTestLib));
  EXPECT_FALSE(Loaded());
}

TEST_F(DiskLibrary, FailedInitLeavesNothingBehind) {
  UWORD dosOpens = OpenCount("dos.library");
  long live = host::LiveAllocations();
  // Makes the OpenLibrary call in libInit return null, so the init undoes its work and deletes the
  // new base.
  host::SetLibraryAvailable("dos.library", false);
  EXPECT_EQ(IExec->OpenLibrary(kTestLib, 53), nullptr);
  EXPECT_FALSE(Loaded());
  // Must come before OpenCount, which has to open dos.library itself.
  host::SetLibraryAvailable("dos.library", true);
  EXPECT_EQ(OpenCount("dos.library"), dosOpens);
  EXPECT_EQ(host::LiveAllocations(), live);
}

TEST_F(DiskLibrary, MissingOrUnavailableFilesDoNotOpen) {
  EXPECT_EQ(IExec->OpenLibrary("datatypes/nosuch.library", 0), nullptr);
  host::SetLibraryAvailable(kTestLib, false);
  EXPECT_EQ(IExec->OpenLibrary(kTestLib, 53), nullptr);
  EXPECT_FALSE(Loaded());
}

}  // namespace
