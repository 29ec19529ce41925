#pragma once
#include <exec/nodes.h>

namespace amiga {

// A list with a head and a tail sentinel folded into one record, as the platform lays it out.
struct MinList {
  struct MinNode *mlh_Head;
  struct MinNode *mlh_Tail;
  struct MinNode *mlh_TailPred;
};

struct List {
  struct Node *lh_Head;
  struct Node *lh_Tail;
  struct Node *lh_TailPred;
  UBYTE lh_Type;
  UBYTE l_pad;
};

}  // namespace amiga
