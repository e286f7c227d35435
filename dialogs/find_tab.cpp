/*
 * Lists the find subsets that search the advanced subset's dimension and reports changes to the
 * dialog through Notify. FillFindTab records each entry's check in m_Checks, and
 * OnChkchangeFindDef compares the list with that record to find the entry that changed.
 */
#include "dialogs/find_tab.h"

#include "dialogs/advanced_dialog.h"
#include "nodes/sets/adv_set_definition.h"
#include "nodes/sets/find_set_definition.h"
#include "ui/data_exchange.h"

namespace {
enum : int { IDC_LABEL = 1158, IDC_FINDS = 1155, IDC_NEW = 1156, IDC_EDIT = 1157 };
}  // namespace

DFindTab::DFindTab(DAdvanced* owner, CSettings* settings) : DAdvancedPage(owner, settings, IDD) {
  // A check change, not a selection change, is what uses or drops a find subset: the Space key
  // toggles an entry without selecting another.
  MapControl(ui::CLBN_CHKCHANGE, IDC_FINDS, [this] { OnChkchangeFindDef(); });
  MapControl(ui::LBN_SELCHANGE, IDC_FINDS, [this] { UpdateButtons(); });
  MapControl(ui::LBN_DBLCLK, IDC_FINDS, [this] { OnFindBtnEdit(); });
  // An entry of -1 stands for a new find; OnFindBtnEdit sends the selected entry's index instead.
  MapControl(ui::BN_CLICKED, IDC_NEW, [this] { Notify(DAdvanced::ADVN_GETFIND, -1, 0); });
  MapControl(ui::BN_CLICKED, IDC_EDIT, [this] { OnFindBtnEdit(); });
}

void DFindTab::DoDataExchange(ui::CDataExchange* exchange) {
  ui::DDX_Control(exchange, IDC_FINDS, m_FindList);
}

ui::BOOL DFindTab::OnInitDialog() {
  DAdvancedPage::OnInitDialog();
  m_FindList.SetCheckStyle(ui::BS_AUTOCHECKBOX);
  Notify(DAdvanced::ADVN_ISENABLED, 0, 0);
  return ui::TRUE;
}

void DFindTab::FillFindTab(CAdvSetDefinition* definition) {
  if (!m_hWnd) return;
  m_FindList.ResetContent();
  m_Checks.clear();
  for (const CFindSetDefinition* find : definition->GetAllFindRestrictions()) {
    // Skipped finds take no entry, so indexes count only those listed: if the second of three is
    // skipped, the third is entry 1.
    if (!find->UsesDimension(definition->GetRootCatPtr())) continue;
    const int entry = m_FindList.AddString(find->GetUserAlias());
    m_Checks.push_back(find->IsUsedBy(definition) ? ui::BST_CHECKED : ui::BST_UNCHECKED);
    m_FindList.SetCheck(entry, m_Checks.back());
  }
  UpdateButtons();
}

void DFindTab::OnChkchangeFindDef() {
  for (int entry = 0; entry < static_cast<int>(m_Checks.size()); ++entry) {
    const int check = m_FindList.GetCheck(entry);
    if (check == m_Checks[static_cast<std::size_t>(entry)]) continue;
    // Recorded before Notify, and the loop ends after it, so the dialog may refill the list during
    // the call. With {1, 0, 0} recorded and {1, 0, 1} in the list, entry 2 is reported as checked.
    m_Checks[static_cast<std::size_t>(entry)] = check;
    Notify(DAdvanced::ADVN_FIND, check == ui::BST_CHECKED ? 1 : 0, entry);
    return;
  }
}

void DFindTab::OnFindBtnEdit() {
  // A double-click with nothing selected is ignored.
  if (const int entry = m_FindList.GetCurSel(); entry >= 0)
    Notify(DAdvanced::ADVN_GETFIND, entry, 0);
}

void DFindTab::UpdateButtons() { EnableItem(IDC_EDIT, m_FindList.GetCurSel() >= 0); }

void DFindTab::SetEnabled(bool on) {
  for (int id : {IDC_LABEL, IDC_FINDS, IDC_NEW, IDC_EDIT}) EnableItem(id, on);
  if (!on) {
    m_FindList.ResetContent();
    // The record is emptied together with the list, since its size decides which entries are read.
    m_Checks.clear();
  }
}
