// The window model's basic types: handles, message parameters and geometry.
#pragma once

#include <cstdint>

#include "win/types.h"

namespace ui {

using win::HWND;
using win::kNoWindow;
using UINT = std::uint32_t;
// Parameters and results carry pointers inside the process (a notification's header), so they are
// pointer-wide; handles and ids that cross the automation boundary stay 32-bit.
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using BOOL = int;
inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;

struct POINT {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend bool operator==(const POINT&, const POINT&) = default;
};

struct SIZE {
  std::int32_t cx = 0;
  std::int32_t cy = 0;
  friend bool operator==(const SIZE&, const SIZE&) = default;
};

struct RECT {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;

  std::int32_t Width() const { return right - left; }
  std::int32_t Height() const { return bottom - top; }
  bool IsEmpty() const { return right <= left || bottom <= top; }
  friend bool operator==(const RECT&, const RECT&) = default;
};

// The overlap of two rectangles; empty (all zero) when they do not meet.
RECT IntersectRect(const RECT& a, const RECT& b);
RECT OffsetRect(RECT rect, std::int32_t dx, std::int32_t dy);

inline constexpr std::uint16_t LOWORD(WPARAM value) { return static_cast<std::uint16_t>(value); }
inline constexpr std::uint16_t HIWORD(WPARAM value) {
  return static_cast<std::uint16_t>(value >> 16);
}
inline constexpr WPARAM MAKEWPARAM(std::uint16_t low, std::uint16_t high) {
  return static_cast<WPARAM>(low) | (static_cast<WPARAM>(high) << 16);
}
inline constexpr LPARAM MAKELPARAM(std::int32_t low, std::int32_t high) {
  return static_cast<LPARAM>((static_cast<std::uint32_t>(low) & 0xFFFF) |
                             (static_cast<std::uint32_t>(high) << 16));
}

}  // namespace ui
