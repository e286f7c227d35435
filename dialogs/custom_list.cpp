#include "dialogs/custom_list.h"

CCustomList::CCustomList() {
  MapMessage(ui::WM_LBUTTONDOWN, [this](ui::WPARAM, ui::LPARAM point) {
    const auto packed = static_cast<ui::WPARAM>(point);
    m_ptClick = {static_cast<std::int16_t>(ui::LOWORD(packed)),
                 static_cast<std::int16_t>(ui::HIWORD(packed))};
    return Default();  // the list view selects the row pressed
  });
  MapReflectedNotify(ui::NM_CLICK, [this](ui::NMHDR&) { return OnClick(); });
}

ui::LRESULT CCustomList::OnClick() {
  // Recorded before the parent hears of the click, which reads it.
  m_nCurSel = HitTest(m_ptClick);
  if (CWnd* parent = GetParent()) parent->SendMessage(kClickMessage, m_nCurSel >= 0 ? 1 : 0, 0);
  return 0;
}

bool CCustomList::SetCurSel(int index) {
  if (index >= 0) return SetItemState(index, ui::LVIS_SELECTED, ui::LVIS_SELECTED);
  // The list view reads index -1 as every item: clearing names none.
  m_nCurSel = -1;
  for (int item = GetNextItem(-1, ui::LVNI_SELECTED); item >= 0;
       item = GetNextItem(-1, ui::LVNI_SELECTED))
    CListCtrl::SetItemState(item, 0, ui::LVIS_SELECTED);
  return true;
}

bool CCustomList::SetItemState(int index, ui::UINT state, ui::UINT mask) {
  if (mask & ui::LVIS_SELECTED) {
    if (state & ui::LVIS_SELECTED)
      m_nCurSel = index;
    else if (index == m_nCurSel)
      m_nCurSel = -1;
  }
  return CListCtrl::SetItemState(index, state, mask);
}

bool CCustomList::DeleteAllItems() {
  m_nCurSel = -1;
  return CListCtrl::DeleteAllItems();
}
