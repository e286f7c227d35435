// One cell of a crosstab: a cube value or the status that stands in its place.
#pragma once

#include <cstdint>

#include "zvds/zvds.h"

// Cell statuses as the data server reports them; this library adds CELL_ERROR for a value it
// cannot convert.
enum CELL_STATUS : std::uint8_t {
  CELL_NO_VALUE = 0,
  CELL_VALUE = 1,
  CELL_NOT_AVAILABLE = 2,
  CELL_DIV_BY_ZERO = 3,
  CELL_OVERFLOW = 4,
  CELL_NOT_AUTHORIZED = 5,
  CELL_ERROR = 8,
};

class CResult {
public:
  CResult() = default;
  // The data server's record placed at (first, second): a status other than 1 is kept with the
  // value 0.0; a value of a kind that cannot be converted gives CELL_ERROR.
  CResult(const ZVDS_RESULT& record, std::int32_t first, std::int32_t second);

  // The record's value: 0 for 32-bit integers (divided by 10 to the record's scale) and doubles;
  // 3, `out` unchanged, for any other kind.
  static std::int16_t ConvertResult(const ZVDS_RESULT& record, double* out);

  operator double() const { return value; }

  // Equal values, and each index of `other` either negative (matching any) or equal to ours.
  // Statuses and flags are not compared.
  bool operator==(const CResult& other) const;

  // In this order a result takes 24 bytes (a crosstab holds one per cell).
  double value = 0.0;  // meaningful only with status CELL_VALUE
  // The result's place in a grid; -1 when it has none.
  std::int32_t first_index = -1;
  std::int32_t second_index = -1;
  std::uint8_t status = CELL_NO_VALUE;
  // Set when the value is shown without decimals (a rank ordinal); cleared by construction.
  bool whole_number = false;
};
