/*
 * Stores typed values in a record's raw value bytes and reads them back by copying; the typed
 * assignments first rewrite the header, whose kind then decides how equality reads those bytes.
 */
#include "nodes/cube/zvds_result.h"

#include <cmath>

namespace {

template <class T>
T ValueAs(const ZVDS_RESULT& record) {
  T value;
  // Copied rather than read through a cast pointer, since a byte array promises neither the
  // alignment nor the aliasing T needs.
  std::memcpy(&value, record.value, sizeof value);
  return value;
}

}  // namespace

void CZVDSResult::SetValueHeader(std::uint16_t kind) {
  record_.status = ZVDS_CELL_VALUE;
  // Cleared because equality compares it and the scale too: leftovers would make equal values
  // differ.
  record_.status2 = 0;
  record_.kind = kind;
  record_.scale = 0;
}

CZVDSResult& CZVDSResult::operator=(const ZVDS_RESULT& record) {
  record_ = record;
  return *this;
}

CZVDSResult& CZVDSResult::operator=(std::int32_t value) {
  SetValueHeader(ZVDS_VALUE_INT32);
  std::memcpy(record_.value, &value, sizeof value);
  return *this;
}

CZVDSResult& CZVDSResult::operator=(double value) {
  SetValueHeader(ZVDS_VALUE_DOUBLE);
  std::memcpy(record_.value, &value, sizeof value);
  return *this;
}

CZVDSResult& CZVDSResult::operator=(const std::uint8_t (&value)[8]) {
  SetValueHeader(ZVDS_VALUE_INT64);
  std::memcpy(record_.value, value, sizeof value);
  return *this;
}

bool CZVDSResult::operator==(const ZVDS_RESULT& record) const {
  if (record_.status != record.status || record_.status2 != record.status2 ||
      record_.kind != record.kind || record_.scale != record.scale) {
    return false;
  }
  switch (record_.kind) {
    // Reads four bytes only, so stale upper bytes left by the int32 assignment cannot matter.
    case ZVDS_VALUE_INT32: return GetInt32() == ValueAs<std::int32_t>(record);
    case ZVDS_VALUE_INT64: return std::memcmp(record_.value, record.value, 8) == 0;
    case ZVDS_VALUE_DOUBLE: {
      const double a = GetFloat(), b = ValueAs<double>(record);
      // This makes equality non-transitive: 1.0 and 2.0 each equal NaN but not each other.
      return std::isnan(a) || std::isnan(b) || a == b;
    }
    default: return true;
  }
}

std::int32_t CZVDSResult::GetInt32() const { return ValueAs<std::int32_t>(record_); }

double CZVDSResult::GetFloat() const { return ValueAs<double>(record_); }
