/*
 * Defines a callback record that pairs function pointers with a data pointer.
 */
#pragma once
#include <exec/nodes.h>

namespace amiga {

struct Hook;
typedef IPTR (*HOOKFUNC)(APTR, APTR, APTR);

struct Hook {
  struct MinNode h_MinNode;
  HOOKFUNC h_Entry;
  HOOKFUNC h_SubEntry;
  APTR h_Data;
};

}  // namespace amiga
