#pragma once
#include <exec/types.h>

// A recursive lock that one task may obtain several times.
struct SignalSemaphore {
  APTR ss_Impl;  // host mutex, made on first use
  ULONG ss_NestCount;
};
