// exec.library: lists, and message ports built on them.
#include <mutex>
#include <new>

#include <exec/ports.h>

#include "exec/exec_private.h"

namespace host::detail {

// The list's head and tail sentinels overlap: mlh_Head/mlh_Tail act as the first
// sentinel's links, mlh_Tail/mlh_TailPred as the last one's.
void NewMinList(Interface *, MinList *list) {
  list->mlh_Head = reinterpret_cast<MinNode *>(&list->mlh_Tail);
  list->mlh_Tail = nullptr;
  list->mlh_TailPred = reinterpret_cast<MinNode *>(&list->mlh_Head);
}

void AddTail(Interface *, MinList *list, MinNode *node) {
  MinNode *last = list->mlh_TailPred;
  node->mln_Succ = reinterpret_cast<MinNode *>(&list->mlh_Tail);
  node->mln_Pred = last;
  last->mln_Succ = node;
  list->mlh_TailPred = node;
}

void Remove(Interface *, MinNode *node) {
  node->mln_Pred->mln_Succ = node->mln_Succ;
  node->mln_Succ->mln_Pred = node->mln_Pred;
}

MinNode *GetHead(Interface *, MinList *list) {
  if (!list) return nullptr;
  MinNode *first = list->mlh_Head;
  return first->mln_Succ ? first : nullptr;
}

MinNode *GetSucc(Interface *, MinNode *node) {
  if (!node) return nullptr;
  MinNode *next = node->mln_Succ;
  return next && next->mln_Succ ? next : nullptr;
}

namespace {
// Ports are polled from any thread; one lock guards all of their queues.
std::mutex portLock;

MinNode *AsMinNode(Message *msg) { return reinterpret_cast<MinNode *>(&msg->mn_Node); }
}  // namespace

MsgPort *CreateMsgPort(Interface *) {
  auto *port = new (std::nothrow) MsgPort{};
  if (port) NewMinList(nullptr, &port->mp_MsgList);
  return port;
}

void DeleteMsgPort(Interface *, MsgPort *port) { delete port; }

void PutMsg(Interface *, MsgPort *port, Message *msg) {
  if (!port || !msg) return;
  std::lock_guard<std::mutex> guard(portLock);
  AddTail(nullptr, &port->mp_MsgList, AsMinNode(msg));
}

Message *GetMsg(Interface *, MsgPort *port) {
  if (!port) return nullptr;
  std::lock_guard<std::mutex> guard(portLock);
  MinNode *first = GetHead(nullptr, &port->mp_MsgList);
  if (!first) return nullptr;
  Remove(nullptr, first);
  return reinterpret_cast<Message *>(first);
}

// A message without a reply port was sent by the host in one AllocVec block, and
// replying hands it back.
void ReplyMsg(Interface *, Message *msg) {
  if (!msg) return;
  if (msg->mn_ReplyPort) PutMsg(nullptr, msg->mn_ReplyPort, msg);
  else FreeVec(nullptr, msg);
}

}  // namespace host::detail
