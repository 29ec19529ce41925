// exec.library's "main" interface.
#pragma once
#include <cstdarg>
#include <exec/interfaces.h>
#include <exec/lists.h>
#include <exec/memory.h>
#include <exec/ports.h>
#include <exec/semaphores.h>

struct ExecIFace {
  AMIGA_IFACE_BASE
  // Memory.
  AMIGA_IFACE_FN(APTR, AllocVecTagList, (ULONG size, const struct TagItem *tags), (size, tags))
  AMIGA_IFACE_FN(void, FreeVec, (APTR memory), (memory))
  AMIGA_IFACE_FN(APTR, AllocSysObject, (ULONG type, const struct TagItem *tags), (type, tags))
  AMIGA_IFACE_FN(void, FreeSysObject, (ULONG type, APTR object), (type, object))
  AMIGA_IFACE_FN(APTR, AllocPooled, (APTR pool, ULONG size), (pool, size))
  AMIGA_IFACE_FN(void, FreePooled, (APTR pool, APTR memory, ULONG size), (pool, memory, size))
  AMIGA_IFACE_FN(void, CopyMem, (CONST_APTR source, APTR dest, ULONG size), (source, dest, size))
  // Lists.
  AMIGA_IFACE_FN(void, NewMinList, (struct MinList * list), (list))
  AMIGA_IFACE_FN(void, AddTail, (struct MinList * list, struct MinNode *node), (list, node))
  AMIGA_IFACE_FN(void, Remove, (struct MinNode * node), (node))
  AMIGA_IFACE_FN(struct MinNode *, GetHead, (struct MinList * list), (list))
  AMIGA_IFACE_FN(struct MinNode *, GetSucc, (struct MinNode * node), (node))
  // Semaphores.
  AMIGA_IFACE_FN(void, InitSemaphore, (struct SignalSemaphore * sem), (sem))
  AMIGA_IFACE_FN(void, ObtainSemaphore, (struct SignalSemaphore * sem), (sem))
  AMIGA_IFACE_FN(void, ReleaseSemaphore, (struct SignalSemaphore * sem), (sem))
  // Debug output.
  AMIGA_IFACE_FN(void, VDebugPrintF, (CONST_STRPTR format, va_list args), (format, args))
  // Libraries and interfaces.
  AMIGA_IFACE_FN(struct Library *, OpenLibrary, (CONST_STRPTR name, ULONG version), (name, version))
  AMIGA_IFACE_FN(APTR, CloseLibrary, (struct Library * library), (library))
  AMIGA_IFACE_FN(struct Interface *, GetInterface,
                 (struct Library * library, CONST_STRPTR name, ULONG version, const struct TagItem *tags),
                 (library, name, version, tags))
  AMIGA_IFACE_FN(void, DropInterface, (struct Interface * iface), (iface))
  AMIGA_IFACE_FN(void, DeleteLibrary, (struct Library * library), (library))
  // Message ports (polled on this host).
  AMIGA_IFACE_FN(struct MsgPort *, CreateMsgPort, (), ())
  AMIGA_IFACE_FN(void, DeleteMsgPort, (struct MsgPort * port), (port))
  AMIGA_IFACE_FN(void, PutMsg, (struct MsgPort * port, struct Message *msg), (port, msg))
  AMIGA_IFACE_FN(struct Message *, GetMsg, (struct MsgPort * port), (port))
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
