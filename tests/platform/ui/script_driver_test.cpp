#include "ui/script_driver.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

#include "ui/controls/button.h"
#include "ui/controls/grid_control.h"
#include "ui/controls/list_box.h"
#include "ui/controls/scroll_bar.h"
#include "ui/controls/tool_bar.h"
#include "ui/controls/tree_ctrl.h"
#include "ui/cursor.h"
#include "ui/dialog.h"
#include "ui/driver_step.h"
#include "ui/resources.h"
#include "ui/window_api.h"
#include "ui/window_text.h"
#include "win/modal.h"

namespace ui {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr int kTemplate = 9200;

// A rank-like dialog: a labelled count edit, a check box, an order combo and a category tree.
class RankLike : public CDialog {
public:
  RankLike() : CDialog(kTemplate) {
    AddDialogTemplate(
        {kTemplate,
         "DRankLike",
         "Rank",
         WS_CAPTION,
         0,
         {0, 0, 200, 150},
         {{"Static", IDC_STATIC, "&Count:", WS_VISIBLE, {5, 5, 40, 15}},
          {"Edit", 1101, "8", WS_VISIBLE | WS_TABSTOP, {45, 5, 90, 15}},
          {"Button",
           1091,
           "&Descending",
           WS_VISIBLE | BS_AUTOCHECKBOX | WS_TABSTOP,
           {5, 20, 90, 30}},
          {"ComboBox", 1115, "", WS_VISIBLE | WS_TABSTOP, {5, 35, 90, 80}},
          {"SysTreeView32", 1120, "", WS_VISIBLE | WS_TABSTOP, {95, 5, 195, 120}},
          {"Button", 1098, "&Apply", WS_VISIBLE | WS_TABSTOP | WS_DISABLED, {5, 130, 55, 144}},
          {"Button", IDOK, "OK", WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP, {60, 130, 110, 144}},
          {"Button", IDCANCEL, "Cancel", WS_VISIBLE | WS_TABSTOP, {115, 130, 165, 144}}}});
    MapControl(EN_CHANGE, 1101, [this] { ++count_changes; });
  }

  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    order_.SubclassDlgItem(1115, this);
    order_.AddString("Ascending");
    order_.AddString("Descending");
    order_.SetCurSel(0);
    tree_.SubclassDlgItem(1120, this);
    const HTREEITEM years = tree_.InsertItem("Years");
    tree_.InsertItem("2025", years);
    tree_.InsertItem("2026", years);
    return TRUE;
  }

  void OnOK() override {
    count = GetDlgItemText(1101);
    descending = IsDlgButtonChecked(1091) == BST_CHECKED;
    order = order_.GetText(order_.GetCurSel());
    category = tree_.GetItemText(tree_.GetSelectedItem());
    CDialog::OnOK();
  }

  int count_changes = 0;
  std::string count, order, category;
  bool descending = false;

private:
  CComboBox order_;
  CTreeCtrl tree_;
};

TEST(ScriptDriver, DrivesADialogByIdsAndLabels) {
  ScriptDriver driver(R"([Rank] expect "Count:" "8"
# a comment line is no step
[Rank] type 1101 "30"
check Descending on
select 1115 "Descending"
select 1120 "Years/2026"
expect 1120 "Years/2026"
expect 1091 "on"
ok)");
  InputSourceScope scope(driver);
  RankLike dialog;
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_THAT(driver.Failures(), IsEmpty());
  EXPECT_EQ(dialog.count, "30");
  EXPECT_EQ(dialog.count_changes, 2);  // one per character typed
  EXPECT_TRUE(dialog.descending);
  EXPECT_EQ(dialog.order, "Descending");
  EXPECT_EQ(dialog.category, "2026");
}

TEST(ScriptDriver, AFailureNamesItsLineAndLeavesTheWindowUnattended) {
  struct Case {
    const char* line;
    const char* why;
  };
  const Case cases[] = {
      {R"(expect 1101 "9")", R"(expected "9", found "8")"},
      {"[Ranking] ok", "the window open is [Rank]"},
      {"click Apply", R"(control "Apply" is disabled)"},
      {"click 4242", R"(no control "4242")"},
      {"press 1", R"(unknown step "press")"},
      {R"(type 1101 "30)", "a quote or bracket is not closed"},
      {R"(select 1115 "Sideways")", R"(no item "Sideways")"},
      {R"(select 1115 "Descending" off)", "only a list of multiple selection takes on or off"},
      {"check 1101 on", "not a check box"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ScriptDriver driver(std::string("expect 1101 \"8\"\n") + c.line + "\nok\n");
    InputSourceScope scope(driver);
    RankLike dialog;
    testing::internal::CaptureStderr();
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    testing::internal::GetCapturedStderr();
    EXPECT_THAT(driver.Failures(), ElementsAre(std::string("line 2: ") + c.line + ": " + c.why,
                                               "line 3: ok: left over"));
  }
}

TEST(ScriptDriver, ChecksTheItemsOfACheckList) {
  AddDialogTemplate({9201,
                     "DChecks",
                     "Dimensions",
                     WS_CAPTION,
                     0,
                     {0, 0, 120, 80},
                     {{"ListBox", 1130, "", WS_VISIBLE | WS_TABSTOP, {5, 5, 100, 60}}}});
  struct Dimensions : CDialog {
    Dimensions() : CDialog(9201) {
      MapControl(CLBN_CHKCHANGE, 1130, [this] { ++changes; });
    }
    BOOL OnInitDialog() override {
      list.SubclassDlgItem(1130, this);
      list.SetCheckStyle(BS_AUTOCHECKBOX);
      list.AddString("Years");
      list.AddString("Regions");
      return CDialog::OnInitDialog();
    }
    void OnOK() override {
      checks = {list.GetCheck(0), list.GetCheck(1)};
      CDialog::OnOK();
    }
    CCheckListBox list;
    int changes = 0;
    std::vector<int> checks;
  };
  ScriptDriver driver("check 1130 \"Regions\" on\ncheck 1130 \"Years\" off\nok\n");
  InputSourceScope scope(driver);
  Dimensions dialog;
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_THAT(driver.Failures(), IsEmpty());
  EXPECT_EQ(dialog.checks, (std::vector<int>{0, 1}));
  EXPECT_EQ(dialog.changes, 1);  // clearing a clear item changes nothing
}

// In a list of multiple selection a click toggles an item; "select" leaves it selected and
// "select ... off" leaves it out, clicking (and so notifying) only where that changes it.
TEST(ScriptDriver, SelectsTheItemsOfAListOfMultipleSelectionOnOrOff) {
  AddDialogTemplate(
      {9202,
       "DMeasures",
       "Measures",
       WS_CAPTION,
       0,
       {0, 0, 120, 80},
       {{"ListBox", 1203, "", WS_VISIBLE | WS_TABSTOP | LBS_MULTIPLESEL, {5, 5, 100, 60}}}});
  struct Measures : CDialog {
    Measures() : CDialog(9202) {
      MapControl(LBN_SELCHANGE, 1203, [this] { ++changes; });
    }
    BOOL OnInitDialog() override {
      list.SubclassDlgItem(1203, this);
      for (const char* measure : {"Revenue", "Cost", "Margin"}) list.AddString(measure);
      list.SetSel(0);
      return CDialog::OnInitDialog();
    }
    CListBox list;
    int changes = 0;
  };
  ScriptDriver driver(R"(select 1203 "Revenue"
expect 1203 "Revenue"
select 1203 "Margin" on
select 1203 "Cost" off
expect 1203 "Revenue | Margin"
select 1203 "Revenue" off
expect 1203 "Margin"
ok)");
  InputSourceScope scope(driver);
  Measures dialog;
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_THAT(driver.Failures(), IsEmpty());
  EXPECT_EQ(dialog.changes, 2);
}

TEST(ScriptDriver, AnswersMessageBoxes) {
  ScriptDriver driver("[Saving] no\n[Saving] yes\n");
  InputSourceScope scope(driver);
  EXPECT_EQ(win::MessageBox(win::kNoWindow, "Save?", "Saving", win::MB_YESNO), win::IDNO);
  EXPECT_EQ(win::MessageBox(win::kNoWindow, "Save?", "Saving", win::MB_YESNO), win::IDYES);
  EXPECT_THAT(driver.Failures(), IsEmpty());
}

// A drop-down combo's edit takes typing (one CBN_EDITCHANGE a character, replacing what it
// showed) and shows the item a person or the code selects; a modeless child page made from its
// template shows its controls among the dialog's.
TEST(ScriptDriver, TypesIntoADropDownComboAndReachesAModelessChildPage) {
  AddDialogTemplate(
      {9210,
       "DFindLike",
       "Find",
       WS_CAPTION,
       0,
       {0, 0, 200, 120},
       {{"Static", IDC_STATIC, "Fi&nd what:", WS_VISIBLE, {5, 5, 40, 15}},
        {"ComboBox", 1207, "", WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWN, {45, 5, 190, 60}},
        {"Button", IDOK, "OK", WS_VISIBLE | BS_DEFPUSHBUTTON, {60, 100, 110, 114}}}});
  AddDialogTemplate({9211,
                     "DPageLike",
                     "",
                     WS_CHILD | WS_VISIBLE,
                     0,
                     {0, 0, 150, 40},
                     {{"Button", 1211, "Ma&tch", WS_VISIBLE | BS_AUTOCHECKBOX, {5, 5, 90, 15}}}});
  struct FindLike : CDialog {
    FindLike() : CDialog(9210) {
      MapControl(CBN_EDITCHANGE, 1207, [this] { texts.push_back(GetDlgItemText(1207)); });
    }
    BOOL OnInitDialog() override {
      CDialog::OnInitDialog();
      find.SubclassDlgItem(1207, this);
      find.AddString("tent");
      find.SetCurSel(0);
      shown_at_start = GetDlgItemText(1207);
      created = page.Create(9211, this);
      return TRUE;
    }
    CComboBox find;
    CDialog page;
    std::string shown_at_start;
    std::vector<std::string> texts;
    bool created = false;
  };
  ScriptDriver driver(R"(expect "Find what:" "tent"
type 1207 "ax"
expect 1207 "ax"
check Match on
select 1207 "tent"
expect 1207 "tent"
ok)");
  InputSourceScope scope(driver);
  FindLike dialog;
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_THAT(driver.Failures(), IsEmpty());
  EXPECT_TRUE(dialog.created);
  EXPECT_EQ(dialog.shown_at_start, "tent");
  EXPECT_THAT(dialog.texts, ElementsAre("a", "ax"));
  EXPECT_FALSE(CDialog().Create(9299, nullptr));
}

// A grid of 5 rows and 4 columns, 64 by 16 pixels a cell, as control 208 of the parent.
bool MakeGrid(CGridCtrl& grid, HWND parent, const RECT& rect) {
  if (!grid.SubclassWindow(CreateWindowEx(
          {0, "GridControl", "", WS_CHILD | WS_VISIBLE, rect, parent, 208})))
    return false;
  grid.SetRows(5);
  grid.SetCols(4);
  return true;
}

// The grid's steps reach a grid inside the windows that hold it, as a person's clicks: the
// current cell and the selection follow, and a cell the grid lacks changes nothing.
TEST(ScriptDriver, ClicksAndSelectsTheCellsOfAGridHeldInAFrame) {
  CWnd dialog, frame;
  ASSERT_TRUE(dialog.CreateEx(
      {0, "#32770", "Navigator", WS_POPUP | WS_VISIBLE, {0, 0, 400, 300}, kNoWindow, 0}));
  ASSERT_TRUE(frame.CreateEx(
      {0, "AfxFrame", "", WS_CHILD | WS_VISIBLE, {0, 0, 400, 300}, dialog.m_hWnd, 0}));
  CGridCtrl grid;
  ASSERT_TRUE(MakeGrid(grid, frame.m_hWnd, {0, 0, 400, 300}));
  const struct {
    std::vector<std::string> step;
    std::string failure;
    std::int32_t row, col, row_sel, col_sel;
  } cases[] = {
      {{"cell", "2", "1"}, "", 2, 1, 2, 1},
      {{"select", "1", "1", "3", "2"}, "", 1, 1, 3, 2},
      {{"dblclick", "4", "3"}, "", 4, 3, 4, 3},
      // The click gave the grid the keyboard; Shift moves the selection's other corner.
      {{"key", "Up"}, "", 3, 3, 3, 3},
      {{"key", "Shift+Left"}, "", 3, 3, 3, 2},
      {{"key", "Shift+Enter"}, "no key Shift+Enter", 3, 3, 3, 2},
      {{"key", "Q"}, "no key Q", 3, 3, 3, 2},
      {{"cell", "5", "0"}, "no cell 5 0", 3, 3, 3, 2},
      {{"cell", "-1", "x"}, "a cell is its row and column, from 0", 3, 3, 3, 2},
      {{"select", "list", "item"}, "no control \"list\"", 3, 3, 3, 2},
      {{"choose", "Hide"}, "no context menu is open", 3, 3, 3, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step.front());
    EXPECT_EQ(RunDriverStep(dialog.m_hWnd, c.step), c.failure);
    EXPECT_EQ(grid.GetRow(), c.row);
    EXPECT_EQ(grid.GetCol(), c.col);
    EXPECT_EQ(grid.GetRowSel(), c.row_sel);
    EXPECT_EQ(grid.GetColSel(), c.col_sel);
  }
  ShowWindow(frame.m_hWnd, SW_HIDE);
  EXPECT_EQ(RunDriverStep(dialog.m_hWnd, {"cell", "1", "1"}), "no grid is shown");
}

// The view around a grid: its own scroll bars beside the grid, and the grid's context menu.
class GridViewLike : public CWnd {
public:
  GridViewLike() {
    for (const UINT message : {WM_VSCROLL, WM_HSCROLL})
      MapMessage(message, [this, message](WPARAM wparam, LPARAM) {
        scrolls.push_back((message == WM_VSCROLL ? "v" : "h") + std::to_string(LOWORD(wparam)));
        return 0;
      });
    MapMessage(WM_CONTEXTMENU, [this](WPARAM, LPARAM lparam) {
      menu_at = PointFromLParam(lparam);
      return 0;
    });
    MapCommand(32807, [this] { ++swaps; });
  }
  int swaps = 0;
  std::vector<std::string> scrolls;
  POINT menu_at{-1, -1};
};

// A person scrolls the grid with the bars its view shows, right-clicks a cell for its context menu
// and drags the sizing border of the window.
TEST(ScriptDriver, ScrollsAGridByItsViewsBarsOpensItsContextMenuAndSizesTheWindow) {
  CWnd dialog;
  ASSERT_TRUE(dialog.CreateEx({0,
                               "#32770",
                               "Navigator",
                               WS_POPUP | WS_VISIBLE | WS_THICKFRAME,
                               {10, 20, 410, 320},
                               kNoWindow,
                               0}));
  GridViewLike view;
  ASSERT_TRUE(view.CreateEx(
      {0, "View", "", WS_CHILD | WS_VISIBLE, {0, 0, 400, 300}, dialog.m_hWnd, 0xE900}));
  CGridCtrl grid;
  ASSERT_TRUE(MakeGrid(grid, view.m_hWnd, {0, 0, 384, 284}));
  ASSERT_NE(CreateWindowEx({0,
                            "ScrollBar",
                            "",
                            WS_CHILD | WS_VISIBLE | SBS_VERT,
                            {384, 0, 400, 284},
                            view.m_hWnd,
                            753}),
            kNoWindow);
  ASSERT_NE(CreateWindowEx({0, "ScrollBar", "", WS_CHILD, {0, 284, 384, 300}, view.m_hWnd, 752}),
            kNoWindow);

  const struct {
    std::vector<std::string> step;
    std::string failure;
    std::vector<std::string> scrolls;  // the codes the view was sent
  } scrolls[] = {
      {{"scroll", "down"}, "", {"v1", "v8"}},
      {{"scroll", "pageup"}, "", {"v2", "v8"}},
      {{"scroll", "right"}, "the grid has no horizontal scroll bar shown", {}},
      {{"scroll", "sideways"},
       "scroll takes up, down, left, right, pageup, pagedown, pageleft or pageright",
       {}},
  };
  for (const auto& c : scrolls) {
    SCOPED_TRACE(c.step[1]);
    view.scrolls.clear();
    EXPECT_EQ(RunDriverStep(dialog.m_hWnd, c.step), c.failure);
    EXPECT_EQ(view.scrolls, c.scrolls);
  }

  // The right button's release at the middle of cell (2, 1), 64 by 16 pixels a cell; this view
  // opens no menu, and the step says so.
  EXPECT_EQ(RunDriverStep(dialog.m_hWnd, {"context-menu", "2", "1"}),
            "the right click opened no menu");
  EXPECT_EQ(view.menu_at, ClientToScreen(grid.m_hWnd, {96, 40}));
  EXPECT_EQ(RunDriverStep(dialog.m_hWnd, {"context-menu", "9", "1"}), "no cell 9 1");

  // The view holds a toolbar: its buttons are reached inside the windows that hold it.
  CToolBar tools;
  ASSERT_TRUE(tools.Create(&view, "Tools", 104));
  tools.SetButtons({32807});
  EXPECT_EQ(RunDriverStep(dialog.m_hWnd, {"click", "104", "32807"}), "");
  EXPECT_EQ(view.swaps, 1);
  view.ShowWindow(SW_HIDE);
  EXPECT_EQ(RunDriverStep(dialog.m_hWnd, {"click", "104", "32807"}), "no control \"104\"");
  view.ShowWindow(SW_SHOW);

  const struct {
    const char* size;
    std::string failure;
    RECT rect;
  } sizes[] = {
      {"640x480", "", {10, 20, 650, 500}},
      {"0x480", "size takes WxH, each from 1 to 32767 pixels", {10, 20, 650, 500}},
      {"640", "size takes WxH, each from 1 to 32767 pixels", {10, 20, 650, 500}},
      {"32768x10", "size takes WxH, each from 1 to 32767 pixels", {10, 20, 650, 500}},
  };
  for (const auto& c : sizes) {
    SCOPED_TRACE(c.size);
    EXPECT_EQ(RunDriverStep(dialog.m_hWnd, {"size", c.size}), c.failure);
    EXPECT_EQ(dialog.GetWindowRect(), c.rect);
  }
  dialog.ModifyStyle(WS_THICKFRAME, 0);
  EXPECT_EQ(RunDriverStep(dialog.m_hWnd, {"size", "300x200"}), "the window has no sizing border");
}

// A tree filled as it opens, as the category dialogs fill theirs: an item's children are inserted
// when it first expands, and an item said to have children gets an expand button before that.
// Antarctica is said to have children but has none. Each notice is logged with its item and
// action; the screen is taken when the dialog opens and closes, the help on OK.
class LazyTree : public CDialog {
public:
  LazyTree() : CDialog(9220) {
    AddDialogTemplate({9220,
                       "DLazyTree",
                       "Category",
                       WS_CAPTION,
                       0,
                       {0, 0, 200, 150},
                       {{"SysTreeView32", 1189, "", WS_VISIBLE | WS_TABSTOP, {5, 5, 195, 140}},
                        {"Button", IDOK, "OK", WS_VISIBLE | BS_DEFPUSHBUTTON, {5, 142, 50, 148}}}});
    for (const auto& [code, name] : {std::pair{TVN_ITEMEXPANDING, "expanding"},
                                     {TVN_ITEMEXPANDED, "expanded"},
                                     {TVN_SELCHANGING, "selchanging"},
                                     {TVN_SELCHANGED, "selchanged"}})
      MapNotify(code, 1189, [this, code = code, name = name](NMHDR& header) {
        const auto& notice = reinterpret_cast<const NMTREEVIEW&>(header);
        notices.push_back(std::string(name) + " " + tree_.GetItemText(notice.itemNew.hItem) + " " +
                          std::to_string(notice.action));
        if (code == TVN_ITEMEXPANDING && !tree_.ItemHasChildren(notice.itemNew.hItem))
          InsertChildren(notice.itemNew.hItem);
        return LRESULT{0};
      });
  }

  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    tree_.SubclassDlgItem(1189, this);
    InsertChildren(TVI_ROOT);
    opened = DescribeWindow(m_hWnd);
    notices.clear();
    return TRUE;
  }

  void OnOK() override {
    closed = DescribeWindow(m_hWnd);
    help = ui::DriverStepHelp(m_hWnd);
    CDialog::OnOK();
  }

  void OnCancel() override {
    closed = DescribeWindow(m_hWnd);
    CDialog::OnCancel();
  }

  std::vector<std::string> notices, help;
  std::string opened, closed;

private:
  void InsertChildren(HTREEITEM parent) {
    static const std::map<std::string, std::vector<std::string>> kBelow = {
        {"", {"World"}},
        {"World", {"Europe", "Antarctica"}},
        {"Europe", {"Norway"}},
        {"Antarctica", {}}};
    for (const std::string& text : kBelow.at(tree_.GetItemText(parent))) {
      const HTREEITEM item = tree_.InsertItem(text, parent);
      TVITEM button;
      button.mask = TVIF_HANDLE | TVIF_CHILDREN;
      button.hItem = item;
      button.cChildren = kBelow.contains(text) ? 1 : 0;
      tree_.SetItem(&button);
    }
  }

  CTreeCtrl tree_;
};

// `tree ID select PATH` opens each closed item on the way by its button, as a person must, so the
// tree inserts the items below; the screen shows the buttons of items not yet filled. A click on
// the selected item, or an expand of an open one, notifies nothing.
TEST(ScriptDriver, OpensTheWayThroughATreeFilledAsItOpens) {
  ScriptDriver driver(R"(tree 1189 select "World/Europe/Norway"
expect 1189 "World/Europe/Norway"
tree 1189 select "World/Europe/Norway"
tree 1189 expand "World/Europe"
ok)");
  InputSourceScope scope(driver);
  LazyTree dialog;
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_THAT(driver.Failures(), IsEmpty());
  EXPECT_THAT(dialog.opened, testing::HasSubstr("  1189 tree:\n"
                                                "       + World\n"));
  EXPECT_THAT(dialog.notices,
              ElementsAre("expanding World 2", "expanded World 2", "expanding Europe 2",
                          "expanded Europe 2", "selchanging Norway 1", "selchanged Norway 1"));
  EXPECT_THAT(dialog.closed, testing::HasSubstr("  1189 tree:\n"
                                                "       - World\n"
                                                "         - Europe\n"
                                                "          >  Norway\n"
                                                "         + Antarctica\n"));
  EXPECT_THAT(dialog.help, testing::IsSupersetOf(
                               {"tree 1189 expand PATH   the item's expand button clicked, PATH "
                                "\"A/B\" as shown",
                                "tree 1189 select PATH   the item's label clicked"}));
}

// A step the tree cannot take names why and leaves the dialog to its unattended answer; an item
// whose opening found nothing below loses its button.
TEST(ScriptDriver, ATreeStepThatCannotBeTakenSaysWhy) {
  const std::pair<const char*, const char*> cases[] = {
      {R"(tree 1189 expand "World/Europe/Norway")", R"("World/Europe/Norway" has no children)"},
      {R"(tree 1189 expand "World/Antarctica")", R"("World/Antarctica" has no children)"},
      {R"(tree 1189 select "World/Antarctica/Pole")", R"(cannot open "World/Antarctica")"},
      {R"(tree 1189 select "World/Asia")", R"(no item "World/Asia")"},
      {R"(tree 1189 fold "World")", "tree takes an id, expand or select, and a path"},
  };
  for (const auto& [line, why] : cases) {
    SCOPED_TRACE(line);
    ScriptDriver driver(std::string(line) + "\n");
    InputSourceScope scope(driver);
    LazyTree dialog;
    testing::internal::CaptureStderr();
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    testing::internal::GetCapturedStderr();
    EXPECT_THAT(driver.Failures(), ElementsAre(std::string("line 1: ") + line + ": " + why));
    if (std::string(line).ends_with("\"World/Antarctica\"")) {
      EXPECT_THAT(dialog.closed, testing::HasSubstr("         + Europe\n"
                                                    "           Antarctica\n"));
    }
  }
}

}  // namespace
}  // namespace ui
