// Exec's internal parts, shared between its source files (and dos/elf for seglists).
#pragma once
#include <cstdarg>
#include <string>

#include <exec/interfaces.h>
#include <exec/libraries.h>
#include <exec/lists.h>
#include <exec/ports.h>
#include <exec/semaphores.h>
#include <utility/tagitem.h>

namespace amiga {
struct ExecIFace;
}  // namespace amiga

namespace host::detail {

// Memory (memory.cpp, pool.cpp). Every allocator first asks the failure seam.
bool AllocationShouldFail();
void CountAllocation(long delta);
APTR AllocVecTagList(struct Interface *, ULONG size, const struct TagItem *tags);
void FreeVec(struct Interface *, APTR memory);
APTR AllocSysObject(struct Interface *, ULONG type, const struct TagItem *tags);
void FreeSysObject(struct Interface *, ULONG type, APTR object);
APTR AllocPooled(struct Interface *, APTR pool, ULONG size);
void FreePooled(struct Interface *, APTR pool, APTR memory, ULONG size);
void CopyMem(struct Interface *, CONST_APTR source, APTR dest, ULONG size);

// Lists and message ports (lists.cpp).
void NewMinList(struct Interface *, struct MinList *list);
void AddTail(struct Interface *, struct MinList *list, struct MinNode *node);
void Remove(struct Interface *, struct MinNode *node);
struct MinNode *GetHead(struct Interface *, struct MinList *list);
struct MinNode *GetSucc(struct Interface *, struct MinNode *node);
struct MsgPort *CreateMsgPort(struct Interface *);
void DeleteMsgPort(struct Interface *, struct MsgPort *port);
void PutMsg(struct Interface *, struct MsgPort *port, struct Message *msg);
struct Message *GetMsg(struct Interface *, struct MsgPort *port);
void ReplyMsg(struct Interface *, struct Message *msg);

// Semaphores (semaphores.cpp).
void InitSemaphore(struct Interface *, struct SignalSemaphore *sem);
void ObtainSemaphore(struct Interface *, struct SignalSemaphore *sem);
void ReleaseSemaphore(struct Interface *, struct SignalSemaphore *sem);

// Debug output (debug.cpp).
void VDebugPrintF(struct Interface *, CONST_STRPTR format, va_list args);
[[gnu::format(printf, 1, 2)]] void Debug(const char *format, ...);

// Libraries (libraries.cpp, loader.cpp).
struct Library *OpenLibrary(struct Interface *, CONST_STRPTR name, ULONG version);
APTR CloseLibrary(struct Interface *, struct Library *library);
struct Interface *GetInterface(struct Interface *, struct Library *library, CONST_STRPTR name, ULONG version,
                               const struct TagItem *tags);
void DropInterface(struct Interface *, struct Interface *iface);
void DeleteLibrary(struct Interface *, struct Library *library);

// A shared object loaded for a library on disk; a library's seglist points to one.
struct LoadedObject {
  ULONG magic;
  void *handle;      // of dlopen
  std::string path;  // the file it was loaded from
};
// The loaded object behind a seglist (also used as its ELF handle), or NULL.
LoadedObject *LoadedObjectOf(BPTR seglist);
LoadedObject *LoadedObjectOfHandle(APTR handle);

}  // namespace host::detail

// Libraries on disk (loader.cpp); called with exec's library lock held.
namespace host::detail {

// Loads and initialises the library in the file at path; NULL when it cannot be loaded
// or its init refused. name is the file part that later opens look for.
struct Library *LoadDiskLibrary(const std::string &path, const std::string &name);
// A loaded library in exec's list by name, or NULL.
struct Library *FindResidentLibrary(const std::string &name);
bool IsDiskLibrary(struct Library *library);
// The interface of that name made for a disk library, or NULL.
struct Interface *DiskInterface(struct Library *library, const std::string &name);
// Frees a disk library's base and interfaces; false when it is no disk library.
bool DeleteDiskLibrary(struct Library *library);
// Unloads the object of a seglist that a library's close or expunge handed back.
void UnloadSegList(BPTR seglist);

}  // namespace host::detail
