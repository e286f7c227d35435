// The list control of the subset dialogs: a list view that tells its parent of every click
// (message 0x69A, wParam 1 when an item was hit) and keeps the item last selected through it.
#pragma once

#include "ui/controls/list_view.h"

class CCustomList : public ui::CListCtrl {
public:
  static constexpr ui::UINT kClickMessage = 0x69A;

  CCustomList();

  int GetCurSel() const { return m_nCurSel; }
  // -1 clears the selection.
  bool SetCurSel(int index);
  bool SetItemState(int index, ui::UINT state, ui::UINT mask);

private:
  ui::LRESULT OnClick();

  ui::POINT m_ptClick{};
  int m_nCurSel = -1;
};
