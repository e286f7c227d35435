/*
 * Shows the value restrictions in a combo box and reports what the user does to the owning dialog
 * through Notify; the page changes no definition itself. FillValueTab loads the list, Update only
 * moves the selection, and UpdateButtons follows the selection. Entry 0 stands for no restriction,
 * so list positions are one higher than restriction indexes throughout.
 */
#include "dialogs/value_tab.h"

#include "dialogs/advanced_dialog.h"
#include "dialogs/dialogs_module.h"
#include "nodes/sets/adv_set_definition.h"
#include "nodes/sets/value_set_definition.h"
#include "ui/data_exchange.h"
#include "win/modal.h"

namespace {
enum : int {
  IDC_LABEL = 1163,
  IDC_VALUES = 1159,
  IDC_NEW = 1160,
  IDC_EDIT = 1161,
  IDC_REMOVE = 1162,
};
}  // namespace

DValueTab::DValueTab(DAdvanced* owner, CSettings* settings) : DAdvancedPage(owner, settings, IDD) {
  // New and Edit send the same notification; the first argument tells them apart, 1 for New and 0
  // for Edit.
  MapControl(ui::BN_CLICKED, IDC_NEW, [this] { Notify(DAdvanced::ADVN_GETVALUE, 1, 0); });
  MapControl(ui::CBN_SELCHANGE, IDC_VALUES, [this] { OnSelchangeValueCombo(); });
  MapControl(ui::BN_CLICKED, IDC_EDIT, [this] { Notify(DAdvanced::ADVN_GETVALUE, 0, 0); });
  MapControl(ui::BN_CLICKED, IDC_REMOVE, [this] { OnValueBtnRemove(); });
}

void DValueTab::DoDataExchange(ui::CDataExchange* exchange) {
  ui::DDX_Control(exchange, IDC_VALUES, m_ValueCombo);
}

void DValueTab::FillValueTab(CAdvSetDefinition* definition) {
  // Before the page's window exists there is no combo box to fill.
  if (!m_hWnd) return;
  m_ValueCombo.ResetContent();
  m_ValueCombo.AddString(DlgsString(IDS_NO_VALUE_RESTRICTION));
  for (const CValueSetDefinition* value : definition->GetValueRestrictions())
    m_ValueCombo.AddString(value->GetName());
  // Index 2 selects entry 3, and -1, no restriction, selects entry 0. Setting the selection in
  // code sends no CBN_SELCHANGE, so the buttons are updated explicitly.
  m_ValueCombo.SetCurSel(definition->GetCurValRestrict() + 1);
  UpdateButtons();
}

void DValueTab::Update(const CAdvSetDefinition& definition) {
  // An empty list means the page is not filled or was disabled, so there is nothing to select.
  if (m_hWnd && m_ValueCombo.GetCount() > 0)
    m_ValueCombo.SetCurSel(definition.GetCurValRestrict() + 1);
}

void DValueTab::UpdateButtons() {
  // Rules out both entry 0 and -1, which the combo box answers when nothing is selected.
  const bool chosen = m_ValueCombo.GetCurSel() > 0;
  EnableItem(IDC_EDIT, chosen);
  EnableItem(IDC_REMOVE, chosen);
}

void DValueTab::OnSelchangeValueCombo() {
  // Entry 0 is reported as -1, no restriction.
  Notify(DAdvanced::ADVN_VALUE, m_ValueCombo.GetCurSel() - 1, 0);
  UpdateButtons();
}

void DValueTab::OnValueBtnRemove() {
  const std::int32_t answer =
      win::MessageBox(m_hWnd, DlgsString(IDS_REMOVE_VALUE), DlgsString(IDS_APPLICATION_NAME),
                      win::MB_YESNO | win::MB_ICONEXCLAMATION);
  if (answer != win::IDYES) return;
  // The selection is turned back into a restriction index, entry 3 into 2. The buttons are worked
  // out afterwards, from whatever selection the notification leaves.
  Notify(DAdvanced::ADVN_DELETEVALUE, m_ValueCombo.GetCurSel() - 1, 0);
  UpdateButtons();
}

// Disabling also empties the list, which makes Update do nothing until FillValueTab runs again.
// Enabling an empty list leaves Edit and Remove as they were.
void DValueTab::SetEnabled(bool on) {
  for (int id : {IDC_LABEL, IDC_VALUES, IDC_NEW}) EnableItem(id, on);
  if (!on) {
    m_ValueCombo.ResetContent();
    for (int id : {IDC_EDIT, IDC_REMOVE}) EnableItem(id, false);
  } else if (m_ValueCombo.GetCount() > 0) {
    // "None" chosen leaves nothing to edit or remove.
    UpdateButtons();
  }
}
