// List views: columns with headings, and items with a text per column, an image, data and the
// selected and focused states. Every change of an item's state notifies the parent, whether a
// person or code makes it (LVN_ITEMCHANGING, which may veto, then LVN_ITEMCHANGED), as the
// platform's list view does. Items lie in rows of the item height, below a header row in report
// view.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ui/controls/image_list.h"
#include "ui/messages.h"
#include "ui/wnd.h"

namespace ui {

inline constexpr std::uint32_t LVS_REPORT = 0x0001;
inline constexpr std::uint32_t LVS_LIST = 0x0003;
inline constexpr std::uint32_t LVS_TYPEMASK = 0x0003;
inline constexpr std::uint32_t LVS_SINGLESEL = 0x0004;
inline constexpr std::uint32_t LVS_SHOWSELALWAYS = 0x0008;
inline constexpr UINT LVIS_FOCUSED = 0x0001;
inline constexpr UINT LVIS_SELECTED = 0x0002;
inline constexpr UINT LVIF_STATE = 0x0008;
inline constexpr UINT LVNI_ALL = 0x0000;
inline constexpr UINT LVNI_FOCUSED = 0x0001;
inline constexpr UINT LVNI_SELECTED = 0x0002;
inline constexpr int LVSIL_NORMAL = 0;
inline constexpr int LVSIL_SMALL = 1;
inline constexpr int LVCFMT_LEFT = 0;

struct NMLISTVIEW {
  NMHDR hdr;
  int iItem = -1;
  int iSubItem = 0;
  UINT uNewState = 0;
  UINT uOldState = 0;
  UINT uChanged = 0;  // LVIF_STATE
  POINT ptAction;
  LPARAM lParam = 0;  // the item's data
};

class CListCtrl : public CWnd {
public:
  // Answers the column's index, -1 on failure; a width of -1 fits the heading.
  int InsertColumn(int index, std::string_view heading, int format = LVCFMT_LEFT, int width = -1);
  bool DeleteColumn(int index);
  int GetColumnCount() const;

  // Answers the item's index (at most the count), -1 on failure.
  int InsertItem(int index, std::string_view text, int image = -1);
  bool DeleteItem(int index);
  bool DeleteAllItems();
  int GetItemCount() const;

  // Subitem 0 is the item's own text.
  bool SetItemText(int index, int subitem, std::string_view text);
  std::string GetItemText(int index, int subitem) const;
  bool SetItemData(int index, std::uintptr_t data);
  std::uintptr_t GetItemData(int index) const;
  bool SetItemImage(int index, int image);
  int GetItemImage(int index) const;  // -1 for none

  bool SetItemState(int index, UINT state, UINT mask);
  UINT GetItemState(int index, UINT mask) const;
  // The next item after `start` (-1: from the first) with every state of `flags`; -1 for none.
  int GetNextItem(int start, UINT flags) const;
  UINT GetSelectedCount() const;
  // The item at a point of the client area; -1 for none.
  int HitTest(POINT point) const;
  RECT GetItemRect(int index) const;

  // Answers the list the view had.
  HIMAGELIST SetImageList(const CImageList* images, int which);
  HIMAGELIST GetImageList(int which) const;
};

// Sets the item's state (mask bits only), notifying as a list view does; false when the parent
// vetoes or there is no such item. In a single-selection view selecting an item clears the
// others first.
bool SetListViewItemState(HWND list, int index, UINT state, UINT mask);
// What a list view does with a press of the left button: the item hit becomes the only one
// selected and focused (none hit: the selection is cleared), then NM_CLICK goes to the parent.
void ListViewButtonDown(HWND list, POINT point);
// A person's click on the item: WM_LBUTTONDOWN at the item's row.
bool ClickListViewItem(HWND list, int index);

}  // namespace ui
