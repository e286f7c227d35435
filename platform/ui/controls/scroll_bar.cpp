/*
 * Keeps a bar's range, page and position in its window's ScrollState and turns a person's action
 * into messages to the parent. SetScrollPos and SetScrollRange go through SetScrollInfo, which
 * writes the masked fields and then clamps the whole state. Scroll only reads that state, leaving
 * it to the parent to set a new position.
 */
#include "ui/controls/scroll_bar.h"

#include <algorithm>

#include "ui/message_queue.h"
#include "ui/messages.h"
#include "ui/window_table.h"

namespace ui {

namespace {

// The page fits the range; the position lies where a full page still fits.
std::int32_t ClampedPosition(const ScrollState& bar, std::int64_t position) {
  // With min 0, max 99 and page 10 the last position is 90; a page of 0 counts as 1 and gives 99.
  // The sums are 64-bit so that extreme ranges do not overflow.
  const std::int64_t last = std::int64_t{bar.max} - std::max<std::int64_t>(bar.page, 1) + 1;
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(position, bar.min, std::max<std::int64_t>(bar.min, last)));
}

void Clamp(ScrollState& bar) {
  const std::int64_t size = std::max<std::int64_t>(0, std::int64_t{bar.max} - bar.min + 1);
  // The page is cut first because the position's limit depends on it.
  bar.page = static_cast<std::uint32_t>(std::min<std::int64_t>(bar.page, size));
  bar.position = ClampedPosition(bar, bar.position);
}

}  // namespace

bool CScrollBar::SetScrollInfo(const SCROLLINFO& info) {
  auto* bar = FindState<ScrollState>(m_hWnd);
  if (!bar) return false;
  if (info.fMask & SIF_RANGE) {
    bar->min = info.nMin;
    bar->max = info.nMax;
  }
  if (info.fMask & SIF_PAGE) bar->page = info.nPage;
  if (info.fMask & SIF_POS) bar->position = info.nPos;
  // Clamping waits until the masked fields are in, so a position is judged by a range given in the
  // same call.
  Clamp(*bar);
  return true;
}

// Fields whose mask bit is off keep the caller's values.
bool CScrollBar::GetScrollInfo(SCROLLINFO& info) const {
  const auto* bar = FindState<ScrollState>(m_hWnd);
  if (!bar) return false;
  if (info.fMask & SIF_RANGE) {
    info.nMin = bar->min;
    info.nMax = bar->max;
  }
  if (info.fMask & SIF_PAGE) info.nPage = bar->page;
  if (info.fMask & SIF_POS) info.nPos = bar->position;
  return true;
}

std::int32_t CScrollBar::SetScrollPos(std::int32_t position) {
  const std::int32_t previous = GetScrollPos();
  SetScrollInfo({SIF_POS, 0, 0, 0, position});
  return previous;
}

std::int32_t CScrollBar::GetScrollPos() const {
  const auto* bar = FindState<ScrollState>(m_hWnd);
  return bar ? bar->position : 0;
}

void CScrollBar::SetScrollRange(std::int32_t min, std::int32_t max) {
  SetScrollInfo({SIF_RANGE, min, max, 0, 0});
}

bool Scroll(HWND handle, UINT action, std::int32_t position) {
  const auto* bar = FindState<ScrollState>(handle);
  if (!bar || action > SB_BOTTOM || !IsWindowVisible(handle) || !IsWindowEnabled(handle))
    return false;
  const UINT message = (GetStyle(handle) & SBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
  const HWND parent = GetParent(handle);
  const auto send = [&](UINT code, std::int32_t at) {
    SendMessage(parent, message,
                MAKEWPARAM(static_cast<std::uint16_t>(code), static_cast<std::uint16_t>(at)),
                static_cast<LPARAM>(handle));
  };
  if (action == SB_THUMBTRACK || action == SB_THUMBPOSITION) {
    // Computed before the first send, as a handler may move the bar or destroy its window.
    const std::int32_t at = ClampedPosition(*bar, position);
    send(SB_THUMBTRACK, at);
    send(SB_THUMBPOSITION, at);
  } else {
    send(action, 0);
  }
  send(SB_ENDSCROLL, 0);
  return true;
}

}  // namespace ui
