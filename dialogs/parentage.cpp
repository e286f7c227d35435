#include "dialogs/parentage.h"

#include "dialogs/dialogs_module.h"
#include "nodes/cube/zvds_category.h"
#include "nodes/sets/set_definition.h"
#include "nodes/sheet/sheet_manager.h"
#include "ui/data_exchange.h"

namespace {

// The category's first child, its children fetched first; null when it has none.
ZVDSCategory* FirstChild(ZVDSCategory* category) {
  if (!category) return nullptr;
  category->ExpandAllChildren();
  NodeArray children;
  category->CountChildren(BaseTypeNode::kCategory, &children);
  return children.empty() ? nullptr : dynamic_cast<ZVDSCategory*>(children.front());
}

// A new definition, or a parentage subset that was never given a choice or a title.
bool CreatesSubsets(const CSetDefinition* definition) {
  if (!definition) return false;
  if (definition->GetType() == CSetDefinition::NO_SUBSET_TYPE) return true;
  return definition->GetType() == CSetDefinition::PARENTAGE_SUBSET &&
         definition->NoRestrictions() && definition->GetTitle().empty();
}

}  // namespace

DParentage::DParentage(CSettings* settings, CSheetManager* sheet, CSetDefinition* definition,
                       ui::CWnd* parent)
    : HelpDialog(settings, IDD, parent),
      m_pSheet(sheet),
      m_pDefinition(definition),
      m_nBtnID(CreatesSubsets(definition) ? IDC_SAVE_SUBSET : ui::IDOK) {
  for (int id : {IDC_NEXT_LEVEL, IDC_NEXT_TWO_LEVELS, IDC_LOWEST_LEVEL})
    MapControl(ui::BN_CLICKED, id, [this] { OnParentageRadio(); });
  MapControl(ui::BN_CLICKED, IDC_SAVE_SUBSET, [this] { OnParentageSave(); });
  MapControl(ui::BN_CLICKED, IDC_CLOSE, [this] { EndDialog(ui::IDCANCEL); });
}

void DParentage::DoDataExchange(ui::CDataExchange* exchange) {
  ui::DDX_Radio(exchange, IDC_NEXT_LEVEL, m_nChoice);
}

void DParentage::EnableControl(int id, bool enable) {
  if (ui::CWnd* control = GetDlgItem(id)) control->EnableWindow(enable);
}

ui::BOOL DParentage::OnInitDialog() {
  ZVDSCategory* root = m_pDefinition ? m_pDefinition->GetRootCatPtr() : nullptr;
  const std::size_t levels = m_pDefinition ? m_pDefinition->GetLevelCats().size() : 0;
  SetDlgItemText(IDC_CATEGORY, root ? root->GetTitle() : std::string());
  m_pFirstChild = FirstChild(root);
  m_nChoice = kNextLevel;
  if (m_pFirstChild) {
    if (levels == 2)
      m_nChoice = kNextTwoLevels;
    else if (levels == 0 && !m_pDefinition->GetTitle().empty())
      m_nChoice = kLowestLevel;
    m_pFirstGrandChild = FirstChild(m_pFirstChild);
    if (!m_pFirstGrandChild) EnableControl(IDC_NEXT_TWO_LEVELS, false);
  } else {
    for (int id : {IDC_NEXT_LEVEL, IDC_NEXT_TWO_LEVELS, IDC_LOWEST_LEVEL}) EnableControl(id, false);
  }
  const int shown = Creates() ? IDC_SAVE_SUBSET : ui::IDOK;
  const int hidden = Creates() ? ui::IDOK : IDC_SAVE_SUBSET;
  GetDlgItem(hidden)->ShowWindow(ui::SW_HIDE);
  ui::CWnd* button = GetDlgItem(shown);
  button->ShowWindow(ui::SW_SHOW);
  // Editing, OK waits for the user to touch the choice. A root without children has no subset to
  // make: saving would store one without levels under a "next level" alias.
  button->EnableWindow(Creates() && m_pFirstChild);
  button->ModifyStyle(ui::BS_TYPEMASK, ui::BS_DEFPUSHBUTTON);
  return HelpDialog::OnInitDialog();
}

void DParentage::OnParentageRadio() {
  UpdateData(true);
  EnableControl(m_nBtnID, true);
}

void DParentage::BuildDefinition() {
  const ZVDSCategory* root = m_pDefinition->GetRootCatPtr();
  const std::string name = root ? root->GetTitle() : std::string();
  m_pDefinition->SetType(CSetDefinition::PARENTAGE_SUBSET);
  DLGS_STRING_ID text = IDS_LOWEST_LEVEL_CHILDREN;
  if (m_nChoice == kNextLevel || m_nChoice == kNextTwoLevels) {
    if (m_pFirstChild) m_pDefinition->AddLevel(m_pFirstChild);
    text = IDS_NEXT_LEVEL_CHILDREN;
  }
  if (m_nChoice == kNextTwoLevels) {
    if (m_pFirstGrandChild) m_pDefinition->AddLevel(m_pFirstGrandChild);
    text = IDS_NEXT_TWO_LEVELS_CHILDREN;
  }
  m_pDefinition->SetUserAlias(FormatDlgsString(text, {name}));
}

void DParentage::OnOK() {
  if (!m_pDefinition || !UpdateData(true)) return;
  m_pDefinition->ResetRestrictions();
  BuildDefinition();
  EndDialog(ui::IDOK);
}

void DParentage::OnParentageSave() {
  if (!m_pDefinition || !UpdateData(true)) return;
  BuildDefinition();
  if (m_pSheet) m_pSheet->SaveSubset(m_pDefinition);
  // The next save starts without levels.
  m_pDefinition->ResetLevelRestrict();
  EnableControl(IDC_SAVE_SUBSET, false);
}
