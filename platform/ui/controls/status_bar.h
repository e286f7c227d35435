// The status bar: panes, each with its indicator id, style, width and text. A pane with
// SBPS_STRETCH takes the room the others leave.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ui/wnd.h"

namespace ui {

inline constexpr UINT SBPS_STRETCH = 0x08000000;
inline constexpr int AFX_IDW_STATUS_BAR = 0xE801;

class CStatusBar : public CWnd {
public:
  // A bar along the bottom of the parent's client area.
  bool Create(CWnd* parent, int id = AFX_IDW_STATUS_BAR);
  // One pane an indicator, with empty text.
  bool SetIndicators(const std::vector<UINT>& ids);
  bool SetPaneInfo(int index, UINT id, UINT style, std::int32_t width);
  bool GetPaneInfo(int index, UINT& id, UINT& style, std::int32_t& width) const;
  bool SetPaneText(int index, std::string_view text);
  std::string GetPaneText(int index) const;
  int CommandToIndex(UINT id) const;  // -1 for none
};

}  // namespace ui
