// Cell ranges of a worksheet as the spreadsheet names them: column letters, A1 texts ("$A$1:$C$5")
// and R1C1 texts ("R1C1:R5C3"), and the parts of a range left when another is cut out of it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A block of cells with inclusive bounds: columns left to right, rows top to bottom. One-based
// (row 1, column 1 is A1) unless a caller's flag says otherwise.
struct CellRect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;

  friend bool operator==(const CellRect&, const CellRect&) = default;
};

// The column's letters: 1 A, 26 Z, 27 AA, 703 AAA; a column below 1 gives A.
void FormatNumAsAlpha(std::int32_t column, std::string& letters);

// "A1:C5", or "$A$1:$C$5" when absolute. A zero-based range is first moved down and right by one,
// in place: callers read the one-based range back from it.
std::string CreateXLA1RangeString(CellRect& range, bool one_based, bool absolute);

// The range of "R<row>C<column>" or "R<row>C<column>:R<row>C<column>"; a missing number reads as
// 0. Moved up and left by one unless one-based.
CellRect ParseXLR1C1RangeString(std::string_view text, bool one_based);

// Appends the range of each comma-separated part of the text, in order.
void ParseXLR1C1MultiRangeString(std::string_view text, std::vector<CellRect>& ranges,
                                 bool one_based);

// The parts of `range` outside `cut`, in this order: right of the overlap, below it, above it,
// left of it; parts with a bound below 1 are dropped. Without an overlap, `range` itself. `parts`
// holds exactly them; answers their count.
std::int16_t SubtractRange(const CellRect& cut, const CellRect& range,
                           std::vector<CellRect>& parts);
