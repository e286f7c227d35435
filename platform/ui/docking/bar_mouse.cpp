/*
 * Turns raw mouse messages on a bar or its floating window into calls on the docking frame that
 * holds it: a press on the caption begins a drag, moves and the release feed it, a double click
 * toggles docking. Nullopt hands the message back to the caller.
 */
#include "ui/docking/bar_mouse.h"

#include "ui/cursor.h"
#include "ui/docking/dock_frame.h"
#include "ui/messages.h"
#include "ui/window_api.h"

namespace ui {

std::optional<LRESULT> ControlBarMouse(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  const bool on_grip =
      (message == WM_NCLBUTTONDOWN || message == WM_NCLBUTTONDBLCLK) && wparam == HTCAPTION;
  if (!on_grip && message != WM_MOUSEMOVE && message != WM_LBUTTONUP) return std::nullopt;
  CDockFrameWnd* frame = CDockFrameWnd::DockingFrameOf(window);
  CWnd* bar = frame ? frame->BarOf(window) : nullptr;
  if (!bar) return std::nullopt;
  if (message == WM_NCLBUTTONDOWN) {
    frame->BeginBarDrag(*bar, window, PointFromLParam(lparam));  // a screen point
    return 0;
  }
  if (message == WM_NCLBUTTONDBLCLK) {
    frame->ToggleDocking(*bar);
    return 0;
  }
  // Moves and releases carry client coordinates, unlike the non-client press, so they are
  // converted to compare with the press point.
  const POINT screen = ClientToScreen(window, PointFromLParam(lparam));
  if (!frame->TrackBarDrag(window, message, screen, static_cast<UINT>(wparam)))
    return std::nullopt;
  return 0;
}

}  // namespace ui
