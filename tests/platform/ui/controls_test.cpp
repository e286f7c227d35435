/*
 * Drives tree, list, combo and spin controls through their wrapper classes and checks what they
 * hold afterwards. A test makes a RecordingWindow as parent, adds a control by its window class
 * name, and attaches a wrapper with SubclassWindow before using it. Changes then come in two ways:
 * methods of the wrapper act as code does, while SelectListItem, StepSpinButton and RunDriverStep
 * act as a person does. The parent's record of WM_COMMAND tells the two apart where notifications
 * matter.
 */
#include <gtest/gtest.h>

#include "ui/controls/list_box.h"
#include "ui/controls/spin_button.h"
#include "ui/controls/tree_ctrl.h"
#include "ui/driver_step.h"
#include "ui/user_input.h"
#include "ui/window_api.h"
#include "ui_fixture.h"

namespace ui {
namespace {

using testing::RecordingWindow;

TEST(TreeCtrl, InsertsInPlaceAndWalksParentsChildrenAndSiblings) {
  RecordingWindow parent;
  CTreeCtrl tree;
  tree.SubclassWindow(parent.AddControl("SysTreeView32", 1));
  const HTREEITEM years = tree.InsertItem("Years");
  const HTREEITEM regions = tree.InsertItem("Regions");
  const HTREEITEM y2026 = tree.InsertItem("2026", years);
  // TVI_FIRST puts 2025 ahead of 2026, which was inserted earlier, so sibling order here is not
  // insertion order. The same happens at the root, which ends as First, Years, Regions.
  const HTREEITEM y2025 = tree.InsertItem("2025", years, TVI_FIRST);
  const HTREEITEM q1 = tree.InsertItem("Q1", y2026);
  const HTREEITEM first = tree.InsertItem("First", TVI_ROOT, TVI_FIRST);

  EXPECT_EQ(tree.GetRootItem(), first);
  EXPECT_EQ(tree.GetNextSiblingItem(first), years);
  EXPECT_EQ(tree.GetNextSiblingItem(years), regions);  // past the years' whole subtree
  EXPECT_EQ(tree.GetChildItem(years), y2025);
  EXPECT_EQ(tree.GetNextSiblingItem(y2025), y2026);
  EXPECT_EQ(tree.GetParentItem(q1), y2026);
  EXPECT_EQ(tree.InsertItem("x", 999u), kNoTreeItem);  // no such parent
}

// A text may hold "/" itself, as a file's path does: the item of the longest text that begins
// the path up to a "/" is taken.
TEST(TreeCtrl, FindsItemsWhoseTextsHoldSlashes) {
  RecordingWindow parent;
  CTreeCtrl tree;
  tree.SubclassWindow(parent.AddControl("SysTreeView32", 1));
  const HTREEITEM cubes = tree.InsertItem("/cubes");
  tree.InsertItem("sales.mdc", cubes);
  // This root item's text equals the path to the "sales.mdc" child of "/cubes", so
  // "/cubes/sales.mdc" could name either item. The longer text has to win, or Sheet1 below it
  // could not be reached.
  const HTREEITEM sales = tree.InsertItem("/cubes/sales.mdc");
  const HTREEITEM sheet = tree.InsertItem("Sheet1", sales);
  const std::pair<const char*, HTREEITEM> cases[] = {
      {"/cubes", cubes},
      {"/cubes/sales.mdc", sales},
      {"/cubes/sales.mdc/Sheet1", sheet},
      {"/cubes/sales.mdc/Sheet2", kNoTreeItem},
      {"/cube", kNoTreeItem},
  };
  // Two paths must find nothing: "Sheet2" does not fall back to the parent that did match, and
  // "/cube" is only the beginning of the text "/cubes".
  for (const auto& [path, item] : cases) EXPECT_EQ(FindTreeItem(tree.m_hWnd, path), item) << path;
}

TEST(TreeCtrl, DeletingASubtreeDropsASelectionInside) {
  RecordingWindow parent;
  CTreeCtrl tree;
  tree.SubclassWindow(parent.AddControl("SysTreeView32", 1));
  const HTREEITEM years = tree.InsertItem("Years");
  const HTREEITEM y2026 = tree.InsertItem("2026", years);
  const HTREEITEM regions = tree.InsertItem("Regions");
  tree.SelectItem(y2026);
  // The child 2026 goes with its parent, so the count drops from three to one, and the selection
  // is cleared rather than moved to Regions.
  EXPECT_TRUE(tree.DeleteItem(years));
  EXPECT_EQ(tree.GetSelectedItem(), kNoTreeItem);
  EXPECT_EQ(tree.GetCount(), 1u);
  EXPECT_EQ(tree.GetRootItem(), regions);
  // The handle outlives its item; reading through it gives an empty text.
  EXPECT_EQ(tree.GetItemText(y2026), "");
}

// Beta is selected at index 1, moves to 2 when Zero is inserted in front, and returns to 1 when
// Zero is deleted. Deleting index 1 then removes Beta itself, and no neighbour inherits the
// selection.
TEST(ListBox, SelectionFollowsItsItemAcrossInsertsAndDeletes) {
  RecordingWindow parent;
  CListBox list;
  list.SubclassWindow(parent.AddControl("ListBox", 1));
  for (const char* text : {"Alpha", "Beta", "Gamma"}) list.AddString(text);
  list.SetCurSel(1);
  list.InsertString(0, "Zero");
  EXPECT_EQ(list.GetText(list.GetCurSel()), "Beta");
  list.DeleteString(0);
  EXPECT_EQ(list.GetText(list.GetCurSel()), "Beta");
  list.DeleteString(1);
  EXPECT_EQ(list.GetCurSel(), LB_ERR);
  // Only Alpha and Gamma are left, so index 9 is past the end and is refused, not treated as an
  // append.
  EXPECT_EQ(list.InsertString(9, "far"), LB_ERR);
}

TEST(ListBox, FindStringExactIgnoresCaseAndWrapsFromTheStart) {
  RecordingWindow parent;
  CComboBox combo;
  combo.SubclassWindow(parent.AddControl("ComboBox", 1));
  for (const char* text : {"Ascending", "Descending", "ascending"}) combo.AddString(text);
  // The search begins after the given index, so -1 starts at item 0, 0 finds the next match at 2,
  // and 2 wraps round to 0. "Ascend" fails because the whole text must match.
  EXPECT_EQ(combo.FindStringExact(-1, "ASCENDING"), 0);
  EXPECT_EQ(combo.FindStringExact(0, "ascending"), 2);
  EXPECT_EQ(combo.FindStringExact(2, "ascending"), 0);
  EXPECT_EQ(combo.FindStringExact(-1, "Ascend"), CB_ERR);
}

// Code selects silently and by item; a person's click toggles one item and notifies.
TEST(ListBox, AListOfMultipleSelectionKeepsEachItemsSelection) {
  RecordingWindow parent;
  CListBox list;
  list.SubclassWindow(parent.AddControl("ListBox", 1, LBS_MULTIPLESEL));
  for (const char* text : {"Revenue", "Cost", "Margin"}) list.AddString(text);
  EXPECT_EQ(list.SetSel(2), 0);
  EXPECT_EQ(list.SetSel(7), LB_ERR);
  EXPECT_TRUE(parent.Of(WM_COMMAND).empty());
  EXPECT_TRUE(SelectListItem(list.m_hWnd, 0));
  EXPECT_EQ(list.GetSelItems(), (std::vector<int>{0, 2}));
  // An insert in front shifts the selected items 0 and 2 to 1 and 3.
  list.InsertString(0, "Units");
  EXPECT_EQ(list.GetSelItems(), (std::vector<int>{1, 3}));
  // A click on an item already selected clears it, leaving only item 1.
  EXPECT_TRUE(SelectListItem(list.m_hWnd, 3));
  EXPECT_EQ(list.GetSelCount(), 1);
  EXPECT_EQ(list.GetSel(1), 1);
  EXPECT_EQ(list.GetSel(3), 0);
  // The two clicks account for both notifications; neither SetSel nor the inserts added one.
  EXPECT_EQ(parent.Of(WM_COMMAND).size(), 2u);
  // Index -1 addresses all the items at once.
  list.SetSel(-1, false);
  EXPECT_EQ(list.GetSelCount(), 0);

  // Without LBS_MULTIPLESEL the calls for multiple selection answer LB_ERR, even for an index that
  // exists.
  CListBox single;
  single.SubclassWindow(parent.AddControl("ListBox", 2));
  single.AddString("One");
  EXPECT_EQ(single.GetSelCount(), LB_ERR);
  EXPECT_EQ(single.SetSel(0), LB_ERR);
}

TEST(SpinButton, PositionIsClampedToTheRangeEitherWayAndShownInTheBuddy) {
  RecordingWindow parent;
  CWnd buddy;
  buddy.SubclassWindow(parent.AddControl("Edit", 1100));
  CSpinButtonCtrl spin;
  spin.SubclassWindow(parent.AddControl("msctls_updown32", 1102));
  spin.SetBuddy(&buddy);
  spin.SetRange32(9999999, 1);  // counts down: the range is still 1 to 9999999
  // The 0 returned is the position before the call, while the 0 asked for is below the range and
  // becomes 1.
  EXPECT_EQ(spin.SetPos32(0), 0);
  EXPECT_EQ(spin.GetPos32(), 1);
  // This is above the range and stops at 9999999. With the 1 set before, the buddy's text has
  // changed twice, which gives the two commands counted below.
  spin.SetPos32(12345678);
  EXPECT_EQ(buddy.GetWindowText(), "9999999");
  // The buddy's text was set by code: a single-line edit reports each change.
  EXPECT_EQ(parent.Of(WM_COMMAND).size(), 2u);
  EXPECT_EQ(spin.GetBuddy(), &buddy);
}

// A person's press of an arrow asks the parent first; an answer other than 0 keeps the position.
TEST(SpinButton, AStepAsksTheParentAndMovesWithinTheRangeUnlessRefused) {
  // The using declaration makes MapNotify public, so the test can add a handler from outside the
  // class.
  struct SpinParent : RecordingWindow {
    using CWnd::MapNotify;
  } parent;
  CWnd buddy;
  buddy.SubclassWindow(parent.AddControl("Edit", 1100));
  CSpinButtonCtrl spin;
  spin.SubclassWindow(parent.AddControl("msctls_updown32", 1102));
  spin.SetBuddy(&buddy);
  spin.SetRange32(0, 10);
  spin.SetPos32(10);
  int asked_delta = 0;
  LRESULT answer = 0;
  // Both locals are captured by reference, so setting answer later changes the reply without
  // mapping again. The cast works because an NMUPDOWN begins with its NMHDR.
  parent.MapNotify(UDN_DELTAPOS, 1102, [&](NMHDR& header) {
    asked_delta = reinterpret_cast<NMUPDOWN&>(header).iDelta;
    return answer;
  });
  EXPECT_TRUE(StepSpinButton(spin.m_hWnd, -1));
  EXPECT_EQ(asked_delta, -1);
  EXPECT_EQ(buddy.GetWindowText(), "9");
  // The first step goes from 9 to 10; the second would give 11 and is held, yet still counts as a
  // press.
  EXPECT_TRUE(StepSpinButton(spin.m_hWnd, 1));
  EXPECT_TRUE(StepSpinButton(spin.m_hWnd, 1));
  EXPECT_EQ(spin.GetPos32(), 10);  // held at the top of the range
  answer = 1;
  // True means that the arrow was pressed, not that the position moved; only the disabled control
  // below gives false.
  EXPECT_TRUE(StepSpinButton(spin.m_hWnd, -1));
  EXPECT_EQ(spin.GetPos32(), 10);
  spin.EnableWindow(false);
  EXPECT_FALSE(StepSpinButton(spin.m_hWnd, -1));
}

// The driver's scroll step clicks a spin button's up or down arrow, as a person does.
TEST(SpinButton, TheScrollStepClicksAnArrow) {
  RecordingWindow parent;
  CWnd buddy;
  buddy.SubclassWindow(parent.AddControl("Edit", 1100));
  CSpinButtonCtrl spin;
  spin.SubclassWindow(parent.AddControl("msctls_updown32", 1102));
  spin.SetBuddy(&buddy);
  spin.SetRange32(0, 10);
  spin.SetPos32(5);
  EXPECT_EQ(RunDriverStep(parent.m_hWnd, {"scroll", "1102", "up"}), "");
  EXPECT_EQ(buddy.GetWindowText(), "6");
  EXPECT_EQ(RunDriverStep(parent.m_hWnd, {"scroll", "1102", "down"}), "");
  EXPECT_EQ(RunDriverStep(parent.m_hWnd, {"scroll", "1102", "down"}), "");
  EXPECT_EQ(spin.GetPos32(), 4);
  // An unsupported direction gives a message instead of the empty string of success, and the
  // position stays at 4.
  EXPECT_EQ(RunDriverStep(parent.m_hWnd, {"scroll", "1102", "pageup"}),
            "a spin button scrolls up or down");
  EXPECT_EQ(spin.GetPos32(), 4);
}

}  // namespace
}  // namespace ui
