// Test hooks of the global memory blocks: injected allocation failures and the count of live
// blocks, so a test can see a leaked or twice-freed block.
#pragma once

#include <cstddef>
#include <cstdint>

namespace win {

// GlobalAlloc and GlobalReAlloc each count as one allocation.
void FailNextGlobalAllocations(std::uint32_t count);
// Fails only the nth allocation from now (1 is the next one).
void FailNthGlobalAllocation(std::uint32_t nth);
void ClearGlobalAllocationFaults();

std::size_t LiveGlobalBlocks();

}  // namespace win
