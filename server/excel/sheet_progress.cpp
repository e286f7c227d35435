/*
 * Turns a count of finished cells into status bar texts.
 */
#include "server/excel/sheet_progress.h"

#include <string>

#include "server/automation/server_module.h"

void CSheetProgress::Step() {
  const std::int64_t counted = count_current_ ? done_ + 1 : done_;
  ++done_;
  // An empty operation shows nothing, and the division below needs a nonzero total.
  if (total_ <= 0) return;
  // Rounded down: the second of 3 cells shows 66 when it counts itself, else 33.
  const std::int64_t percent = 100 * counted / total_;
  if (percent == shown_) return;
  shown_ = percent;
  app_.SetStatusBar(FormatServerString(IDS_UPDATING_WORKSHEET, {std::to_string(percent)}));
}
