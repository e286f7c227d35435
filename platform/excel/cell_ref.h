// Cells and rectangles of a worksheet, counted from 1, and their names in A1 and R1C1 style.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace excel {

struct CellPos {
  std::int32_t row = 1;
  std::int32_t column = 1;
  friend bool operator==(const CellPos&, const CellPos&) = default;
};

struct Rect {
  CellPos first;
  CellPos last;

  std::int32_t Rows() const { return last.row - first.row + 1; }
  std::int32_t Columns() const { return last.column - first.column + 1; }
  std::int64_t CellCount() const { return std::int64_t{Rows()} * Columns(); }
  bool Contains(CellPos cell) const {
    return cell.row >= first.row && cell.row <= last.row && cell.column >= first.column &&
           cell.column <= last.column;
  }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// "A" for 1, "IV" for 256.
std::string ColumnLetters(std::int32_t column);

// A cell name such as "B7" or "$B$7", or a range "A1:C5"; nothing when the text is neither. The
// numbers are only checked to be positive: the sheet checks its own limits.
std::optional<CellPos> ParseCellName(std::string_view text);
std::optional<Rect> ParseRangeName(std::string_view text);

struct AddressStyle {
  bool row_absolute = true;
  bool column_absolute = true;
  bool r1c1 = false;
};

// "$A$1", "$A$1:$C$5", "R1C1:R5C3"; a rectangle of whole columns of a sheet with max_rows rows
// reads "$A:$C" or "C1:C3". Relative R1C1 references count from cell A1.
std::string FormatAddress(const Rect& rect, AddressStyle style, std::int32_t max_rows);

}  // namespace excel
