/*
 * Keeps global memory blocks in one process-wide map keyed by serial number, so a handle is looked
 * up on each use and is never itself a pointer. Allocation and reallocation share one routine that
 * checks flags, applies the size limit and injected failures, and fills the bytes. Failures are
 * reported through the thread's last error. The test hooks change counters in the same heap object
 * that the allocations consult.
 */
#include "win/global_memory.h"

#include <algorithm>
#include <map>
#include <new>
#include <optional>
#include <vector>

#include "win/error_codes.h"
#include "win/global_memory_testing.h"
#include "win/last_error.h"

namespace win {

namespace {

// What fresh bytes hold when the caller did not ask for zeros, so that code relying on zeros it
// never asked for shows up in tests.
constexpr std::byte kUninitialisedByte{0xCD};

// GMEM_FIXED is 0 and so passes as well; GMEM_MOVEABLE is accepted but changes nothing here.
constexpr std::uint32_t kKnownFlags = GMEM_MOVEABLE | GMEM_ZEROINIT;

struct Block {
  std::vector<std::byte> bytes;
  std::uint32_t lock_count = 0;
};

struct Heap {
  std::map<std::uint64_t, Block> blocks;
  // Raised before use, so the first block gets 1 and 0 stays free for the null handle.
  std::uint64_t last_serial = 0;
  std::uint32_t failures_left = 0;
  // A countdown to the one allocation that fails; 0 means none is pending.
  std::uint32_t allocations_until_failure = 0;
};

Heap& TheHeap() {
  static Heap heap;
  return heap;
}

// The pointer stays good while other blocks come and go, because std::map does not move its
// elements; it dies when this block is erased.
Block* FindBlock(HGLOBAL handle) {
  auto& blocks = TheHeap().blocks;
  auto it = blocks.find(handle.serial());
  if (it == blocks.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return &it->second;
}

bool InjectedFailure() {
  Heap& heap = TheHeap();
  // Counted down before the other counter is looked at, so an allocation that failures_left fails
  // still counts. Set to 2, the first call leaves 1 and succeeds, the second reaches 0 and fails,
  // and later calls skip the decrement.
  bool nth_reached =
      heap.allocations_until_failure > 0 && --heap.allocations_until_failure == 0;
  if (heap.failures_left > 0) {
    --heap.failures_left;
    return true;
  }
  return nth_reached;
}

// Fresh storage of `bytes` bytes starting with `keep`; empty when the allocation fails.
std::optional<std::vector<std::byte>> NewStorage(std::size_t bytes, std::uint32_t flags,
                                                 const std::vector<std::byte>& keep = {}) {
  if ((flags & ~kKnownFlags) != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return std::nullopt;
  }
  // The size test comes first, so an oversized request uses up no injected failure; nor do bad
  // flags, refused above.
  if (bytes > kMaxGlobalBlockSize || InjectedFailure()) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return std::nullopt;
  }
  try {
    std::byte fill = (flags & GMEM_ZEROINIT) ? std::byte{0} : kUninitialisedByte;
    std::vector<std::byte> storage(bytes, fill);
    // Growing 4 bytes to 8 copies 4 and leaves the fill in the rest; shrinking 8 to 4 copies just
    // the first 4.
    std::copy_n(keep.begin(), std::min(bytes, keep.size()), storage.begin());
    return storage;
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return std::nullopt;
  }
}

}  // namespace

HGLOBAL GlobalAlloc(std::uint32_t flags, std::size_t bytes) {
  auto storage = NewStorage(bytes, flags);
  if (!storage) return nullptr;
  Heap& heap = TheHeap();
  std::uint64_t serial = ++heap.last_serial;
  heap.blocks.emplace(serial, Block{std::move(*storage)});
  return HGLOBAL(serial);
}

void* GlobalLock(HGLOBAL handle) {
  Block* block = FindBlock(handle);
  // An empty block gives null without raising the count or setting the last error.
  if (!block || block->bytes.empty()) return nullptr;
  ++block->lock_count;
  return block->bytes.data();
}

bool GlobalUnlock(HGLOBAL handle) {
  Block* block = FindBlock(handle);
  if (!block) return false;
  if (block->lock_count == 0) {
    SetLastError(ERROR_NOT_LOCKED);
    return false;
  }
  // After two locks, the first unlock leaves 1 and answers true; the second reaches 0 and answers
  // false with ERROR_SUCCESS.
  if (--block->lock_count > 0) return true;
  SetLastError(ERROR_SUCCESS);
  return false;
}

HGLOBAL GlobalReAlloc(HGLOBAL handle, std::size_t bytes, std::uint32_t flags) {
  Block* block = FindBlock(handle);
  if (!block) return nullptr;
  // The new storage is complete before the old is replaced, so a failure leaves the block intact.
  // The lock count carries over.
  auto storage = NewStorage(bytes, flags, block->bytes);
  if (!storage) return nullptr;
  block->bytes = std::move(*storage);
  return handle;
}

std::size_t GlobalSize(HGLOBAL handle) {
  Block* block = FindBlock(handle);
  return block ? block->bytes.size() : 0;
}

std::uint32_t GlobalFlags(HGLOBAL handle) {
  Block* block = FindBlock(handle);
  if (!block) return GMEM_INVALID_HANDLE;
  // Capped at 255, so a block locked 300 times does not spill into the flag bits above.
  std::uint32_t flags = std::min(block->lock_count, GMEM_LOCKCOUNT);
  if (block->bytes.empty()) flags |= GMEM_DISCARDED;
  return flags;
}

HGLOBAL GlobalFree(HGLOBAL handle) {
  if (!handle) return nullptr;
  if (TheHeap().blocks.erase(handle.serial()) == 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return handle;
  }
  return nullptr;
}

void FailNextGlobalAllocations(std::uint32_t count) { TheHeap().failures_left = count; }

void FailNthGlobalAllocation(std::uint32_t nth) { TheHeap().allocations_until_failure = nth; }

void ClearGlobalAllocationFaults() {
  TheHeap().failures_left = 0;
  TheHeap().allocations_until_failure = 0;
}

std::size_t LiveGlobalBlocks() { return TheHeap().blocks.size(); }

}  // namespace win
