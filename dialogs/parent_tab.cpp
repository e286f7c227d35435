#include "dialogs/parent_tab.h"

#include <algorithm>
#include <array>

#include "dialogs/advanced_dialog.h"
#include "dialogs/dialogs_module.h"
#include "dialogs/subset_images.h"
#include "nodes/cube/data_server.h"
#include "nodes/cube/zvds_category.h"
#include "nodes/cube/zvds_cube.h"
#include "nodes/sets/adv_set_definition.h"
#include "ui/data_exchange.h"

using dialogs::SubsetImage;

namespace {

enum : int {
  IDC_INCLUDE = 1148,
  IDC_EXCLUDE = 1149,
  IDC_RESET = 1150,
  IDC_PATHS = 1151,
  IDC_TREE_LABEL = 1153,
  IDC_PATH_LABEL = 1154,
  IDC_TREE = 1165,
};

constexpr int kPlain = static_cast<int>(SubsetImage::kPlainCategory);
constexpr int kIncluded = static_cast<int>(SubsetImage::kIncluded);
constexpr int kExcluded = static_cast<int>(SubsetImage::kExcluded);
// The drill-path query's options: one text per path, its root's label.
constexpr std::uint32_t kPathQueryOptions = 0x40000;

void PutWord(std::uint8_t* at, std::uint32_t word) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(word >> (8 * i));
}

}  // namespace

DParentTab::DParentTab(DAdvanced* owner, CSettings* settings)
    : DAdvancedPage(owner, settings, IDD) {
  dialogs::CreateSubsetImages(m_Images);
  MapControl(ui::CBN_SELCHANGE, IDC_PATHS, [this] { OnSelchangePath(); });
  MapNotify(ui::TVN_ITEMEXPANDING, IDC_TREE,
            [this](ui::NMHDR& header) { return OnItemexpandingCategoryRestrict(header); });
  MapNotify(ui::TVN_SELCHANGED, IDC_TREE, [this](ui::NMHDR&) { return OnSelchangedTree(); });
  MapControl(ui::BN_CLICKED, IDC_INCLUDE, [this] { OnTabBtnMark(true); });
  MapControl(ui::BN_CLICKED, IDC_EXCLUDE, [this] { OnTabBtnMark(false); });
  MapControl(ui::BN_CLICKED, IDC_RESET, [this] { OnTabBtnReset(); });
}

void DParentTab::DoDataExchange(ui::CDataExchange* exchange) {
  ui::DDX_Control(exchange, IDC_PATHS, m_PathCombo);
  ui::DDX_Control(exchange, IDC_TREE, m_Tree);
}

bool DParentTab::FillParentTab(ZVDSCategory* drill_root, ZVDSCategory* lowest_level) {
  SetEnabled(true);
  m_pLowestLevel = lowest_level;
  const int selected = m_PathCombo.GetCurSel();
  const auto remembered = selected >= 0 ? m_PathCombo.GetItemData(selected) : 0;

  auto* cube = static_cast<ZVDSCube*>(drill_root->GetRootNode());
  std::array<std::uint8_t, 16> program{};
  program[0] = 0x65;  // the members of the drill root on the lowest level
  PutWord(&program[1], drill_root->GetCategoryID());
  PutWord(&program[5], lowest_level->GetLevelID());
  program[9] = 0x72;  // the roots of the drill paths that lead to them
  program[14] = 1;
  QueryAnswer answer(cube->GetConnection());
  if (cube->QueryEx(nullptr, program.data(), kPathQueryOptions, nullptr, answer.get(), true) != 0)
    return false;

  m_PathCombo.ResetContent();
  bool chosen = false;
  for (std::uint32_t i = 0; i < answer->count; ++i) {
    ZVDSCategory* path = cube->GetCategoryNodeFromID(answer->category_ids[i]);
    if (!path) continue;
    const int entry = m_PathCombo.AddString(path->IsNonRollup() ? std::string(answer->texts[i].text)
                                                                : DlgsString(IDS_PRIMARY_PATH));
    m_PathCombo.SetItemData(entry, reinterpret_cast<std::uintptr_t>(path));
    if (reinterpret_cast<std::uintptr_t>(path) == remembered) {
      m_PathCombo.SetCurSel(entry);
      chosen = true;
    }
  }
  if (!chosen && m_PathCombo.GetCount() > 0) m_PathCombo.SetCurSel(0);
  InitTree();
  return true;
}

std::vector<ZVDSCategory*> DParentTab::ChildrenAboveLowest(ZVDSCategory* category) const {
  NodeArray children;
  category->CountChildren(BaseTypeNode::kCategory, &children);
  std::vector<ZVDSCategory*> offered;
  if (children.empty() || !m_pLowestLevel ||
      static_cast<ZVDSCategory*>(children.front())->GetLevelID() == m_pLowestLevel->GetLevelID())
    return offered;
  for (BaseTypeNode* child : children) {
    auto* node = static_cast<ZVDSCategory*>(child);
    if (!node->IsNonRollup()) offered.push_back(node);
  }
  return offered;
}

void DParentTab::InitTree() {
  m_Tree.DeleteAllItems();
  m_Marked.clear();
  const int selected = m_PathCombo.GetCurSel();
  if (selected >= 0) {
    auto* path = reinterpret_cast<ZVDSCategory*>(m_PathCombo.GetItemData(selected));
    m_Tree.SetImageList(&m_Images, ui::TVSIL_NORMAL);
    const ui::HTREEITEM root = m_Tree.InsertItem(path->GetTitle(), kPlain, kPlain);
    m_Tree.SetItemData(root, reinterpret_cast<std::uintptr_t>(path));
    for (ZVDSCategory* child : ChildrenAboveLowest(path)) InsertNode(child, root);
    m_Tree.Expand(root, ui::TVE_EXPAND);
  }
  SetEnabled(true);
}

ui::HTREEITEM DParentTab::InsertNode(ZVDSCategory* category, ui::HTREEITEM parent) {
  const ui::HTREEITEM item = m_Tree.InsertItem(category->GetTitle(), kPlain, kPlain, parent);
  m_Tree.SetItemData(item, reinterpret_cast<std::uintptr_t>(category));
  if (!ChildrenAboveLowest(category).empty()) dialogs::GiveExpandButton(m_Tree, item);
  return item;
}

ui::LRESULT DParentTab::OnItemexpandingCategoryRestrict(ui::NMHDR& header) {
  const ui::HTREEITEM item = reinterpret_cast<const ui::NMTREEVIEW&>(header).itemNew.hItem;
  if (m_Tree.ItemHasChildren(item)) return 0;
  for (ZVDSCategory* child : ChildrenAboveLowest(ItemCategory(item))) {
    InsertNode(child, item);
    Notify(DAdvanced::ADVN_UPDATEPARENTSEL, 0, 0);
  }
  return 0;
}

void DParentTab::OnSelchangePath() {
  InitTree();
  Notify(DAdvanced::ADVN_UPDATEPARENTSEL, 0, 0);
}

void DParentTab::OnTabBtnMark(bool include) {
  const ui::HTREEITEM item = m_Tree.GetSelectedItem();
  const int image = include ? kIncluded : kExcluded;
  if (item == ui::kNoTreeItem || ItemImage(item) == image) return;
  EnsureUniqueSelection(item);
  m_Marked.push_back(item);
  EnableItem(include ? IDC_EXCLUDE : IDC_INCLUDE, false);
  EnableItem(IDC_RESET, true);
  SetImage(item, image);
  NotifyCategory(include ? 2 : 3, item);
}

void DParentTab::EnsureUniqueSelection(ui::HTREEITEM item) {
  for (const ui::HTREEITEM marked : std::vector(m_Marked)) {
    if (!HasAncestor(marked, item) && !HasAncestor(item, marked)) continue;
    NotifyCategory(1, marked);
    SetImage(marked, kPlain);
    std::erase(m_Marked, marked);
  }
}

bool DParentTab::HasAncestor(ui::HTREEITEM item, ui::HTREEITEM ancestor) const {
  for (ui::HTREEITEM up = m_Tree.GetParentItem(item); up != ui::kNoTreeItem;
       up = m_Tree.GetParentItem(up))
    if (up == ancestor) return true;
  return false;
}

void DParentTab::OnTabBtnReset() {
  const ui::HTREEITEM item = m_Tree.GetSelectedItem();
  if (item == ui::kNoTreeItem) return;
  NotifyCategory(1, item);
  if (std::ranges::find(m_Marked, item) != m_Marked.end()) {
    std::erase(m_Marked, item);
    SetImage(item, kPlain);
    EnableItem(IDC_RESET, false);
  }
  if (m_Marked.empty()) {
    EnableItem(IDC_INCLUDE, true);
    EnableItem(IDC_EXCLUDE, true);
  }
}

ui::LRESULT DParentTab::OnSelchangedTree() {
  EnableMarkButtons();
  return 0;
}

void DParentTab::EnableMarkButtons() {
  // A subset either includes or excludes parent categories, never both.
  const bool including = m_Marked.empty() || ItemImage(m_Marked.front()) == kIncluded;
  const bool excluding = m_Marked.empty() || !including;
  EnableItem(IDC_INCLUDE, including);
  EnableItem(IDC_EXCLUDE, excluding);
  const ui::HTREEITEM item = m_Tree.GetSelectedItem();
  EnableItem(IDC_RESET, item != ui::kNoTreeItem && ItemImage(item) != kPlain);
}

void DParentTab::SetEnabled(bool on) {
  if (!on) {
    m_PathCombo.ResetContent();
    m_Tree.DeleteAllItems();
    m_pLowestLevel = nullptr;
  }
  for (int id : {IDC_PATHS, IDC_TREE, IDC_PATH_LABEL, IDC_TREE_LABEL}) EnableItem(id, on);
  if (on && m_Tree.GetCount() > 0 && m_Tree.GetSelectedItem() != ui::kNoTreeItem) {
    // The page refilled or extended its tree: the rule of the marks holds as on a selection.
    EnableMarkButtons();
    return;
  }
  for (int id : {IDC_INCLUDE, IDC_EXCLUDE, IDC_RESET}) EnableItem(id, false);
}

void DParentTab::UpdateSelNodes(const CAdvSetDefinition& definition) {
  m_Marked.clear();
  if (definition.GetIncludeCats().empty() && definition.GetExcludeCats().empty()) SetEnabled(true);
  MarkItems(m_Tree.GetRootItem(), definition);
}

void DParentTab::MarkItems(ui::HTREEITEM item, const CAdvSetDefinition& definition) {
  for (; item != ui::kNoTreeItem; item = m_Tree.GetNextSiblingItem(item)) {
    ZVDSCategory* category = ItemCategory(item);
    int image = kPlain;
    if (std::ranges::find(definition.GetIncludeCats(), category) !=
        definition.GetIncludeCats().end())
      image = kIncluded;
    else if (std::ranges::find(definition.GetExcludeCats(), category) !=
             definition.GetExcludeCats().end())
      image = kExcluded;
    if (image != kPlain) m_Marked.push_back(item);
    SetImage(item, image);
    MarkItems(m_Tree.GetChildItem(item), definition);
  }
}

int DParentTab::ItemImage(ui::HTREEITEM item) const {
  int image = 0, selected = 0;
  m_Tree.GetItemImage(item, image, selected);
  return image;
}

void DParentTab::SetImage(ui::HTREEITEM item, int image) {
  m_Tree.SetItemImage(item, image, image);
}

ZVDSCategory* DParentTab::ItemCategory(ui::HTREEITEM item) const {
  return reinterpret_cast<ZVDSCategory*>(m_Tree.GetItemData(item));
}

void DParentTab::NotifyCategory(int operation, ui::HTREEITEM item) {
  Notify(DAdvanced::ADVN_CATEGORY, operation, ItemCategory(item)->GetNodeID());
}
