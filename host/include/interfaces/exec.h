// exec.library's "main" interface.
#pragma once
#include <cstdarg>
#include <exec/interfaces.h>
#include <exec/lists.h>
#include <exec/memory.h>
#include <exec/ports.h>
#include <exec/semaphores.h>

namespace amiga {

struct ExecIFace {
  AMIGA_IFACE_BASE
  // Memory.
  // Allocates memory that remembers its size (AVT_ClearWithValue and other tags); NULL when there is none.
  AMIGA_IFACE_FN(APTR, AllocVecTagList, (ULONG size, const struct TagItem *tags), (size, tags))
  // Frees memory from AllocVecTags; NULL is allowed.
  AMIGA_IFACE_FN(void, FreeVec, (APTR memory), (memory))
  // Creates a system object of a type (ASOT_MEMPOOL, ASOT_PORT, ...) from tags; NULL on failure.
  AMIGA_IFACE_FN(APTR, AllocSysObject, (ULONG type, const struct TagItem *tags), (type, tags))
  // Frees a system object of that type.
  AMIGA_IFACE_FN(void, FreeSysObject, (ULONG type, APTR object), (type, object))
  // Allocates from a memory pool; deleting the pool frees all of it at once.
  AMIGA_IFACE_FN(APTR, AllocPooled, (APTR pool, ULONG size), (pool, size))
  // Gives memory back to its pool, with the size it was allocated with.
  AMIGA_IFACE_FN(void, FreePooled, (APTR pool, APTR memory, ULONG size), (pool, memory, size))
  // Copies size bytes from source to dest.
  AMIGA_IFACE_FN(void, CopyMem, (CONST_APTR source, APTR dest, ULONG size), (source, dest, size))
  // Lists.
  // Makes a list empty.
  AMIGA_IFACE_FN(void, NewMinList, (struct MinList * list), (list))
  // Appends a node to a list.
  AMIGA_IFACE_FN(void, AddTail, (struct MinList * list, struct MinNode *node), (list, node))
  // Takes a node out of its list.
  AMIGA_IFACE_FN(void, Remove, (struct MinNode * node), (node))
  // The first node of a list, or NULL when it is empty.
  AMIGA_IFACE_FN(struct MinNode *, GetHead, (struct MinList * list), (list))
  // The node after this one, or NULL at the end of the list.
  AMIGA_IFACE_FN(struct MinNode *, GetSucc, (struct MinNode * node), (node))
  // Semaphores.
  // Prepares a semaphore: a lock that the same task may take again.
  AMIGA_IFACE_FN(void, InitSemaphore, (struct SignalSemaphore * sem), (sem))
  // Takes the semaphore, waiting while another task holds it.
  AMIGA_IFACE_FN(void, ObtainSemaphore, (struct SignalSemaphore * sem), (sem))
  // Gives the semaphore back (once for each obtain).
  AMIGA_IFACE_FN(void, ReleaseSemaphore, (struct SignalSemaphore * sem), (sem))
  // Debug output.
  // Writes a printf-style line to the system debug output (see host::SetDebugMode).
  AMIGA_IFACE_FN(void, VDebugPrintF, (CONST_STRPTR format, va_list args), (format, args))
  // Libraries and interfaces.
  // Opens a library by name, at least at that version; a class library is loaded from the "datatypes/" folder on first use. NULL when missing.
  AMIGA_IFACE_FN(struct Library *, OpenLibrary, (CONST_STRPTR name, ULONG version), (name, version))
  // Closes a library opened with OpenLibrary.
  AMIGA_IFACE_FN(APTR, CloseLibrary, (struct Library * library), (library))
  // Obtains an interface of an open library by name ("main" holds its calls); NULL when it has none.
  AMIGA_IFACE_FN(struct Interface *, GetInterface,
                 (struct Library * library, CONST_STRPTR name, ULONG version, const struct TagItem *tags),
                 (library, name, version, tags))
  // Gives back an interface obtained with GetInterface.
  AMIGA_IFACE_FN(void, DropInterface, (struct Interface * iface), (iface))
  // Frees a library base made by the library itself (used by library frames).
  AMIGA_IFACE_FN(void, DeleteLibrary, (struct Library * library), (library))
  // Message ports (polled on this host).
  // Creates a message port that messages can be sent to; NULL on failure.
  AMIGA_IFACE_FN(struct MsgPort *, CreateMsgPort, (), ())
  // Deletes a message port (reply to its messages first).
  AMIGA_IFACE_FN(void, DeleteMsgPort, (struct MsgPort * port), (port))
  // Queues a message at a port.
  AMIGA_IFACE_FN(void, PutMsg, (struct MsgPort * port, struct Message *msg), (port, msg))
  // Takes the next message from a port, or NULL when there is none.
  AMIGA_IFACE_FN(struct Message *, GetMsg, (struct MsgPort * port), (port))
  // Returns a message to its sender's reply port (or frees it when it has none).
  AMIGA_IFACE_FN(void, ReplyMsg, (struct Message * msg), (msg))

  template <class... A> APTR AllocVecTags(ULONG size, A... tags) {
    amiga::TagArray t(tags...);
    return AllocVecTagList(size, t.items);
  }
  template <class... A> APTR AllocSysObjectTags(ULONG type, A... tags) {
    amiga::TagArray t(tags...);
    return AllocSysObject(type, t.items);
  }
  void AddTail(struct List *list, struct Node *node) {
    AddTail(reinterpret_cast<MinList *>(list), reinterpret_cast<MinNode *>(node));
  }
  [[gnu::format(printf, 2, 3)]] void DebugPrintF(CONST_STRPTR format, ...) {
    va_list ap;
    va_start(ap, format);
    VDebugPrintF(format, ap);
    va_end(ap);
  }
};

}  // namespace amiga
