// exec.library's "main" interface.
#include <interfaces/exec.h>

#include "exec/builtin.h"
#include "exec/exec_private.h"
#include "host/host.h"

namespace host {

// Builds the table through which callers reach exec's functions, for memory, lists, ports,
// semaphores, debug output and libraries. NewInterface supplies a zero-filled record with its
// reference counting already set, and throws std::bad_alloc when there is no memory for it. A slot
// not assigned here stays null, so a function added to ExecIFace needs a line of its own before
// anyone calls it.
Interface *MakeExecMain(Library *base) {
  using namespace detail;
  auto *iface = NewInterface<ExecIFace>(base);
  iface->v_AllocVecTagList = AllocVecTagList;
  iface->v_FreeVec = FreeVec;
  iface->v_AllocSysObject = AllocSysObject;
  iface->v_FreeSysObject = FreeSysObject;
  iface->v_AllocPooled = AllocPooled;
  iface->v_FreePooled = FreePooled;
  iface->v_CopyMem = CopyMem;
  iface->v_NewMinList = NewMinList;
  iface->v_AddTail = AddTail;
  iface->v_Remove = Remove;
  iface->v_GetHead = GetHead;
  iface->v_GetSucc = GetSucc;
  iface->v_InitSemaphore = InitSemaphore;
  iface->v_ObtainSemaphore = ObtainSemaphore;
  iface->v_ReleaseSemaphore = ReleaseSemaphore;
  iface->v_VDebugPrintF = VDebugPrintF;
  iface->v_OpenLibrary = OpenLibrary;
  iface->v_CloseLibrary = CloseLibrary;
  iface->v_GetInterface = GetInterface;
  iface->v_DropInterface = DropInterface;
  iface->v_DeleteLibrary = DeleteLibrary;
  iface->v_CreateMsgPort = CreateMsgPort;
  iface->v_DeleteMsgPort = DeleteMsgPort;
  iface->v_PutMsg = PutMsg;
  iface->v_GetMsg = GetMsg;
  iface->v_ReplyMsg = ReplyMsg;
  return reinterpret_cast<Interface *>(iface);
}

}  // namespace host
