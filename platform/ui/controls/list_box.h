// List boxes, combo boxes and check lists: items with texts, data and (check lists) check states,
// and one selected item. Changes by code are silent; a person's selection or check notifies.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ui/wnd.h"

namespace ui {

inline constexpr int LB_ERR = -1;
inline constexpr int CB_ERR = -1;

class CListBox : public CWnd {
public:
  int AddString(std::string_view text);
  // index -1: at the end.
  int InsertString(int index, std::string_view text);
  int DeleteString(int index);  // answers the count left, or LB_ERR
  void ResetContent();
  int GetCount() const;
  std::string GetText(int index) const;
  int SetItemData(int index, std::uintptr_t data);
  std::uintptr_t GetItemData(int index) const;
  int GetCurSel() const;
  // -1 clears the selection. A drop-down combo's edit shows the item selected (silently).
  int SetCurSel(int index);
  // The first item from after `start` (-1: from the top) whose text equals, without regard to
  // case; LB_ERR for none.
  int FindStringExact(int start, std::string_view text) const;
};

// Whether the window is a combo box with an edit above its list (CBS_DROPDOWN): its window text
// is the edit's, which a person types into (CBN_EDITCHANGE) or fills by selecting an item.
bool IsEditableCombo(HWND window);

class CComboBox : public CListBox {
public:
  std::string GetLBText(int index) const { return GetText(index); }
};

class CCheckListBox : public CListBox {
public:
  // Makes the list a check list (BS_CHECKBOX or BS_AUTOCHECKBOX).
  void SetCheckStyle(UINT style);
  void SetCheck(int index, int check);
  int GetCheck(int index) const;
};

}  // namespace ui
