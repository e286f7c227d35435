#include "dialogs/rank_options.h"

#include <cstdlib>

#include "dialogs/dialogs_module.h"
#include "dialogs/rank_category_list.h"
#include "dialogs/settings.h"
#include "nodes/labels/rank_definition.h"
#include "nodes/labels/rank_node.h"
#include "ui/data_exchange.h"

namespace {

// Index of the column axis and the row axis in the dialog's per-axis members.
constexpr int kColumnAxis = 0;
constexpr int kRowAxis = 1;

// The axis whose labels a rank on `axis` orders: the rows for axis 0, the columns for axis 1.
int RankedAxis(int axis) { return axis == 0 ? kRowAxis : kColumnAxis; }

CLabelRoot* RootOf(CLabelNode* label) { return label ? label->GetLabelRoot() : nullptr; }

}  // namespace

DRankOptions::DRankOptions(CSettings* settings, CRankDefinition* definition,
                           std::int32_t column_label, std::int32_t row_label, std::int16_t axis,
                           bool column_suppression, bool row_suppression, bool column_subsets,
                           bool row_subsets, ui::CWnd* parent)
    : HelpDialog(settings, IDD, parent),
      m_pRankDef(definition),
      m_pLabels{CLabelNode::FromHandle(column_label), CLabelNode::FromHandle(row_label)},
      m_nAxis(axis == 0 ? 0 : 1),
      m_bSuppression{column_suppression, row_suppression},
      m_bSubsets{column_subsets, row_subsets} {
  // Opened on a rank label without settings of its own to show, the dialog shows the rank's.
  CRankNode* edited = EditedRank();
  if (edited && !m_pRankDef) m_pRankDef = edited->GetRankDataPtr();
  m_nOrdinalOne = (edited && m_pRankDef) ? m_pRankDef->HighestIsOne()
                                         : (m_pSettings && m_pSettings->GetHighestIsOne());
  MapControl(ui::BN_CLICKED, IDC_BY_BUTTON, [this] { OnByColEditButton(); });
  MapControl(ui::BN_CLICKED, IDC_ROWS, [this] { OnAxisRadio(0); });
  MapControl(ui::BN_CLICKED, IDC_COLUMNS, [this] { OnAxisRadio(1); });
  for (int id : {IDC_ALL, IDC_TOP, IDC_BOTTOM})
    MapControl(ui::BN_CLICKED, id, [this, id] { OnOrdinalsRadio(id); });
  for (int id : {IDC_TOP_COUNT, IDC_BOTTOM_COUNT})
    MapControl(ui::EN_CHANGE, id, [this, id] { ValidateTopBottomEntry(id); });
}

DRankOptions::~DRankOptions() {
  for (auto& list : m_pCategoryLists)
    if (list) list->DestroyWindow();
}

CRankNode* DRankOptions::EditedRank() { return dynamic_cast<CRankNode*>(RankBy(m_nAxis)); }

void DRankOptions::DoDataExchange(ui::CDataExchange* exchange) {
  ui::DDX_Radio(exchange, IDC_ROWS, m_nAxis);
  ui::DDX_Radio(exchange, IDC_LOWEST, m_nOrdinalOne);
}

void DRankOptions::EnableControl(int id, bool enable) {
  if (ui::CWnd* control = GetDlgItem(id)) control->EnableWindow(enable);
}

void DRankOptions::CheckShownOrdinals(int id) {
  for (int radio : {IDC_ALL, IDC_TOP, IDC_BOTTOM}) CheckDlgButton(radio, radio == id);
}

std::int32_t DRankOptions::GetTotalCats(int axis) {
  std::int32_t& total = m_nTotalCats[axis];
  if (total >= 0) return total;
  const int ranked = RankedAxis(axis);
  CLabelRoot* root = RootOf(m_pLabels[ranked]);
  const bool suppress = m_bSuppression[ranked];
  total = root ? root->CountLeaves(suppress, true) - root->CountRankLeaves(suppress, false) : 0;
  return total;
}

std::string DRankOptions::GetCatText(int axis) {
  std::string& text = m_strCatText[axis];
  if (text.empty() && RankBy(axis)) text = RankBy(axis)->GetExtendedCatTitle();
  return text;
}

void DRankOptions::ShowAxis() {
  SetDlgItemText(IDC_BY_LABEL, DlgsString(m_nAxis == 0 ? IDS_RANK_BY_COLUMN : IDS_RANK_BY_ROW));
  SetDlgItemText(IDC_BY_CATEGORY, GetCatText(m_nAxis));
  const std::int32_t total = GetTotalCats(m_nAxis);
  SetDlgItemText(IDC_TOTAL, std::to_string(total));
  m_spinTop.SetRange32(1, total);
  m_spinBottom.SetRange32(1, total);
  // A preference of 0 ordinals stands for all of them.
  const std::int32_t preferred = m_pSettings ? std::abs(m_pSettings->GetOrdinalsToShow()) : 0;
  const std::string shown = std::to_string(preferred == 0 ? total : std::min(total, preferred));
  SetDlgItemText(IDC_TOP_COUNT, shown);
  SetDlgItemText(IDC_BOTTOM_COUNT, shown);
}

void DRankOptions::UpdateSortState() {
  const int ranked = RankedAxis(m_nAxis);
  CLabelRoot* root = RootOf(m_pLabels[ranked]);
  const bool sortable = !(root && root->GetNumLevels() > 1) && !m_bSubsets[ranked];
  m_cbSort.EnableWindow(sortable);
  if (!sortable) m_cbSort.SetCurSel(0);
}

ui::BOOL DRankOptions::OnInitDialog() {
  HelpDialog::OnInitDialog();
  m_spinTop.SubclassDlgItem(IDC_TOP_SPIN, this);
  m_spinBottom.SubclassDlgItem(IDC_BOTTOM_SPIN, this);
  m_cbSort.SubclassDlgItem(IDC_SORT, this);
  m_spinTop.SetBuddy(GetDlgItem(IDC_TOP_COUNT));
  m_spinBottom.SetBuddy(GetDlgItem(IDC_BOTTOM_COUNT));
  ShowAxis();

  for (int id : {IDC_TOP_COUNT, IDC_TOP_SPIN, IDC_BOTTOM_COUNT, IDC_BOTTOM_SPIN})
    EnableControl(id, false);
  const std::int32_t preferred = m_pSettings ? m_pSettings->GetOrdinalsToShow() : 0;
  if (!m_pSettings || m_pSettings->GetShowAllOrdinals() || preferred == 0) {
    CheckShownOrdinals(IDC_ALL);
  } else if (preferred < 0) {
    CheckShownOrdinals(IDC_BOTTOM);
    EnableControl(IDC_BOTTOM_COUNT, true);
    EnableControl(IDC_BOTTOM_SPIN, true);
  } else {
    CheckShownOrdinals(IDC_TOP);
    EnableControl(IDC_TOP_COUNT, true);
    EnableControl(IDC_TOP_SPIN, true);
  }
  CheckDlgButton(IDC_AUTO_RERANK, m_pSettings && m_pSettings->GetAutoReRank());

  CRankNode* edited = EditedRank();
  if (edited) {
    for (int id : {IDC_BY_BUTTON, IDC_ROWS, IDC_COLUMNS, IDC_BOTTOM_COUNT, IDC_TOP_COUNT,
                   IDC_TOP_SPIN, IDC_BOTTOM_SPIN})
      EnableControl(id, false);
    CheckShownOrdinals(IDC_ALL);
    const std::int32_t value = m_pRankDef ? m_pRankDef->GetShowOrdinalsValue() : 0;
    if (value > 0) {
      CheckShownOrdinals(IDC_TOP);
      SetDlgItemText(IDC_TOP_COUNT, std::to_string(value));
      EnableControl(IDC_TOP_COUNT, true);
      EnableControl(IDC_TOP_SPIN, true);
    } else if (value < 0) {
      CheckShownOrdinals(IDC_BOTTOM);
      SetDlgItemText(IDC_BOTTOM_COUNT, std::to_string(-value));
      EnableControl(IDC_BOTTOM_COUNT, true);
      EnableControl(IDC_BOTTOM_SPIN, true);
    }
    if (m_pRankDef) CheckDlgButton(IDC_AUTO_RERANK, m_pRankDef->AutoReRank());
  }

  m_cbSort.ResetContent();
  for (DLGS_STRING_ID id : {IDS_SORT_NONE, IDS_SORT_ASCENDING, IDS_SORT_DESCENDING})
    m_cbSort.AddString(DlgsString(id));
  int sort = 0;
  if (edited)
    sort = edited->IsGoverningRank() && m_pRankDef ? m_pRankDef->GetSortOrder() : 0;
  else if (m_pSettings)
    sort = m_pSettings->GetSortOrdinalsOrder();
  m_cbSort.SetCurSel(sort);
  UpdateSortState();
  return ui::TRUE;
}

void DRankOptions::OnAxisRadio(int axis) {
  if (axis == m_nAxis) return;
  m_nAxis = axis;
  ShowAxis();
  UpdateSortState();
}

void DRankOptions::OnOrdinalsRadio(int shown) {
  EnableControl(IDC_TOP_COUNT, shown == IDC_TOP);
  EnableControl(IDC_TOP_SPIN, shown == IDC_TOP);
  EnableControl(IDC_BOTTOM_COUNT, shown == IDC_BOTTOM);
  EnableControl(IDC_BOTTOM_SPIN, shown == IDC_BOTTOM);
}

void DRankOptions::ValidateTopBottomEntry(int edit) {
  const std::string text = GetDlgItemText(edit);
  const std::int32_t total = GetTotalCats(m_nAxis);
  // Without a rankable category there is no count to keep the edit in: clamping to 1 and then
  // to 0 would rewrite the edit through its own change notices for ever.
  if (text.empty() || total < 1) return;
  const long value = std::atol(text.c_str());
  if (value <= 0)
    SetDlgItemText(edit, "1");
  else if (value > total)
    SetDlgItemText(edit, std::to_string(total));
}

void DRankOptions::FillListBox(ui::CListBox& list, int axis) {
  CLabelRoot* root = RootOf(RankBy(axis));
  if (!root) return;
  NodeArray leaves;
  root->GetLeaves(leaves, false, false, false);
  for (BaseTypeNode* leaf : leaves) {
    auto* label = ToLabel(leaf);
    if (label && label->GetType() == BaseTypeNode::kDummy) label = label->FindAncestor(nullptr);
    if (!label || label->IsHidden() || label->IsSuppressed() ||
        label->GetType() == BaseTypeNode::kRankNode)
      continue;
    const int item = list.AddString(label->GetExtendedCatTitle());
    list.SetItemData(item, static_cast<std::uintptr_t>(label->GetHandle()));
  }
  // Nested axes repeat titles: the item of the rank-by label itself, not the first of its text.
  const std::uintptr_t current = RankBy(axis) ? RankBy(axis)->GetHandle() : 0;
  int selected = 0;
  for (int i = 0; i < list.GetCount(); ++i)
    if (list.GetItemData(i) == current) selected = i;
  list.SetCurSel(list.GetCount() > 0 ? selected : -1);
}

void DRankOptions::OnByColEditButton() {
  std::unique_ptr<ui::CListBox>& list = m_pCategoryLists[m_nAxis];
  if (!list) {
    list = std::make_unique<ui::CListBox>();
    list->CreateEx({0,
                    "ListBox",
                    "",
                    ui::WS_CHILD | ui::WS_BORDER | ui::WS_TABSTOP,
                    {10, 40, 250, 250},
                    m_hWnd,
                    m_nAxis == 0 ? IDC_ROW_CATEGORIES : IDC_COLUMN_CATEGORIES});
    FillListBox(*list, m_nAxis);
  }
  DRankCategoryList chooser(list.get(), m_nAxis);
  if (chooser.DoModal() != ui::IDOK) return;
  const int selected = list->GetCurSel();
  if (selected < 0) return;
  m_strCatText[m_nAxis] = list->GetText(selected);
  SetDlgItemText(IDC_BY_CATEGORY, m_strCatText[m_nAxis]);
}

std::int32_t DRankOptions::GetShowOrds() {
  ui::CWnd* bottom = GetDlgItem(IDC_BOTTOM_COUNT);
  if (bottom && bottom->IsWindowEnabled())
    return -static_cast<std::int32_t>(std::atol(bottom->GetWindowText().c_str()));
  ui::CWnd* top = GetDlgItem(IDC_TOP_COUNT);
  if (top && top->IsWindowEnabled())
    return static_cast<std::int32_t>(std::atol(top->GetWindowText().c_str()));
  return 0;
}

bool DRankOptions::StoreSettings() {
  const std::unique_ptr<ui::CListBox>& list = m_pCategoryLists[m_nAxis];
  if (list && list->GetCurSel() >= 0) {
    const auto handle = static_cast<ole::Handle>(list->GetItemData(list->GetCurSel()));
    if (CLabelNode* label = CLabelNode::FromHandle(handle)) RankBy(m_nAxis) = label;
  }
  CLabelNode* rank_by = RankBy(m_nAxis);
  // An edited rank whose settings cannot be read, or a new rank without a label to rank by, has
  // nothing to store.
  if (!m_pRankDef || !rank_by) return false;
  m_pRankDef->SetAutoReRank(IsDlgButtonChecked(IDC_AUTO_RERANK) == ui::BST_CHECKED);
  m_pRankDef->SetOrdinalOneHighest(m_nOrdinalOne == 1);
  m_pRankDef->SetShowOrdinalsValue(GetShowOrds());
  m_pRankDef->SetSortOrder(static_cast<std::int16_t>(std::max(0, m_cbSort.GetCurSel())));
  if (!EditedRank()) {
    m_pRankDef->SetAxis(static_cast<std::int16_t>(m_nAxis));
    m_pRankDef->SetTitle(DlgsString(IDS_RANK_TITLE) + "(" + rank_by->GetTitle() + ")");
  }
  return true;
}

void DRankOptions::OnOK() {
  if (!UpdateData(true)) return;
  EndDialog(StoreSettings() ? ui::IDOK : ui::IDCANCEL);
}

std::int32_t DRankOptions::GetRankByCategoryPtr() {
  CLabelNode* label = RankBy(m_nAxis);
  return label ? static_cast<std::int32_t>(label->GetHandle()) : 0;
}
