#include "dialogs/rank_category_list.h"

#include "dialogs/dialogs_module.h"
#include "dialogs/resources.h"

DRankCategoryList::DRankCategoryList(ui::CListBox* list, int axis)
    : CDialog(IDD, list ? list->GetParent() : nullptr), m_pList(list), m_nAxis(axis) {
  dialogs::EnterResources();
}

DRankCategoryList::DRankCategoryList(ui::CWnd* parent) : CDialog(IDD, parent) {
  dialogs::EnterResources();
}

ui::BOOL DRankCategoryList::OnInitDialog() {
  CDialog::OnInitDialog();
  const bool row = m_nAxis == 1;
  SetWindowText(DlgsString(row ? IDS_RANK_ROW : IDS_RANK_COLUMN));
  SetDlgItemText(IDC_PROMPT, DlgsString(row ? IDS_RANK_SELECT_ROW : IDS_RANK_SELECT_COLUMN));
  m_lbCategories.SubclassDlgItem(IDC_CATEGORIES, this);
  if (!m_pList) return ui::TRUE;
  for (int i = 0; i < m_pList->GetCount(); ++i) {
    const int item = m_lbCategories.AddString(m_pList->GetText(i));
    m_lbCategories.SetItemData(item, m_pList->GetItemData(i));
  }
  m_nSelection = m_pList->GetCurSel();
  m_lbCategories.SetCurSel(m_nSelection);
  return ui::TRUE;
}

void DRankCategoryList::OnOK() {
  if (m_pList) m_pList->SetCurSel(m_lbCategories.GetCurSel());
  CDialog::OnOK();
}
