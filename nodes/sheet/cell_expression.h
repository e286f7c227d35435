// Cell expressions as the data server reads them: "28 ID" (the ID in 4 bytes, low byte first)
// for each category of the cell, then "27 1".
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace cell_expression {

inline constexpr std::uint8_t kTupleMember = 28;
inline constexpr std::uint8_t kCellValue = 27;
inline constexpr std::uint8_t kEnd = 1;

// Appends "28 ID".
inline void AppendId(std::vector<std::uint8_t>& bytes, std::uint32_t id) {
  bytes.push_back(kTupleMember);
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(id >> (8 * i)));
}

// Appends "27 1".
inline void AppendEnd(std::vector<std::uint8_t>& bytes) {
  bytes.push_back(kCellValue);
  bytes.push_back(kEnd);
}

// "28 ID" for each of the IDs, one after another: 5 bytes an ID.
inline std::vector<std::uint8_t> PathBytes(std::span<const std::uint32_t> ids) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(ids.size() * 5);
  for (const std::uint32_t id : ids) AppendId(bytes, id);
  return bytes;
}

// Writes `size` bytes at `from` to `out`; answers the place after them.
inline std::uint8_t* Put(std::uint8_t* out, const std::uint8_t* from, std::size_t size) {
  std::memcpy(out, from, size);
  return out + size;
}

// Writes "27 1" to `out`; answers the place after it.
inline std::uint8_t* PutEnd(std::uint8_t* out) {
  *out++ = kCellValue;
  *out++ = kEnd;
  return out;
}

}  // namespace cell_expression
