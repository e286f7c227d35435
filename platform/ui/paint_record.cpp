#include "ui/paint_record.h"

#include <deque>

#include "ui/window_table.h"

namespace ui {

namespace {

std::deque<RedrawRequest>& Record() {
  static std::deque<RedrawRequest> record;
  return record;
}

}  // namespace

void RedrawWindow(HWND window, const RECT* rect, UINT flags) {
  if (!IsWindow(window)) return;
  if (Record().size() == kRedrawRecordLimit) Record().pop_front();
  Record().push_back({window, rect ? std::optional<RECT>(*rect) : std::nullopt, flags});
}

std::vector<RedrawRequest> RecordedRedraws() { return {Record().begin(), Record().end()}; }
void ClearRecordedRedraws() { Record().clear(); }

}  // namespace ui
