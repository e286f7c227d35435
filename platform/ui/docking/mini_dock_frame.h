// The floating window of a docking frame: a captioned popup owned by the frame's top-level
// window, holding one bar as its child. Closing it hides it with its bar; neither is destroyed,
// so the frame can show them again. Commands of its bar (a toolbar's buttons), its requests for
// tips and for help go on to the frame.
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

  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;

protected:
  virtual std::uint32_t FrameStyle() const { return WS_POPUP | WS_CAPTION | WS_SYSMENU; }

private:
  HWND frame_ = kNoWindow;
};

}  // namespace ui
