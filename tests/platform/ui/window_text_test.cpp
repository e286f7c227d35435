/*
 * Compares the text DescribeWindow makes of a whole window with the screen expected. The title
 * comes first, then the visible controls in the order they were created, with their state and
 * value; a window holding others gives its own lines before its controls. The controls are filled
 * through their wrapper classes, so the expected text also depends on how those keep checks,
 * selections, ranges and cells. Adding or moving a control in a test changes the lines expected.
 */
#include "ui/window_text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ui/controls/grid_control.h"
#include "ui/controls/list_box.h"
#include "ui/controls/list_view.h"
#include "ui/controls/scroll_bar.h"
#include "ui/controls/spin_button.h"
#include "ui/controls/status_bar.h"
#include "ui/controls/tool_bar.h"
#include "ui/controls/tree_ctrl.h"
#include "ui/menu.h"
#include "ui/window_api.h"
#include "win/module_state.h"

namespace ui {
namespace {

TEST(WindowText, ShowsEachVisibleControlWithItsIdStateAndValue) {
  CWnd dialog;
  ASSERT_TRUE(dialog.CreateEx(
      {0, "#32770", "Rank", WS_POPUP | WS_CAPTION | WS_VISIBLE, {0, 0, 300, 200}, kNoWindow, 0}));
  // The controls get an empty rectangle, as their place does not enter the text. The order of
  // these calls decides the order of the lines.
  auto add = [&](const char* class_name, int id, const char* text, std::uint32_t style) {
    return CreateWindowEx(
        {0, class_name, text, WS_CHILD | WS_VISIBLE | style, {}, dialog.m_hWnd, id});
  };
  // The label has IDC_STATIC for an id, and its line shows the text alone.
  add("Static", IDC_STATIC, "&Count:", 0);
  add("Edit", 1101, "8", 0);
  add("Button", 1091, "&Descending", BS_AUTOCHECKBOX);
  dialog.CheckDlgButton(1091, BST_CHECKED);
  CCheckListBox list;
  list.SubclassWindow(add("ListBox", 1115, "", 0));
  list.SetCheckStyle(BS_AUTOCHECKBOX);
  list.AddString("Years");
  list.AddString("Regions");
  // Row 1 is checked and row 0 selected, so the two marks fall on different rows and cannot be
  // mistaken for each other: ">[ ] Years" and "[x] Regions".
  list.SetCheck(1, 1);
  list.SetCurSel(0);
  CTreeCtrl tree;
  tree.SubclassWindow(add("SysTreeView32", 1120, "", 0));
  const HTREEITEM years = tree.InsertItem("Years");
  tree.InsertItem("2025", years);
  const HTREEITEM y2026 = tree.InsertItem("2026", years);
  // This gives 2026 a child, but only Years is expanded. So Years shows "-", 2026 shows "+" with
  // Q1 left out, and Regions, having no children, shows no sign.
  tree.InsertItem("Q1", y2026);
  tree.InsertItem("Regions");
  tree.Expand(years, TVE_EXPAND);
  tree.SelectItem(y2026);
  CComboBox pattern;
  pattern.SubclassWindow(add("ComboBox", 1207, "", CBS_DROPDOWN));
  pattern.AddString("Q1");
  // The edit text is not among the list's entries, which shows that the two are kept and printed
  // apart.
  pattern.SetWindowText("Q2");
  add("Button", 1098, "&Apply", WS_DISABLED);
  add("Button", 1099, "Hidden", 0);
  // Hidden after it was made, so 1099 must be missing from the text, while the disabled 1098 stays
  // with a note.
  ShowWindow(GetDlgItem(dialog.m_hWnd, 1099), SW_HIDE);
  add("Button", IDOK, "OK", BS_DEFPUSHBUTTON);

  EXPECT_EQ(DescribeWindow(dialog.m_hWnd),
            "[Rank]\n"
            "  &Count:\n"
            "  1101 edit \"8\"\n"
            "  1091 [x] &Descending\n"
            "  1115 list: >[ ] Years | [x] Regions\n"
            "  1120 tree:\n"
            "       - Years\n"
            "           2025\n"
            "        >+ 2026\n"
            "         Regions\n"
            "  1207 edit \"Q2\", list: Q1\n"
            "  1098 <&Apply> (disabled)\n"
            "  1 <OK> (default)\n");
}

// The navigator's kind of window: a menu bar above a toolbar (tool tips from the commands'
// strings), a list view and a scroll bar.
TEST(WindowText, ShowsTheMenuBarToolbarsListViewsScrollBarsAndSpinButtons) {
  // The tool tip is the part after the line break, so button 32810 shows "Rank". Commands 32808
  // and 32809 have no string here and show their number alone.
  static constexpr win::StringResource kStrings[] = {{32810, "Rank the rows\nRank"}};
  const win::ModuleState program("WindowText", kStrings, win::ModuleRole::Program);
  CWnd frame;
  ASSERT_TRUE(frame.CreateEx({0,
                              "#32770",
                              "Explorer",
                              WS_POPUP | WS_CAPTION | WS_VISIBLE,
                              {0, 0, 400, 300},
                              kNoWindow,
                              0}));
  CMenu bar, explore, suppress;
  ASSERT_TRUE(bar.CreateMenu() && explore.CreatePopupMenu() && suppress.CreatePopupMenu());
  suppress.AppendMenu(MF_STRING | MF_CHECKED, 32841, "Rows &and Columns");
  suppress.AppendMenu(MF_STRING | MF_GRAYED, 32842, "&Rows Only");
  // The tab parts the command's name from its shortcut, and the description puts two spaces there.
  explore.AppendMenu(MF_STRING, 32845, "&Rank...\tCtrl+R");
  explore.AppendMenu(MF_SEPARATOR);
  // Detach takes the handle from its CMenu, so the wrapper no longer destroys a menu that now
  // belongs to its parent. Each menu is filled before this, as the wrapper has no menu to append
  // to afterwards.
  explore.AppendMenu(MF_POPUP, suppress.Detach(), "&Suppress Zeros");
  bar.AppendMenu(MF_POPUP, explore.Detach(), "&Explore");
  ASSERT_TRUE(frame.SetMenu(bar.Detach()));

  CToolBar tools;
  ASSERT_TRUE(tools.Create(&frame, "Tools", 104));
  // The 0 is a separator, shown as "--" between the buttons.
  tools.SetButtons({32810, 0, 32808, 32809});
  tools.CheckButton(32808);
  tools.EnableButton(32809, false);
  CListCtrl list;
  ASSERT_TRUE(list.SubclassWindow(CreateWindowEx(
      {0, "SysListView32", "", WS_CHILD | WS_VISIBLE | LVS_REPORT, {}, frame.m_hWnd, 1142})));
  list.InsertColumn(0, "Restriction", LVCFMT_LEFT, 120);
  list.InsertColumn(1, "Kind", LVCFMT_LEFT, 60);
  list.InsertItem(0, "Include Years");
  list.InsertItem(1, "Exclude 2025");
  // Only row 1 has text in the second column. Row 0 is therefore printed without a bar after its
  // name.
  list.SetItemText(1, 1, "exclude");
  // The last argument is the mask of state bits to change, the one before it their new values.
  list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
  CScrollBar scroll;
  ASSERT_TRUE(scroll.SubclassWindow(
      CreateWindowEx({0, "ScrollBar", "", WS_CHILD | WS_VISIBLE, {}, frame.m_hWnd, 245})));
  // After the mask come the lowest and highest value, the page and the position, which print as
  // "40 (0 to 99, page 10)".
  scroll.SetScrollInfo({SIF_ALL, 0, 99, 10, 40});
  CSpinButtonCtrl spin;
  ASSERT_TRUE(spin.SubclassWindow(
      CreateWindowEx({0, "msctls_updown32", "", WS_CHILD | WS_VISIBLE, {}, frame.m_hWnd, 1114})));
  spin.SetRange32(1, 250);
  spin.SetPos32(3);
  CWnd count;  // a spin button with a buddy shows its value there
  ASSERT_TRUE(count.SubclassWindow(
      CreateWindowEx({0, "Edit", "3", WS_CHILD | WS_VISIBLE, {}, frame.m_hWnd, 1101})));
  CSpinButtonCtrl count_spin;
  ASSERT_TRUE(count_spin.SubclassWindow(
      CreateWindowEx({0, "msctls_updown32", "", WS_CHILD | WS_VISIBLE, {}, frame.m_hWnd, 1111})));
  // With a buddy the spin button's line keeps its range but drops the position: "1 to 3", against
  // "3 (1 to 250)" for the one without.
  count_spin.SetBuddy(&count);
  count_spin.SetRange32(1, 3);

  EXPECT_EQ(DescribeWindow(frame.m_hWnd),
            "[Explorer]\n"
            "  menu:\n"
            "    &Explore\n"
            "      &Rank...  Ctrl+R\n"
            "      ----\n"
            "      &Suppress Zeros\n"
            "        [x] Rows &and Columns\n"
            "        &Rows Only (grayed)\n"
            "  104 toolbar: 32810 \"Rank\" | -- | 32808 (checked) | 32809 (disabled)\n"
            "  1142 list view: Restriction | Kind\n"
            "       Include Years\n"
            "      >Exclude 2025 | exclude\n"
            "  245 scroll bar: 40 (0 to 99, page 10)\n"
            "  1114 spin: 3 (1 to 250)\n"
            "  1101 edit \"3\"\n"
            "  1111 spin: 1 to 3\n");
}

// A holding window that adds a line of its own before its controls.
class DescribedFrame : public CWnd {
public:
  // These lines follow the title when the window is shown as a holder of controls. When it is
  // drawn as one control, the line stands right after its id instead.
  std::vector<std::string> ScreenLines() const override { return {"report: rows 0 to 3 of 40"}; }
};

// A window that only holds others (a frame, a docked bar) shows its title, the lines it adds and
// its controls in turn; a grid its current cell, its selection and its texts with the selected
// cells marked.
TEST(WindowText, ShowsTheControlsOfHoldingWindowsAGridAndAStatusBar) {
  CWnd dialog;
  ASSERT_TRUE(dialog.CreateEx({0,
                               "#32770",
                               "Navigator",
                               WS_POPUP | WS_CAPTION | WS_VISIBLE,
                               {0, 0, 400, 300},
                               kNoWindow,
                               0}));
  DescribedFrame frame;
  ASSERT_TRUE(frame.CreateEx(
      {0, "AfxFrame", "Explorer", WS_CHILD | WS_VISIBLE, {0, 0, 400, 300}, dialog.m_hWnd, 0}));
  CStatusBar status;
  // No id is passed, so the bar takes its default, the 59393 in the expected text.
  ASSERT_TRUE(status.Create(&frame));
  // A single indicator makes a single pane, the one at index 0 that is filled next.
  status.SetIndicators({0});
  status.SetPaneText(0, "3 rows x 2 columns");
  CGridCtrl grid;
  ASSERT_TRUE(grid.SubclassWindow(
      CreateWindowEx({0, "GridControl", "", WS_CHILD | WS_VISIBLE, {}, frame.m_hWnd, 208})));
  // Only rows 0 and 1 get texts below. Rows 2 and 3 count in "4 x 3" but have no line of their
  // own.
  grid.SetRows(4);
  grid.SetCols(3);
  grid.SetTextMatrix(0, 1, "Camping");
  // Cell 0 0 is left empty, so the heading line starts with its bar.
  grid.SetTextMatrix(0, 2, "Hiking");
  grid.SetTextMatrix(1, 0, "2023");
  grid.SetTextMatrix(1, 1, "10");
  grid.SetTextMatrix(1, 2, "20");
  grid.SetRow(1);
  grid.SetCol(1);
  // The current cell 1 1 is one end of the selection and this column the other. That makes it 1 1
  // to 1 2, with both 10 and 20 marked.
  grid.SetColSel(2);

  EXPECT_EQ(DescribeWindow(dialog.m_hWnd),
            "[Navigator]\n"
            "  Explorer:\n"
            "  report: rows 0 to 3 of 40\n"
            "  59393 status: 3 rows x 2 columns\n"
            "  208 grid: 4 x 3, cell 1 1, selection 1 1 to 1 2\n"
            "       | Camping | Hiking\n"
            "      2023 | >10 | >20\n");
  // Marked as shown: without the highlight only the current cell in its focus rectangle.
  grid.SetHighLight(0);
  EXPECT_THAT(DescribeWindow(dialog.m_hWnd), ::testing::EndsWith("      2023 | >10 | 20\n"));
  // With the focus rectangle gone too, nothing on the screen sets the current cell apart, so the
  // last ">" goes although the cell has not moved.
  grid.SetFocusRect(0);
  EXPECT_THAT(DescribeWindow(dialog.m_hWnd), ::testing::EndsWith("      2023 | 10 | 20\n"));
}

}  // namespace
// A control that paints its children, owner-drawn buttons all, is drawn as one control with its
// id, by its own lines; with a child of another kind it holds controls, each drawn in turn (an
// owner-drawn button as the push button it is).
TEST(WindowText, AControlPaintingItsOwnerDrawnButtonsIsDrawnAsOne) {
  CWnd dialog;
  ASSERT_TRUE(dialog.CreateEx(
      {0, "#32770", "Bar", WS_POPUP | WS_CAPTION | WS_VISIBLE, {0, 0, 400, 40}, kNoWindow, 0}));
  DescribedFrame line;
  ASSERT_TRUE(line.CreateEx(
      {0, "ZVLine", "Line", WS_CHILD | WS_VISIBLE, {0, 0, 400, 40}, dialog.m_hWnd, 750}));
  // With this as its only child, the line is drawn by its own text after its id 750; neither its
  // title nor button 12 appears.
  CreateWindowEx({0, "Button", "", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, {}, line.m_hWnd, 12});
  EXPECT_EQ(DescribeWindow(dialog.m_hWnd), "[Bar]\n  750 report: rows 0 to 3 of 40\n");
  // One ordinary button changes how the whole window is read: the title "Line" takes the place of
  // the id, and button 12 gets a line of its own, "<>" because its text is empty.
  CreateWindowEx({0, "Button", "Go", WS_CHILD | WS_VISIBLE, {}, line.m_hWnd, 14});
  EXPECT_EQ(DescribeWindow(dialog.m_hWnd),
            "[Bar]\n  Line:\n  report: rows 0 to 3 of 40\n  12 <>\n  14 <Go>\n");
}

}  // namespace ui
