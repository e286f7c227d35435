// Memory for large arrays written once and read often: placed on 2 MiB boundaries with the
// system asked for huge pages (transparent huge pages on request), so that writing it faults a
// page in 512 times less often; a last part short of a whole huge page takes ordinary pages. The
// request is a hint: without huge pages the memory works as well.
#pragma once

#include <cstddef>

namespace win {

inline constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;

// `bytes` rounded up to whole huge pages, released by std::free; throws std::bad_alloc.
void* AllocateInHugePages(std::size_t bytes);

}  // namespace win
