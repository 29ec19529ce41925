// exec.library: libraries on disk. A library is a shared object with a resident tag
// "lib_res"; its tag list tells the size of the base, the init function and the
// vector tables of its interfaces.
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include <exec/resident.h>
#include <interfaces/exec.h>

#include "exec/exec_private.h"
#include "host/host.h"
#include "utility/tag_walk.h"

namespace host::detail {
namespace {

constexpr ULONG kObjectMagic = 0x534f424a;  // "SOBJ"

struct NamedInterface {
  std::string name;
  Interface *iface;
};

struct DiskLibrary {
  std::string name;
  std::vector<NamedInterface> interfaces;
};

typedef struct Library *(*InitFunc)(struct Library *base, BPTR seglist, struct ExecIFace *exec);

// Guarded by exec's library lock, except the object set, which dos and elf also read.
// Libraries still resident when the program ends stay loaded, as on the platform; the
// table is never destroyed, so what they hold stays reachable to the end.
std::map<Library *, DiskLibrary> &diskLibraries = *new std::map<Library *, DiskLibrary>;
List residents;
bool residentsReady = false;
std::mutex objectLock;
std::set<LoadedObject *> loadedObjects;

List &Residents() {
  if (!residentsReady) {
    NewMinList(nullptr, reinterpret_cast<MinList *>(&residents));
    residents.lh_Type = NT_LIBRARY;
    residentsReady = true;
  }
  return residents;
}

// An interface record: InterfaceData, then the slots of the vector table up to its -1.
Interface *MakeInterface(Library *base, const TagItem *tags) {
  auto *vectors = reinterpret_cast<APTR *>(TagData(MIT_VectorTable, 0, tags));
  size_t slots = 0;
  while (vectors && vectors[slots] != reinterpret_cast<APTR>(-1)) slots++;
  auto *iface = static_cast<Interface *>(std::calloc(1, sizeof(InterfaceData) + slots * sizeof(APTR)));
  if (!iface) return nullptr;
  if (slots) std::memcpy(reinterpret_cast<APTR *>(iface + 1), vectors, slots * sizeof(APTR));
  iface->Data.LibBase = base;
  iface->Data.Version = static_cast<ULONG>(TagData(MIT_Version, 1, tags));
  iface->Data.Link.ln_Type = NT_INTERFACE;
  return iface;
}

const Resident *FindResident(void *handle) {
  auto *tag = static_cast<const Resident *>(dlsym(handle, "lib_res"));
  if (!tag || tag->rt_MatchWord != RTC_MATCHWORD || tag->rt_MatchTag != tag || !tag->rt_Init) return nullptr;
  return tag;
}

}  // namespace

Library *LoadDiskLibrary(const std::string &path, const std::string &name) {
  // The object's code and data stay mapped after it is unloaded: libraries it links in
  // (libsvgtiny's DOM, for one) keep process-wide tables that must outlive an expunge, and
  // a later load then starts them where they were.
  void *handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (!handle) {
    Debug("OpenLibrary: %s\n", dlerror());
    return nullptr;
  }
  const Resident *tag = FindResident(handle);
  if (!tag) {
    Debug("OpenLibrary: %s has no resident tag\n", path.c_str());
    dlclose(handle);
    return nullptr;
  }
  auto *object = new LoadedObject{kObjectMagic, handle, path};
  {
    std::lock_guard<std::mutex> guard(objectLock);
    loadedObjects.insert(object);
  }
  BPTR seglist = reinterpret_cast<BPTR>(object);

  const auto *createTags = static_cast<const TagItem *>(tag->rt_Init);
  size_t size = TagData(CLT_DataSize, sizeof(Library), createTags);
  if (size < sizeof(Library)) size = sizeof(Library);
  auto *base = static_cast<Library *>(std::calloc(1, size));
  if (!base) {
    UnloadSegList(seglist);
    return nullptr;
  }
  base->lib_PosSize = static_cast<UWORD>(size);
  DiskLibrary &record = diskLibraries[base];
  record.name = name;
  base->lib_Node.ln_Type = NT_LIBRARY;
  base->lib_Node.ln_Name = record.name.data();

  bool ok = true;
  auto *lists = reinterpret_cast<const TagItem *const *>(TagData(CLT_Interfaces, 0, createTags));
  size_t count = 0;
  while (lists && lists[count]) count++;
  record.interfaces.reserve(count);  // the nodes point at the names kept here
  for (size_t i = 0; ok && i < count; i++) {
    Interface *iface = MakeInterface(base, lists[i]);
    ok = iface != nullptr;
    if (!ok) break;
    auto *ifaceName = reinterpret_cast<const char *>(TagData(MIT_Name, 0, lists[i]));
    record.interfaces.push_back({ifaceName ? ifaceName : "", iface});
    iface->Data.Link.ln_Name = record.interfaces.back().name.data();
  }
  // From here the record may go away inside init, which deletes its base on failure.
  auto init = reinterpret_cast<InitFunc>(TagData(CLT_InitFunc, 0, createTags));
  Library *result = ok ? (init ? init(base, seglist, host::Exec()) : base) : nullptr;
  if (!result) {
    DeleteDiskLibrary(base);
    UnloadSegList(seglist);
    return nullptr;
  }
  AddTail(nullptr, reinterpret_cast<MinList *>(&Residents()), reinterpret_cast<MinNode *>(&result->lib_Node));
  return result;
}

Library *FindResidentLibrary(const std::string &name) {
  List &list = Residents();
  for (Node *n = list.lh_Head; n->ln_Succ; n = n->ln_Succ) {
    auto *lib = reinterpret_cast<Library *>(n);
    auto it = diskLibraries.find(lib);
    if ((n->ln_Name && name == n->ln_Name) || (it != diskLibraries.end() && it->second.name == name)) return lib;
  }
  return nullptr;
}

bool IsDiskLibrary(Library *library) { return diskLibraries.count(library) != 0; }

Interface *DiskInterface(Library *library, const std::string &name) {
  auto it = diskLibraries.find(library);
  if (it == diskLibraries.end()) return nullptr;
  for (const NamedInterface &entry : it->second.interfaces)
    if (entry.name == name) return entry.iface;
  return nullptr;
}

bool DeleteDiskLibrary(Library *library) {
  auto it = diskLibraries.find(library);
  if (it == diskLibraries.end()) return false;
  for (NamedInterface &entry : it->second.interfaces) std::free(entry.iface);
  diskLibraries.erase(it);
  std::free(library);
  return true;
}

void UnloadSegList(BPTR seglist) {
  LoadedObject *object = LoadedObjectOf(seglist);
  if (!object) return;
  {
    std::lock_guard<std::mutex> guard(objectLock);
    loadedObjects.erase(object);
  }
  dlclose(object->handle);
  object->magic = 0;
  delete object;
}

LoadedObject *LoadedObjectOf(BPTR seglist) { return LoadedObjectOfHandle(reinterpret_cast<APTR>(seglist)); }

LoadedObject *LoadedObjectOfHandle(APTR handle) {
  std::lock_guard<std::mutex> guard(objectLock);
  auto *object = static_cast<LoadedObject *>(handle);
  return loadedObjects.count(object) ? object : nullptr;
}

}  // namespace host::detail
