// How many processors the tools may spread their work over.
#pragma once
#include <algorithm>
#include <thread>
#include <sched.h>

// The processors this process may run on (fewer than the machine has under taskset or a
// container's limit); at least 1.
inline unsigned processors() {
#if defined(__linux__)
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return unsigned(std::max(1, CPU_COUNT(&set)));
#endif
  return std::max(1u, std::thread::hardware_concurrency());
}
