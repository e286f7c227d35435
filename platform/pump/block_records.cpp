#include "pump/block_records.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

namespace pump {

namespace {

constexpr std::size_t kValueRecordBytes = 9;

double ReadLittleEndianDouble(const std::uint8_t* bytes) {
  std::uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | bytes[i];
  return std::bit_cast<double>(bits);
}

}  // namespace

std::vector<ole::Variant> ReadBlockRecords(std::span<const std::uint8_t> block,
                                           std::size_t limit) {
  std::vector<ole::Variant> cells;
  // Room for a block of numbers, the most common block, at once.
  cells.reserve(std::min(limit, block.size() / kValueRecordBytes));
  std::size_t at = 0;
  while (cells.size() < limit && at < block.size()) {
    const std::size_t left = block.size() - at - 1;
    const std::uint8_t tag = block[at];
    if (tag == kValueTag && left >= kValueRecordBytes - 1) {
      cells.emplace_back(ReadLittleEndianDouble(&block[at + 1]));
      at += kValueRecordBytes;
    } else if (tag == kTextTag && left >= 1 && left >= std::size_t{block[at + 1]} + 2 &&
               block[at + 2 + block[at + 1]] == 0) {
      const std::size_t length = block[at + 1];
      cells.emplace_back(std::string(reinterpret_cast<const char*>(&block[at + 2]), length));
      at += length + 3;
    } else {
      break;
    }
  }
  return cells;
}

}  // namespace pump
