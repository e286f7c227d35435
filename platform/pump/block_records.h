// The cell records of a clipboard block: 'v' and an 8-byte little-endian double for a number,
// 't', a length byte, the text's bytes and a 0 byte for a text. Records lie row by row; a zero
// tag or the end of the block ends them.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

namespace pump {

inline constexpr std::uint8_t kValueTag = 'v';
inline constexpr std::uint8_t kTextTag = 't';

// One cell's record: a number, or a text taken as it stands (it lies in the block).
struct BlockRecord {
  double number = 0;
  std::optional<std::string_view> text;
};

// Hands over at most `limit` records in their order and answers how many there were. Reading
// also stops at a record of another tag or one cut short by the end of the block.
std::size_t ReadBlockRecords(std::span<const std::uint8_t> block, std::size_t limit,
                             const std::function<void(const BlockRecord&)>& each);

}  // namespace pump
