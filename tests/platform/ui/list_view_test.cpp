/*
 * Checks the list control and the image list through what they return, what they hold and what the
 * parent is told. ListViewTest puts a report list into a recording parent, whose handlers note the
 * state changes and can refuse them. A change made by code or by a click takes the same path:
 * LVN_ITEMCHANGING asks, the state changes, LVN_ITEMCHANGED tells, and a click on an item ends
 * with NM_CLICK. The last test builds an image list from a bitmap resource and shares it with a
 * tree and a list.
 */
#include "ui/controls/list_view.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ui/controls/tree_ctrl.h"
#include "ui/driver_step.h"
#include "ui/message_queue.h"
#include "ui/metrics.h"
#include "ui/resource_file.h"
#include "ui_fixture.h"

namespace ui {
namespace {

using ::testing::ElementsAre;
using testing::RecordingWindow;

// A report view with two columns and three items, and what its parent heard of them.
class ListViewTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Attaches list_ to a control the parent has already made, so calls on list_ act on control
    // 1142. The assertion ends the setup on failure, since the steps after it need the window.
    ASSERT_TRUE(list_.SubclassWindow(parent_.AddControl("SysListView32", 1142, LVS_REPORT)));
    list_.MoveWindow({10, 10, 210, 110});
    list_.InsertColumn(0, "Restriction", LVCFMT_LEFT, 120);
    list_.InsertColumn(1, "Kind", LVCFMT_LEFT, 60);
    for (const char* text : {"Include Years", "Exclude 2025", "Find \"North\""})
      list_.InsertItem(list_.GetItemCount(), text, 8);
    list_.SetItemText(1, 1, "exclude");
    // Drops what the setup itself sent, so a test can count messages from zero.
    parent_.received.clear();
  }

  class Parent : public RecordingWindow {
  public:
    explicit Parent(std::vector<std::pair<int, UINT>>& changes) {
      MapNotify(LVN_ITEMCHANGED, 1142, [&changes](NMHDR& header) {
        const auto& notice = reinterpret_cast<NMLISTVIEW&>(header);
        changes.push_back({notice.iItem, notice.uNewState});
        return LRESULT{0};
      });
      // A result of 1 refuses the change, 0 lets it pass. The lambda reads veto when the notice
      // arrives, so a test may set it later; -1 matches no item.
      MapNotify(LVN_ITEMCHANGING, 1142, [this](NMHDR& header) {
        return LRESULT{reinterpret_cast<NMLISTVIEW&>(header).iItem == veto ? 1 : 0};
      });
    }
    int veto = -1;
  };

  // Has to stay above parent_, whose handler keeps a reference to it: members are built in this
  // order and destroyed in reverse, so the vector outlives the handler.
  std::vector<std::pair<int, UINT>> changes_;  // LVN_ITEMCHANGED: the item and its new state
  Parent parent_{changes_};
  CListCtrl list_;
};

TEST_F(ListViewTest, ColumnsCarryTheSubitemsAlong) {
  EXPECT_EQ(list_.GetItemText(1, 1), "exclude");
  EXPECT_EQ(list_.InsertColumn(1, "Level"), 1);  // between the item and "Kind"
  EXPECT_EQ(list_.GetItemText(1, 2), "exclude");
  EXPECT_EQ(list_.GetItemText(1, 1), "");
  // Removing the empty column shifts "exclude" back from subitem 2 to 1. Two columns remain, so
  // subitem 2 takes no text any more.
  ASSERT_TRUE(list_.DeleteColumn(1));
  EXPECT_EQ(list_.GetItemText(1, 1), "exclude");
  EXPECT_FALSE(list_.SetItemText(0, 2, "no such column"));
  EXPECT_EQ(list_.InsertItem(99, "Last"), 3);  // past the end: appended
  EXPECT_EQ(list_.GetItemImage(0), 8);
}

TEST_F(ListViewTest, StatesSetByCodeNotifyAndTheParentMayVeto) {
  ASSERT_TRUE(list_.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED));
  ASSERT_TRUE(list_.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED));  // multiple selection
  EXPECT_EQ(list_.GetSelectedCount(), 2u);
  // The search starts after the given item, so item 0, though selected, is passed over.
  EXPECT_EQ(list_.GetNextItem(0, LVNI_SELECTED), 2);
  ASSERT_TRUE(list_.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED));  // unchanged: no notice
  EXPECT_THAT(changes_, ElementsAre(std::pair{0, LVIS_SELECTED}, std::pair{2, LVIS_SELECTED}));

  parent_.veto = 1;
  EXPECT_FALSE(list_.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED));
  EXPECT_EQ(list_.GetItemState(1, LVIS_SELECTED), 0u);
  // Items run from 0 to 2, so this fails for want of an item, not through the veto.
  EXPECT_FALSE(list_.SetItemState(3, LVIS_SELECTED, LVIS_SELECTED));
}

TEST_F(ListViewTest, SingleSelectionClearsTheOtherItemFirst) {
  list_.ModifyStyle(0, LVS_SINGLESEL);
  list_.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  list_.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_EQ(list_.GetSelectedCount(), 1u);
  // Item 0 is reported cleared before item 2 is reported selected, so a parent following the
  // notices does not count two selected items in between.
  EXPECT_THAT(changes_, ElementsAre(std::pair{0, LVIS_SELECTED}, std::pair{0, 0u},
                                    std::pair{2, LVIS_SELECTED}));
}

TEST_F(ListViewTest, AClickSelectsTheRowHitAndTellsTheParent) {
  // Rows lie below the header row of a report view.
  EXPECT_EQ(list_.HitTest({5, kItemHeight - 1}), -1);
  // The header takes the first kItemHeight pixels, and item n starts at (n + 1) * kItemHeight.
  // Three items therefore end at 4 * kItemHeight, and a point below that hits none.
  EXPECT_EQ(list_.HitTest({5, 2 * kItemHeight + 3}), 1);
  EXPECT_EQ(list_.HitTest({5, 4 * kItemHeight + 3}), -1);

  list_.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  ASSERT_TRUE(ClickListViewItem(list_.m_hWnd, 2));
  EXPECT_EQ(list_.GetNextItem(-1, LVNI_SELECTED), 2);
  EXPECT_EQ(list_.GetItemState(2, LVIS_FOCUSED), LVIS_FOCUSED);
  EXPECT_EQ(list_.GetSelectedCount(), 1u);
  // Six state notices and NM_CLICK make seven. Item 2 gains focus and selection in one change; two
  // separate ones would raise the count.
  ASSERT_EQ(parent_.Of(WM_NOTIFY).size(), 7u);  // 0 on, 0 off, 2 on: each changing and changed
  EXPECT_EQ(parent_.Of(WM_NOTIFY).back().notify_code, NM_CLICK);

  // A click below the items clears the selection.
  SendMessage(list_.m_hWnd, WM_LBUTTONDOWN, 0, MAKELPARAM(5, 90));
  EXPECT_EQ(list_.GetSelectedCount(), 0u);

  // The driver clicks by the item's text and reads the selection back.
  EXPECT_EQ(RunDriverStep(parent_.m_hWnd, {"select", "1142", "Exclude 2025"}), "");
  EXPECT_EQ(RunDriverStep(parent_.m_hWnd, {"expect", "1142", "Exclude 2025"}), "");
  // The driver wants the whole text: "Include" is only the start of "Include Years" and matches
  // nothing. An empty answer means the step worked.
  EXPECT_EQ(RunDriverStep(parent_.m_hWnd, {"select", "1142", "Include"}), "no item \"Include\"");
}

// A list that keeps its own selection from the clicks it is told of, through the reflected
// notice; its selection is made before the click is told.
TEST_F(ListViewTest, AReflectedClickReachesTheListBeforeItsParent) {
  class OwnSelection : public CListCtrl {
  public:
    OwnSelection() {
      // Reading the selection inside the handler shows that it was in place before NM_CLICK; -1
      // would mean no item was selected yet.
      MapReflectedNotify(NM_CLICK, [this](NMHDR&) {
        selection = GetNextItem(-1, LVNI_SELECTED);
        return LRESULT{0};
      });
    }
    int selection = -1;
  } own;
  ASSERT_TRUE(own.SubclassWindow(parent_.AddControl("SysListView32", 1143, LVS_LIST)));
  own.InsertItem(0, "Only");
  ASSERT_TRUE(ClickListViewItem(own.m_hWnd, 0));
  EXPECT_EQ(own.selection, 0);
}

TEST(ImageList, ABitmapGivesAnImagePerWidthAndViewsKeepTheList) {
  ASSERT_EQ(LoadResources("bitmap 9510 192 16\n"), "");
  CImageList images;
  ASSERT_TRUE(images.Create(9510, 16, 1, 0xFFFFFF));
  // 192 pixels cut into widths of 16 give 12 images, numbered 0 to 11, so the image added next
  // gets index 12.
  EXPECT_EQ(images.GetImageCount(), 12);
  EXPECT_EQ(images.GetImageSize(), (SIZE{16, 16}));
  EXPECT_EQ(images.Add(), 12);
  CImageList missing;
  EXPECT_FALSE(missing.Create(9511, 16, 1, 0xFFFFFF));

  RecordingWindow parent;
  CTreeCtrl tree;
  ASSERT_TRUE(tree.SubclassWindow(parent.AddControl("SysTreeView32", 1120)));
  // The call answers the list held before, which is none on a fresh tree.
  EXPECT_EQ(tree.SetImageList(&images, TVSIL_NORMAL), kNoImageList);
  EXPECT_EQ(tree.GetImageList(TVSIL_NORMAL), images.m_hImageList);
  CListCtrl list;
  ASSERT_TRUE(list.SubclassWindow(parent.AddControl("SysListView32", 1142)));
  list.SetImageList(&images, LVSIL_SMALL);
  EXPECT_EQ(list.GetImageList(LVSIL_SMALL), images.m_hImageList);
  // Small and normal images are separate slots; filling one leaves the other without a list.
  EXPECT_EQ(list.GetImageList(LVSIL_NORMAL), kNoImageList);
}

}  // namespace
}  // namespace ui
