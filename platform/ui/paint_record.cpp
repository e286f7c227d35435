/*
 * Keeps redraw requests in a bounded queue and an invalid mark in the window's own record. The two
 * are independent: validating leaves the queue alone, and clearing the queue leaves windows
 * invalid.
 */
#include "ui/paint_record.h"

#include <deque>

#include "ui/messages.h"
#include "ui/window_table.h"

namespace ui {

namespace {

std::deque<RedrawRequest>& Record() {
  static std::deque<RedrawRequest> record;
  return record;
}

}  // namespace

void RedrawWindow(HWND window, const RECT* rect, UINT flags) {
  Window* record = FindWindow(window);
  if (!record) return;
  if (flags & RDW_INVALIDATE) record->invalid = true;
  // Making room first holds the queue at its limit: request 1001 drops request 1.
  if (Record().size() == kRedrawRecordLimit) Record().pop_front();
  Record().push_back({window, rect ? std::optional<RECT>(*rect) : std::nullopt, flags});
}

void ValidateRect(HWND window) {
  if (Window* record = FindWindow(window)) record->invalid = false;
}

bool HasUpdateRegion(HWND window) {
  const Window* record = FindWindow(window);
  return record && record->invalid;
}

std::vector<RedrawRequest> RecordedRedraws() { return {Record().begin(), Record().end()}; }
void ClearRecordedRedraws() { Record().clear(); }

}  // namespace ui
