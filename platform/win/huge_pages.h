// Memory for large arrays written once and read often: placed on 2 MiB boundaries with the
// system asked for huge pages (transparent huge pages on request), so that writing it faults a
// page in 512 times less often; a last part short of a whole huge page takes ordinary pages. The
// request is a hint: without huge pages the memory works as well.
//
// Faulting fresh memory in is dear in a virtual machine: 12 MB written in 4 KiB pages took 40-55
// ms here, in huge pages 1.1-1.7 ms.
#pragma once

#include <cstddef>
#include <memory_resource>
#include <vector>

namespace win {

inline constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;

// `bytes` rounded up to whole huge pages, released by std::free; throws std::bad_alloc.
void* AllocateInHugePages(std::size_t bytes);

// Grows this process's main heap by `bytes` at once and asks for huge pages over that part, and
// keeps blocks of up to 32 MiB in the heap: they are reused when freed instead of being mapped
// apart, faulted in page by page and given back to the system each time. For a program whose
// main thread writes tens of megabytes of fresh memory (a sheet of a hundred thousand cells and
// the arrays that fill it). Other threads mostly allocate in arenas of their own.
void GrowHeapInHugePages(std::size_t bytes);

// Upstream memory for a pool that may grow large: its first `small_bytes` come from the general
// heap, so that a small pool costs no huge page; after that its requests are cut one after the
// other from regions of whole huge pages. Memory cut from a region is given back only when the
// resource goes (a pool returns its chunks only when it is released or destroyed).
class HugePageRegions final : public std::pmr::memory_resource {
public:
  explicit HugePageRegions(std::size_t small_bytes) : small_left_(small_bytes) {}
  HugePageRegions(const HugePageRegions&) = delete;
  HugePageRegions& operator=(const HugePageRegions&) = delete;
  ~HugePageRegions() override;

private:
  struct Region {
    char* start;
    std::size_t size;
  };

  void* do_allocate(std::size_t bytes, std::size_t alignment) override;
  void do_deallocate(void* memory, std::size_t bytes, std::size_t alignment) override;
  bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override {
    return this == &other;
  }
  bool InRegion(const void* memory) const;

  std::size_t small_left_;
  std::vector<Region> regions_;
  std::size_t used_ = 0;  // of the last region
};

}  // namespace win
