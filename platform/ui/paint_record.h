// Painting is recorded, never carried out: a redraw request is kept as asked for, and no paint
// message is sent from it, so a paint handler that asks for a redraw is never re-entered.
#pragma once

#include <optional>
#include <vector>

#include "ui/types.h"

namespace ui {

struct RedrawRequest {
  HWND window = kNoWindow;
  std::optional<RECT> rect;  // in the window's client coordinates; none: all of it
  UINT flags = 0;

  friend bool operator==(const RedrawRequest&, const RedrawRequest&) = default;
};

void RedrawWindow(HWND window, const RECT* rect, UINT flags);
// A paint handler validates what it painted; a window asked to redraw with RDW_INVALIDATE stays
// invalid until then.
void ValidateRect(HWND window);
bool HasUpdateRegion(HWND window);

// The requests so far, oldest first (the oldest are dropped past kRedrawRecordLimit).
std::vector<RedrawRequest> RecordedRedraws();
void ClearRecordedRedraws();
inline constexpr std::size_t kRedrawRecordLimit = 1000;

}  // namespace ui
