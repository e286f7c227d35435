/*
 * Turns a data server record into a CResult. The constructor converts the value bytes only when
 * the status is CELL_VALUE, and a failed conversion changes that status to CELL_ERROR while value
 * keeps its default 0.0.
 */
#include "common/cell_result.h"

#include <bit>
#include <cmath>

namespace {

constexpr std::int16_t kConverted = 0;
constexpr std::int16_t kNotConverted = 3;

// The record's value bytes are little-endian whatever the machine.
std::uint64_t ValueBits(const ZVDS_RESULT& record, int bytes) {
  std::uint64_t bits = 0;
  // The highest byte goes in first: bytes 1, 2, 0, 0 give 513.
  for (int i = bytes - 1; i >= 0; --i) bits = bits << 8 | record.value[i];
  return bits;
}

// A negative scale multiplies: the integer is always divided by 10 to the scale.
double Scaled(std::int32_t integer, std::int16_t scale) {
  // 12345 at scale 2 is 123.45; 5 at scale -3 is 5000.
  if (scale > 0) return integer / std::pow(10.0, scale);
  if (scale < 0) return integer * std::pow(10.0, -scale);
  return integer;
}

bool IndexMatches(std::int32_t mine, std::int32_t wanted) { return wanted < 0 || wanted == mine; }

}  // namespace

bool CResult::operator==(const CResult& other) const {
  // Only the right-hand indexes act as wildcards, so the order of operands matters: with equal
  // values, (2, 5) equals a wanted (-1, 5), but not the reverse.
  return value == other.value && IndexMatches(first_index, other.first_index) &&
         IndexMatches(second_index, other.second_index);
}

CResult::CResult(const ZVDS_RESULT& record, std::int32_t first, std::int32_t second)
    : first_index(first), second_index(second), status(record.status) {
  if (status == CELL_VALUE && ConvertResult(record, &value) != kConverted) status = CELL_ERROR;
}

std::int16_t CResult::ConvertResult(const ZVDS_RESULT& record, double* out) {
  switch (record.kind) {
    case ZVDS_VALUE_INT32:
      *out = Scaled(static_cast<std::int32_t>(ValueBits(record, 4)), record.scale);
      return kConverted;
    case ZVDS_VALUE_DOUBLE:
      *out = std::bit_cast<double>(ValueBits(record, 8));
      return kConverted;
    default:
      return kNotConverted;
  }
}
