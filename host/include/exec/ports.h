#pragma once
#include <exec/lists.h>

namespace amiga {

struct Message {
  struct Node mn_Node;
  struct MsgPort *mn_ReplyPort;
  UWORD mn_Length;
};

// A queue of messages; on this host it is polled, never waited on with signals.
struct MsgPort {
  struct Node mp_Node;
  struct MinList mp_MsgList;
};

}  // namespace amiga
