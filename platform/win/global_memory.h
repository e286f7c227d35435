// Movable global memory blocks: the buffers the system fills and hands to the clipboard, where
// the data pump reads them. A handle is a serial number that is never reused, so a stale or
// foreign handle is recognised and refused instead of reaching freed memory.
#pragma once

#include <cstddef>
#include <cstdint>

namespace win {

inline constexpr std::uint32_t GMEM_FIXED = 0x0000;
inline constexpr std::uint32_t GMEM_MOVEABLE = 0x0002;
inline constexpr std::uint32_t GMEM_ZEROINIT = 0x0040;
inline constexpr std::uint32_t GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;

// Answers of GlobalFlags.
inline constexpr std::uint32_t GMEM_LOCKCOUNT = 0x00FF;
inline constexpr std::uint32_t GMEM_DISCARDED = 0x4000;
inline constexpr std::uint32_t GMEM_INVALID_HANDLE = 0x8000;

// Largest block handed out; a larger request fails as an exhausted heap does.
inline constexpr std::size_t kMaxGlobalBlockSize = std::size_t{256} * 1024 * 1024;

class HGLOBAL {
public:
  constexpr HGLOBAL() = default;
  constexpr HGLOBAL(std::nullptr_t) {}
  explicit constexpr HGLOBAL(std::uint64_t serial) : serial_(serial) {}

  constexpr std::uint64_t serial() const { return serial_; }
  explicit constexpr operator bool() const { return serial_ != 0; }
  friend constexpr bool operator==(HGLOBAL, HGLOBAL) = default;

private:
  std::uint64_t serial_ = 0;
};

// Null when the flags hold anything but GMEM_MOVEABLE and GMEM_ZEROINIT (ERROR_INVALID_PARAMETER)
// or when memory runs out (ERROR_NOT_ENOUGH_MEMORY). Without GMEM_ZEROINIT the contents are not
// zero. A block of 0 bytes exists but cannot be locked, as a discarded block.
HGLOBAL GlobalAlloc(std::uint32_t flags, std::size_t bytes);

// The block's first byte, the lock count raised by one; null for an unknown handle or an empty
// block.
void* GlobalLock(HGLOBAL block);

// True while the block stays locked after this call. False when it is now unlocked (last error
// ERROR_SUCCESS), was not locked (ERROR_NOT_LOCKED) or is unknown (ERROR_INVALID_HANDLE).
bool GlobalUnlock(HGLOBAL block);

// Resizes the block in place of its handle, keeping the bytes that remain; GMEM_ZEROINIT zeroes
// the bytes it gains. The bytes always move, so a pointer from an earlier lock is stale. Null,
// with the block unchanged, when memory runs out or the handle is unknown.
HGLOBAL GlobalReAlloc(HGLOBAL block, std::size_t bytes, std::uint32_t flags);

// The block's size in bytes; 0 for an unknown handle.
std::size_t GlobalSize(HGLOBAL block);

// The lock count in the GMEM_LOCKCOUNT bits, GMEM_DISCARDED for a block of 0 bytes;
// GMEM_INVALID_HANDLE alone for an unknown handle.
std::uint32_t GlobalFlags(HGLOBAL block);

// Null when the block was freed (a locked block is freed too); the handle itself when it is
// unknown. Freeing the null handle does nothing and answers null.
HGLOBAL GlobalFree(HGLOBAL block);

}  // namespace win
