// Reading a drawing makes many small allocations (a document tree, the drawing's records),
// and on a virtual machine every new 4 KB page of the heap costs a page fault of some 10 us,
// more than the work done in the page: the tiger's million bytes of tree took 250 faults, a
// 4 MB SVG 10,700. A page of 2 MB costs one. The kernel backs memory with those where it is
// advised to, in whole 2 MB-aligned ranges, but the C library grows its heap a few pages at
// a time. So the heap is grown once by a reserve, its aligned middle advised, and the
// allocations are made to come from it:
//  - one arena for every thread (threads would otherwise get heaps of their own);
//  - blocks of up to kMmapThreshold from the heap, not a mapping each (a growing buffer
//    would fault its pages in anew on every doubling);
//  - the reserve not trimmed back when blocks are freed;
//  - the reserve's first, unaligned part held by a block of its own, never touched, so that
//    the next allocations start at the first huge page.
// The reserve is address space only: memory is taken as it is touched, 2 MB at a time.
// Past the reserve the heap grows as usual.
#include "heap.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#include <cstdint>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#define HEAP_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HEAP_SANITIZED 1
#endif
#endif

namespace {

constexpr size_t kHugePage = size_t(2) << 20;
// (The host keeps up to 128 MB of freed memory at the top of the heap: the reserve stays
// within that, or the host's setting would give it back at the first free.)
constexpr size_t kReserve = size_t(64) << 20;
constexpr size_t kMmapThreshold = size_t(16) << 20;  // as the host has it

// The block before the first huge page of the reserve, kept for the life of the process.
void *volatile unaligned;

}  // namespace

void reserve_huge_heap() {
#ifndef HEAP_SANITIZED
  // While the reserve is taken, a block of its size comes from the heap too.
  if (!mallopt(M_ARENA_MAX, 1) || !mallopt(M_TRIM_THRESHOLD, int(2 * kReserve)) ||
      !mallopt(M_MMAP_THRESHOLD, int(kMmapThreshold)) || !mallopt(M_MMAP_MAX, 0))
    return;
  char *reserve = static_cast<char *>(std::malloc(kReserve));
  mallopt(M_MMAP_MAX, 65536);
  if (!reserve) return;
  const uintptr_t first = (uintptr_t(reserve) + kHugePage - 1) & ~uintptr_t(kHugePage - 1);
  const uintptr_t end = (uintptr_t(reserve) + kReserve) & ~uintptr_t(kHugePage - 1);
  const bool advised = end > first && madvise(reinterpret_cast<void *>(first), end - first, MADV_HUGEPAGE) == 0;
  std::free(reserve);  // back to the top of the heap, where the next blocks come from
  // (A block's header lies before it: two words short of the boundary.)
  const size_t before = first - uintptr_t(reserve);
  if (advised && before > 2 * sizeof(size_t)) {
    mallopt(M_MMAP_MAX, 0);
    unaligned = std::malloc(before - 2 * sizeof(size_t));
    mallopt(M_MMAP_MAX, 65536);
  }
#endif
}

void release_heap_reserve() {
#ifndef HEAP_SANITIZED
  malloc_trim(0);
#endif
}
