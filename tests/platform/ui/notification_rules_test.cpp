// The platform's rules of which changes notify: a person's actions do, the program's own changes
// do not, except for the cases the platform notifies.
#include <gtest/gtest.h>

#include "ui/controls/button.h"
#include "ui/controls/edit.h"
#include "ui/controls/list_box.h"
#include "ui/controls/tree_ctrl.h"
#include "ui/dialog.h"
#include "ui/message_queue.h"
#include "ui/modal_loop.h"
#include "ui/resources.h"
#include "ui/user_input.h"
#include "ui_fixture.h"

namespace ui {
namespace {

using testing::Received;
using testing::RecordingWindow;

TEST(NotificationRules, PersonsActionsNotifyAndTheProgramsChangesDoNot) {
  RecordingWindow parent;
  CButton check;
  check.SubclassWindow(parent.AddControl("Button", 10, BS_AUTOCHECKBOX));
  CListBox list;
  list.SubclassWindow(parent.AddControl("ListBox", 11));
  list.AddString("a");
  list.AddString("b");

  // Both calls change real state, as the checks after the person's actions confirm, yet the parent
  // records no command for either.
  check.SetCheck(BST_CHECKED);
  list.SetCurSel(1);
  EXPECT_TRUE(parent.Of(WM_COMMAND).empty());

  // An auto check box flips itself on a click, so the checked state set by code turns to
  // unchecked.
  EXPECT_TRUE(ClickButton(check.m_hWnd));
  EXPECT_EQ(check.GetCheck(), BST_UNCHECKED);
  EXPECT_TRUE(SelectListItem(list.m_hWnd, 0));
  EXPECT_EQ(list.GetCurSel(), 0);
  // The whole record is compared, so order and count matter too. The low word of wparam is the
  // control's id, the high word its notification code.
  EXPECT_EQ(parent.Of(WM_COMMAND),
            (std::vector<Received>{{WM_COMMAND, MAKEWPARAM(10, BN_CLICKED), 0},
                                   {WM_COMMAND, MAKEWPARAM(11, LBN_SELCHANGE), 0}}));

  // A person cannot reach a disabled or hidden control.
  check.EnableWindow(false);
  // One control is disabled and the other hidden, so each obstacle is tried once; the count of 2
  // below is left from the earlier actions.
  list.ShowWindow(SW_HIDE);
  EXPECT_FALSE(ClickButton(check.m_hWnd));
  EXPECT_FALSE(SelectListItem(list.m_hWnd, 1));
  EXPECT_EQ(parent.Of(WM_COMMAND).size(), 2u);
}

TEST(NotificationRules, EditTextSetByCodeNotifiesForSingleLineEditsOnly) {
  RecordingWindow parent;
  const HWND single = parent.AddControl("Edit", 20);
  const HWND multi = parent.AddControl("Edit", 21, ES_MULTILINE);
  SetWindowText(single, "12");
  SetWindowText(multi, "12");
  EXPECT_EQ(parent.Of(WM_COMMAND),
            (std::vector<Received>{{WM_COMMAND, MAKEWPARAM(20, EN_CHANGE), 0}}));

  // Drops the single-line edit's notice, so that the count below is of typing alone: "ab" is two
  // characters and gives two.
  parent.received.clear();
  ASSERT_TRUE(TypeText(multi, "ab"));       // typing notifies per character in any edit
  EXPECT_EQ(GetWindowText(multi), "ab12");  // set text leaves the caret at the start
  EXPECT_EQ(parent.Of(WM_COMMAND).size(), 2u);
}

TEST(NotificationRules, TreeSelectionByCodeNotifies) {
  RecordingWindow parent;
  CTreeCtrl tree;
  tree.SubclassWindow(parent.AddControl("SysTreeView32", 30));
  const HTREEITEM item = tree.InsertItem("Years");
  ASSERT_TRUE(tree.SelectItem(item));
  EXPECT_EQ(tree.GetSelectedItem(), item);
  // For WM_NOTIFY the record holds the control's id and the notification code. The changing notice
  // must come before the changed one.
  EXPECT_EQ(parent.Of(WM_NOTIFY), (std::vector<Received>{{WM_NOTIFY, 30, TVN_SELCHANGING},
                                                         {WM_NOTIFY, 30, TVN_SELCHANGED}}));
}

TEST(NotificationRules, TreeExpansionByCodeNotifiesOnlyTheFirstTime) {
  RecordingWindow parent;
  CTreeCtrl tree;
  tree.SubclassWindow(parent.AddControl("SysTreeView32", 31));
  const HTREEITEM root = tree.InsertItem("All");
  // The root needs a child, since the platform's tree does not expand an item that has none.
  tree.InsertItem("2026", root);

  ASSERT_TRUE(tree.Expand(root, TVE_EXPAND));
  // TVIS_EXPANDEDONCE outlasts a collapse, and while it is set the platform sends no expansion
  // notices for changes made by code.
  EXPECT_EQ(tree.GetItemState(root, TVIS_EXPANDED | TVIS_EXPANDEDONCE),
            TVIS_EXPANDED | TVIS_EXPANDEDONCE);
  // Neither call adds to the record, and together they leave the root open, which the person's
  // collapse below needs.
  tree.Expand(root, TVE_COLLAPSE);
  tree.Expand(root, TVE_EXPAND);
  EXPECT_EQ(parent.Of(WM_NOTIFY), (std::vector<Received>{{WM_NOTIFY, 31, TVN_ITEMEXPANDING},
                                                         {WM_NOTIFY, 31, TVN_ITEMEXPANDED}}));

  parent.received.clear();
  ASSERT_TRUE(ExpandTreeItem(tree.m_hWnd, root, false));  // a person: every time
  EXPECT_EQ(parent.Of(WM_NOTIFY).size(), 2u);
  EXPECT_EQ(tree.GetItemState(root, TVIS_EXPANDED), 0u);
}

TEST(NotificationRules, MovingOrSizingByCodeSendsMoveAndSize) {
  RecordingWindow window;
  window.received.clear();
  // The rectangle holds edges, not a size: 420 - 120 by 300 - 100 is 300 by 200. No WM_SIZE
  // follows only because the window already has that size.
  window.MoveWindow({120, 100, 420, 300});  // moved only
  EXPECT_EQ(window.Of(WM_MOVE).size(), 1u);
  EXPECT_TRUE(window.Of(WM_SIZE).empty());
  // SWP_NOMOVE makes the two zeros count for nothing: the corner stays at 120, 100, and the size
  // of 200 by 100 puts the far corner at 320, 200.
  window.SetWindowPos(nullptr, 0, 0, 200, 100, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(window.Of(WM_MOVE).size(), 1u);
  ASSERT_EQ(window.Of(WM_SIZE).size(), 1u);
  EXPECT_EQ(window.GetWindowRect(), (RECT{120, 100, 320, 200}));
}

// A dialog whose OK handler ends it and then still reads its controls.
class ReadsAfterEnd : public CDialog {
public:
  ReadsAfterEnd() : CDialog(9001) {}
  void OnOK() override {
    EndDialog(IDOK);
    // This works only while EndDialog marks the end and leaves the window to the modal loop to
    // destroy. The text is copied to a member because the control is gone once DoModal returns.
    text_after_end = GetDlgItemText(100);
  }
  std::string text_after_end;
};

TEST(NotificationRules, EndedDialogStaysReadableUntilItsHandlerReturns) {
  AddDialogTemplate(
      {9001,
       "DReadsAfterEnd",
       "Read",
       WS_CAPTION,
       0,
       {0, 0, 100, 60},
       {{"Edit", 100, "kept", WS_VISIBLE | WS_TABSTOP, {5, 5, 60, 17}},
        {"Button", IDOK, "OK", WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP, {5, 30, 55, 44}}}});
  // Enter reaches OnOK through the default button, the way a person would, so the handler runs
  // inside the modal loop.
  struct PressOk : InputSource {
    bool Step(const ModalRun& run) override { return PressKey(run.window, VK_RETURN); }
  } press_ok;
  // The scope has to be open before DoModal asks for input. Declared after press_ok, it is also
  // destroyed first.
  InputSourceScope scope(press_ok);
  ReadsAfterEnd dialog;
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.text_after_end, "kept");
  EXPECT_EQ(dialog.m_hWnd, kNoWindow);  // gone once the loop saw the end
}

// Enter as the platform's dialog manager takes it: the default button's click while that button
// is enabled, nothing while it is disabled, and IDOK only in a dialog without a default button.
TEST(NotificationRules, EnterClicksTheDefaultButtonOnlyWhileItIsEnabled) {
  const struct {
    const char* dialog;
    std::uint32_t style;
    bool enabled;
    std::vector<Received> sent;
  } cases[] = {
      {"enabled default", BS_DEFPUSHBUTTON, true, {{WM_COMMAND, MAKEWPARAM(1030, BN_CLICKED), 0}}},
      {"disabled default", BS_DEFPUSHBUTTON, false, {}},
      {"no default", BS_PUSHBUTTON, true, {{WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0}}},
  };
  for (const auto& c : cases) {
    RecordingWindow dialog;
    // The id 1030 differs from IDOK, so the recorded command tells a click of this button from the
    // dialog manager's fallback.
    EnableWindow(dialog.AddControl("Button", 1030, c.style), c.enabled);
    dialog.received.clear();
    // The key counts as taken in every case, even where the disabled default button sends nothing.
    EXPECT_TRUE(PressKey(dialog.m_hWnd, VK_RETURN)) << c.dialog;
    EXPECT_EQ(dialog.Of(WM_COMMAND), c.sent) << c.dialog;
  }
}

TEST(NotificationRules, SentMessagesRunAtOncePostedOnesInTheLoop) {
  RecordingWindow window;
  window.received.clear();
  window.PostMessage(WM_USER + 1);
  window.SendMessage(WM_USER + 2);
  // The message posted first is still missing here: it waits in the queue until the pump runs.
  EXPECT_EQ(window.received, (std::vector<Received>{{WM_USER + 2, 0, 0}}));
  EXPECT_EQ(PumpPostedMessages(), 1u);
  EXPECT_EQ(window.received.back(), (Received{WM_USER + 1, 0, 0}));

  const HWND gone = CreateWindowEx({0, "Static", "", 0, {}, kNoWindow, 0});
  // Posted before the window is destroyed, so the queue holds a message whose target no longer
  // exists when it is pumped. The pump still takes it out and counts it.
  PostMessage(gone, WM_USER);
  DestroyWindow(gone);
  EXPECT_EQ(PumpPostedMessages(), 1u);  // delivered to nobody, without harm
}

}  // namespace
}  // namespace ui
