// exec.library: memory pools. Small requests are carved from puddles; requests above
// the threshold get a block of their own; deleting the pool frees everything at once.
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <exec/memory.h>

#include "exec/exec_private.h"
#include "utility/tag_walk.h"

namespace {

constexpr size_t kAlign = alignof(std::max_align_t);
constexpr ULONG kPoolMagic = 0x504f4f4c;  // "POOL"

size_t RoundUp(size_t n) { return (n + kAlign - 1) & ~(kAlign - 1); }

// Header of a puddle; its carved space follows.
struct alignas(kAlign) Puddle {
  MinNode node;
  size_t size;  // bytes of carved space
  size_t used;  // bytes handed out from the start
  size_t live;  // chunks not given back
  char *space() { return reinterpret_cast<char *>(this + 1); }
  bool holds(const void *p) { return p >= space() && p < space() + size; }
};

// Header of a block of its own, for a request above the threshold.
struct alignas(kAlign) LargeBlock {
  MinNode node;
};

struct Pool {
  ULONG magic = kPoolMagic;
  ULONG flags = 0;
  size_t puddleSize = 0;
  size_t threshold = 0;
  MinList puddles;  // the last one is carved from
  MinList large;
  bool isProtected = false;  // ASOPOOL_Protected: callers from several tasks at once
  std::mutex lock;
};

Pool *AsPool(APTR p) {
  auto *pool = static_cast<Pool *>(p);
  return pool && pool->magic == kPoolMagic ? pool : nullptr;
}

template <class T> T *Last(MinList &list) {
  return list.mlh_TailPred->mln_Pred ? reinterpret_cast<T *>(list.mlh_TailPred) : nullptr;
}

void *CarveFrom(Pool *pool, size_t size) {
  Puddle *puddle = Last<Puddle>(pool->puddles);
  if (!puddle || puddle->size - puddle->used < size) {
    size_t space = pool->puddleSize > size ? pool->puddleSize : size;
    puddle = static_cast<Puddle *>(std::malloc(sizeof(Puddle) + space));
    if (!puddle) return nullptr;
    puddle->size = space;
    puddle->used = 0;
    puddle->live = 0;
    host::detail::AddTail(nullptr, &pool->puddles, &puddle->node);
  }
  void *chunk = puddle->space() + puddle->used;
  puddle->used += size;
  puddle->live++;
  return chunk;
}

void ReturnToPuddle(Pool *pool, void *memory) {
  for (MinNode *n = pool->puddles.mlh_Head; n->mln_Succ; n = n->mln_Succ) {
    auto *puddle = reinterpret_cast<Puddle *>(n);
    if (!puddle->holds(memory)) continue;
    // A puddle whose chunks all came back is freed, unless it is still carved from.
    if (--puddle->live == 0 && n != pool->puddles.mlh_TailPred) {
      host::detail::Remove(nullptr, n);
      std::free(puddle);
    }
    return;
  }
  host::detail::Debug("FreePooled: %p is not from pool %p\n", memory, static_cast<void *>(pool));
}

void FreeAll(MinList &list) {
  MinNode *n = list.mlh_Head;
  while (n->mln_Succ) {
    MinNode *next = n->mln_Succ;
    std::free(n);
    n = next;
  }
}

}  // namespace

namespace host::detail {

APTR AllocSysObject(Interface *, ULONG type, const TagItem *tags) {
  if (AllocationShouldFail()) return nullptr;
  if (type != ASOT_MEMPOOL) {
    Debug("AllocSysObject: type %lu is not supported\n", static_cast<unsigned long>(type));
    return nullptr;
  }
  auto *pool = new (std::nothrow) Pool;
  if (!pool) return nullptr;
  pool->flags = static_cast<ULONG>(TagData(ASOPOOL_MFlags, MEMF_ANY, tags));
  pool->isProtected = TagData(ASOPOOL_Protected, FALSE, tags) != FALSE;
  pool->puddleSize = RoundUp(TagData(ASOPOOL_Puddle, 8192, tags));
  if (pool->puddleSize == 0) pool->puddleSize = kAlign;
  pool->threshold = TagData(ASOPOOL_Threshold, pool->puddleSize / 2, tags);
  if (pool->threshold > pool->puddleSize) pool->threshold = pool->puddleSize;
  NewMinList(nullptr, &pool->puddles);
  NewMinList(nullptr, &pool->large);
  CountAllocation(1);
  return pool;
}

void FreeSysObject(Interface *, ULONG type, APTR object) {
  if (!object || type != ASOT_MEMPOOL) return;
  Pool *pool = AsPool(object);
  if (!pool) {
    Debug("FreeSysObject: %p is not a pool\n", object);
    return;
  }
  FreeAll(pool->puddles);
  FreeAll(pool->large);
  pool->magic = 0;
  delete pool;
  CountAllocation(-1);
}

APTR AllocPooled(Interface *, APTR p, ULONG size) {
  Pool *pool = AsPool(p);
  if (!pool || size == 0) return nullptr;
  if (AllocationShouldFail()) return nullptr;
  // Only a protected pool is locked; any other belongs to one task at a time.
  std::unique_lock<std::mutex> guard(pool->lock, std::defer_lock);
  if (pool->isProtected) guard.lock();
  void *memory;
  if (size > pool->threshold) {
    auto *block = static_cast<LargeBlock *>(std::malloc(sizeof(LargeBlock) + size));
    if (!block) return nullptr;
    AddTail(nullptr, &pool->large, &block->node);
    memory = block + 1;
  } else {
    memory = CarveFrom(pool, RoundUp(size));
    if (!memory) return nullptr;
  }
  if (pool->flags & MEMF_CLEAR) std::memset(memory, 0, size);
  return memory;
}

void FreePooled(Interface *, APTR p, APTR memory, ULONG size) {
  Pool *pool = AsPool(p);
  if (!pool || !memory) return;
  // Only a protected pool is locked; any other belongs to one task at a time.
  std::unique_lock<std::mutex> guard(pool->lock, std::defer_lock);
  if (pool->isProtected) guard.lock();
  if (size > pool->threshold) {
    LargeBlock *block = static_cast<LargeBlock *>(memory) - 1;
    Remove(nullptr, &block->node);
    std::free(block);
  } else {
    ReturnToPuddle(pool, memory);
  }
}

}  // namespace host::detail
