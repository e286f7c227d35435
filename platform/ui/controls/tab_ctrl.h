// Tab controls: a row of tab texts and the selected one. Selecting by code is silent; a person's
// choice asks TCN_SELCHANGING first (a nonzero answer keeps the old tab), then TCN_SELCHANGE.
#pragma once

#include <string>
#include <string_view>

#include "ui/wnd.h"

namespace ui {

class CTabCtrl : public CWnd {
public:
  int InsertItem(int index, std::string_view text);  // answers the index, -1 on failure
  int GetItemCount() const;
  std::string GetItemText(int index) const;
  int GetCurSel() const;
  int SetCurSel(int index);  // answers the previous selection, -1 on failure
};

// A person's click on tab `index`.
bool SelectTab(HWND tab, int index);

}  // namespace ui
