// Toolbars: a row of command buttons and separators, each button with its enabled, checked and
// hidden states. A person's press sends the button's command to the toolbar's parent.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ui/wnd.h"

namespace ui {

// A person rests the mouse on a button: the toolbar asks its parent for the button's tip with
// WM_NOTIFY TTN_NEEDTEXT, idFrom the button's command id; the parent fills in the text and
// answers nonzero.
inline constexpr UINT TTN_NEEDTEXT = static_cast<UINT>(-520);
struct NMTTDISPINFO {
  NMHDR hdr;
  std::string* text = nullptr;
};

// Whether a WM_NOTIFY is a toolbar's tip request.
bool IsToolTipRequest(UINT message, LPARAM lparam);

class CToolBar : public CWnd {
public:
  // A bar along the top of the parent's client area.
  bool Create(CWnd* parent, std::string_view title, int id);
  // The buttons of the toolbar resource of that id (docs/ui-resources.md).
  bool LoadToolBar(int id);
  // One button a command id, 0 for a separator; every button enabled.
  bool SetButtons(const std::vector<UINT>& ids);
  int GetCount() const;
  UINT GetItemID(int index) const;    // 0 for a separator or no button
  int CommandToIndex(UINT id) const;  // -1 for none

  bool EnableButton(UINT id, bool enable = true);
  bool CheckButton(UINT id, bool check = true);
  bool HideButton(UINT id, bool hide = true);
  bool IsButtonEnabled(UINT id) const;
  bool IsButtonChecked(UINT id) const;
  bool IsButtonHidden(UINT id) const;
};

// A person's press of the toolbar's button: WM_COMMAND with the id goes to the toolbar's parent.
// False for a button that is not there, hidden or disabled, or a toolbar a person cannot reach.
bool PressToolBarButton(HWND toolbar, UINT id);

// The button's place in the toolbar's client area: buttons and separators lie side by side from
// the corner along the bar's longer side (a bar docked at the left or right is a column), a
// hidden button taking no room. Empty for no button of that command id.
RECT ToolBarButtonRect(HWND toolbar, UINT id);
// The command id of the button at the toolbar's client point; 0 for a separator or no button.
UINT ToolBarButtonAt(HWND toolbar, POINT client);

// The tip of the toolbar's button: its parent's answer to TTN_NEEDTEXT, or, from a parent that
// does not answer, the tip of the command's string in the process's string tables.
std::string ToolBarButtonTip(HWND toolbar, UINT id);
// A command's string is its status-bar prompt, then a newline and its tip; empty without one.
std::string ToolTipOfCommandString(std::string_view text);

}  // namespace ui
