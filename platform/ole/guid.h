// Class and interface identifiers, read and written in the registry form
// "{49BD2740-12A8-11D9-A80B-0080C7564ADB}".
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ole {

struct Guid {
  std::uint32_t data1 = 0;
  std::uint16_t data2 = 0;
  std::uint16_t data3 = 0;
  std::array<std::uint8_t, 8> data4{};

  // Reads the braced registry form; hex digits in either case. Anything else answers nothing.
  static std::optional<Guid> Parse(std::string_view text);

  // The braced registry form with upper-case hex digits.
  std::string ToString() const;

  friend auto operator<=>(const Guid&, const Guid&) = default;
};

using CLSID = Guid;

}  // namespace ole
