/*
 * Remembers where the left button went down and, when the list view reports a click, tests that
 * point to tell the parent whether an item was hit.
 */
#include "dialogs/custom_list.h"

CCustomList::CCustomList() {
  MapMessage(ui::WM_LBUTTONDOWN, [this](ui::WPARAM, ui::LPARAM point) {
    // Signed halves, so 0xFFFF becomes -1 and not 65535.
    m_ptClick = {static_cast<std::int16_t>(point & 0xFFFF),
                 static_cast<std::int16_t>((point >> 16) & 0xFFFF)};
    return Default();
  });
  MapReflectedNotify(ui::NM_CLICK, [this](ui::NMHDR&) { return OnClick(); });
}

ui::LRESULT CCustomList::OnClick() {
  const int hit = HitTest(m_ptClick);
  // Sent before m_nCurSel changes: during the parent's handler GetCurSel still gives the previous
  // item.
  if (CWnd* parent = GetParent()) parent->SendMessage(kClickMessage, hit >= 0 ? 1 : 0, 0);
  m_nCurSel = hit;
  return 0;
}

bool CCustomList::SetCurSel(int index) {
  if (index >= 0) return SetItemState(index, ui::LVIS_SELECTED, ui::LVIS_SELECTED);
  // The list view reads index -1 as every item: clearing names none.
  m_nCurSel = -1;
  // Each pass deselects the row it found, so the search can restart from the top until none is
  // left.
  for (int item = GetNextItem(-1, ui::LVNI_SELECTED); item >= 0;
       item = GetNextItem(-1, ui::LVNI_SELECTED))
    CListCtrl::SetItemState(item, 0, ui::LVIS_SELECTED);
  return true;
}

bool CCustomList::SetItemState(int index, ui::UINT state, ui::UINT mask) {
  if ((mask & ui::LVIS_SELECTED) && (state & ui::LVIS_SELECTED)) m_nCurSel = index;
  return CListCtrl::SetItemState(index, state, mask);
}
