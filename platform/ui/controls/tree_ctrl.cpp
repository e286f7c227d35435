/*
 * Keeps a tree as one flat vector in walk order: an item comes before its descendants, and its
 * subtree is one unbroken run. Insertion, deletion and sibling search depend on that order, which
 * InsertPosition upholds. Items name their parent by handle, and lookups scan the vector, so a
 * handle stays good when items move while a pointer or iterator does not. Selection and expansion
 * each run through one function that asks the parent window, finds the tree and item again, makes
 * the change and then reports it.
 */
#include "ui/controls/tree_ctrl.h"

#include <algorithm>
#include <utility>

#include "ui/message_queue.h"
#include "ui/script_words.h"
#include "ui/window_table.h"

namespace ui {

namespace {

TreeState* Tree(HWND window) { return FindState<TreeState>(window); }

using Items = std::vector<TreeItem>;

Items::iterator FindItem(TreeState& tree, HTREEITEM item) {
  return std::find_if(tree.items.begin(), tree.items.end(),
                      [&](const TreeItem& entry) { return entry.handle == item; });
}

// Accepts a null tree, so callers can chain it to Tree without a check. The pointer is good until
// items are inserted or erased.
TreeItem* Item(TreeState* tree, HTREEITEM item) {
  if (!tree) return nullptr;
  auto it = FindItem(*tree, item);
  return it == tree->items.end() ? nullptr : &*it;
}

// Climbs the parent links, ending when a parent handle names no item; an item does not count as
// its own descendant.
bool IsDescendant(TreeState& tree, HTREEITEM item, HTREEITEM ancestor) {
  for (const TreeItem* entry = Item(&tree, item); entry; entry = Item(&tree, entry->parent))
    if (entry->parent == ancestor) return true;
  return false;
}

// Where an item's subtree ends in the walk order.
Items::iterator SubtreeEnd(TreeState& tree, Items::iterator item) {
  // Relies on subtrees being unbroken: in A, A1, A1a, A2, B the subtree of A1 ends at A2 and that
  // of A at B. The iterator passed in must point to an item.
  auto end = std::next(item);
  while (end != tree.items.end() && IsDescendant(tree, end->handle, item->handle)) ++end;
  return end;
}

// The parent must exist or be kNoTreeItem, which InsertItem checks first; for kNoTreeItem
// parent_it is the end and is not used.
Items::iterator InsertPosition(TreeState& tree, HTREEITEM parent, HTREEITEM after) {
  auto parent_it = FindItem(tree, parent);
  if (after == TVI_FIRST) return parent == kNoTreeItem ? tree.items.begin() : std::next(parent_it);
  auto sibling = FindItem(tree, after);
  // Skipping the sibling's whole subtree keeps its descendants next to it: in A, A1, A1a, B a new
  // item after A1 goes before B. An `after` that is no child of this parent falls through to the
  // last place under the parent.
  if (sibling != tree.items.end() && sibling->parent == parent) return SubtreeEnd(tree, sibling);
  return parent == kNoTreeItem ? tree.items.end() : SubtreeEnd(tree, parent_it);
}

// A null item gives a default TVITEM, which is how a notice shows that nothing is or will be
// selected. The selected state is not included; GetItemState adds it.
TVITEM Describe(const TreeItem* item) {
  TVITEM described;
  if (!item) return described;
  described.hItem = item->handle;
  described.state =
      (item->expanded ? TVIS_EXPANDED : 0) | (item->expanded_once ? TVIS_EXPANDEDONCE : 0);
  described.iImage = item->image;
  described.iSelectedImage = item->selected_image;
  described.cChildren = item->children;
  described.lParam = item->data;
  return described;
}

// Looks for items really present, whereas TreeItem::children is what the owner declared.
bool HoldsItems(const TreeState& tree, HTREEITEM item) {
  return std::any_of(tree.items.begin(), tree.items.end(),
                     [&](const TreeItem& entry) { return entry.parent == item; });
}

}  // namespace

HTREEITEM FindTreeChild(HWND window, HTREEITEM parent, std::string_view path, std::size_t& used) {
  TreeState* tree = Tree(window);
  if (!tree) return kNoTreeItem;
  if (parent == TVI_ROOT) parent = kNoTreeItem;
  HTREEITEM found = kNoTreeItem;
  used = 0;
  for (const TreeItem& item : tree->items) {
    if (item.parent != parent || !NameBeginsPath(path, item.text)) continue;
    // The longest matching name wins: if "a" and "a/b" both begin "a/b/c", "a/b" is taken and used
    // is 3. Among equal lengths the first in order stays.
    if (found == kNoTreeItem || item.text.size() > used) {
      found = item.handle;
      used = item.text.size();
    }
  }
  return found;
}

HTREEITEM FindTreeItem(HWND window, std::string_view path) {
  HTREEITEM item = TVI_ROOT;
  // Each round drops the matched name and the separator after it. For "a/b" with an item "a"
  // holding "b", the first round uses 1 character and leaves "b", and the second uses it all and
  // ends the search.
  for (std::size_t used = 0;; path.remove_prefix(used + 1)) {
    item = FindTreeChild(window, item, path, used);
    if (item == kNoTreeItem || used == path.size()) return item;
  }
}

std::string TreeItemPath(HWND window, HTREEITEM handle) {
  TreeState* tree = Tree(window);
  std::string path;
  // Climbs from the item to the top, putting each name in front; an unknown handle gives an empty
  // path.
  for (const TreeItem* item = Item(tree, handle); item; item = Item(tree, item->parent))
    path = path.empty() ? item->text : item->text + "/" + path;
  return path;
}

bool HasExpandButton(const TreeState& tree, const TreeItem& item) {
  // A declared count is enough, so an item can show the button before its children are inserted.
  return item.children > 0 || HoldsItems(tree, item.handle);
}

// Passing kNoTreeItem clears the selection. Selecting the item already selected still sends both
// notices.
bool ChangeTreeSelection(HWND window, HTREEITEM item, UINT action) {
  TreeState* tree = Tree(window);
  if (!tree || (item != kNoTreeItem && !Item(tree, item))) return false;
  NMTREEVIEW notice;
  notice.action = action;
  notice.itemOld = Describe(Item(tree, tree->selection));
  notice.itemNew = Describe(Item(tree, item));
  if (SendNotify(window, notice.hdr, TVN_SELCHANGING) != 0) return false;
  tree = Tree(window);  // the handler may have changed the tree
  if (!tree || (item != kNoTreeItem && !Item(tree, item))) return false;
  // Stored before TVN_SELCHANGED so that its handler sees the new selection; the notice carries
  // the descriptions taken before the change.
  tree->selection = item;
  SendNotify(window, notice.hdr, TVN_SELCHANGED);
  return true;
}

bool ChangeTreeExpansion(HWND window, HTREEITEM handle, UINT code, bool notify_always) {
  TreeState* tree = Tree(window);
  TreeItem* item = Item(tree, handle);
  if (!item || (code & TVE_TOGGLE) == 0 || !HasExpandButton(*tree, *item)) return false;
  // TVE_TOGGLE has both direction bits set and reverses the present state.
  const bool expand = (code & TVE_TOGGLE) == TVE_TOGGLE ? !item->expanded : code == TVE_EXPAND;
  // Without notify_always, notices go out for an expansion until one has succeeded; collapsing and
  // later expansions are silent.
  const bool notify = notify_always || (expand && !item->expanded_once);
  NMTREEVIEW notice;
  notice.action = expand ? TVE_EXPAND : TVE_COLLAPSE;
  notice.itemNew = Describe(item);
  // The handler may insert the children now, which is why they are looked for only after this
  // call. A nonzero answer leaves the item as it was.
  if (notify && SendNotify(window, notice.hdr, TVN_ITEMEXPANDING) != 0) return false;
  tree = Tree(window);  // the handler may have changed the tree
  item = Item(tree, handle);
  if (!item) return false;
  if (expand && !HoldsItems(*tree, handle)) {
    item->children = 0;  // nothing was found below: the button goes
    return false;
  }
  item->expanded = expand;
  if (expand) item->expanded_once = true;
  // Described again so that TVN_ITEMEXPANDED carries the new state and any count the handler set.
  notice.itemNew = Describe(item);
  if (notify) SendNotify(window, notice.hdr, TVN_ITEMEXPANDED);
  return true;
}

HTREEITEM CTreeCtrl::InsertItem(std::string_view text, int image, int selected_image,
                                HTREEITEM parent, HTREEITEM insert_after) {
  TreeState* tree = Tree(m_hWnd);
  if (!tree) return kNoTreeItem;
  if (parent == TVI_ROOT) parent = kNoTreeItem;
  // Checked before a handle is taken, so a failed insertion changes nothing.
  if (parent != kNoTreeItem && !Item(tree, parent)) return kNoTreeItem;
  TreeItem item;
  item.handle = tree->next_handle++;
  item.parent = parent;
  item.text = std::string(text);
  item.image = image;
  item.selected_image = selected_image;
  tree->items.insert(InsertPosition(*tree, parent, insert_after), std::move(item));
  // The item has been moved from, so its handle is worked out from the counter.
  return tree->next_handle - 1;
}

HTREEITEM CTreeCtrl::InsertItem(std::string_view text, HTREEITEM parent, HTREEITEM insert_after) {
  return InsertItem(text, 0, 0, parent, insert_after);
}

bool CTreeCtrl::DeleteItem(HTREEITEM handle) {
  TreeState* tree = Tree(m_hWnd);
  if (!tree) return false;
  auto item = FindItem(*tree, handle);
  if (item == tree->items.end()) return false;
  const auto end = SubtreeEnd(*tree, item);
  // Must be found out before the erase, which removes the items and invalidates both iterators.
  const bool held_selection = std::any_of(
      item, end, [&](const TreeItem& entry) { return entry.handle == tree->selection; });
  tree->items.erase(item, end);
  // The selection becomes empty rather than moving to a neighbour, and no notice is sent.
  if (held_selection) tree->selection = kNoTreeItem;
  return true;
}

bool CTreeCtrl::DeleteAllItems() {
  TreeState* tree = Tree(m_hWnd);
  if (!tree) return false;
  // The handle counter runs on, so handles from before do not name items inserted later.
  tree->items.clear();
  tree->selection = kNoTreeItem;
  return true;
}

HTREEITEM CTreeCtrl::GetNextItem(HTREEITEM handle, UINT code) const {
  TreeState* tree = Tree(m_hWnd);
  if (!tree) return kNoTreeItem;
  auto first_child_of = [&](HTREEITEM parent) {
    for (const TreeItem& item : tree->items)
      if (item.parent == parent) return item.handle;
    return kNoTreeItem;
  };
  switch (code) {
    case TVGN_ROOT: return first_child_of(kNoTreeItem);
    case TVGN_CARET: return tree->selection;
    // The item is checked first because kNoTreeItem as a parent would match the top-level items.
    case TVGN_CHILD: return Item(tree, handle) ? first_child_of(handle) : kNoTreeItem;
    case TVGN_PARENT: {
      const TreeItem* item = Item(tree, handle);
      return item ? item->parent : kNoTreeItem;
    }
    case TVGN_NEXT: {
      auto item = FindItem(*tree, handle);
      if (item == tree->items.end()) return kNoTreeItem;
      // Starting past the item's own subtree skips its descendants. In A, A1, B the next of A is
      // B, while A1 has none because B has another parent.
      for (auto it = SubtreeEnd(*tree, item); it != tree->items.end(); ++it)
        if (it->parent == item->parent) return it->handle;
      return kNoTreeItem;
    }
    default: return kNoTreeItem;
  }
}

// Counts items at every level, whether or not their parents are expanded.
unsigned CTreeCtrl::GetCount() const {
  const TreeState* tree = Tree(m_hWnd);
  return tree ? static_cast<unsigned>(tree->items.size()) : 0;
}

std::string CTreeCtrl::GetItemText(HTREEITEM handle) const {
  const TreeItem* item = Item(Tree(m_hWnd), handle);
  return item ? item->text : std::string();
}

bool CTreeCtrl::SetItemText(HTREEITEM handle, std::string_view text) {
  TreeItem* item = Item(Tree(m_hWnd), handle);
  if (item) item->text = std::string(text);
  return item != nullptr;
}

std::uintptr_t CTreeCtrl::GetItemData(HTREEITEM handle) const {
  const TreeItem* item = Item(Tree(m_hWnd), handle);
  return item ? item->data : 0;
}

bool CTreeCtrl::SetItemData(HTREEITEM handle, std::uintptr_t data) {
  TreeItem* item = Item(Tree(m_hWnd), handle);
  if (item) item->data = data;
  return item != nullptr;
}

HIMAGELIST CTreeCtrl::SetImageList(const CImageList* images, int which) {
  auto* tree = FindState<TreeState>(m_hWnd);
  // For any other kind of list nothing is stored, and the answer is the same as for a tree that
  // had none.
  if (!tree || which != TVSIL_NORMAL) return kNoImageList;
  return std::exchange(tree->images, images ? images->m_hImageList : kNoImageList);
}

HIMAGELIST CTreeCtrl::GetImageList(int which) const {
  const auto* tree = FindState<TreeState>(m_hWnd);
  return tree && which == TVSIL_NORMAL ? tree->images : kNoImageList;
}

bool CTreeCtrl::GetItemImage(HTREEITEM handle, int& image, int& selected_image) const {
  const TreeItem* item = Item(Tree(m_hWnd), handle);
  if (!item) return false;
  image = item->image;
  selected_image = item->selected_image;
  return true;
}

bool CTreeCtrl::SetItemImage(HTREEITEM handle, int image, int selected_image) {
  TreeItem* item = Item(Tree(m_hWnd), handle);
  if (!item) return false;
  item->image = image;
  item->selected_image = selected_image;
  return true;
}

UINT CTreeCtrl::GetItemState(HTREEITEM handle, UINT mask) const {
  TreeState* tree = Tree(m_hWnd);
  const TreeItem* item = Item(tree, handle);
  if (!item) return 0;
  // The selection is one handle held by the tree, so at most one item has this state.
  const UINT selected = tree->selection == handle ? TVIS_SELECTED : 0;
  return (Describe(item).state | selected) & mask;
}

bool CTreeCtrl::SetItem(const TVITEM* given) {
  TreeItem* item = given ? Item(Tree(m_hWnd), given->hItem) : nullptr;
  // Any other mask bit refuses the whole call before a field changes.
  if (!item || (given->mask & ~(TVIF_HANDLE | TVIF_CHILDREN)) != 0) return false;
  // Declaring 1 for an item without children gives it an expand button, and TVN_ITEMEXPANDING can
  // then fill it.
  if (given->mask & TVIF_CHILDREN) item->children = given->cChildren;
  return true;
}

bool CTreeCtrl::SelectItem(HTREEITEM item) {
  return ChangeTreeSelection(m_hWnd, item, TVC_UNKNOWN);
}

bool CTreeCtrl::Expand(HTREEITEM item, UINT code) {
  // Passes false for notify_always, so code that expands an item again or collapses it sends no
  // notices.
  return ChangeTreeExpansion(m_hWnd, item, code, false);
}

}  // namespace ui
