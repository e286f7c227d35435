/*
 * Runs the dialog that builds an advanced subset from a dimension, a path, levels and restrictions
 * by parent, find subset or value. A change is made on a copy of the working definition, which is
 * then pushed on m_History, so Undo can drop it; m_ListChanges holds what a dropped copy alone
 * cannot bring back. The three tab pages report through ADVN_ codes, which Dispatch hands to the
 * handlers. After a push the handlers refresh the controls from the working definition. The
 * caller's definition is assigned when the user accepts or saves.
 */
#include "dialogs/advanced_dialog.h"

#include <algorithm>

#include "dialogs/advanced_find.h"
#include "dialogs/dialogs_module.h"
#include "dialogs/find_tab.h"
#include "dialogs/parent_tab.h"
#include "dialogs/restrict_value_dialog.h"
#include "dialogs/subset_images.h"
#include "dialogs/value_tab.h"
#include "nodes/cube/zvds_category.h"
#include "nodes/cube/zvds_cube.h"
#include "nodes/sets/adv_set_definition.h"
#include "nodes/sets/find_set_definition.h"
#include "nodes/sets/value_set_definition.h"
#include "nodes/sheet/sheet_manager.h"
#include "ole/handle_table.h"
#include "ole/ole_exception.h"
#include "ui/data_exchange.h"
#include "win/modal.h"

namespace {

enum : int {
  IDC_DEFAULT = 1030,
  IDC_PAGE_FRAME = 1022,
  IDC_NAME = 1130,
  IDC_DIMENSION = 1132,
  IDC_DIMENSION_LABEL = 1135,
  IDC_LEVELS = 1137,
  IDC_PATHS = 1138,
  IDC_TABS = 1141,
  IDC_RESTRICTIONS = 1142,
  IDC_REMOVE = 1143,
  IDC_UNDO = 1144,
  IDC_RESTRICTIONS_LABEL = 1145,
  IDC_CLOSE = 1147,
};

dialogs::SubsetImage ImageOfRestriction(CSetDefinition::SUBSET_RESTRICTION_TYPE kind) {
  switch (kind) {
    case CSetDefinition::INCLUDE_RESTRICTION: return dialogs::SubsetImage::kIncluded;
    case CSetDefinition::EXCLUDE_RESTRICTION: return dialogs::SubsetImage::kExcluded;
    case CSetDefinition::FIND_RESTRICTION: return dialogs::SubsetImage::kFindRestriction;
    case CSetDefinition::VALUE_RESTRICTION: break;
  }
  // VALUE_RESTRICTION arrives here through its break, and so would a kind the switch does not
  // list.
  return dialogs::SubsetImage::kValueRestriction;
}

// Gives null for an index outside the list: with three entries, 2 gives the last one, while 3 and
// -1 give null.
template <class T>
T* At(const std::vector<T*>& list, std::int32_t index) {
  return index >= 0 && static_cast<std::size_t>(index) < list.size() ? list[index] : nullptr;
}

}  // namespace

DAdvanced::DAdvanced(CSettings* settings, CSheetManager* sheet, ZVDSCube* cube,
                     CAdvSetDefinition* definition, ui::CWnd* parent)
    : HelpDialog(settings, IDD, parent), m_pSheet(sheet), m_pCube(cube), m_pDefinition(definition) {
  // The first history entry is the starting point. Undo never drops it, so there is a working
  // definition from here on.
  Push(std::make_unique<CAdvSetDefinition>(*definition));
  // The type is set on the copy; the caller's definition keeps its own, which OnInitDialog reads
  // to tell a new subset from an existing one.
  Working().SetType(CSetDefinition::ADVANCED_SUBSET);
  dialogs::CreateSubsetImages(m_Images);
  MapControl(ui::BN_CLICKED, IDC_DEFAULT, [this] { OnAdvancedDfltBtn(); });
  MapControl(ui::CBN_SELCHANGE, IDC_DIMENSION, [this] { OnSelchangeDimension(); });
  MapControl(ui::CBN_SELCHANGE, IDC_PATHS, [this] { OnSelchangePath(); });
  // A check change, not a selection change, is what changes the levels: the Space key toggles
  // an entry without selecting another.
  MapControl(ui::CLBN_CHKCHANGE, IDC_LEVELS, [this] { OnSelchangeLevel(); });
  MapControl(ui::BN_CLICKED, IDC_REMOVE, [this] { OnAdvancedBtnRemove(); });
  MapControl(ui::BN_CLICKED, IDC_CLOSE, [this] { OnAdvancedBtnClose(); });
  MapControl(ui::BN_CLICKED, IDC_UNDO, [this] { OnAdvancedBtnUndo(); });
  MapNotify(ui::TCN_SELCHANGE, IDC_TABS, [this](ui::NMHDR&) {
    OnTabSelChange();
    return ui::LRESULT{0};
  });
  // The codes from ADVN_LISTCLICK to ADVN_UPDATEPARENTSEL must stay consecutive for this loop.
  // Each handler captures its own code by value.
  for (std::int32_t code = ADVN_LISTCLICK; code <= ADVN_UPDATEPARENTSEL; ++code) {
    MapMessage(static_cast<ui::UINT>(code), [this, code](ui::WPARAM a, ui::LPARAM b) {
      // As a message, a reset lets its first argument choose between the current page and all
      // pages; through Dispatch the same code refreshes just the current one.
      if (code == ADVN_RESETPAGES)
        ResetTabPages(a != 0);
      else
        Notify(code, static_cast<std::int32_t>(a), static_cast<std::int32_t>(b));
      return ui::LRESULT{0};
    });
  }
}

DAdvanced::~DAdvanced() = default;

void DAdvanced::DoDataExchange(ui::CDataExchange* exchange) {
  ui::DDX_Control(exchange, IDC_LEVELS, m_LevelList);
  ui::DDX_Control(exchange, IDC_RESTRICTIONS, m_RestrictList);
  ui::DDX_Control(exchange, IDC_PATHS, m_PathCombo);
  ui::DDX_Control(exchange, IDC_DIMENSION, m_DimensionCombo);
  ui::DDX_Control(exchange, IDC_TABS, m_Tab);
}

// Handlers change this copy and push it, which leaves the step before as it was. A value or find
// restriction edited in place is shared with earlier steps, so such edits go through PushChanged.
std::unique_ptr<CAdvSetDefinition> DAdvanced::WorkingCopy() const {
  return std::make_unique<CAdvSetDefinition>(Working());
}

void DAdvanced::Push(std::unique_ptr<CAdvSetDefinition> definition) {
  m_History.push_back(std::move(definition));
}

void DAdvanced::PushWithoutValue(std::int32_t n) {
  auto copy = WorkingCopy();
  CListChange change;
  // The removed restriction is kept in the record, so that PopStep can put it back.
  change.removed = copy->RemoveValueRestriction(n);
  PushChanged(std::move(copy), std::move(change));
}

void DAdvanced::PushChanged(std::unique_ptr<CAdvSetDefinition> copy, CListChange change) {
  Push(std::move(copy));
  // The step itself is pushed in any case. A record is kept just for a step that removed, added or
  // edited a list restriction; a negative added_value means none was added.
  if (!change.removed.value && change.added_value < 0 && !change.edited.restriction) return;
  // The record carries the index of the definition just pushed: with three in the history, 2.
  // PopStep matches it against the top of the history.
  change.step = m_History.size() - 1;
  m_ListChanges.push_back(std::move(change));
}

void DAdvanced::PopStep() {
  // The top step has no record, so dropping its copy is the whole undo.
  if (m_ListChanges.empty() || m_ListChanges.back().step != m_History.size() - 1) {
    m_History.pop_back();
    return;
  }
  CListChange change = std::move(m_ListChanges.back());
  m_ListChanges.pop_back();
  // An added value restriction is chosen by the step dropped alone: taken out through it.
  if (change.added_value >= 0) m_History.back()->RemoveValueRestriction(change.added_value);
  m_History.pop_back();
  // This must follow the pop_back: the removed or edited restriction is restored through the
  // definition of the step before, which is now the working one.
  if (change.removed.value) Working().RestoreValueRestriction(std::move(change.removed));
  if (CSetDefinition* edited = change.edited.restriction) {
    Working().RestoreEditedRestriction(change.edited);
    ShowEditedInSheet(edited, edited->GetTitle());
  }
}

void DAdvanced::ShowEditedInSheet(CSetDefinition* restriction, const std::string& title) {
  // A find subset can be shown in the sheet itself and be used by other advanced sets, so both are
  // updated. Another kind of restriction redraws the sheet in edit mode alone.
  if (auto* find = dynamic_cast<CFindSetDefinition*>(restriction)) {
    if (m_pSheet->UpdateSetsInSheet(title, find, m_pCube))
      m_pSheet->UpDate(m_pCube, nullptr, false);
    m_pSheet->UpdateAdvSetsWhichUse(find, m_pCube);
  } else if (m_bEditMode) {
    m_pSheet->UpDate(m_pCube, nullptr, false);
  }
}

ZVDSCategory* DAdvanced::SelectedData(const ui::CComboBox& combo) const {
  const int entry = combo.GetCurSel();
  // The item data is the category pointer stored when the combo was filled. With nothing selected
  // the result is null, which callers must expect.
  return entry < 0 ? nullptr : reinterpret_cast<ZVDSCategory*>(combo.GetItemData(entry));
}

std::array<DAdvancedPage*, 3> DAdvanced::Pages() const {
  // The order must match the tabs that CreatePages inserts, since the tab index picks the page.
  // The pointers are null until CreatePages has run.
  return {m_pParentTab.get(), m_pFindTab.get(), m_pValueTab.get()};
}

DAdvancedPage* DAdvanced::SelectedPage() const {
  const int selected = m_Tab.GetCurSel();
  return selected >= 0 && selected < 3 ? Pages()[static_cast<std::size_t>(selected)] : nullptr;
}

// Opening

ui::BOOL DAdvanced::OnInitDialog() {
  // Edit mode means that the caller's definition already holds something. One with no type, or an
  // advanced one with no restrictions, is treated as new, so the default button saves and the
  // dialog stays open.
  m_bEditMode = !(m_pDefinition->GetType() == CSetDefinition::NO_SUBSET_TYPE ||
                  (m_pDefinition->GetType() == CSetDefinition::ADVANCED_SUBSET &&
                   m_pDefinition->NoRestrictions()));
  SetDlgItemText(IDC_DEFAULT, DlgsString(m_bEditMode ? IDS_ADVANCED_OK : IDS_SAVE_ADVANCED_SUBSET));
  if (m_bEditMode) SetDlgItemText(IDC_CLOSE, DlgsString(IDS_CANCEL));
  HelpDialog::OnInitDialog();
  m_LevelList.SetCheckStyle(ui::BS_AUTOCHECKBOX);
  m_RestrictList.SetImageList(&m_Images, ui::LVSIL_SMALL);
  CreatePages();
  FillDimensionCombo();
  if (!HasDimension()) {
    ShowWithoutDimensions();
    return ui::TRUE;
  }
  FillPathCombo();
  FillLevelList();
  ResetControls();
  // ResetControls has refreshed just the current page; this fills all three.
  ResetTabPages(false);
  return ui::TRUE;
}

void DAdvanced::CreatePages() {
  m_Tab.InsertItem(0, "Parent");
  m_Tab.InsertItem(1, "Find");
  m_Tab.InsertItem(2, "Value");
  m_Tab.SetCurSel(0);
  // The frame control marks where the pages go. Its rectangle is in screen coordinates and has to
  // be turned into the dialog's own.
  const ui::RECT frame = ScreenToClient(GetDlgItem(IDC_PAGE_FRAME)->GetWindowRect());
  m_pParentTab = std::make_unique<DParentTab>(this, m_pSettings);
  m_pFindTab = std::make_unique<DFindTab>(this, m_pSettings);
  m_pValueTab = std::make_unique<DValueTab>(this, m_pSettings);
  for (DAdvancedPage* page : Pages()) {
    page->Create(frame);
    page->MoveWindow(frame);
  }
  // The level list is still empty at this point, so this disables the Parent page.
  OnIsEnabled();
  m_pParentTab->ShowWindow(ui::SW_SHOW);
}

// A cube of measures alone offers no dimension to take members from: nothing can be chosen or
// saved.
void DAdvanced::ShowWithoutDimensions() {
  for (int id :
       {IDC_NAME, IDC_DIMENSION, IDC_DIMENSION_LABEL, IDC_PATHS, IDC_LEVELS, IDC_TABS, IDC_DEFAULT})
    GetDlgItem(id)->EnableWindow(false);
  SetState(false);
  // SetState reaches the current page alone, so the other pages are disabled here.
  for (DAdvancedPage* page : Pages()) page->SetEnabled(false);
}

void DAdvanced::FillDimensionCombo() {
  m_DimensionCombo.ResetContent();
  NodeArray roots;
  m_pCube->CountChildren(BaseTypeNode::kCategory, &roots);
  for (BaseTypeNode* node : roots) {
    auto* root = static_cast<ZVDSCategory*>(node);
    // Measures offer no members for a subset. If the cube has nothing else, the combo stays empty
    // and SelectedData gives null.
    if (root->IsMeasure(false)) continue;
    const int entry = m_DimensionCombo.AddString(root->GetTitle());
    m_DimensionCombo.SetItemData(entry, reinterpret_cast<std::uintptr_t>(root));
  }
  m_DimensionCombo.SetCurSel(0);
}

void DAdvanced::FillPathCombo() {
  m_PathCombo.ResetContent();
  ZVDSCategory* dimension = SelectedData(m_DimensionCombo);
  if (!dimension) return;
  NodeArray children;
  dimension->CountChildren(BaseTypeNode::kCategory, &children);
  // Each non-rollup child is a path of its own, while all the other children share one primary
  // entry that stands for the dimension itself. Rollup children A and B with a non-rollup C give
  // two entries: the primary path and C.
  bool primary = false;
  for (BaseTypeNode* node : children) {
    auto* child = static_cast<ZVDSCategory*>(node);
    if (child->IsNonRollup()) {
      const int entry = m_PathCombo.AddString(child->GetTitle());
      m_PathCombo.SetItemData(entry, reinterpret_cast<std::uintptr_t>(child));
    } else if (!primary) {
      primary = true;
      const int entry = m_PathCombo.AddString(DlgsString(IDS_PRIMARY_PATH));
      m_PathCombo.SetItemData(entry, reinterpret_cast<std::uintptr_t>(dimension));
    }
  }
  m_PathCombo.SetCurSel(0);
}

void DAdvanced::FillLevelList() {
  m_LevelList.ResetContent();
  if (ZVDSCategory* path = GetDrillRoot()) {
    NodeArray levels;
    // Levels are listed only when GetLevels returns 0; otherwise the list stays empty.
    if (path->GetLevels(levels) == 0) {
      for (BaseTypeNode* node : levels) {
        auto* level = static_cast<ZVDSCategory*>(node);
        const int entry = m_LevelList.AddString(level->GetLevelLabel());
        m_LevelList.SetItemData(entry, reinterpret_cast<std::uintptr_t>(level));
      }
    }
  }
  // No level is checked in a freshly filled list, so this turns off any state the caller set
  // before. ResetControls turns it on again, through ResetTabPages, when the definition has
  // levels.
  SetState(false);
}

// States of the controls

void DAdvanced::SetState(bool on) {
  // Turning the state off also empties the restriction list; its rows come back through
  // ResetRestrictionList.
  if (!on) m_RestrictList.DeleteAllItems();
  for (int id : {IDC_RESTRICTIONS_LABEL, IDC_RESTRICTIONS, IDC_DEFAULT})
    GetDlgItem(id)->EnableWindow(on && HasDimension());
  if (!on) GetDlgItem(IDC_REMOVE)->EnableWindow(false);
  // Undo does not depend on the state asked for: it needs a step above the starting point.
  GetDlgItem(IDC_UNDO)->EnableWindow(m_History.size() > 1);
  if (m_RestrictList.GetCurSel() >= 0) GetDlgItem(IDC_REMOVE)->EnableWindow(on);
  SetTabState(on);
}

void DAdvanced::SetTabState(bool on) {
  if (DAdvancedPage* page = SelectedPage()) page->SetEnabled(on);
}

void DAdvanced::EnableRestrictions() {
  if (GetDlgItem(IDC_RESTRICTIONS_LABEL)->IsWindowEnabled()) return;
  GetDlgItem(IDC_RESTRICTIONS_LABEL)->EnableWindow(true);
  GetDlgItem(IDC_RESTRICTIONS)->EnableWindow(true);
}

void DAdvanced::OnIsEnabled() {
  bool on = false;
  for (int entry = 0; entry < m_LevelList.GetCount(); ++entry)
    on = on || m_LevelList.GetCheck(entry) == ui::BST_CHECKED;
  SetTabState(on);
  // Refilling here brings a page up to date when its tab is chosen, since many changes refresh the
  // current page alone.
  if (on) ResetTabPages(true);
}

void DAdvanced::ResetTabPages(bool current_only) {
  // There is nothing to fill until CreatePages has made the pages.
  if (!m_pParentTab) return;
  const std::vector<ZVDSCategory*>& levels = Working().GetLevelCats();
  if (levels.empty()) {
    if (current_only) {
      SetState(false);
    } else {
      m_pParentTab->SetEnabled(false);
      m_pFindTab->SetEnabled(false);
      m_pValueTab->SetEnabled(false);
    }
    return;
  }
  SetState(true);
  const int page = m_Tab.GetCurSel();
  // With current_only set and the Find tab in front, page is 1 and just that page is filled;
  // without it all three are. The parent page marks its selected nodes only if FillParentTab
  // reports success.
  if (!current_only || page == 0) {
    if (ZVDSCategory* root = GetDrillRoot();
        root && m_pParentTab->FillParentTab(root, levels.back()))
      m_pParentTab->UpdateSelNodes(Working());
  }
  if (!current_only || page == 1) m_pFindTab->FillFindTab(&Working());
  if (!current_only || page == 2) m_pValueTab->FillValueTab(&Working());
}

void DAdvanced::ResetRestrictionList() {
  // Emptying the list loses the selection, so it is read first.
  const int remembered = m_RestrictList.GetCurSel();
  m_RestrictList.DeleteAllItems();
  if (!Working().GetLevelCats().empty()) {
    const auto& order = Working().GetRestrictOrder();
    // Rows follow the restriction order one for one, which lets OnAdvancedBtnRemove use a row
    // number as the position to remove.
    for (std::size_t position = 0; position < order.size(); ++position) {
      m_RestrictList.InsertItem(m_RestrictList.GetItemCount(),
                                Working().GetRestrictionTitle(static_cast<std::int32_t>(position)),
                                static_cast<int>(ImageOfRestriction(order[position].kind)));
    }
  }
  const int count = m_RestrictList.GetItemCount();
  // Row 4 remembered with three rows left selects row 2, the last. A remembered -1 stays -1, so
  // nothing becomes selected by itself.
  m_RestrictList.SetCurSel(count == 0 ? -1 : std::min(remembered, count - 1));
}

void DAdvanced::ResetControls() {
  SetDlgItemText(IDC_NAME, Working().GetUserAlias());
  // The order matters: the paths depend on the chosen dimension and the levels on the chosen path.
  ResetDimensionCombo();
  FillPathCombo();
  ZVDSCategory* root = Working().GetRootCatPtr();
  // If the definition's root matches no entry, the first path is chosen.
  int path = 0;
  for (int entry = 0; root && entry < m_PathCombo.GetCount(); ++entry)
    if (reinterpret_cast<ZVDSCategory*>(m_PathCombo.GetItemData(entry)) == root) path = entry;
  m_PathCombo.SetCurSel(path);
  FillLevelList();
  const std::vector<ZVDSCategory*>& levels = Working().GetLevelCats();
  for (int entry = 0; entry < m_LevelList.GetCount(); ++entry) {
    const auto* level = reinterpret_cast<ZVDSCategory*>(m_LevelList.GetItemData(entry));
    const bool chosen = std::ranges::find(levels, level) != levels.end();
    m_LevelList.SetCheck(entry, chosen ? ui::BST_CHECKED : ui::BST_UNCHECKED);
  }
  ResetTabPages(true);
  // This comes last because FillLevelList empties the restriction list on its way.
  ResetRestrictionList();
}

void DAdvanced::ResetDimensionCombo() {
  ZVDSCategory* root = Working().GetRootCatPtr();
  if (!root) {
    m_DimensionCombo.SetCurSel(0);
    // The first dimension is written straight into the working definition and not pushed, so
    // taking this default is no step to undo.
    Working().SetRootCat(SelectedData(m_DimensionCombo));
    return;
  }
  const ZVDSCategory* selected = SelectedData(m_DimensionCombo);
  // The ids are compared, not the pointers: the root may be the category of a non-rollup path
  // inside the dimension.
  if (selected && selected->GetDimensionID() == root->GetDimensionID()) return;
  for (int entry = 0; entry < m_DimensionCombo.GetCount(); ++entry) {
    const auto* dimension = reinterpret_cast<ZVDSCategory*>(m_DimensionCombo.GetItemData(entry));
    if (dimension->GetDimensionID() == root->GetDimensionID()) m_DimensionCombo.SetCurSel(entry);
  }
}

// A person's changes

void DAdvanced::OnTabSelChange() {
  // The page is refreshed before it is shown, as it may have missed changes while hidden.
  OnIsEnabled();
  const int selected = m_Tab.GetCurSel();
  for (int index = 0; index < 3; ++index)
    Pages()[static_cast<std::size_t>(index)]->ShowWindow(index == selected ? ui::SW_SHOW
                                                                           : ui::SW_HIDE);
}

void DAdvanced::OnSelchangeDimension() {
  auto copy = WorkingCopy();
  copy->SetRootCat(SelectedData(m_DimensionCombo));
  Push(std::move(copy));
  SetState(LevelsPresent());
  FillPathCombo();
  FillLevelList();
  RedrawWindow(nullptr, ui::RDW_INVALIDATE | ui::RDW_ERASE | ui::RDW_UPDATENOW);
}

void DAdvanced::OnSelchangePath() {
  auto copy = WorkingCopy();
  // The root becomes the dimension itself for the primary path, or the child category for a
  // non-rollup one, as FillPathCombo stored them.
  copy->SetRootCat(GetDrillRoot());
  Push(std::move(copy));
  SetState(LevelsPresent());
  FillLevelList();
  m_RestrictList.DeleteAllItems();
}

void DAdvanced::OnSelchangeLevel() {
  auto copy = WorkingCopy();
  // The levels are rebuilt from all the check marks, in list order, so it does not matter which
  // entry changed.
  copy->ResetLevelRestrict();
  bool checked = false;
  for (int entry = 0; entry < m_LevelList.GetCount(); ++entry) {
    if (m_LevelList.GetCheck(entry) != ui::BST_CHECKED) continue;
    copy->AddLevel(reinterpret_cast<ZVDSCategory*>(m_LevelList.GetItemData(entry)));
    checked = true;
  }
  // Restrictions go with the last level. The step before still has them, so Undo brings them back.
  if (copy->GetLevelCats().empty()) copy->ResetRestrictions();
  Push(std::move(copy));
  SetState(GetDrillRoot() && checked);
  ResetTabPages(false);
  ResetRestrictionList();
}

void DAdvanced::OnSelchangeRestrict() {
  GetDlgItem(IDC_REMOVE)->EnableWindow(m_RestrictList.GetItemCount() > 0);
}

void DAdvanced::OnCategoryRestrict(std::int32_t operation, std::int32_t handle) {
  // The page passes a handle, not a pointer. An unknown one throws, and Notify shows the text to
  // the user.
  auto* category = ole::HandleTable::Instance().Find<ZVDSCategory>(handle);
  if (!category)
    throw ole::DispatchException(3, "Invalid Category pointer (DAdvanced::OnCategoryRestrict).");
  EnableRestrictions();
  auto copy = WorkingCopy();
  switch (operation) {
    case 1: copy->RemoveParentageCondition(category); break;
    case 2: copy->Include(category); break;
    case 3: copy->Exclude(category); break;
    default: break;
  }
  Push(std::move(copy));
  ResetRestrictionList();
  // SetState looks at the selected row to enable Remove, so the list is rebuilt first.
  SetState(LevelsPresent());
}

void DAdvanced::OnFindRestrict(bool checked, std::int32_t index) {
  const CAdvSetDefinition::CFindArray finds = Working().GetAllFindRestrictions();
  CFindSetDefinition* find = At(finds, index);
  // An index that no longer names a find subset is ignored, and no step is pushed.
  if (!find) return;
  EnableRestrictions();
  auto copy = WorkingCopy();
  // Both by the position among the find subsets of this dimension, which the order entries
  // name: counting every find subset of the sheet would name another one.
  if (checked)
    copy->RestrictByFind(find, index);
  else
    copy->RemoveFindRestriction(index);
  SetState(LevelsPresent());
  Push(std::move(copy));
  ResetRestrictionList();
}

void DAdvanced::OnValueRestrict(std::int32_t index, bool remove) {
  EnableRestrictions();
  if (remove) {
    // Removing needs a record for Undo, which PushWithoutValue makes; choosing a restriction is an
    // ordinary step.
    PushWithoutValue(index);
  } else {
    auto copy = WorkingCopy();
    copy->SetSelectedValueRestriction(index);
    Push(std::move(copy));
  }
  ResetRestrictionList();
  SetState(LevelsPresent());
}

void DAdvanced::OnDeleteValueRestrict(std::int32_t index) {
  // This is asked before anything is pushed, so a refusal leaves the history as it was.
  if (!m_pDefinition->CanRemoveValue(index)) {
    win::MessageBox(m_hWnd, DlgsString(IDS_VALUE_IN_USE), DlgsString(IDS_APPLICATION_NAME),
                    win::MB_ICONEXCLAMATION);
    return;
  }
  PushWithoutValue(index);
  ResetTabPages(true);
  ResetRestrictionList();
}

void DAdvanced::OnGetValueRestriction(bool is_new) {
  auto copy = WorkingCopy();
  // The dialog edits this local value, so cancelling leaves the listed restriction untouched.
  CValueSetDefinition value = is_new ? CValueSetDefinition() : copy->GetSelectedValueRestriction();
  ZVDSCategory* dimension = SelectedData(m_DimensionCombo);
  if (!dimension && HasDimension())
    dimension = reinterpret_cast<ZVDSCategory*>(m_DimensionCombo.GetItemData(0));
  DRestrictValue dialog(m_pSettings, dimension, &value, this);
  if (dialog.DoModal() != ui::IDOK) return;
  // The list's restriction is edited in place, so the steps before share it: what it held is
  // kept for Undo.
  CListChange change;
  // The old content has to be kept before RestrictByValue overwrites it. A new restriction passes
  // -1, as it has no old content.
  change.edited = copy->KeepBeforeEdit(CSetDefinition::VALUE_RESTRICTION,
                                       is_new ? -1 : copy->GetCurValRestrict());
  const std::size_t values = copy->GetValueRestrictions().size();
  copy->RestrictByValue(value, !is_new);
  // Growth of the list shows that a restriction was added: from two to three, its index is
  // recorded so that PopStep can take it out again. If the size is unchanged, added_value stays as
  // it was.
  if (copy->GetValueRestrictions().size() > values) change.added_value = copy->GetCurValRestrict();
  PushChanged(std::move(copy), std::move(change));
  ResetTabPages(true);
  ResetRestrictionList();
  if (m_bEditMode) m_pSheet->UpDate(m_pCube, nullptr, false);
}

void DAdvanced::OnGetFindRestriction(std::int32_t index) {
  auto copy = WorkingCopy();
  // The find dialog edits the list's find subset in place: what it held is kept for Undo.
  CListChange change;
  change.edited = copy->KeepBeforeEdit(CSetDefinition::FIND_RESTRICTION, index);
  CSetDefinition* edited = change.edited.restriction;
  // The title is read before the dialog opens, because the dialog may change it and
  // ShowEditedInSheet needs the earlier one.
  const std::string title = edited ? edited->GetTitle() : std::string();
  DAdvancedFind dialog(m_pSettings, this, m_pCube, copy.get(), this, m_pSheet->GetOptionsState(),
                       index);
  // On cancel the copy is dropped and the history does not change.
  if (dialog.DoModal() != ui::IDOK) return;
  if (edited) ShowEditedInSheet(edited, title);
  PushChanged(std::move(copy), std::move(change));
  ResetTabPages(true);
  ResetRestrictionList();
}

void DAdvanced::OnUpdateParentSel() {
  m_pParentTab->UpdateSelNodes(Working());
  SetState(LevelsPresent());
}

CSetDefinition::SET_STATUS DAdvanced::SaveSubset(CAdvSetDefinition* definition) {
  if (!definition) return CSetDefinition::SET_NOTHING_FOUND;
  const CAdvSetDefinition::CFindArray finds = definition->GetAllFindRestrictions();
  if (!finds.empty()) {
    // The last find subset gets a unique title before the sheet takes it in; the order of these
    // two calls matters.
    m_pSheet->EnsureSetTitleUnique(finds.back());
    m_pSheet->OnAddSet(finds.back());
  }
  // A copy is pushed, so the definition passed in still belongs to the caller.
  Push(std::make_unique<CAdvSetDefinition>(*definition));
  ResetTabPages(true);
  ResetRestrictionList();
  return CSetDefinition::SET_OK;
}

void DAdvanced::OnAdvancedBtnRemove() {
  const int position = m_RestrictList.GetCurSel();
  if (position < 0) return;
  auto copy = WorkingCopy();
  copy->RemoveRestriction(position);
  Push(std::move(copy));
  // The pages read the working definition, so they are updated after the push.
  m_pParentTab->UpdateSelNodes(Working());
  m_pValueTab->Update(Working());
  m_pFindTab->FillFindTab(&Working());
  m_RestrictList.DeleteItem(position);
  const int count = m_RestrictList.GetItemCount();
  // The selection stays at the same row, or moves to the new last one: removing row 2 of three
  // selects row 1. Removing the only row gives -1, no selection.
  m_RestrictList.SetCurSel(position < count ? position : count - 1);
  if (count == 0) GetDlgItem(IDC_REMOVE)->EnableWindow(false);
  GetDlgItem(IDC_UNDO)->EnableWindow(true);
}

void DAdvanced::OnAdvancedBtnUndo() {
  // The starting definition always stays, so the handlers have something to copy.
  if (m_History.size() > 1) PopStep();
  if (m_History.size() == 1) GetDlgItem(IDC_UNDO)->EnableWindow(false);
  ResetControls();
}

// Ending and saving

void DAdvanced::OnAdvancedDfltBtn() {
  if (m_bEditMode)
    OnOK();
  else
    OnAdvancedBtnSave();
}

void DAdvanced::OnOK() {
  if (!CanAccept()) return;
  m_pDefinition->ResetRestrictions();
  *m_pDefinition = Working();
  // Typing in the name field makes no history step, so the name is read from the control when the
  // user accepts.
  m_pDefinition->SetUserAlias(GetDlgItemText(IDC_NAME));
  EndDialog(ui::IDOK);
}

void DAdvanced::OnAdvancedBtnSave() {
  if (!HasDimension()) return;
  *m_pDefinition = Working();
  m_pDefinition->SetUserAlias(GetDlgItemText(IDC_NAME));
  m_pSheet->SaveSubset(m_pDefinition);
  // Saving starts a new history, and Undo cannot go back past it. The change records go too, since
  // their step numbers refer to the old history.
  m_History.clear();
  m_ListChanges.clear();
  // With the restrictions cleared, this definition becomes the starting point for the next subset,
  // and the dialog stays open.
  m_pDefinition->ResetRestrictions();
  Push(std::make_unique<CAdvSetDefinition>(*m_pDefinition));
  ResetControls();
}

void DAdvanced::OnAdvancedBtnClose() {
  if (m_bEditMode)
    CDialog::OnOK();  // the caller's definition stays as it was
  else
    EndDialog(ui::IDCANCEL);
}

// The channel from the pages and the restriction list

void DAdvanced::Notify(std::int32_t code, std::int32_t a, std::int32_t b) {
  try {
    Dispatch(code, a, b);
  } catch (const ole::DispatchException& error) {
    // A handler's DispatchException ends here as a message to the user, so the pages need not
    // handle it. Other exceptions pass through.
    win::AfxMessageBox(error.Description(), win::MB_ICONEXCLAMATION);
  }
}

void DAdvanced::Dispatch(std::int32_t code, std::int32_t a, std::int32_t b) {
  // The meaning of a and b depends on the code: operation and handle for a category, check state
  // and index for a find subset, index and remove flag for a value.
  switch (code) {
    case ADVN_LISTCLICK: OnSelchangeRestrict(); break;
    case ADVN_CATEGORY: OnCategoryRestrict(a, b); break;
    case ADVN_FIND: OnFindRestrict(a == 1, b); break;
    case ADVN_VALUE: OnValueRestrict(a, b != 0); break;
    case ADVN_ISENABLED: OnIsEnabled(); break;
    case ADVN_RESETPAGES: ResetTabPages(true); break;
    case ADVN_GETFIND: OnGetFindRestriction(a); break;
    case ADVN_GETVALUE: OnGetValueRestriction(a != 0); break;
    case ADVN_UPDATEPARENTSEL: OnUpdateParentSel(); break;
    case ADVN_DELETEVALUE: OnDeleteValueRestrict(a); break;
    default: break;
  }
}
