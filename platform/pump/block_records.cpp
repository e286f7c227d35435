/*
 * Walks a byte block record by record, checking each length against the bytes left before reading.
 */
#include "pump/block_records.h"

#include <bit>

namespace pump {

namespace {

constexpr std::size_t kValueRecordBytes = 9;

double ReadLittleEndianDouble(const std::uint8_t* bytes) {
  std::uint64_t bits = 0;
  // Starts at the highest byte, so the result does not depend on the host's byte order.
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | bytes[i];
  return std::bit_cast<double>(bits);
}

}  // namespace

std::size_t ReadBlockRecords(std::span<const std::uint8_t> block, std::size_t limit,
                             const std::function<void(const BlockRecord&)>& each) {
  std::size_t count = 0;
  std::size_t at = 0;
  while (count < limit && at < block.size()) {
    // Bytes after the tag; the loop condition keeps this from wrapping below zero.
    const std::size_t left = block.size() - at - 1;
    const std::uint8_t tag = block[at];
    if (tag == kValueTag && left >= kValueRecordBytes - 1) {
      each({ReadLittleEndianDouble(&block[at + 1]), std::nullopt});
      at += kValueRecordBytes;
    } else if (tag == kTextTag && left >= 1 && left >= std::size_t{block[at + 1]} + 2 &&
               block[at + 2 + block[at + 1]] == 0) {
      // For "n/a" the length is 3: five bytes must follow the tag, and the step is 6.
      const std::size_t length = block[at + 1];
      each({0, std::string_view(reinterpret_cast<const char*>(&block[at + 2]), length)});
      at += length + 3;
    } else {
      break;
    }
    ++count;
  }
  return count;
}

}  // namespace pump
