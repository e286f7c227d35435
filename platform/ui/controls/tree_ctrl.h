// The tree control: items under a root with texts, images, data and expanded states. Selecting
// an item by code notifies as a person's selection does; expanding by code notifies only the
// first time an item is expanded (until then it is not "expanded once"). An item shows an expand
// button while it holds items or was given a children count (TVIF_CHILDREN), so that its items
// can be inserted when it first expands; an item without a button neither expands nor collapses,
// and one whose expanding left it without items loses its button.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/control_state.h"
#include "ui/controls/image_list.h"
#include "ui/messages.h"
#include "ui/wnd.h"

namespace ui {

inline constexpr HTREEITEM TVI_ROOT = 0xFFFF0000;
inline constexpr HTREEITEM TVI_FIRST = 0xFFFF0001;
inline constexpr HTREEITEM TVI_LAST = 0xFFFF0002;

inline constexpr int TVSIL_NORMAL = 0;
inline constexpr UINT TVIS_SELECTED = 0x0002;
inline constexpr UINT TVIS_EXPANDED = 0x0020;
inline constexpr UINT TVIS_EXPANDEDONCE = 0x0040;

inline constexpr UINT TVIF_HANDLE = 0x0010;
inline constexpr UINT TVIF_CHILDREN = 0x0040;

inline constexpr UINT TVE_COLLAPSE = 0x1;
inline constexpr UINT TVE_EXPAND = 0x2;
inline constexpr UINT TVE_TOGGLE = 0x3;

inline constexpr UINT TVC_UNKNOWN = 0;
inline constexpr UINT TVC_BYMOUSE = 1;

inline constexpr UINT TVGN_ROOT = 0x0;
inline constexpr UINT TVGN_NEXT = 0x1;
inline constexpr UINT TVGN_PARENT = 0x3;
inline constexpr UINT TVGN_CHILD = 0x4;
inline constexpr UINT TVGN_CARET = 0x9;

struct TVITEM {
  UINT mask = 0;
  HTREEITEM hItem = kNoTreeItem;
  UINT state = 0;
  int iImage = 0;
  int iSelectedImage = 0;
  int cChildren = 0;
  std::uintptr_t lParam = 0;
};

struct NMTREEVIEW {
  NMHDR hdr;
  UINT action = 0;  // TVC_* for a selection, TVE_* for an expansion
  TVITEM itemOld;
  TVITEM itemNew;
};

class CTreeCtrl : public CWnd {
public:
  HTREEITEM InsertItem(std::string_view text, int image, int selected_image,
                       HTREEITEM parent = TVI_ROOT, HTREEITEM insert_after = TVI_LAST);
  HTREEITEM InsertItem(std::string_view text, HTREEITEM parent = TVI_ROOT,
                       HTREEITEM insert_after = TVI_LAST);
  bool DeleteItem(HTREEITEM item);
  bool DeleteAllItems();

  HTREEITEM GetNextItem(HTREEITEM item, UINT code) const;
  HTREEITEM GetRootItem() const { return GetNextItem(kNoTreeItem, TVGN_ROOT); }
  HTREEITEM GetChildItem(HTREEITEM item) const { return GetNextItem(item, TVGN_CHILD); }
  HTREEITEM GetNextSiblingItem(HTREEITEM item) const { return GetNextItem(item, TVGN_NEXT); }
  HTREEITEM GetParentItem(HTREEITEM item) const { return GetNextItem(item, TVGN_PARENT); }
  HTREEITEM GetSelectedItem() const { return GetNextItem(kNoTreeItem, TVGN_CARET); }
  bool ItemHasChildren(HTREEITEM item) const { return GetChildItem(item) != kNoTreeItem; }
  unsigned GetCount() const;

  std::string GetItemText(HTREEITEM item) const;
  bool SetItemText(HTREEITEM item, std::string_view text);
  std::uintptr_t GetItemData(HTREEITEM item) const;
  bool SetItemData(HTREEITEM item, std::uintptr_t data);
  bool GetItemImage(HTREEITEM item, int& image, int& selected_image) const;
  bool SetItemImage(HTREEITEM item, int image, int selected_image);
  UINT GetItemState(HTREEITEM item, UINT mask) const;
  // Sets what the mask names of the item `hItem`: here its children count (TVIF_CHILDREN).
  bool SetItem(const TVITEM* item);
  // Answers the list the tree had.
  HIMAGELIST SetImageList(const CImageList* images, int which);
  HIMAGELIST GetImageList(int which) const;

  bool SelectItem(HTREEITEM item);
  bool Expand(HTREEITEM item, UINT code);

  // A person's mouse on the tree, in the grammar of the navigator's trees (tree_driver.cpp):
  //   tree ID expand PATH   the item's expand button clicked
  //   tree ID select PATH   the item's label clicked
  std::optional<std::string> TakeDriverStep(const std::vector<std::string>& words) override;
  std::vector<std::string> DriverStepHelp() const override;
};

// Items by their path of texts from the root, "Years/2026/Q1"; kNoTreeItem for none. A text may
// hold "/" itself (a file's path): of the items whose texts begin the path up to a "/" or its
// end, the one of the longest text is taken.
HTREEITEM FindTreeItem(HWND tree, std::string_view path);
// The child of `parent` (TVI_ROOT for the top) that begins the path so, with the length of its
// text in `used`.
HTREEITEM FindTreeChild(HWND tree, HTREEITEM parent, std::string_view path, std::size_t& used);
std::string TreeItemPath(HWND tree, HTREEITEM item);
// Whether the item shows an expand button.
bool HasExpandButton(const TreeState& tree, const TreeItem& item);

// A person's clicks that reach the item at the path, its texts from the top of the tree down
// as shown, "A/B". A person reaches an item only through its parents: each closed item on the way
// is opened first by its button, which lets a tree that is filled as it opens insert the items
// below. Each answers empty when done, else why not (the items on the way stay open).
std::string ExpandTreePath(HWND tree, std::string_view path);
std::string SelectTreePath(HWND tree, std::string_view path);

// Shared by the control's wrapper and a person's actions. TVN_SELCHANGING may veto the change.
bool ChangeTreeSelection(HWND tree, HTREEITEM item, UINT action);
bool ChangeTreeExpansion(HWND tree, HTREEITEM item, UINT code, bool notify_always);

}  // namespace ui
