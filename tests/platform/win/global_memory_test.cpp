/*
 * Exercises global memory blocks through their handles: sizes, contents, lock counts, error codes
 * and allocations made to fail on request. Most tests allocate a block, act on it and free it, and
 * several then expect the count of live blocks to be zero. That count, the last error and the
 * pending faults outlast a single call, so a block left behind by one test would upset the counts
 * in another.
 */
#include "win/global_memory.h"

#include <gtest/gtest.h>

#include <string>

#include "global_block.h"
#include "win/error_codes.h"
#include "win/global_memory_testing.h"
#include "win/last_error.h"

namespace win {
namespace {

using test::BlockContents;
using test::BlockHolding;

TEST(GlobalMemory, ZeroInitialisedBlockHasExactSize) {
  HGLOBAL block = GlobalAlloc(GHND, 55);
  ASSERT_TRUE(block);
  EXPECT_EQ(GlobalSize(block), 55u);
  EXPECT_EQ(BlockContents(block), std::string(55, '\0'));
  EXPECT_EQ(GlobalFree(block), nullptr);
  EXPECT_EQ(LiveGlobalBlocks(), 0u);
}

TEST(GlobalMemory, BytesNotAskedToBeZeroAreNotZero) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 8);
  // A fresh block must hold no zero byte at all, so code that wrongly counts on zeroed memory
  // shows itself.
  EXPECT_EQ(BlockContents(block).find('\0'), std::string::npos);
  GlobalFree(block);
}

TEST(GlobalMemory, LockCountRisesAndFallsWithEachCall) {
  HGLOBAL block = GlobalAlloc(GHND, 4);
  void* first = GlobalLock(block);
  EXPECT_EQ(GlobalLock(block), first);
  EXPECT_EQ(GlobalFlags(block) & GMEM_LOCKCOUNT, 2u);

  EXPECT_TRUE(GlobalUnlock(block));
  // A false return is ambiguous: the last error tells a released lock from a failed call. The
  // count goes 2, 1, 0: true, then false with ERROR_SUCCESS, then false with ERROR_NOT_LOCKED. The
  // 99 proves that the call resets the error itself.
  SetLastError(99);
  EXPECT_FALSE(GlobalUnlock(block));
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  EXPECT_FALSE(GlobalUnlock(block));
  EXPECT_EQ(GetLastError(), ERROR_NOT_LOCKED);
  GlobalFree(block);
}

TEST(GlobalMemory, ReAllocKeepsHandleAndBytesAndZeroesWhatItGains) {
  HGLOBAL block = BlockHolding("abc");
  EXPECT_EQ(GlobalReAlloc(block, 6, GHND), block);
  // The length is given because a plain literal would end at its first zero byte.
  EXPECT_EQ(BlockContents(block), std::string("abc\0\0\0", 6));

  EXPECT_EQ(GlobalReAlloc(block, 2, GHND), block);
  EXPECT_EQ(BlockContents(block), "ab");
  GlobalFree(block);
}

TEST(GlobalMemory, FailedReAllocLeavesBlockAsItWas) {
  HGLOBAL block = BlockHolding("abc");
  // Armed after the block is filled, so the single failure strikes the reallocation and not the
  // setup.
  FailNextGlobalAllocations(1);
  EXPECT_EQ(GlobalReAlloc(block, 10003, GHND), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
  EXPECT_EQ(BlockContents(block), "abc");
  GlobalFree(block);
}

TEST(GlobalMemory, RefusedRequests) {
  struct Case {
    const char* name;
    std::uint32_t flags;
    std::size_t bytes;
    std::uint32_t error;
  };
  const Case cases[] = {
      {"unknown flag", GHND | 0x2000, 8, ERROR_INVALID_PARAMETER},
      {"larger than any block", GHND, kMaxGlobalBlockSize + 1, ERROR_NOT_ENOUGH_MEMORY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each case, so an error left by the one before cannot pass for this one's.
    SetLastError(0);
    EXPECT_EQ(GlobalAlloc(c.flags, c.bytes), nullptr);
    EXPECT_EQ(GetLastError(), c.error);
  }
  EXPECT_EQ(LiveGlobalBlocks(), 0u);
}

TEST(GlobalMemory, UnknownHandlesAreRefusedEverywhere) {
  HGLOBAL freed = GlobalAlloc(GHND, 8);
  GlobalFree(freed);
  // Allocated right after the free, so that it may take the place of the old block; the stale
  // handle must still differ and not reach it.
  HGLOBAL reused_slot = GlobalAlloc(GHND, 8);
  EXPECT_NE(reused_slot, freed);

  for (HGLOBAL handle : {freed, HGLOBAL(123456789)}) {
    SCOPED_TRACE(handle.serial());
    EXPECT_EQ(GlobalLock(handle), nullptr);
    EXPECT_FALSE(GlobalUnlock(handle));
    EXPECT_EQ(GlobalReAlloc(handle, 16, GHND), nullptr);
    EXPECT_EQ(GlobalSize(handle), 0u);
    EXPECT_EQ(GlobalFlags(handle), GMEM_INVALID_HANDLE);
    // A failed free returns the handle it was given, a successful one returns null.
    EXPECT_EQ(GlobalFree(handle), handle);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  }
  EXPECT_EQ(GlobalFree(nullptr), nullptr);
  // The refused calls neither freed the second block nor made a new one.
  EXPECT_EQ(LiveGlobalBlocks(), 1u);
  GlobalFree(reused_slot);
}

TEST(GlobalMemory, EmptyBlockExistsButCannotBeLocked) {
  HGLOBAL block = GlobalAlloc(GHND, 0);
  ASSERT_TRUE(block);
  EXPECT_EQ(GlobalLock(block), nullptr);
  EXPECT_EQ(GlobalFlags(block), GMEM_DISCARDED);
  EXPECT_EQ(GlobalFree(block), nullptr);
}

TEST(GlobalMemory, LockedBlockIsFreedToo) {
  HGLOBAL block = GlobalAlloc(GHND, 8);
  GlobalLock(block);
  EXPECT_EQ(GlobalFree(block), nullptr);
  EXPECT_EQ(LiveGlobalBlocks(), 0u);
}

TEST(GlobalMemory, InjectedFailuresHitTheAllocationsAskedFor) {
  struct Case {
    const char* name;
    void (*inject)();
    bool expected[4];
  };
  const Case cases[] = {
      {"next two", [] { FailNextGlobalAllocations(2); }, {false, false, true, true}},
      {"third", [] { FailNthGlobalAllocation(3); }, {true, true, false, true}},
      {"cleared", [] { FailNextGlobalAllocations(2), ClearGlobalAllocationFaults(); },
       {true, true, true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.inject();
    // Four allocations outlast the faults of each case, so none is left for the next: a failure
    // set for the third spares the fourth.
    for (int i = 0; i < 4; ++i) {
      HGLOBAL block = GlobalAlloc(GHND, 1);
      EXPECT_EQ(static_cast<bool>(block), c.expected[i]) << "allocation " << i + 1;
      // Also reached with a null handle after an injected failure, which GlobalFree accepts.
      GlobalFree(block);
    }
    EXPECT_EQ(LiveGlobalBlocks(), 0u);
  }
}

}  // namespace
}  // namespace win
