// The heap reserve of drawdt: allocations after it lie in memory advised for huge pages,
// and giving it back shrinks the heap again. Each case runs in a child process of its own,
// so that this program's own heap is left as it is.
#include <gtest/gtest.h>
#include <unistd.h>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <host/host.h>
#include "heap.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// The VmFlags of the mapping holding address, from /proc/self/smaps; empty if none does.
std::string flags_at(const void *address) {
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  bool inside = false;
  while (std::getline(smaps, line)) {
    unsigned long lo, hi;
    char dash;
    std::istringstream head(line);
    if (line.find(':') == std::string::npos || line.find('-') < line.find(' ')) {
      if (head >> std::hex >> lo >> dash >> hi && dash == '-') {
        inside = uintptr_t(address) >= lo && uintptr_t(address) < hi;
        continue;
      }
    }
    if (inside && line.rfind("VmFlags:", 0) == 0) return line;
  }
  return "";
}

bool huge_advised(const void *address) { return flags_at(address).find(" hg") != std::string::npos; }

TEST(Heap, AllocationsAfterTheReserveLieInHugePages) {
  if (kSanitized) GTEST_SKIP() << "the sanitizer's allocator is not the C library's";
  EXPECT_EXIT(
      {
        reserve_huge_heap();
        // The host sets the C library's heap up too, as drawdt opens it; a block freed
        // then must not give the reserve back.
        host::Exec();
        std::free(std::malloc(1 << 20));
        // A document tree's worth of small blocks (the first may fill gaps of the heap
        // as this process found it), a buffer grown by doubling, and a block that would
        // otherwise be a mapping of its own.
        std::vector<void *> small;
        for (int i = 0; i < 4000; i++) small.push_back(std::malloc(64 + i % 200));
        std::vector<char> grown;
        for (int i = 0; i < 3000000; i++) grown.push_back(char(i));
        void *big = std::malloc(size_t(4) << 20);
        const bool all = huge_advised(small.back()) && huge_advised(grown.data()) &&
                         huge_advised(big);
        std::exit(all ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST(Heap, ReleasingTheReserveShrinksTheHeap) {
  if (kSanitized) GTEST_SKIP() << "the sanitizer's allocator is not the C library's";
  EXPECT_EXIT(
      {
        reserve_huge_heap();
        void *kept = std::malloc(1000);
        const uintptr_t reserved = uintptr_t(sbrk(0));
        release_heap_reserve();
        const uintptr_t released = uintptr_t(sbrk(0));
        // Most of the 64 MB goes; what is in use stays.
        std::exit(reserved - released > (size_t(48) << 20) && huge_advised(kept) ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
