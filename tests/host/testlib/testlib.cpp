// A minimal class library for the exec loader tests: resident tag, creation tags, a
// manager and a "main" interface; its init opens dos.library and asks for its own
// ELF handle, so that an unavailable dos.library makes the init fail.
#include <exec/resident.h>
#include <interfaces/dos.h>
#include <interfaces/exec.h>

#include "testlib.h"

namespace {

// Supplies a small loadable library whose lifetime the loader tests can follow. The resident tag
// lib_res leads to createTags, which name the base size, libInit and the two interfaces. The
// manager interface carries open, close and expunge, which share the open count and the
// LIBF_DELEXP flag in the base; "main" carries the two calls the tests make. From a successful
// init until expunge the base holds dos.library open.
constexpr UWORD kVersion = 53;

// libNode must stay first, because the same address is used both as a Library and as a TestBase.
struct TestBase {
  struct Library libNode;
  BPTR SegList;
  struct ExecIFace *IExec;
  struct Library *DOSBase;
  struct DOSIFace *IDOS;
  APTR ElfHandle;
};

TestBase *BaseOf(struct Interface *self) { return reinterpret_cast<TestBase *>(self->Data.LibBase); }

// Also runs after a partial init, so either pointer may be null. The interface is dropped before
// the library it came from is closed.
void closeLibs(TestBase *base) {
  base->IExec->DropInterface(reinterpret_cast<struct Interface *>(base->IDOS));
  base->IExec->CloseLibrary(base->DOSBase);
}

struct Library *libInit(struct Library *lib, BPTR seglist, struct ExecIFace *exec) {
  auto *base = reinterpret_cast<TestBase *>(lib);
  lib->lib_Node.ln_Name = const_cast<char *>("testlib.library");
  lib->lib_Version = kVersion;
  base->SegList = seglist;
  base->IExec = exec;
  base->DOSBase = exec->OpenLibrary("dos.library", 52);
  // Each step runs only if the one before it worked, and the fields are tested even when nothing
  // set them, so the base has to arrive zero-filled.
  if (base->DOSBase)
    base->IDOS = reinterpret_cast<DOSIFace *>(exec->GetInterface(base->DOSBase, "main", 1, nullptr));
  if (base->IDOS) base->IDOS->GetSegListInfoTags(seglist, GSLI_ElfHandle, &base->ElfHandle, TAG_END);
  if (base->ElfHandle) return lib;
  closeLibs(base);
  exec->DeleteLibrary(lib);
  return nullptr;
}

struct Library *libOpen(struct Interface *self, ULONG version) {
  struct Library *lib = self->Data.LibBase;
  // Refused before the count changes, so a failed open needs no close.
  if (version > kVersion) return nullptr;
  lib->lib_OpenCnt++;
  // A new user cancels an expunge that was put off while the library was open.
  lib->lib_Flags &= ~LIBF_DELEXP;
  return lib;
}

APTR libExpunge(struct Interface *self) {
  TestBase *base = BaseOf(self);
  if (base->libNode.lib_OpenCnt != 0) {
    base->libNode.lib_Flags |= LIBF_DELEXP;
    return nullptr;
  }
  // Copied out first, because DeleteLibrary frees the base that holds them. Unlinking must also
  // come before that, while the node still exists.
  BPTR seglist = base->SegList;
  struct ExecIFace *exec = base->IExec;
  closeLibs(base);
  exec->Remove(reinterpret_cast<struct MinNode *>(&base->libNode.lib_Node));
  exec->DeleteLibrary(&base->libNode);
  return reinterpret_cast<APTR>(seglist);
}

APTR libClose(struct Interface *self) {
  struct Library *lib = self->Data.LibBase;
  // Only the last close with an expunge pending unloads; it passes the seglist up to the caller.
  // Otherwise null means the library stays.
  if (--lib->lib_OpenCnt == 0 && (lib->lib_Flags & LIBF_DELEXP)) return libExpunge(self);
  return nullptr;
}

ULONG managerObtain(struct Interface *self) { return ++self->Data.RefCount; }
ULONG managerRelease(struct Interface *self) { return --self->Data.RefCount; }
LONG twice(struct Interface *, LONG x) { return 2 * x; }
APTR elfHandle(struct Interface *self) { return BaseOf(self)->ElfHandle; }

const APTR managerVectors[] = {(APTR)managerObtain, (APTR)managerRelease, nullptr, nullptr, (APTR)libOpen,
                               (APTR)libClose, (APTR)libExpunge, nullptr, (APTR)-1};
// Order is the contract here: after the four leading slots, twice and elfHandle must stand in the
// order TestLibIFace declares them. The -1 entry ends the table, since null is used for empty
// slots.
const APTR mainVectors[] = {(APTR)managerObtain, (APTR)managerRelease, nullptr, nullptr,
                            (APTR)twice, (APTR)elfHandle, (APTR)-1};
const struct TagItem managerTags[] = {
    {MIT_Name, (IPTR) "__library"}, {MIT_VectorTable, (IPTR)managerVectors}, {MIT_Version, 1}, {TAG_END, 0}};
const struct TagItem mainTags[] = {
    {MIT_Name, (IPTR) "main"}, {MIT_VectorTable, (IPTR)mainVectors}, {MIT_Version, 1}, {TAG_END, 0}};
const struct TagItem *const interfaces[] = {managerTags, mainTags, nullptr};
const struct TagItem createTags[] = {{CLT_DataSize, sizeof(TestBase)},
                                     {CLT_InitFunc, (IPTR)libInit},
                                     {CLT_Interfaces, (IPTR)interfaces},
                                     {TAG_END, 0}};

}  // namespace

// C linkage and default visibility keep the symbol findable by its plain name from outside. The
// tag points to itself and to the address just past it, and RTF_AUTOINIT goes with createTags as
// the init data.
extern "C" __attribute__((visibility("default"))) const struct Resident lib_res = {
    RTC_MATCHWORD, const_cast<struct Resident *>(&lib_res), const_cast<struct Resident *>(&lib_res + 1),
    RTF_AUTOINIT | RTF_NATIVE, kVersion, NT_LIBRARY, 0, const_cast<char *>("testlib.library"),
    const_cast<char *>("testlib.library 53.1 (1.1.2024)\r\n"), (APTR)createTags};
