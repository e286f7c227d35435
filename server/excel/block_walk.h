// Cells reach the worksheet in blocks: a rectangle is cut into bands of columns, left to right,
// and each band into blocks of rows, top to bottom.
#pragma once

#include <algorithm>
#include <cstdint>

#include "common/cell_range.h"

// Visits each block of `area` (inclusive worksheet cells) of at most `band_columns` by
// `block_rows` cells; `visit(block)` answers false to stop the walk. False when it was stopped.
template <class Visit>
bool ForEachBlock(const CellRect& area, std::int32_t band_columns, std::int32_t block_rows,
                  Visit visit) {
  for (std::int32_t left = area.left; left <= area.right; left += band_columns) {
    const std::int32_t right = std::min(area.right, left + band_columns - 1);
    for (std::int32_t top = area.top; top <= area.bottom; top += block_rows) {
      const CellRect block{left, top, right, std::min(area.bottom, top + block_rows - 1)};
      if (!visit(block)) return false;
    }
  }
  return true;
}
