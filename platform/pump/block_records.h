// The cell records of a clipboard block: 'v' and an 8-byte little-endian double for a number,
// 't', a length byte, the text's bytes and a 0 byte for a text. Records lie row by row; a zero
// tag or the end of the block ends them.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "ole/variant.h"

namespace pump {

inline constexpr std::uint8_t kValueTag = 'v';
inline constexpr std::uint8_t kTextTag = 't';

// At most `limit` cells, each a number (VT_R8) or a text (VT_BSTR) taken as it stands. Reading
// also stops at a record of another tag or one cut short by the end of the block.
std::vector<ole::Variant> ReadBlockRecords(std::span<const std::uint8_t> block, std::size_t limit);

}  // namespace pump
