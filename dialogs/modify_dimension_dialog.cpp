/*
 * Shows one dimension's categories as a tree and hands the selected one back through the caller's
 * pointer. InitTree inserts the dimension's root and its direct children; deeper levels are added
 * by OnItemexpandingTree as their parents open. SelectInTree relies on that same expansion to
 * reach the starting category. Each item's data holds its category pointer, unowned, so the
 * categories must stay alive while the dialog is open.
 */
#include "dialogs/modify_dimension_dialog.h"

#include <vector>

#include "dialogs/subset_images.h"
#include "nodes/cube/zvds_category.h"
#include "ui/data_exchange.h"

using dialogs::SubsetImage;

namespace {

// Counted from the record: the children are read only when the item is expanded.
bool HasChildren(ZVDSCategory& category) {
  return category.GetNumChildren() + category.GetNumStepChildren() > 0;
}

SubsetImage ImageOf(ZVDSCategory& category) {
  // Tested before the children, so a non-rollup category gets a path image even when it has some.
  if (category.IsNonRollup())
    return category.IsCalculated() ? SubsetImage::kCalculatedPath : SubsetImage::kDrillPath;
  return HasChildren(category) ? SubsetImage::kClosedFolder : SubsetImage::kPlainCategory;
}

}  // namespace

// The address is kept, not the category: it is read when the dialog opens and written on OK, so
// the caller's variable must last that long.
DModifyDimension::DModifyDimension(CSettings* settings, ZVDSCategory** category, ui::CWnd* parent)
    : HelpDialog(settings, IDD, parent), m_ppCategory(category) {
  dialogs::CreateSubsetImages(m_Images);
  MapNotify(ui::TVN_ITEMEXPANDING, IDC_TREE,
            [this](ui::NMHDR& header) { return OnItemexpandingTree(header); });
}

void DModifyDimension::DoDataExchange(ui::CDataExchange* exchange) {
  ui::DDX_Control(exchange, IDC_TREE, m_Tree);
}

ui::BOOL DModifyDimension::OnInitDialog() {
  // The base comes first because its data exchange attaches m_Tree to the control that InitTree
  // fills.
  const ui::BOOL result = HelpDialog::OnInitDialog();
  InitTree();
  SelectInTree(*m_ppCategory);
  return result;
}

ZVDSCategory* DModifyDimension::ItemCategory(ui::HTREEITEM item) const {
  return reinterpret_cast<ZVDSCategory*>(m_Tree.GetItemData(item));
}

void DModifyDimension::InitTree() {
  m_Tree.DeleteAllItems();
  m_Tree.SetImageList(&m_Images, ui::TVSIL_NORMAL);
  ZVDSCategory* category = *m_ppCategory;
  BaseTypeNode* cube = category ? category->GetRootNode() : nullptr;
  if (!cube) return;
  NodeArray roots;
  cube->CountChildren(BaseTypeNode::kCategory, &roots);
  ZVDSCategory* root = nullptr;
  // The cube holds one root for each dimension; the wanted one shares the starting category's
  // dimension id.
  for (BaseTypeNode* node : roots) {
    auto* dimension = static_cast<ZVDSCategory*>(node);
    if (dimension->GetDimensionID() == category->GetDimensionID()) root = dimension;
  }
  if (!root) return;
  const int open = static_cast<int>(SubsetImage::kOpenFolder);
  const ui::HTREEITEM item = m_Tree.InsertItem(root->GetTitle(), open, open);
  m_Tree.SetItemData(item, reinterpret_cast<std::uintptr_t>(root));
  NodeArray children;
  root->CountChildren(BaseTypeNode::kCategory, &children);
  for (BaseTypeNode* child : children) InsertNode(static_cast<ZVDSCategory*>(child), item);
  m_Tree.Expand(item, ui::TVE_EXPAND);
  m_Tree.SelectItem(item);
}

// Inserts this one item and none of its children; the expand button stands for them until the item
// is opened.
ui::HTREEITEM DModifyDimension::InsertNode(ZVDSCategory* category, ui::HTREEITEM parent) {
  const int image = static_cast<int>(ImageOf(*category));
  const ui::HTREEITEM item = m_Tree.InsertItem(category->GetTitle(), image, image, parent);
  m_Tree.SetItemData(item, reinterpret_cast<std::uintptr_t>(category));
  if (HasChildren(*category)) dialogs::GiveExpandButton(m_Tree, item);
  return item;
}

ui::LRESULT DModifyDimension::OnItemexpandingTree(ui::NMHDR& header) {
  const auto& notice = reinterpret_cast<const ui::NMTREEVIEW&>(header);
  const ui::HTREEITEM item = notice.itemNew.hItem;
  int image = 0, selected = 0;
  m_Tree.GetItemImage(item, image, selected);
  // By the action: the root is inserted open, so flipping the image it has would close it.
  if (image == static_cast<int>(SubsetImage::kClosedFolder) ||
      image == static_cast<int>(SubsetImage::kOpenFolder)) {
    const int folder = static_cast<int>(
        notice.action == ui::TVE_EXPAND ? SubsetImage::kOpenFolder : SubsetImage::kClosedFolder);
    m_Tree.SetItemImage(item, folder, folder);
  }
  // Filled only while the item has no child items, so opening it again adds no duplicates.
  if (!m_Tree.ItemHasChildren(item)) {
    NodeArray children;
    ItemCategory(item)->CountChildren(BaseTypeNode::kCategory, &children);
    for (BaseTypeNode* child : children) InsertNode(static_cast<ZVDSCategory*>(child), item);
  }
  // Zero lets the expansion go ahead; a nonzero result would prevent it.
  return 0;
}

// The chain runs from the category up to, but not including, the cube, so its last entry is the
// dimension's root. For C under B under root A it is C, B, A, and the walk goes backwards: from
// A's item it looks for B, then for C. A null category gives an empty chain and changes nothing.
void DModifyDimension::SelectInTree(ZVDSCategory* category) {
  std::vector<ZVDSCategory*> chain;
  for (BaseTypeNode* node = category; node && !node->IsOfType(BaseTypeNode::kCube);
       node = node->GetParent())
    chain.push_back(static_cast<ZVDSCategory*>(node));
  ui::HTREEITEM item = m_Tree.GetRootItem();
  if (chain.empty() || item == ui::kNoTreeItem || ItemCategory(item) != chain.back()) return;
  for (auto next = chain.rbegin() + 1; next != chain.rend(); ++next) {
    // Must come before GetChildItem: the expanding notice is what creates the child items of a
    // level not opened yet.
    m_Tree.Expand(item, ui::TVE_EXPAND);
    ui::HTREEITEM child = m_Tree.GetChildItem(item);
    while (child != ui::kNoTreeItem && ItemCategory(child) != *next)
      child = m_Tree.GetNextSiblingItem(child);
    // Leaves the selection InitTree made, which is the root.
    if (child == ui::kNoTreeItem) return;
    item = child;
  }
  m_Tree.SelectItem(item);
}

void DModifyDimension::OnOK() {
  const ui::HTREEITEM item = m_Tree.GetSelectedItem();
  // With nothing selected, as in an empty tree, the caller's category stays as it was.
  if (item != ui::kNoTreeItem) *m_ppCategory = ItemCategory(item);
  EndDialog(ui::IDOK);
}
