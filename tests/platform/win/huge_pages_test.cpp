#include "win/huge_pages.h"

#include <cstdint>
#include <cstring>
#include <memory_resource>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

// A pool on the regions, past its small part and across several regions: every block keeps what
// was written into it, and the heap's and the regions' memory each
// go back where they came from (the sanitizer build checks the frees).
TEST(HugePageRegions, APoolGrowsFromTheHeapIntoRegions) {
  win::HugePageRegions regions(64 << 10);
  std::vector<std::pair<unsigned char*, std::size_t>> blocks;
  {
    std::pmr::unsynchronized_pool_resource pool(std::pmr::pool_options{1 << 14, 0}, &regions);
    for (std::size_t index = 0; index < 50000; ++index) {
      const std::size_t size = index % 7 == 0 ? 3000 : 120;  // some beyond the pool's blocks
      auto* block = static_cast<unsigned char*>(pool.allocate(size, 8));
      ASSERT_EQ(reinterpret_cast<std::uintptr_t>(block) % 8, 0u);
      std::memset(block, static_cast<int>(index & 0xFF), size);
      blocks.emplace_back(block, size);
    }
    for (std::size_t index = 0; index < blocks.size(); ++index) {
      const auto [block, size] = blocks[index];
      ASSERT_EQ(block[0], index & 0xFF);
      ASSERT_EQ(block[size - 1], index & 0xFF);
    }
    for (std::size_t index = 0; index < blocks.size(); index += 2)
      pool.deallocate(blocks[index].first, blocks[index].second, 8);
  }
  // A request larger than a region gets a region of its own.
  auto* large = static_cast<char*>(regions.allocate(20 * win::kHugePageBytes, 64));
  std::memset(large, 1, 20 * win::kHugePageBytes);
  regions.deallocate(large, 20 * win::kHugePageBytes, 64);
}

}  // namespace
