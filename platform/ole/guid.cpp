/*
 * Turns identifiers into the 38-character braced text and back. Parsing checks the frame and
 * dashes first, then reads every field at its fixed offset and stops at the first bad digit.
 * Formatting writes the same layout, so its output parses back to an equal value.
 */
#include "ole/guid.h"

#include <cstdio>

namespace ole {

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Reads `digits` hex digits at `pos`; answers nothing when one of them is not a hex digit.
std::optional<std::uint32_t> ReadHex(std::string_view text, std::size_t pos, std::size_t digits) {
  // Does no bounds check, so the caller must have checked the length; at most 8 digits fit. "12A8"
  // grows as 0x1, 0x12, 0x12A, 0x12A8.
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < digits; ++i) {
    const int digit = HexValue(text[pos + i]);
    if (digit < 0) return std::nullopt;
    value = value << 4 | static_cast<std::uint32_t>(digit);
  }
  return value;
}

}  // namespace

std::optional<Guid> Guid::Parse(std::string_view text) {
  // {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}
  constexpr std::size_t kLength = 38;
  // The size test has to come first: it makes the fixed indexes here and below valid, even for
  // empty text.
  if (text.size() != kLength || text.front() != '{' || text.back() != '}' || text[9] != '-' ||
      text[14] != '-' || text[19] != '-' || text[24] != '-')
    return std::nullopt;

  Guid guid;
  const auto d1 = ReadHex(text, 1, 8);
  const auto d2 = ReadHex(text, 10, 4);
  const auto d3 = ReadHex(text, 15, 4);
  if (!d1 || !d2 || !d3) return std::nullopt;
  guid.data1 = *d1;
  guid.data2 = static_cast<std::uint16_t>(*d2);
  guid.data3 = static_cast<std::uint16_t>(*d3);
  // Text offsets of the last eight bytes; the step from 22 to 25 skips the dash at 24.
  constexpr std::size_t kByteAt[8] = {20, 22, 25, 27, 29, 31, 33, 35};
  for (std::size_t i = 0; i < 8; ++i) {
    const auto byte = ReadHex(text, kByteAt[i], 2);
    if (!byte) return std::nullopt;
    guid.data4[i] = static_cast<std::uint8_t>(*byte);
  }
  return guid;
}

std::string Guid::ToString() const {
  // 38 characters and the terminating null.
  char text[39];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                static_cast<unsigned>(data1), static_cast<unsigned>(data2),
                static_cast<unsigned>(data3), data4[0], data4[1], data4[2], data4[3], data4[4],
                data4[5], data4[6], data4[7]);
  return text;
}

}  // namespace ole
