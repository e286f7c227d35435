// Progress of a writing operation on the spreadsheet's status bar, as "Updating the worksheet
// N%" with N the integer percentage of cells done; the bar is touched only when N changes.
#pragma once

#include <cstdint>

#include "excel/wrappers.h"

class CSheetProgress {
public:
  // `count_current`: a cell counts itself into the percentage shown for it.
  CSheetProgress(excel::XlApplication& app, std::int64_t total, bool count_current)
      : app_(app), total_(total), count_current_(count_current) {}

  // One more cell.
  void Step();

private:
  excel::XlApplication& app_;
  std::int64_t total_;
  bool count_current_;
  std::int64_t done_ = 0;
  std::int64_t shown_ = -1;
};
