/*
 * Runs the search dialog on an advanced subset definition, either adding find restrictions one
 * after another or rewriting one chosen by index. The constructor settles which, and the mode it
 * sets steers what the controls first show, what the default button does and how a restriction is
 * stored. When adding, the definition is updated first and the owner is told next, and the dialog
 * is not ended here. When editing, the owner is not called and the dialog ends with IDOK.
 */
#include "dialogs/advanced_find.h"

#include "dialogs/dialogs_module.h"
#include "nodes/sets/adv_set_definition.h"
#include "nodes/sets/find_set_definition.h"

DAdvancedFind::DAdvancedFind(CSettings* settings, CFindRestrictionOwner* owner, ZVDSCube* cube,
                             CAdvSetDefinition* definition, ui::CWnd* parent, bool options_shown,
                             std::int32_t index)
    : DFindInCube(settings, cube, definition, parent, options_shown),
      m_pOwner(owner),
      m_pAdvanced(definition),
      m_nIndex(index) {
  if (definition && definition->GetType() == CSetDefinition::ADVANCED_SUBSET)
    m_nMode = EditedRestriction() ? kEdit : kNewRestriction;
}

CFindSetDefinition* DAdvancedFind::EditedRestriction() const {
  // An index of -1, or one past the end such as 2 among two restrictions, gives null, which
  // callers take to mean adding.
  if (!m_pAdvanced || m_nIndex < 0) return nullptr;
  const CAdvSetDefinition::CFindArray finds = m_pAdvanced->GetAllFindRestrictions();
  return static_cast<std::size_t>(m_nIndex) < finds.size() ? finds[m_nIndex] : nullptr;
}

void DAdvancedFind::CreateTabs() {
  ZVDSCategory* dimension = nullptr;
  if (const CFindSetDefinition* edited = EditedRestriction())
    dimension = OnlyDimension(*edited);
  else if (m_pAdvanced)
    dimension = m_pAdvanced->GetRootCatPtr();
  CreateCubeTab(dimension, false);
}

void DAdvancedFind::SetupButtons() { LabelButtons(kNewRestriction, DlgsString(IDS_SAVE_SUBSET)); }

void DAdvancedFind::ResetControlData() {
  m_cbFindText.ResetContent();
  if (m_pAdvanced)
    for (const CFindSetDefinition* find : m_pAdvanced->GetAllFindRestrictions())
      m_cbFindText.AddString(find->GetFindString());
  const CFindSetDefinition* edited = m_nMode == kEdit ? EditedRestriction() : nullptr;
  if (!edited) {
    m_cbPatterns.SetCurSel(kContains);
    return;
  }
  const CFindSetDefinition copy(*edited);
  SelectFindText(copy.GetFindString());
  LoadControls(copy);
}

void DAdvancedFind::DfltBtnClicked() {
  if (m_nMode == kNewRestriction) {
    SaveSubset();
  } else if (m_nMode == kEdit) {
    UpdateSetDefFromCtrls(m_pAdvanced);
    EndDialog(ui::IDOK);
  }
}

void DAdvancedFind::SaveSubset() {
  if (ui::CWnd* button = GetDlgItem(IDC_DEFAULT_BUTTON)) button->EnableWindow(false);
  // The owner expects the new restriction to be the definition's last already, so the controls are
  // written into it before the call.
  UpdateSetDefFromCtrls(m_pAdvanced);
  if (m_pOwner) m_pOwner->SaveSubset(m_pAdvanced);
}

void DAdvancedFind::AddFindRestriction(CSetDefinition*, std::uint32_t flags,
                                       const std::vector<ZVDSCategory*>& dimensions,
                                       const std::string& text, const std::string& title) {
  if (!m_pAdvanced) return;
  const CFindSetDefinition find(flags, dimensions, text, title, nullptr);
  if (m_nMode != kEdit) {
    m_pAdvanced->RestrictByFind(&find, -1);
    return;
  }
  // Editing replaces what the restriction searches; whether the subset uses it stays the
  // person's choice on the find page.
  const CFindSetDefinition* edited = EditedRestriction();
  // Asked before the replacement, while edited still stands for the old restriction. If that one
  // was unused, say at index 1, the new one is stored at 1 and RemoveFindRestriction(1) then
  // leaves it unused too.
  const bool used = edited && edited->IsUsedBy(m_pAdvanced);
  m_pAdvanced->RestrictByFind(&find, m_nIndex);
  if (!used) m_pAdvanced->RemoveFindRestriction(m_nIndex);
}
