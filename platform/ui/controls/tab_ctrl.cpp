/*
 * Keeps a tab control's texts and its selected index in the window's TabState. InsertItem keeps
 * the index on the same tab as others move, and SetCurSel changes it silently. SelectTab is the
 * path with notices: it asks the parent, looks the state up again, stores the index and then
 * reports the change.
 */
#include "ui/controls/tab_ctrl.h"

#include "ui/message_queue.h"
#include "ui/window_api.h"
#include "ui/window_table.h"

namespace ui {

namespace {

bool InRange(const TabState& tab, int index) {
  return index >= 0 && index < static_cast<int>(tab.items.size());
}

}  // namespace

int CTabCtrl::InsertItem(int index, std::string_view text) {
  auto* tab = FindState<TabState>(m_hWnd);
  if (!tab || index < 0) return -1;
  index = std::min(index, static_cast<int>(tab->items.size()));
  tab->items.insert(tab->items.begin() + index, std::string(text));
  // With tab 1 selected, inserting at 0 makes the selection 2, still the same tab. If nothing was
  // selected, tab 0 becomes selected, without a notice.
  if (tab->selection >= index) ++tab->selection;
  if (tab->selection < 0) tab->selection = 0;
  return index;
}

int CTabCtrl::GetItemCount() const {
  const auto* tab = FindState<TabState>(m_hWnd);
  return tab ? static_cast<int>(tab->items.size()) : 0;
}

std::string CTabCtrl::GetItemText(int index) const {
  const auto* tab = FindState<TabState>(m_hWnd);
  return tab && InRange(*tab, index) ? tab->items[static_cast<std::size_t>(index)] : "";
}

int CTabCtrl::GetCurSel() const {
  const auto* tab = FindState<TabState>(m_hWnd);
  return tab ? tab->selection : -1;
}

int CTabCtrl::SetCurSel(int index) {
  auto* tab = FindState<TabState>(m_hWnd);
  if (!tab || !InRange(*tab, index)) return -1;
  const int previous = tab->selection;
  tab->selection = index;
  return previous;
}

bool SelectTab(HWND window, int index) {
  auto* tab = FindState<TabState>(window);
  if (!tab || !InRange(*tab, index) || !IsWindowVisible(window) || !IsWindowEnabled(window))
    return false;
  // A click on the tab already selected succeeds without any notice.
  if (tab->selection == index) return true;
  NMHDR header;
  if (SendNotify(window, header, TCN_SELCHANGING) != 0) return false;
  // The handler may have changed the tabs or destroyed the window, so the earlier pointer and
  // range check no longer count.
  tab = FindState<TabState>(window);
  if (!tab || !InRange(*tab, index)) return false;
  // Stored before TCN_SELCHANGE so that its handler reads the new selection.
  tab->selection = index;
  SendNotify(window, header, TCN_SELCHANGE);
  return true;
}

}  // namespace ui
