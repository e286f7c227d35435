// Worksheet cells as the crosstab last written sees them: the region a cell lies in and the label
// it stands for.
#include "nodes/sheet/sheet_manager.h"

namespace {

// Whether `position` lies in the `size` places from `start`; measured in 64 bits, so that no
// worksheet number from outside can overflow.
bool Within(std::int32_t position, std::int32_t start, std::int32_t size) {
  const std::int64_t offset = std::int64_t{position} - start;
  return offset >= 0 && offset < size;
}

}  // namespace

std::int32_t CSheetManager::GetRegion(std::int32_t column, std::int32_t row) {
  std::int32_t x_row = 0, x_column = 0, y_row = 0, y_column = 0;
  GetXStart(x_row, x_column);
  GetYStart(y_row, y_column);
  if (Within(column, x_column, x_num_columns_) && Within(row, x_row, x_num_rows_))
    return kColumnLabels;
  if (Within(row, y_row, y_num_rows_) && Within(column, y_column, y_num_columns_))
    return kRowLabels;
  if (Within(column, x_column, x_num_columns_) && Within(row, y_row, y_num_rows_))
    return kDataCells;
  if ((x_column == 0 && row == y_row) || (y_row == 0 && column == x_column)) return kDataCells;
  return kOutside;
}

CLabelNode* CSheetManager::AxisLabelAt(int axis, std::int32_t level, std::int32_t index) {
  const bool suppress = axis == kColumnAxis ? GetSuppressColumns() : GetSuppressRows();
  return LabelAt(GetRootNode(axis), level, index, suppress);
}

CLabelNode* CSheetManager::LabelAtCell(std::int32_t column, std::int32_t row, int& axis,
                                       std::int32_t& level, std::int32_t& index) {
  std::int32_t x_row = 0, x_column = 0, y_row = 0, y_column = 0;
  GetXStart(x_row, x_column);
  GetYStart(y_row, y_column);
  switch (GetRegion(column, row)) {
    case kColumnLabels: {
      CLabelNode* label = AxisLabelAt(kColumnAxis, row - x_row, column - x_column);
      if (label) axis = kColumnAxis, level = row - x_row, index = column - x_column;
      return label;
    }
    case kRowLabels: {
      CLabelNode* label = AxisLabelAt(kRowAxis, column - y_column, row - y_row);
      if (label) axis = kRowAxis, level = column - y_column, index = row - y_row;
      return label;
    }
    default: return nullptr;
  }
}
