// exec.library: opening libraries and getting their interfaces. The platform libraries
// are builtin; class libraries are loaded from disk (loader.cpp).
#include <atomic>
#include <malloc.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <mutex>
#include <set>
#include <string>

#include <exec/interfaces.h>

#include "exec/builtin.h"
#include "exec/exec_private.h"
#include "host/host.h"

namespace {

constexpr UWORD kBuiltinVersion = 54;

struct Builtin {
  const char *name;
  Interface *(*make)(Library *base);
  Library base;
  Interface *main;
};

Builtin builtins[] = {
    {"exec.library", host::MakeExecMain, {}, nullptr},
    {"dos.library", host::MakeDosMain, {}, nullptr},
    {"utility.library", host::MakeUtilityMain, {}, nullptr},
    {"intuition.library", host::MakeIntuitionMain, {}, nullptr},
    {"graphics.library", host::MakeGraphicsMain, {}, nullptr},
    {"layers.library", host::MakeLayersMain, {}, nullptr},
    {"datatypes.library", host::MakeDataTypesMain, {}, nullptr},
    {"iffparse.library", host::MakeIFFParseMain, {}, nullptr},
    {"newlib.library", host::MakeNewlibMain, {}, nullptr},
    {"elf.library", host::MakeElfMain, {}, nullptr},
};

// One lock for all library bookkeeping; recursive because a library's init opens others.
std::recursive_mutex libLock;
std::set<std::string> unavailable;
std::string libraryPath;
// The lib folder of the install that the program was built against; a plain pointer, so
// that it can be set while the program's statics are initialised.
std::atomic<const char *> installedPath{nullptr};

void InitBuiltinBases() {
  for (Builtin &b : builtins) {
    b.base.lib_Node.ln_Type = NT_LIBRARY;
    b.base.lib_Node.ln_Name = const_cast<char *>(b.name);
    b.base.lib_Version = kBuiltinVersion;
    b.base.lib_PosSize = sizeof(Library);
  }
}

Builtin *FindBuiltin(const char *name) {
  for (Builtin &b : builtins)
    if (std::strcmp(b.name, name) == 0) return &b;
  return nullptr;
}

Builtin *BuiltinOf(Library *lib) {
  for (Builtin &b : builtins)
    if (&b.base == lib) return &b;
  return nullptr;
}

// The slots that every interface starts with.
struct BaseIFace {
  AMIGA_IFACE_BASE
};
BaseIFace *Slots(Interface *iface) { return reinterpret_cast<BaseIFace *>(iface); }
LibraryManagerInterface *Manager(Library *lib) {
  return reinterpret_cast<LibraryManagerInterface *>(host::detail::DiskInterface(lib, "__library"));
}

std::string FilePart(const std::string &name) {
  size_t slash = name.rfind('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

bool IsDirectory(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string DefaultLibraryPath() {
  const char *installed = installedPath.load();
  if (installed && IsDirectory(std::string(installed) + "/datatypes")) return installed;
  char exe[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
  if (n <= 0) return ".";
  std::string dir(exe, static_cast<size_t>(n));
  dir.erase(dir.rfind('/'));
  return IsDirectory(dir + "/datatypes") ? dir : dir + "/../lib";
}

}  // namespace

namespace host {

ExecIFace *Exec() {
  static ExecIFace *exec = [] {
    // Memory that pools give back stays with the process for the next pools: a drawing's
    // records come and go in many small puddles, and returning them to the system at each
    // disposal made the next load fault every page in again (three times slower).
    mallopt(M_TRIM_THRESHOLD, 128 << 20);
    // Likewise blocks of up to 16 MB (a document's text, the buffers of its parse, a band's
    // scratch) come from that memory rather than from fresh mappings of their own, each of
    // which the system maps and faults in page by page again, and unmaps when freed.
    mallopt(M_MMAP_THRESHOLD, 16 << 20);
    InitBuiltinBases();
    Builtin *b = FindBuiltin("exec.library");
    b->main = MakeExecMain(&b->base);
    return reinterpret_cast<ExecIFace *>(b->main);
  }();
  return exec;
}

void SetLibraryPath(const std::string &dir) {
  std::lock_guard<std::recursive_mutex> guard(libLock);
  libraryPath = dir;
}

void SetInstalledLibraryPath(const char *dir) { installedPath.store(dir); }

std::string LibraryPath() {
  std::lock_guard<std::recursive_mutex> guard(libLock);
  return libraryPath.empty() ? DefaultLibraryPath() : libraryPath;
}

void SetLibraryAvailable(const std::string &name, bool available) {
  std::lock_guard<std::recursive_mutex> guard(libLock);
  if (available) unavailable.erase(name);
  else unavailable.insert(name);
}

bool ExpungeLibrary(const std::string &name) {
  Exec();
  std::lock_guard<std::recursive_mutex> guard(libLock);
  Library *lib = detail::FindResidentLibrary(FilePart(name));
  LibraryManagerInterface *manager = lib ? Manager(lib) : nullptr;
  if (!manager || !manager->v_LibExpunge) return false;
  APTR seglist = manager->LibExpunge();
  if (!seglist) return false;
  detail::UnloadSegList(reinterpret_cast<BPTR>(seglist));
  return true;
}

bool LibraryResident(const std::string &name) {
  Exec();
  std::lock_guard<std::recursive_mutex> guard(libLock);
  return detail::FindResidentLibrary(FilePart(name)) != nullptr;
}

}  // namespace host

namespace host::detail {

ULONG InterfaceObtain(Interface *self) { return ++self->Data.RefCount; }
ULONG InterfaceRelease(Interface *self) { return --self->Data.RefCount; }

Library *OpenLibrary(Interface *, CONST_STRPTR name, ULONG version) {
  if (!name) return nullptr;
  std::lock_guard<std::recursive_mutex> guard(libLock);
  std::string file = FilePart(name);
  if (unavailable.count(name) || unavailable.count(file)) return nullptr;
  if (Builtin *b = FindBuiltin(name)) {
    if (version > b->base.lib_Version) return nullptr;
    b->base.lib_OpenCnt++;
    return &b->base;
  }
  Library *lib = FindResidentLibrary(file);
  if (!lib) {
    if (file.size() == std::strlen(name)) return nullptr;  // no folder part: nothing to load
    std::string path = name[0] == '/' ? std::string(name) : LibraryPath() + "/" + name;
    lib = LoadDiskLibrary(path, file);
    if (!lib) return nullptr;
  }
  LibraryManagerInterface *manager = Manager(lib);
  if (!manager || !manager->v_Open) return nullptr;
  return manager->Open(version);
}

APTR CloseLibrary(Interface *, Library *lib) {
  if (!lib) return nullptr;
  std::lock_guard<std::recursive_mutex> guard(libLock);
  if (BuiltinOf(lib)) {
    if (lib->lib_OpenCnt > 0) lib->lib_OpenCnt--;
    return nullptr;
  }
  LibraryManagerInterface *manager = Manager(lib);
  if (!manager || !manager->v_Close) {
    Debug("CloseLibrary: %p is not an open library\n", static_cast<void *>(lib));
    return nullptr;
  }
  // A non-zero answer is the seglist of a library that expunged itself.
  APTR seglist = manager->Close();
  if (seglist) UnloadSegList(reinterpret_cast<BPTR>(seglist));
  return seglist;
}

Interface *GetInterface(Interface *, Library *lib, CONST_STRPTR name, ULONG version, const TagItem *) {
  if (!lib || !name) return nullptr;
  std::lock_guard<std::recursive_mutex> guard(libLock);
  Interface *iface = nullptr;
  if (Builtin *b = BuiltinOf(lib)) {
    if (std::strcmp(name, "main") != 0) return nullptr;
    if (!b->main) b->main = b->make(&b->base);
    if (!b->main) Debug("GetInterface: %s has no main interface in this build\n", b->name);
    iface = b->main;
    if (iface && !iface->Data.LibBase) iface->Data.LibBase = lib;
    if (iface && !iface->Data.Version) iface->Data.Version = 1;
  } else {
    iface = DiskInterface(lib, name);
  }
  if (!iface || version > iface->Data.Version) return nullptr;
  if (Slots(iface)->v_Obtain) Slots(iface)->Obtain();
  else iface->Data.RefCount++;
  return iface;
}

void DropInterface(Interface *, Interface *iface) {
  if (!iface) return;
  std::lock_guard<std::recursive_mutex> guard(libLock);
  if (Slots(iface)->v_Release) Slots(iface)->Release();
  else if (iface->Data.RefCount > 0) iface->Data.RefCount--;
}

void DeleteLibrary(Interface *, Library *lib) {
  if (!lib) return;
  std::lock_guard<std::recursive_mutex> guard(libLock);
  if (!DeleteDiskLibrary(lib) && !BuiltinOf(lib))
    Debug("DeleteLibrary: %p is not a library\n", static_cast<void *>(lib));
}

}  // namespace host::detail
