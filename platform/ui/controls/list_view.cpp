/*
 * Implements a list view's columns, items, selection and hit testing over the ListViewState of its
 * window. State changes by code or by mouse end in ChangeState, which asks the parent first and
 * reports afterwards, while inserting, deleting and editing items send nothing. As a handler can
 * alter the list during a notification, item pointers are looked up again after one. Rows have a
 * fixed height below an optional header, and hit testing and item rectangles share that layout.
 */
#include "ui/controls/list_view.h"

#include <algorithm>
#include <utility>

#include "ui/message_queue.h"
#include "ui/metrics.h"
#include "ui/window_table.h"

namespace ui {

namespace {

ListViewItem* FindItem(HWND list, int index) {
  auto* view = FindState<ListViewState>(list);
  if (!view || index < 0 || static_cast<std::size_t>(index) >= view->items.size()) return nullptr;
  return &view->items[static_cast<std::size_t>(index)];
}

// Only the report view has a header, one row high; in the other views the items start at 0.
std::int32_t HeaderHeight(HWND list) {
  return (GetStyle(list) & LVS_TYPEMASK) == LVS_REPORT ? kItemHeight : 0;
}

// Sets one item's state; the parent may refuse the change.
bool ChangeState(HWND list, int index, UINT state, UINT mask) {
  const ListViewItem* item = FindItem(list, index);
  if (!item) return false;
  const UINT old_state = item->state;
  // Bits outside `mask` keep their value: old state 3 with `state` 0 and `mask` 2 becomes 1. If
  // nothing changes, the call succeeds without a notice.
  const UINT new_state = (old_state & ~mask) | (state & mask);
  if (new_state == old_state) return true;
  NMLISTVIEW notice;
  notice.iItem = index;
  notice.uNewState = new_state;
  notice.uOldState = old_state;
  notice.uChanged = LVIF_STATE;
  notice.lParam = static_cast<LPARAM>(item->data);
  // A non-zero answer to LVN_ITEMCHANGING vetoes the change, and the item keeps its old state.
  if (SendNotify(list, notice.hdr, LVN_ITEMCHANGING) != 0) return false;
  ListViewItem* changed = FindItem(list, index);  // the handler may have changed the list
  if (!changed) return false;
  changed->state = new_state;
  SendNotify(list, notice.hdr, LVN_ITEMCHANGED);
  return true;
}

int ListViewHitTest(HWND list, POINT point) {
  const auto* view = FindState<ListViewState>(list);
  const std::int32_t top = HeaderHeight(list);
  // Points in the header, left of the list or beyond its right edge miss. The test on `top` also
  // keeps the offset below from being negative before it is cast to an unsigned type.
  if (!view || point.x < 0 || point.x >= GetClientRect(list).right || point.y < top) return -1;
  const auto index = static_cast<std::size_t>((point.y - top) / kItemHeight);
  return index < view->items.size() ? static_cast<int>(index) : -1;
}

RECT ListViewItemRect(HWND list, int index) {
  if (!FindItem(list, index)) return {};
  const std::int32_t top = HeaderHeight(list) + index * kItemHeight;
  return {0, top, GetClientRect(list).right, top + kItemHeight};
}

// Takes `states` off every item but `keep`.
void ClearOthers(HWND list, int keep, UINT states) {
  const auto* view = FindState<ListViewState>(list);
  // The size is read on each pass and the state fetched again at the end of it, since ChangeState
  // runs parent handlers that may remove items or the list itself. A `keep` of -1 spares no item.
  for (int i = 0; view && i < static_cast<int>(view->items.size()); ++i) {
    if (i != keep && (view->items[static_cast<std::size_t>(i)].state & states))
      ChangeState(list, i, 0, states);
    view = FindState<ListViewState>(list);
  }
}

}  // namespace

int CListCtrl::InsertColumn(int index, std::string_view heading, int format, int width) {
  auto* view = FindState<ListViewState>(m_hWnd);
  if (!view || index < 0) return -1;
  // An index past the end appends, and the answer is the position really used.
  const auto at = std::min(static_cast<std::size_t>(index), view->columns.size());
  // A negative width asks for one that fits the heading, plus one character's room on each side.
  if (width < 0) width = GetTextExtent(heading).cx + 2 * kCharWidth;
  view->columns.insert(view->columns.begin() + static_cast<std::ptrdiff_t>(at),
                       {std::string(heading), format, width});
  // Subitem texts follow their columns; the first column is the items' own text.
  if (at > 0)
    for (ListViewItem& item : view->items)
      if (item.texts.size() > at)
        item.texts.insert(item.texts.begin() + static_cast<std::ptrdiff_t>(at), std::string());
  return static_cast<int>(at);
}

bool CListCtrl::DeleteColumn(int index) {
  auto* view = FindState<ListViewState>(m_hWnd);
  if (!view || index < 0 || static_cast<std::size_t>(index) >= view->columns.size()) return false;
  view->columns.erase(view->columns.begin() + index);
  // An item stores texts only as far as the last one set, so shorter items have nothing to remove.
  // Erasing shifts the later texts to stay under their columns.
  for (ListViewItem& item : view->items)
    if (item.texts.size() > static_cast<std::size_t>(index))
      item.texts.erase(item.texts.begin() + index);
  return true;
}

int CListCtrl::GetColumnCount() const {
  const auto* view = FindState<ListViewState>(m_hWnd);
  return view ? static_cast<int>(view->columns.size()) : 0;
}

int CListCtrl::InsertItem(int index, std::string_view text, int image) {
  auto* view = FindState<ListViewState>(m_hWnd);
  if (!view || index < 0) return -1;
  const auto at = std::min(static_cast<std::size_t>(index), view->items.size());
  // Starts with no data and no state. Items after it move along with their own state, so a
  // selection stays with its item.
  view->items.insert(view->items.begin() + static_cast<std::ptrdiff_t>(at),
                     {{std::string(text)}, image, 0, 0});
  return static_cast<int>(at);
}

bool CListCtrl::DeleteItem(int index) {
  auto* view = FindState<ListViewState>(m_hWnd);
  if (!FindItem(m_hWnd, index)) return false;
  view->items.erase(view->items.begin() + index);
  return true;
}

bool CListCtrl::DeleteAllItems() {
  auto* view = FindState<ListViewState>(m_hWnd);
  if (!view) return false;
  view->items.clear();
  return true;
}

int CListCtrl::GetItemCount() const {
  const auto* view = FindState<ListViewState>(m_hWnd);
  return view ? static_cast<int>(view->items.size()) : 0;
}

bool CListCtrl::SetItemText(int index, int subitem, std::string_view text) {
  ListViewItem* item = FindItem(m_hWnd, index);
  // Subitem 0 is the item's own text and is accepted even when there are no columns; others need
  // an existing column.
  if (!item || subitem < 0 || (subitem > 0 && subitem >= GetColumnCount())) return false;
  // Fills the gap with empty texts: setting subitem 3 on an item with one text makes four, with 1
  // and 2 empty.
  if (item->texts.size() <= static_cast<std::size_t>(subitem))
    item->texts.resize(static_cast<std::size_t>(subitem) + 1);
  item->texts[static_cast<std::size_t>(subitem)] = std::string(text);
  return true;
}

std::string CListCtrl::GetItemText(int index, int subitem) const {
  const ListViewItem* item = FindItem(m_hWnd, index);
  // A text never set reads as empty, the same as a missing item.
  if (!item || subitem < 0 || item->texts.size() <= static_cast<std::size_t>(subitem)) return "";
  return item->texts[static_cast<std::size_t>(subitem)];
}

bool CListCtrl::SetItemData(int index, std::uintptr_t data) {
  ListViewItem* item = FindItem(m_hWnd, index);
  if (item) item->data = data;
  return item != nullptr;
}

std::uintptr_t CListCtrl::GetItemData(int index) const {
  const ListViewItem* item = FindItem(m_hWnd, index);
  return item ? item->data : 0;
}

bool CListCtrl::SetItemImage(int index, int image) {
  ListViewItem* item = FindItem(m_hWnd, index);
  if (item) item->image = image;
  return item != nullptr;
}

int CListCtrl::GetItemImage(int index) const {
  const ListViewItem* item = FindItem(m_hWnd, index);
  return item ? item->image : -1;
}

bool CListCtrl::SetItemState(int index, UINT state, UINT mask) {
  return SetListViewItemState(m_hWnd, index, state, mask);
}

UINT CListCtrl::GetItemState(int index, UINT mask) const {
  const ListViewItem* item = FindItem(m_hWnd, index);
  return item ? item->state & mask : 0;
}

int CListCtrl::GetNextItem(int start, UINT flags) const {
  // The search begins after `start`, so -1 includes item 0. An item must have all of the flags;
  // with flags of 0 every item matches, which makes this a plain step to the next one.
  for (int i = std::max(start + 1, 0); i < GetItemCount(); ++i)
    if ((GetItemState(i, flags) & flags) == flags) return i;
  return -1;
}

UINT CListCtrl::GetSelectedCount() const {
  UINT count = 0;
  for (int i = GetNextItem(-1, LVNI_SELECTED); i >= 0; i = GetNextItem(i, LVNI_SELECTED)) ++count;
  return count;
}

int CListCtrl::HitTest(POINT point) const { return ListViewHitTest(m_hWnd, point); }

RECT CListCtrl::GetItemRect(int index) const { return ListViewItemRect(m_hWnd, index); }

HIMAGELIST CListCtrl::SetImageList(const CImageList* images, int which) {
  auto* view = FindState<ListViewState>(m_hWnd);
  if (!view) return kNoImageList;
  // Only the handle is stored, so the CImageList still owns the list and must outlive its use
  // here. The previous handle is returned, and null images detach the list.
  HIMAGELIST& slot = which == LVSIL_SMALL ? view->small_images : view->normal_images;
  return std::exchange(slot, images ? images->m_hImageList : kNoImageList);
}

HIMAGELIST CListCtrl::GetImageList(int which) const {
  const auto* view = FindState<ListViewState>(m_hWnd);
  if (!view) return kNoImageList;
  return which == LVSIL_SMALL ? view->small_images : view->normal_images;
}

bool SetListViewItemState(HWND list, int index, UINT state, UINT mask) {
  if (!FindItem(list, index)) return false;
  // Only a call that really sets the selected bit clears the others; deselecting an item or
  // changing its focus leaves them alone. The others go first, so the parent hears of the
  // deselections before the new selection.
  if ((GetStyle(list) & LVS_SINGLESEL) && (mask & state & LVIS_SELECTED))
    ClearOthers(list, index, LVIS_SELECTED);
  return ChangeState(list, index, state, mask);
}

void ListViewButtonDown(HWND list, POINT point) {
  const int hit = ListViewHitTest(list, point);
  // A click on no item gives -1, which takes selection and focus off every item.
  ClearOthers(list, hit, LVIS_SELECTED | LVIS_FOCUSED);
  if (hit >= 0) ChangeState(list, hit, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  NMHDR click;
  // Sent last and also for a miss, so an NM_CLICK handler finds the selection already settled.
  SendNotify(list, click, NM_CLICK);
}

// Clicks by sending the window a real button message, so its handling and notifications run as for
// a person. A hidden or disabled list refuses, as a person couldn't click it. True means the click
// was sent, not that the item became selected, since the parent may veto that.
bool ClickListViewItem(HWND list, int index) {
  if (!FindItem(list, index) || !IsWindowVisible(list) || !IsWindowEnabled(list)) return false;
  const RECT row = ListViewItemRect(list, index);
  // One pixel inside the row's corner, so the hit test finds this row.
  SendMessage(list, WM_LBUTTONDOWN, 0, MAKELPARAM(row.left + 1, row.top + 1));
  return true;
}

}  // namespace ui
