/*
 * Wraps one docked-out bar in a popup that sizes itself around it, turns a release on the close
 * box into WM_CLOSE, and forwards the bar's requests to the docking frame.
 */
#include "ui/docking/mini_dock_frame.h"

#include "ui/controls/tool_bar.h"
#include "ui/message_queue.h"
#include "ui/messages.h"
#include "ui/metrics.h"

namespace ui {

CMiniDockFrameWnd::CMiniDockFrameWnd() {
  MapMessage(WM_CLOSE, [this](WPARAM, LPARAM) {
    if (CWnd* bar = Bar()) bar->ShowWindow(SW_HIDE);
    ShowWindow(SW_HIDE);
    return 0;
  });
  MapMessage(WM_NCLBUTTONUP, [this](WPARAM hit, LPARAM) {
    return hit == HTCLOSE ? SendMessage(WM_CLOSE) : Default();
  });
}

LRESULT CMiniDockFrameWnd::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  // Until Create has set frame_, these messages take the ordinary CWnd path.
  if ((message == WM_COMMAND || message == WM_HELP || IsToolTipRequest(message, lparam)) &&
      frame_ != kNoWindow)
    return ui::SendMessage(frame_, message, wparam, lparam);
  return CWnd::WindowProc(message, wparam, lparam);
}

bool CMiniDockFrameWnd::Create(HWND owner, HWND frame, std::string_view title, POINT screen,
                               SIZE bar_size) {
  frame_ = frame;
  // The client area holds the bar: a dialog frame around it and the caption above.
  const std::int32_t frame_x = GetSystemMetrics(SM_CXDLGFRAME);
  const std::int32_t frame_y = GetSystemMetrics(SM_CYDLGFRAME);
  // With 3-pixel borders and a 20-pixel caption, a 100 by 30 bar gets a window of 106 by 56.
  const RECT rect{screen.x, screen.y, screen.x + bar_size.cx + 2 * frame_x,
                  screen.y + bar_size.cy + 2 * frame_y + GetSystemMetrics(SM_CYCAPTION)};
  return CreateEx({0, kMiniFrameClass, std::string(title), FrameStyle(), rect, owner, 0});
}

CWnd* CMiniDockFrameWnd::Bar() const {
  // The first child counts as the bar, so nothing else may be created ahead of it.
  const std::vector<HWND> children = GetChildren(m_hWnd);
  return children.empty() ? nullptr : FromHandle(children.front());
}

}  // namespace ui
