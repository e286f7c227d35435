// Selections as R1C1 texts turned into cell rectangles of the worksheet. The texts come from
// outside (a selection's address), so every number is read with bounds: digits only, from 1 to
// the worksheet's limit. A text that breaks the form is refused whole, never read as some other
// cell.
#include <limits>
#include <string>
#include <string_view>

#include "nodes/sheet/sheet_manager.h"

namespace {

// One reference as written: the row's and the column's digits, each absent or not.
struct Reference {
  bool has_row = false;
  bool has_column = false;
  std::string_view row;
  std::string_view column;
};

// "R<row>C<column>", "R<row>" or "C<column>"; false for anything else.
bool SplitReference(std::string_view text, Reference& reference) {
  if (text.empty()) return false;
  if (text.front() == 'C') {
    reference = {false, true, {}, text.substr(1)};
    return true;
  }
  if (text.front() != 'R') return false;
  const std::size_t c = text.find('C');
  if (c == std::string_view::npos) {
    reference = {true, false, text.substr(1), {}};
  } else {
    reference = {true, true, text.substr(1, c - 1), text.substr(c + 1)};
  }
  return true;
}

}  // namespace

std::int32_t CSheetManager::ReadR1C1Number(std::string_view digits, std::int32_t limit) {
  if (digits.empty()) return -1;
  std::int64_t value = 0;
  for (const char digit : digits) {
    if (digit < '0' || digit > '9') return -1;
    value = value * 10 + (digit - '0');
    if (value > limit) return -1;
  }
  return value >= 1 ? static_cast<std::int32_t>(value) : -1;
}

std::int32_t CSheetManager::RowLimit() {
  const std::int32_t limit = GetMaxRowsInWkSheet();
  return limit > 0 ? limit : std::numeric_limits<std::int32_t>::max();
}

std::int32_t CSheetManager::ColumnLimit() {
  const std::int32_t limit = GetMaxColsInWkSheet();
  return limit > 0 ? limit : std::numeric_limits<std::int32_t>::max();
}

bool CSheetManager::ConvertRangeToRect(const std::string& reference, CellPoint& point) {
  Reference parts;
  if (!SplitReference(reference, parts)) return false;
  CellPoint read;
  if (parts.has_row && (read.row = ReadR1C1Number(parts.row, RowLimit())) < 0) return false;
  if (parts.has_column && (read.column = ReadR1C1Number(parts.column, ColumnLimit())) < 0)
    return false;
  point = read;
  return true;
}

bool CSheetManager::ParseR1C1RangeString(const std::string& range, CellRect& rect) {
  const std::size_t colon = range.find(':');
  CellPoint first, second;
  if (!ConvertRangeToRect(range.substr(0, colon), first)) return false;
  if (colon != std::string::npos && !ConvertRangeToRect(range.substr(colon + 1), second))
    return false;
  std::int32_t x_row = 1, x_column = 1, y_row = 1, y_column = 1;
  GetXStart(x_row, x_column);
  GetYStart(y_row, y_column);
  // A whole row reaches from the row labels to the last column, a whole column from the column
  // labels to the last row; a cell is its own rectangle.
  CellRect read{first.column, first.row, first.column, first.row};
  if (first.column < 0) {
    read.left = y_column;
    read.right = ColumnLimit();
  }
  if (first.row < 0) {
    read.top = x_row;
    read.bottom = RowLimit();
  }
  if (second.column >= 0) read.right = second.column;
  if (second.row >= 0) read.bottom = second.row;
  rect = read;
  return true;
}

bool CSheetManager::ParseR1C1MultiRangeString(const std::string& text,
                                              std::vector<CellRect>& rects) {
  std::vector<CellRect> read;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t comma = text.find(',', start);
    if (comma == std::string::npos) comma = text.size();
    CellRect rect;
    if (!ParseR1C1RangeString(text.substr(start, comma - start), rect)) return false;
    read.push_back(rect);
    // A text ending in a comma leaves an empty part, which names no cell.
    if (comma + 1 == text.size()) return false;
    start = comma + 1;
  }
  rects.insert(rects.end(), read.begin(), read.end());
  return true;
}
