// The list that tells its dialog of clicks: the dialog reads the row just clicked.
#include "dialogs/custom_list.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "ui/user_input.h"
#include "ui/window_api.h"

namespace {

// A window that notes each click the list reports, with the list's selection at that moment.
class ClickedWindow : public ui::CWnd {
public:
  // The parent window is created first because the list needs its handle, and the click handler is
  // mapped before any click can arrive.
  ClickedWindow() {
    CreateEx({0,
              "#32770",
              "Parent",
              ui::WS_POPUP | ui::WS_CAPTION | ui::WS_VISIBLE,
              {100, 100, 400, 300},
              ui::kNoWindow,
              0});
    MapMessage(CCustomList::kClickMessage, [this](ui::WPARAM hit, ui::LPARAM) {
      // The selection is read inside the handler, so a list that reported the click before moving
      // its selection would record the old row.
      clicks.emplace_back(static_cast<int>(hit), list.GetCurSel());
      return ui::LRESULT{0};
    });
    list.SubclassWindow(ui::CreateWindowEx({0,
                                            "SysListView32",
                                            "",
                                            ui::WS_CHILD | ui::WS_VISIBLE | ui::LVS_REPORT,
                                            {5, 5, 250, 150},
                                            m_hWnd,
                                            1202}));
    list.InsertColumn(0, "Country", ui::LVCFMT_LEFT, 150);
    for (const char* name : {"Euro", "US dollar", "Norwegian krone"})
      list.InsertItem(list.GetItemCount(), name);
  }

  CCustomList list;
  std::vector<std::pair<int, int>> clicks;
};

TEST(CustomList, TheClickedRowIsCurrentWhenTheParentHearsOfTheClick) {
  ClickedWindow window;
  ui::ClickListViewItem(window.list.m_hWnd, 1);
  ui::ClickListViewItem(window.list.m_hWnd, 2);
  // The point is inside the list but under its three rows, so it hits no item and clears the
  // selection.
  window.list.SendMessage(ui::WM_LBUTTONDOWN, 0, ui::MAKELPARAM(5, 140));  // below the rows
  // Each pair is the hit flag and then the current row: a click on row 2 gives {1, 2}, a miss {0,
  // -1}.
  EXPECT_EQ(window.clicks, (std::vector<std::pair<int, int>>{{1, 1}, {1, 2}, {0, -1}}));
}

TEST(CustomList, ClearingTheRowsOrTheSelectionLeavesNoCurrentRow) {
  ClickedWindow window;
  window.list.SetCurSel(2);
  EXPECT_EQ(window.list.GetCurSel(), 2);
  // A state of 0 under the LVIS_SELECTED mask clears that bit alone.
  window.list.SetItemState(2, 0, ui::LVIS_SELECTED);
  EXPECT_EQ(window.list.GetCurSel(), -1);
  window.list.SetCurSel(1);
  window.list.DeleteAllItems();
  EXPECT_EQ(window.list.GetCurSel(), -1);
  // A row added after the clearing must not inherit the earlier selection.
  window.list.InsertItem(0, "Euro");
  EXPECT_EQ(window.list.GetCurSel(), -1);
}

}  // namespace
