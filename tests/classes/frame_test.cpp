// The library frame of the three class libraries: versions, expunge at the last close,
// failed initialisation releasing everything, and the class handed out by ObtainEngine.
#include <cstdlib>
#include "fixture.h"

namespace {

// Every test starts and ends with the three class libraries unloaded, so opener counts, flags and
// registered classes seen in one test are not left over from another.
class Frame : public Classes {
 protected:
  void SetUp() override {
    Classes::SetUp();
    unloadAll();
  }
  void TearDown() override {
    // Availability is set back here because a test may leave a library switched off, as
    // MissingLibrariesReleaseAllThatWasOpened does with drawing.datatype, and because a failed
    // ASSERT skips the rest of its test.
    for (const char *name : {"graphics.library", "datatypes/drawing.datatype"}) host::SetLibraryAvailable(name, true);
    Classes::TearDown();
    // Comes after the base TearDown, which closes what classLibrary opened; a library still open
    // would only be marked for a later expunge.
    unloadAll();
  }
  // Starts each test with none of the class libraries loaded (loaders first: they keep
  // drawing.datatype open).
  void unloadAll() {
    for (const char *name : {"datatypes/svg.datatype", "datatypes/dr2d.datatype", "datatypes/drawing.datatype"})
      host::ExpungeLibrary(name);
  }
  // The number of openers apart from this call, whose own OpenLibrary adds the one subtracted. The
  // name must be one that can be opened, since the result is used without a check.
  UWORD openCount(const char *name) {
    Library *lib = IExec->OpenLibrary(name, 0);
    UWORD n = lib->lib_OpenCnt - 1;
    IExec->CloseLibrary(lib);
    return n;
  }
};

TEST_F(Frame, OpensUpToVersion53) {
  Library *lib = IExec->OpenLibrary("datatypes/svg.datatype", 53);
  ASSERT_NE(lib, nullptr);
  EXPECT_EQ(lib->lib_Version, 53);
  EXPECT_EQ(lib->lib_Revision, 6);
  EXPECT_STREQ(static_cast<const char *>(lib->lib_IdString), "svg.datatype 53.6 (8.7.2021)\r\n");
  // A refused open must leave the count as it was, or the library could never reach its last
  // close.
  const UWORD count = lib->lib_OpenCnt;
  EXPECT_EQ(IExec->OpenLibrary("datatypes/svg.datatype", 54), nullptr);
  EXPECT_EQ(lib->lib_OpenCnt, count);
  IExec->CloseLibrary(lib);
}

TEST_F(Frame, ExpungeWhileOpenHappensAtTheLastClose) {
  // Read before svg.datatype is loaded. The fixture's own opening of dos.library is in both
  // readings and cancels out.
  const UWORD dosOpeners = openCount("dos.library");
  Library *lib = IExec->OpenLibrary("datatypes/svg.datatype", 53);
  ASSERT_NE(lib, nullptr);
  EXPECT_FALSE(host::ExpungeLibrary("datatypes/svg.datatype"));
  EXPECT_TRUE(lib->lib_Flags & LIBF_DELEXP);
  EXPECT_NE(IIntuition->FindClass("svg.datatype"), nullptr);
  IExec->CloseLibrary(lib);
  EXPECT_EQ(IIntuition->FindClass("svg.datatype"), nullptr) << "class removed with the library";
  EXPECT_TRUE(host::ExpungeLibrary("datatypes/drawing.datatype")) << "svg.datatype closed it";
  EXPECT_EQ(openCount("dos.library"), dosOpeners) << "both libraries released dos.library";
}

TEST_F(Frame, AnOpenInBetweenKeepsTheLibrary) {
  Library *lib = IExec->OpenLibrary("datatypes/dr2d.datatype", 53);
  ASSERT_NE(lib, nullptr);
  // The library is open, so this only sets LIBF_DELEXP. The second open clears the flag, and
  // neither close below then unloads the library: its class can still be found.
  host::ExpungeLibrary("datatypes/dr2d.datatype");
  Library *again = IExec->OpenLibrary("datatypes/dr2d.datatype", 53);
  EXPECT_EQ(again, lib);
  EXPECT_FALSE(lib->lib_Flags & LIBF_DELEXP);
  IExec->CloseLibrary(again);
  IExec->CloseLibrary(lib);
  EXPECT_NE(IIntuition->FindClass("dr2d.datatype"), nullptr);
}

TEST_F(Frame, MissingLibrariesReleaseAllThatWasOpened) {
  const char *platformLibs[] = {"dos.library", "utility.library", "intuition.library", "datatypes.library",
                                "newlib.library", "graphics.library"};
  std::vector<UWORD> before;
  for (const char *name : platformLibs) before.push_back(openCount(name));

  host::SetLibraryAvailable("graphics.library", false);
  EXPECT_EQ(IExec->OpenLibrary("datatypes/svg.datatype", 53), nullptr);
  // Made available again before counting, because openCount opens graphics.library too.
  host::SetLibraryAvailable("graphics.library", true);
  for (size_t i = 0; i < std::size(platformLibs); i++) EXPECT_EQ(openCount(platformLibs[i]), before[i]) << platformLibs[i];

  host::SetLibraryAvailable("datatypes/drawing.datatype", false);
  EXPECT_EQ(IExec->OpenLibrary("datatypes/dr2d.datatype", 53), nullptr);
  EXPECT_EQ(IIntuition->FindClass("dr2d.datatype"), nullptr);
}

TEST_F(Frame, ObtainEngineGivesThePublicClass) {
  for (const char *name : {"drawing.datatype", "svg.datatype", "dr2d.datatype"}) {
    ClassLibrary lib = classLibrary((std::string("datatypes/") + name).c_str());
    ASSERT_NE(lib.cl, nullptr) << name;
    EXPECT_EQ(lib.cl, IIntuition->FindClass(name));
    EXPECT_STREQ(lib.cl->cl_ID, name);
  }
}

TEST_F(Frame, LibraryRunAsAProgramExitsWith100) {
  for (const char *name : {"drawing.datatype", "svg.datatype", "dr2d.datatype"}) {
    // The option stops AddressSanitizer from refusing to start when its runtime is not loaded
    // first; without AddressSanitizer the variable has no effect.
    std::string cmd = "ASAN_OPTIONS=verify_asan_link_order=0 " + std::string(DRAWDT_BUILD_DIR) + "/datatypes/" + name;
    int status = std::system(cmd.c_str());
    // Tells a normal exit from death by a signal, for which WEXITSTATUS has no meaning.
    ASSERT_TRUE(WIFEXITED(status)) << name;
    EXPECT_EQ(WEXITSTATUS(status), 100) << name;
  }
}

}  // namespace
