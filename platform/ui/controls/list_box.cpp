/*
 * Edits the items and selection that list boxes, combo boxes and check lists share in the
 * ListState of their window. The members look that state up on each call, and most reach single
 * items through Item, which does the range check. Inserting and deleting shift the selected index
 * so that it stays on the same item.
 */
#include "ui/controls/list_box.h"

#include "ui/messages.h"
#include "ui/window_api.h"
#include "ui/window_table.h"
#include "win/ascii_case.h"

namespace ui {

namespace {

ListItem* Item(HWND window, int index) {
  auto* list = FindState<ListState>(window);
  if (!list || index < 0 || index >= static_cast<int>(list->items.size())) return nullptr;
  return &list->items[static_cast<std::size_t>(index)];
}

}  // namespace

int CListBox::AddString(std::string_view text) { return InsertString(-1, text); }

int CListBox::InsertString(int index, std::string_view text) {
  auto* list = FindState<ListState>(m_hWnd);
  if (!list || index > static_cast<int>(list->items.size())) return LB_ERR;
  // Any negative index appends; one equal to the count does too.
  if (index < 0) index = static_cast<int>(list->items.size());
  list->items.insert(list->items.begin() + index, ListItem{std::string(text)});
  // With item 2 selected, an insert at 2 or before makes it 3. No selection (-1) is never shifted,
  // as `index` is at least 0 here.
  if (list->selection >= index) ++list->selection;
  return index;
}

int CListBox::DeleteString(int index) {
  auto* list = FindState<ListState>(m_hWnd);
  // Item also fails for a window without a list, so `list` is not null below.
  if (!Item(m_hWnd, index)) return LB_ERR;
  list->items.erase(list->items.begin() + index);
  if (list->selection == index) list->selection = -1;
  if (list->selection > index) --list->selection;
  return static_cast<int>(list->items.size());
}

void CListBox::ResetContent() {
  if (auto* list = FindState<ListState>(m_hWnd)) {
    list->items.clear();
    list->selection = -1;
  }
}

int CListBox::GetCount() const {
  const auto* list = FindState<ListState>(m_hWnd);
  return list ? static_cast<int>(list->items.size()) : LB_ERR;
}

std::string CListBox::GetText(int index) const {
  const ListItem* item = Item(m_hWnd, index);
  return item ? item->text : std::string();
}

int CListBox::SetItemData(int index, std::uintptr_t data) {
  ListItem* item = Item(m_hWnd, index);
  if (!item) return LB_ERR;
  item->data = data;
  return 0;
}

std::uintptr_t CListBox::GetItemData(int index) const {
  const ListItem* item = Item(m_hWnd, index);
  return item ? item->data : static_cast<std::uintptr_t>(LB_ERR);
}

int CListBox::GetCurSel() const {
  const auto* list = FindState<ListState>(m_hWnd);
  return list ? list->selection : LB_ERR;
}

int CListBox::SetCurSel(int index) {
  auto* list = FindState<ListState>(m_hWnd);
  if (!list) return LB_ERR;
  // Any invalid index clears the selection, but only -1 counts as a success.
  if (!Item(m_hWnd, index)) {
    list->selection = -1;
    return index == -1 ? 0 : LB_ERR;
  }
  list->selection = index;
  if (IsEditableCombo(m_hWnd)) ui::SetWindowText(m_hWnd, Item(m_hWnd, index)->text);
  return index;
}

// The style is masked and compared because CBS_DROPDOWNLIST includes the bit of CBS_DROPDOWN.
bool IsEditableCombo(HWND window) {
  return FindState<ListState>(window) && win::SameName(GetClassName(window), "ComboBox") &&
         (GetStyle(window) & CBS_DROPDOWNLIST) == CBS_DROPDOWN;
}

int CListBox::FindStringExact(int start, std::string_view text) const {
  const int count = GetCount();
  for (int step = 1; step <= count; ++step) {
    // Wraps round and tries `start` itself last: with 3 items and `start` 1 the order is 2, 0, 1.
    // An empty list skips the loop, so there is no modulo by 0.
    const int index = (start + step) % count;
    if (win::SameName(GetText(index), text)) return index;
  }
  return LB_ERR;
}

void CCheckListBox::SetCheckStyle(UINT style) {
  if (auto* list = FindState<ListState>(m_hWnd)) list->check_style = style;
}

void CCheckListBox::SetCheck(int index, int check) {
  // A bad index is ignored; GetCheck answers 0 for it.
  if (ListItem* item = Item(m_hWnd, index)) item->check = check;
}

int CCheckListBox::GetCheck(int index) const {
  const ListItem* item = Item(m_hWnd, index);
  return item ? item->check : 0;
}

}  // namespace ui
