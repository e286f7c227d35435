#include "win/huge_pages.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <new>

namespace win {

namespace {

// A new region holds a few 2 MiB chunks; the huge pages it holds are faulted in only when written.
constexpr std::size_t kRegionBytes = 4 * kHugePageBytes;

std::size_t RoundUp(std::size_t bytes, std::size_t step) { return (bytes + step - 1) / step * step; }

}  // namespace

void* AllocateInHugePages(std::size_t bytes) {
  const std::size_t rounded = RoundUp(bytes, kHugePageBytes);
  void* memory = std::aligned_alloc(kHugePageBytes, rounded ? rounded : kHugePageBytes);
  if (!memory) throw std::bad_alloc();
  // Only the huge pages `bytes` fills are asked for: a pool's chunk is a little more than a whole
  // number of them (its block map lies at its end), and a huge page for those few bytes was 2 MiB
  // more of memory faulted in and cleared.
  const std::size_t whole = bytes / kHugePageBytes * kHugePageBytes;
  if (whole != 0) ::madvise(memory, whole, MADV_HUGEPAGE);
  if (whole != rounded)
    ::madvise(static_cast<char*>(memory) + whole, rounded - whole, MADV_NOHUGEPAGE);
  return memory;
}

void GrowHeapInHugePages(std::size_t bytes) {
  constexpr int kLargestHeapBlock = 32 << 20;
  constexpr int kDefaultTopPad = 128 << 10;  // the C library's own
  ::mallopt(M_MMAP_THRESHOLD, kLargestHeapBlock);
  ::mallopt(M_TRIM_THRESHOLD, static_cast<int>(bytes + kLargestHeapBlock));
  // The next growth of the heap takes `bytes` more than it needs; from the block it was grown for
  // to the heap's new end, every whole huge page is the heap's.
  ::mallopt(M_TOP_PAD, static_cast<int>(bytes));
  void* const probe = std::malloc(kHugePageBytes);
  char* const end = static_cast<char*>(::sbrk(0));
  ::mallopt(M_TOP_PAD, kDefaultTopPad);
  if (probe && end != reinterpret_cast<char*>(-1)) {
    char* const start = reinterpret_cast<char*>(
        RoundUp(reinterpret_cast<std::uintptr_t>(probe), kHugePageBytes));
    // Not when the block came from elsewhere (an allocator that replaces malloc, as a
    // sanitizer's).
    if (start < end && static_cast<std::size_t>(end - start) <= bytes + kHugePageBytes)
      ::madvise(start, static_cast<std::size_t>(end - start), MADV_HUGEPAGE);
  }
  std::free(probe);
}

HugePageRegions::~HugePageRegions() {
  for (const Region& region : regions_) std::free(region.start);
}

void* HugePageRegions::do_allocate(std::size_t bytes, std::size_t alignment) {
  if (bytes <= small_left_) {
    small_left_ -= bytes;
    return std::pmr::new_delete_resource()->allocate(bytes, alignment);
  }
  small_left_ = 0;
  std::size_t offset = RoundUp(used_, alignment);
  if (regions_.empty() || offset + bytes > regions_.back().size) {
    const std::size_t size = std::max(kRegionBytes, RoundUp(bytes, kHugePageBytes));
    regions_.reserve(regions_.size() + 1);
    regions_.push_back({static_cast<char*>(AllocateInHugePages(size)), size});
    offset = 0;
  }
  used_ = offset + bytes;
  return regions_.back().start + offset;
}

void HugePageRegions::do_deallocate(void* memory, std::size_t bytes, std::size_t alignment) {
  if (!InRegion(memory)) std::pmr::new_delete_resource()->deallocate(memory, bytes, alignment);
}

bool HugePageRegions::InRegion(const void* memory) const {
  const std::less<const void*> before;
  for (const Region& region : regions_)
    if (!before(memory, region.start) && before(memory, region.start + region.size)) return true;
  return false;
}

}  // namespace win
