#pragma once
#include <exec/types.h>

namespace amiga {

// A recursive lock that one task may obtain several times.
struct SignalSemaphore {
  APTR ss_Impl;  // the owning thread on this host, NULL when free
  ULONG ss_NestCount;
};

}  // namespace amiga
