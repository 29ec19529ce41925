// exec.library: vectors (AllocVec blocks), copying, and the allocation test seams.
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <exec/memory.h>

#include "exec/exec_private.h"
#include "host/host.h"
#include "utility/tag_walk.h"

namespace {

// Each vector starts with this header, which keeps its size for FreeVec.
struct alignas(16) VecHeader {
  size_t size;
  ULONG magic;
};
constexpr ULONG kVecMagic = 0x56454321;  // "VEC!"

std::mutex failLock;
std::atomic<unsigned> failCountdown{0};
std::atomic<long> liveAllocations{0};

}  // namespace

namespace host {

void FailAllocation(unsigned nth) {
  std::lock_guard<std::mutex> guard(failLock);
  failCountdown = nth;
}

long LiveAllocations() { return liveAllocations.load(); }

}  // namespace host

namespace host::detail {

bool AllocationShouldFail() {
  if (failCountdown.load(std::memory_order_relaxed) == 0) return false;  // the usual case
  std::lock_guard<std::mutex> guard(failLock);
  if (failCountdown == 0) return false;
  return --failCountdown == 0;
}

void CountAllocation(long delta) { liveAllocations += delta; }

APTR AllocVecTagList(Interface *, ULONG size, const TagItem *tags) {
  if (AllocationShouldFail()) return nullptr;
  ULONG type = static_cast<ULONG>(TagData(AVT_Type, MEMF_ANY, tags));
  const TagItem *fill = FindTag(AVT_ClearWithValue, tags);
  const int value = fill ? static_cast<int>(fill->ti_Data & 0xFF) : 0;
  const bool clear = fill || (type & MEMF_CLEAR);
  // Zero-filled blocks come from calloc: a large one is then fresh pages that cost
  // nothing until they are touched (a raster that an area fill never uses, say).
  auto *header = static_cast<VecHeader *>(clear && value == 0 ? std::calloc(1, sizeof(VecHeader) + size)
                                                              : std::malloc(sizeof(VecHeader) + size));
  if (!header) return nullptr;
  header->size = size;
  header->magic = kVecMagic;
  void *memory = header + 1;
  if (clear && value != 0) std::memset(memory, value, size);
  CountAllocation(1);
  return memory;
}

void FreeVec(Interface *, APTR memory) {
  if (!memory) return;
  VecHeader *header = static_cast<VecHeader *>(memory) - 1;
  if (header->magic != kVecMagic) {
    Debug("FreeVec: %p is not a vector\n", memory);
    return;
  }
  header->magic = 0;
  std::free(header);
  CountAllocation(-1);
}

void CopyMem(Interface *, CONST_APTR source, APTR dest, ULONG size) {
  if (size) std::memmove(dest, source, size);
}

}  // namespace host::detail
