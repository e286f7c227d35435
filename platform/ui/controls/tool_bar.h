// Toolbars: a row of command buttons and separators, each button with its enabled, checked and
// hidden states. A person's press sends the button's command to the toolbar's parent.
#pragma once

#include <vector>

#include "ui/wnd.h"

namespace ui {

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

}  // namespace ui
