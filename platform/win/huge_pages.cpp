#include "win/huge_pages.h"

#include <sys/mman.h>

#include <cstdlib>
#include <new>

namespace win {

void* AllocateInHugePages(std::size_t bytes) {
  constexpr std::size_t kHugePage = std::size_t{2} << 20;
  const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
  void* memory = std::aligned_alloc(kHugePage, rounded ? rounded : kHugePage);
  if (!memory) throw std::bad_alloc();
  ::madvise(memory, rounded, MADV_HUGEPAGE);
  return memory;
}

}  // namespace win
