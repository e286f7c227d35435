// Spin buttons (up-down controls): a range and a position, and a buddy edit that shows the
// position. Setting the position by code writes the buddy's text, which then notifies as any text
// set by code does.
#pragma once

#include <cstdint>

#include "ui/wnd.h"

namespace ui {

class CSpinButtonCtrl : public CWnd {
public:
  void SetRange32(std::int32_t lower, std::int32_t upper);
  void GetRange32(std::int32_t& lower, std::int32_t& upper) const;
  // Clamped to the range; answers the previous position.
  std::int32_t SetPos32(std::int32_t position);
  std::int32_t GetPos32() const;
  CWnd* SetBuddy(CWnd* buddy);  // answers the previous buddy
  CWnd* GetBuddy() const;
};

// SetPos32 of any spin button's window.
std::int32_t SetSpinPosition(HWND spin, std::int32_t position);

}  // namespace ui
