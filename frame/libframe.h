// The library frame that the three class libraries share: resident tag, library creation
// tags, the "__library" and "main" interfaces, and the init, open, close and expunge
// vectors. Each library describes its differences as data (a LibraryConfig) and
// instantiates the frame once in its init.cpp with DEFINE_CLASS_LIBRARY.
#pragma once
#include <exec/interfaces.h>
#include <exec/resident.h>
#include <interfaces/exec.h>
#include <interfaces/intuition.h>
#include <type_traits>
#include <unistd.h>

namespace frame {

constexpr UWORD kVersion = 53;

// A platform library that a class library opens at init, and where it keeps it.
template <class Base> struct PlatformLibrary {
  const char *name;
  ULONG version;
  void (*store)(Base *, struct Library *, struct Interface *);
  struct Library *(*base)(Base *);
  struct Interface *(*iface)(Base *);
};

// The three accessors of a PlatformLibrary for the fields (or globals) BASEFIELD and
// IFACEFIELD, written in terms of a library base named b.
#define FRAME_LIBRARY(BASEFIELD, IFACEFIELD)                                                  \
  [](ClassBase *b, struct Library *lib, struct Interface *iface) {                           \
    (void)b;                                                                                  \
    BASEFIELD = lib;                                                                          \
    IFACEFIELD = reinterpret_cast<std::remove_reference_t<decltype(IFACEFIELD)>>(iface);      \
  },                                                                                          \
      [](ClassBase *b) { return BASEFIELD; },                                                 \
      [](ClassBase *b) { (void)b; return reinterpret_cast<struct Interface *>(IFACEFIELD); }

template <class Base> struct LibraryConfig {
  const char *name;        // library name and class ID
  UWORD revision;
  const char *idString;
  const PlatformLibrary<Base> *open;  // in the order they are opened
  size_t openCount;
  const int *closeOrder;   // indices into open, in the order they are closed
  // Extra step after the libraries are open; false fails the init.
  bool (*extraInit)(Base *);
  // Creates the class (null on failure) and removes it at expunge.
  Class *(*makeClass)(Base *);
  void (*removeClass)(Base *);
};

// Drops every interface and closes every library that init opens (null ones included).
template <class Base> void closeLibraries(const LibraryConfig<Base> &cfg, Base *base) {
  for (size_t i = 0; i < cfg.openCount; i++) {
    const PlatformLibrary<Base> &lib = cfg.open[cfg.closeOrder[i]];
    base->IExec->DropInterface(lib.iface(base));
    base->IExec->CloseLibrary(lib.base(base));
  }
}

template <class Base> struct Library *libInit(const LibraryConfig<Base> &cfg, struct Library *lib, BPTR seglist,
                                              struct ExecIFace *exec) {
  Base *base = reinterpret_cast<Base *>(lib);
  lib->lib_Node.ln_Type = NT_LIBRARY;
  lib->lib_Node.ln_Pri = 0;
  lib->lib_Node.ln_Name = const_cast<char *>(cfg.name);
  lib->lib_Flags = LIBF_SUMUSED | LIBF_CHANGED;
  lib->lib_Version = kVersion;
  lib->lib_Revision = cfg.revision;
  lib->lib_IdString = const_cast<char *>(cfg.idString);
  base->SegList = seglist;
  base->IExec = exec;

  bool ok = true;
  for (size_t i = 0; ok && i < cfg.openCount; i++) {
    const PlatformLibrary<Base> &p = cfg.open[i];
    struct Library *opened = exec->OpenLibrary(p.name, p.version);
    struct Interface *iface = opened ? exec->GetInterface(opened, "main", 1, nullptr) : nullptr;
    p.store(base, opened, iface);
    ok = opened && iface;
  }
  if (ok && cfg.extraInit) ok = cfg.extraInit(base);
  if (ok) ok = cfg.makeClass(base) != nullptr;
  if (ok) return lib;
  closeLibraries(cfg, base);
  exec->DeleteLibrary(lib);
  return nullptr;
}

inline struct Library *libOpen(struct Interface *self, ULONG version) {
  struct Library *lib = self->Data.LibBase;
  if (version > kVersion) return nullptr;
  lib->lib_OpenCnt++;
  lib->lib_Flags &= ~LIBF_DELEXP;
  return lib;
}

template <class Base> APTR libExpunge(const LibraryConfig<Base> &cfg, struct Interface *self) {
  struct Library *lib = self->Data.LibBase;
  Base *base = reinterpret_cast<Base *>(lib);
  if (lib->lib_OpenCnt != 0) {
    lib->lib_Flags |= LIBF_DELEXP;
    return nullptr;
  }
  BPTR seglist = base->SegList;
  struct ExecIFace *exec = base->IExec;
  cfg.removeClass(base);
  closeLibraries(cfg, base);
  exec->Remove(reinterpret_cast<struct MinNode *>(&lib->lib_Node));
  exec->DeleteLibrary(lib);
  return reinterpret_cast<APTR>(seglist);
}

inline APTR libClose(struct Interface *self) {
  struct Library *lib = self->Data.LibBase;
  lib->lib_OpenCnt--;
  if (lib->lib_OpenCnt == 0 && (lib->lib_Flags & LIBF_DELEXP))
    return reinterpret_cast<LibraryManagerInterface *>(self)->LibExpunge();
  return nullptr;
}

// The loaders' classes: created on drawing.datatype, which stays open while they exist.
template <class Base> Class *initDTClass(Base *base, const char *name, ClassDispatcher dispatcher) {
  base->SuperClassBase = base->IExec->OpenLibrary("datatypes/drawing.datatype", kVersion);
  if (!base->SuperClassBase) {
    base->DTClass = nullptr;
    return nullptr;
  }
  Class *cl = base->IIntuition->MakeClass(name, "drawing.datatype", nullptr, 0, 0);
  if (cl) {
    cl->cl_UserData = reinterpret_cast<IPTR>(base);
    cl->cl_Dispatcher.h_Entry = reinterpret_cast<HOOKFUNC>(dispatcher);
    base->IIntuition->AddClass(cl);
  } else {
    base->IExec->CloseLibrary(base->SuperClassBase);
    base->SuperClassBase = nullptr;
  }
  base->DTClass = cl;
  return cl;
}

// Frees the class and closes drawing.datatype; 0 when the class could not be freed.
template <class Base> ULONG freeDTClass(Base *base) {
  ULONG answer = 1;
  if (base->DTClass) {
    answer = base->IIntuition->FreeClass(base->DTClass);
    if (!answer) return 0;
  }
  base->IExec->CloseLibrary(base->SuperClassBase);
  return answer;
}

inline ULONG managerObtain(struct Interface *self) { return ++self->Data.RefCount; }
inline ULONG managerRelease(struct Interface *self) { return --self->Data.RefCount; }

}  // namespace frame

#define FRAME_EXPORT extern "C" __attribute__((visibility("default")))

// Instantiates the frame's static data and vectors for one library; CONFIG is a
// frame::LibraryConfig<BASE>, VERSTAG the version string.
#define DEFINE_CLASS_LIBRARY(BASE, CONFIG, VERSTAG)                                                         \
  static struct Library *libInit(struct Library *lib, BPTR seglist, struct ExecIFace *exec) {               \
    return frame::libInit(CONFIG, lib, seglist, exec);                                                      \
  }                                                                                                         \
  static struct Library *libOpen(struct Interface *self, ULONG version) { return frame::libOpen(self, version); } \
  static APTR libClose(struct Interface *self) { return frame::libClose(self); }                           \
  static APTR libExpunge(struct Interface *self) { return frame::libExpunge(CONFIG, self); }               \
  static ULONG _manager_Obtain(struct Interface *self) { return frame::managerObtain(self); }               \
  static ULONG _manager_Release(struct Interface *self) { return frame::managerRelease(self); }            \
  static Class *_DTClass_ObtainEngine(struct Interface *self) {                                             \
    return reinterpret_cast<BASE *>(self->Data.LibBase)->DTClass;                                           \
  }                                                                                                         \
  static const APTR lib_manager_vectors[] = {                                                               \
      (APTR)_manager_Obtain, (APTR)_manager_Release, nullptr, nullptr, (APTR)libOpen, (APTR)libClose,       \
      (APTR)libExpunge, nullptr, (APTR)-1};                                                                 \
  static const APTR main_vectors[] = {(APTR)_manager_Obtain, (APTR)_manager_Release, nullptr, nullptr,      \
                                      (APTR)_DTClass_ObtainEngine, (APTR)-1};                               \
  static const struct TagItem lib_managerTags[] = {{MIT_Name, (IPTR) "__library"},                          \
                                                   {MIT_VectorTable, (IPTR)lib_manager_vectors},            \
                                                   {MIT_Version, 1}, {TAG_END, 0}};                         \
  static const struct TagItem mainTags[] = {                                                                \
      {MIT_Name, (IPTR) "main"}, {MIT_VectorTable, (IPTR)main_vectors}, {MIT_Version, 1}, {TAG_END, 0}};    \
  static const struct TagItem *const libInterfaces[] = {lib_managerTags, mainTags, nullptr};                \
  static const struct TagItem libCreateTags[] = {{CLT_DataSize, sizeof(BASE)},                              \
                                                 {CLT_InitFunc, (IPTR)libInit},                             \
                                                 {CLT_Interfaces, (IPTR)libInterfaces},                     \
                                                 {TAG_END, 0}};                                             \
  FRAME_EXPORT const char verstag[] = "\0" VERSTAG;                                                         \
  FRAME_EXPORT const struct Resident lib_res = {RTC_MATCHWORD,                                             \
                                                const_cast<struct Resident *>(&lib_res),                    \
                                                const_cast<struct Resident *>(&lib_res + 1),                \
                                                RTF_AUTOINIT | RTF_NATIVE,                                  \
                                                frame::kVersion,                                            \
                                                NT_LIBRARY,                                                 \
                                                0,                                                          \
                                                const_cast<char *>(CONFIG.name),                            \
                                                const_cast<char *>(CONFIG.idString),                        \
                                                (APTR)libCreateTags};                                       \
  /* Run as a program, the library does nothing. */                                                         \
  FRAME_EXPORT int _start(void) { return 100; }                                                             \
  FRAME_EXPORT __attribute__((noreturn)) void frame_entry(void) { _exit(_start()); }                        \
  FRAME_EXPORT const char frame_interp[] __attribute__((section(".interp"))) = FRAME_INTERP;
