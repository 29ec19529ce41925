/*
 * Provides the links that chain records into doubly linked lists.
 */
#pragma once
#include <exec/types.h>

namespace amiga {

struct Node {
  struct Node *ln_Succ;
  struct Node *ln_Pred;
  UBYTE ln_Type;
  BYTE ln_Pri;
  char *ln_Name;
};

// Links alone, without type, priority or name.
struct MinNode {
  struct MinNode *mln_Succ;
  struct MinNode *mln_Pred;
};

enum { NT_UNKNOWN = 0, NT_MEMORY = 10, NT_LIBRARY = 9, NT_INTERFACE = 40 };

}  // namespace amiga
