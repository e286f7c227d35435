// The floating window of a docking frame: a captioned popup owned by the frame's top-level
// window, holding one bar as its child. Closing it (a click on the close box of its caption, which
// the docking draws itself) hides it with its bar; neither is destroyed, so the frame can show
// them again. The mouse on its caption moves the bar (see CDockFrameWnd::BeginBarDrag). Commands
// of its bar (a toolbar's buttons), its requests for tips and for help go on to the frame.
#pragma once

#include <string_view>

#include "ui/wnd.h"

namespace ui {

inline constexpr const char* kMiniFrameClass = "AfxMiniFrame";
inline constexpr std::uint32_t WS_SYSMENU = 0x00080000;

class CMiniDockFrameWnd : public CWnd {
public:
  CMiniDockFrameWnd();

  // At the screen point, sized to hold `bar_size` as its client area, hidden.
  bool Create(HWND owner, HWND frame, std::string_view title, POINT screen, SIZE bar_size);
  // The bar it holds; null when empty.
  CWnd* Bar() const;
  // The docking frame whose bar it holds.
  HWND Frame() const { return frame_; }

  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;

protected:
  virtual std::uint32_t FrameStyle() const { return WS_POPUP | WS_CAPTION | WS_SYSMENU; }

private:
  HWND frame_ = kNoWindow;
};

}  // namespace ui
