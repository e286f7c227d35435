/*
 * Searches a cube for a sheet, or edits one of the sheet's find subsets. In search mode the
 * default button builds a temporary find from the fields, evaluates it and lists the results, and
 * saving then writes the same fields into m_pFind and passes it to the sheet. In edit mode the
 * button writes the fields into m_pFind and closes the dialog.
 */
#include "dialogs/find_subset.h"

#include "dialogs/dialogs_module.h"
#include "nodes/cube/zvds_category.h"
#include "nodes/cube/zvds_cube.h"
#include "nodes/sets/find_set_definition.h"
#include "nodes/sheet/sheet_manager.h"

DFindSubset::DFindSubset(CSettings* settings, CSheetManager* sheet, ZVDSCube* cube,
                         CFindSetDefinition* definition,
                         const std::vector<CFindSetDefinition*>& finds, ui::CWnd* parent,
                         bool options_shown)
    : DFindInCube(settings, cube, definition, parent, options_shown),
      m_pSheet(sheet),
      m_pFind(definition),
      m_finds(finds) {
  // The mode is settled here because SetupButtons and ResetControlData choose by it as the dialog
  // opens.
  if (definition && definition->GetType() == CSetDefinition::FIND_SUBSET &&
      !definition->GetFindString().empty())
    m_nMode = kEdit;
}

void DFindSubset::CreateTabs() {
  ZVDSCategory* dimension = nullptr;
  bool enabled = true;
  if (m_pFind) {
    dimension = OnlyDimension(*m_pFind);
    // Advanced subsets that use the find subset restrict their own dimension by it.
    enabled = !m_pFind->IsUsedByAny();
  }
  CreateCubeTab(dimension, enabled);
}

void DFindSubset::SetupButtons() { LabelButtons(kSearch, DlgsString(IDS_FIND_ALL)); }

void DFindSubset::ResetControlData() {
  const std::string edited = m_pFind ? m_pFind->GetFindString() : std::string();
  m_cbFindText.ResetContent();
  // While editing, only finds with the edited text are listed; a search offers the texts of all
  // the sheet's finds.
  for (const CFindSetDefinition* find : m_finds)
    if (m_nMode != kEdit || find->GetFindString() == edited)
      m_cbFindText.AddString(find->GetFindString());
  SelectFindText(edited);
  // Runs after the selection so that the edited find's own text is what stays in the edit.
  if (m_nMode == kEdit)
    LoadControls(*m_pFind);
  else
    m_cbPatterns.SetCurSel(kContains);
}

void DFindSubset::DfltBtnClicked() {
  if (m_nMode == kSearch) {
    OnFindAll();
  } else if (m_nMode == kEdit) {
    UpdateSetDefFromCtrls(m_pFind);
    EndDialog(ui::IDOK);
  }
}

void DFindSubset::SaveSubset() {
  // Stays disabled until a change in the fields runs SetDefaultBtnState again.
  if (ui::CWnd* button = GetDlgItem(IDC_DEFAULT_BUTTON)) button->EnableWindow(false);
  UpdateSetDefFromCtrls(m_pFind);
  if (m_pSheet && m_pFind) m_pSheet->SaveSubset(m_pFind);
}

void DFindSubset::AddFindRestriction(CSetDefinition* definition, std::uint32_t flags,
                                     const std::vector<ZVDSCategory*>& dimensions,
                                     const std::string& text, const std::string& title) {
  // A definition of another kind, or a null one, is left untouched.
  if (auto* find = dynamic_cast<CFindSetDefinition*>(definition))
    find->ApplyRestrictions(flags, dimensions, text, title);
}

void DFindSubset::OnFindAll() {
  // A local find keeps the search from changing m_pFind; only saving does that.
  CFindSetDefinition found;
  UpdateSetDefFromCtrls(&found);
  found.EvaluateSet(m_pCube);
  ShowResults(found);
}

void DFindSubset::ShowResults(CFindSetDefinition& found) {
  // The found list lies in the options' area, so a collapsed window has to grow before it can be
  // seen.
  SetWindowMaxSize();
  if (ui::CWnd* button = GetDlgItem(IDC_DEFAULT_BUTTON)) button->EnableWindow(false);
  SetDlgItemText(IDC_OPTIONS_BUTTON, DlgsString(IDS_SHOW_OPTIONS));
  ShowSearchOptions(false);
  ShowControl(IDC_SAVE_SUBSET, true);
  if (ui::CWnd* save = GetDlgItem(IDC_SAVE_SUBSET)) save->EnableWindow(true);
  m_lcFound.DeleteAllItems();
  if (found.ContainsResults()) {
    for (const CSetDefinition::CSetResult& result : found.GetSet()) {
      ZVDSCategory* category =
          m_pCube ? m_pCube->GetCategoryNodeFromID(result.category_id) : nullptr;
      // A result whose id the cube cannot resolve is left out of the list.
      if (!category) continue;
      const int item = m_lcFound.InsertItem(m_lcFound.GetItemCount(), result.title);
      m_lcFound.SetItemText(item, 1, category->GetExtendedCatTitle(BaseTypeNode::kCube));
    }
    ShowControl(IDC_NOT_FOUND, false);
    m_lcFound.ShowWindow(ui::SW_SHOW);
  } else {
    if (ui::CWnd* note = GetDlgItem(IDC_NOT_FOUND))
      note->MoveWindow(ScreenToClient(m_lcFound.GetWindowRect()));
    m_lcFound.ShowWindow(ui::SW_HIDE);
    ShowControl(IDC_NOT_FOUND, true);
  }
  // The options are hidden now, so the next click on the options button shows them again, after
  // asking about the listed results.
  m_bOptions = false;
}
