#include "win/huge_pages.h"

#include <sys/mman.h>

#include <cstdlib>
#include <new>

namespace win {

void* AllocateInHugePages(std::size_t bytes) {
  const std::size_t rounded = (bytes + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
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

}  // namespace win
