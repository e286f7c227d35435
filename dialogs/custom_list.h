// The list control that tells its parent of every click with the message 0x69A (wParam 1 when
// the click hit an item, else 0), and keeps the item last selected through it.
#pragma once

#include "ui/controls/list_view.h"

class CCustomList : public ui::CListCtrl {
public:
  static constexpr ui::UINT kClickMessage = 0x69A;

  CCustomList();

  // The item last selected by a click or by code; -1 for none, also once the rows are cleared.
  int GetCurSel() const { return m_nCurSel; }
  // -1 clears the selection.
  bool SetCurSel(int index);
  bool SetItemState(int index, ui::UINT state, ui::UINT mask);
  bool DeleteAllItems();

private:
  ui::LRESULT OnClick();

  ui::POINT m_ptClick{};
  int m_nCurSel = -1;
};
