// exec memory: vectors, pools and the allocation seams.
#include <gtest/gtest.h>

#include <cstring>

#include <host/host.h>
#include <interfaces/exec.h>

namespace {

// Checks vectors, pools and forced allocation failures through the exec interface, using
// host::LiveAllocations() to see what was given back. Pool tests pick puddle and threshold sizes
// so that the place of a chunk, or the need for a new puddle, can be worked out by hand. Some
// tests fill and free memory first, so that a missing clear is likely to show. Several checks on
// freeing also lean on the address and leak checkers the tests run under.
ExecIFace *IExec = host::Exec();

bool AllBytes(const void *p, size_t n, int value) {
  // Unsigned bytes matter here: 0xAB read through a signed char would be negative and never equal
  // the int 0xAB.
  const auto *b = static_cast<const unsigned char *>(p);
  for (size_t i = 0; i < n; i++)
    if (b[i] != value) return false;
  return true;
}

// Leaves dirty memory of that size behind, so that a fresh block is likely not zero.
void Dirty(size_t size) {
  void *p = IExec->AllocVecTags(static_cast<ULONG>(size), TAG_END);
  std::memset(p, 0xEE, size);
  IExec->FreeVec(p);
}

TEST(Vectors, FillFollowsTheTags) {
  struct Case {
    ULONG type;
    Tag fillTag;
    IPTR fillValue;
    int expected;
  } cases[] = {
      {MEMF_CLEAR, TAG_IGNORE, 0, 0},
      {MEMF_ANY, AVT_ClearWithValue, 0, 0},
      {MEMF_ANY, AVT_ClearWithValue, 0xAB, 0xAB},
      {MEMF_CLEAR, AVT_ClearWithValue, 0x5A, 0x5A},
  };
  // TAG_IGNORE in the fill slot lets one call shape cover the case without a fill value. The last
  // case shows that AVT_ClearWithValue wins over MEMF_CLEAR: the bytes are 0x5A, not 0.
  for (const Case &c : cases) {
    Dirty(300);
    void *p = IExec->AllocVecTags(300, AVT_Type, c.type, c.fillTag, c.fillValue, TAG_END);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(AllBytes(p, 300, c.expected)) << "fill " << c.expected;
    IExec->FreeVec(p);
  }
}

TEST(Vectors, CountedWhileLive) {
  long before = host::LiveAllocations();
  void *p = IExec->AllocVecTags(10, TAG_END);
  EXPECT_EQ(host::LiveAllocations(), before + 1);
  IExec->FreeVec(p);
  // Freeing null must leave the count alone, or the comparison with before would fail.
  IExec->FreeVec(nullptr);
  EXPECT_EQ(host::LiveAllocations(), before);
}

// The threshold is the largest request still carved from a puddle: with 32, a request of 32 shares
// one and a request of 33 gets its own block.
APTR MakePool(ULONG flags, ULONG puddle, ULONG threshold) {
  return IExec->AllocSysObjectTags(ASOT_MEMPOOL, ASOPOOL_MFlags, flags, ASOPOOL_Puddle, puddle, ASOPOOL_Threshold,
                                   threshold, TAG_END);
}

TEST(Pools, SmallRequestsAreCarvedFromPuddles) {
  APTR pool = MakePool(MEMF_ANY, 4096, 32);
  ASSERT_NE(pool, nullptr);
  auto *first = static_cast<char *>(IExec->AllocPooled(pool, 16));
  auto *second = static_cast<char *>(IExec->AllocPooled(pool, 16));
  EXPECT_EQ(second, first + 16);
  auto *large = static_cast<char *>(IExec->AllocPooled(pool, 33));
  ASSERT_NE(large, nullptr);
  EXPECT_TRUE(large < first || large >= first + 4096) << "above the threshold: a block of its own";
  // The first puddle holds 256 chunks of 16 bytes; the next chunk starts a new puddle.
  char *last = second;
  // Chunks 0 and 1 are taken, so this takes 2 to 255 and fills the puddle: 256 * 16 = 4096. The
  // last chunk starts at offset 255 * 16 = 4080.
  for (int i = 2; i < 256; i++) last = static_cast<char *>(IExec->AllocPooled(pool, 16));
  EXPECT_EQ(last, first + 255 * 16);
  auto *next = static_cast<char *>(IExec->AllocPooled(pool, 16));
  EXPECT_TRUE(next < first || next >= first + 4096);
  // The size must match the request, as FreePooled is told it by the caller. The small chunks are
  // left for the pool's deletion.
  IExec->FreePooled(pool, large, 33);
  IExec->FreeSysObject(ASOT_MEMPOOL, pool);
}

TEST(Pools, ClearFlagZeroFillsEveryAllocation) {
  // With a threshold of 32, sizes 8 and 24 come from a puddle and 500 gets its own block, so both
  // paths are checked for clearing.
  for (ULONG size : {8u, 24u, 500u}) {
    APTR dirty = MakePool(MEMF_ANY, 4096, 32);
    std::memset(IExec->AllocPooled(dirty, size), 0xEE, size);
    IExec->FreeSysObject(ASOT_MEMPOOL, dirty);
    APTR pool = MakePool(MEMF_PRIVATE | MEMF_CLEAR, 4096, 32);
    void *p = IExec->AllocPooled(pool, size);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(AllBytes(p, size, 0)) << size;
    IExec->FreeSysObject(ASOT_MEMPOOL, pool);
  }
}

TEST(Pools, DeletingThePoolReleasesEverything) {
  long before = host::LiveAllocations();
  APTR pool = MakePool(MEMF_CLEAR, 256, 32);
  EXPECT_EQ(host::LiveAllocations(), before + 1);
  // 100 chunks of 24 bytes cannot fit one 256-byte puddle, and 1000 is above the threshold, so the
  // pool ends up owning many puddles and many single blocks.
  for (int i = 0; i < 100; i++) {
    ASSERT_NE(IExec->AllocPooled(pool, 24), nullptr);
    ASSERT_NE(IExec->AllocPooled(pool, 1000), nullptr);
  }
  IExec->FreeSysObject(ASOT_MEMPOOL, pool);  // the leak checker sees what is left
  EXPECT_EQ(host::LiveAllocations(), before);
}

TEST(Pools, ChunksGivenBackFreeTheirPuddle) {
  APTR pool = MakePool(MEMF_ANY, 64, 32);
  // A 64-byte puddle holds two chunks of 32, so a and b fill the first one and c opens the second.
  void *a = IExec->AllocPooled(pool, 32);
  void *b = IExec->AllocPooled(pool, 32);
  void *c = IExec->AllocPooled(pool, 32);  // starts the second puddle
  IExec->FreePooled(pool, a, 32);
  IExec->FreePooled(pool, b, 32);  // the first puddle is empty and goes
  IExec->FreePooled(pool, c, 32);  // the second is still carved from and stays
  void *d = IExec->AllocPooled(pool, 32);
  ASSERT_NE(d, nullptr);
  std::memset(d, 1, 32);  // the address checker catches a puddle freed too early
  IExec->FreeSysObject(ASOT_MEMPOOL, pool);
}

TEST(FailureSeam, FailsExactlyTheNthAllocation) {
  APTR pool = MakePool(MEMF_ANY, 64, 64);
  // 16 of 64 bytes are used, leaving 48. The puddle case below succeeds twice and so leaves 16,
  // which forces each 64-byte request into a new puddle.
  ASSERT_NE(IExec->AllocPooled(pool, 16), nullptr);  // the puddle has room for three more
  // The lambdas capture nothing, so they convert to plain function pointers; the first two ignore
  // the shared pool and clean up after themselves.
  struct Case {
    const char *what;
    bool (*allocate)(APTR pool);
  } cases[] = {
      {"vector", [](APTR) {
         void *p = IExec->AllocVecTags(8, TAG_END);
         IExec->FreeVec(p);
         return p != nullptr;
       }},
      {"pool", [](APTR) {
         APTR p = MakePool(MEMF_ANY, 64, 32);
         IExec->FreeSysObject(ASOT_MEMPOOL, p);
         return p != nullptr;
       }},
      {"pooled from a puddle", [](APTR pool) { return IExec->AllocPooled(pool, 16) != nullptr; }},
      {"pooled needing a new puddle", [](APTR pool) { return IExec->AllocPooled(pool, 64) != nullptr; }},
  };
  for (const Case &c : cases) {
    // Arms a single failure, counted from here: the first call succeeds, the second fails and the
    // third succeeds again. Each allocate call must therefore count as one allocation, even when
    // it is carved from an existing puddle.
    host::FailAllocation(2);
    EXPECT_TRUE(c.allocate(pool)) << c.what;
    EXPECT_FALSE(c.allocate(pool)) << c.what;
    EXPECT_TRUE(c.allocate(pool)) << c.what;
  }
  host::FailAllocation(0);
  IExec->FreeSysObject(ASOT_MEMPOOL, pool);
}

}  // namespace
