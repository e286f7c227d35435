/*
 * Tests the line control together with its two flyout menus: item layout, overflow scrolling,
 * opening menus, choices, drags and driver steps. The fixture plays the container: the sink's
 * callback answers a fired question by calling Populate inside the event. A test puts items in
 * with ShowItems, rests or presses on one through mouse messages and the test clock, and reads
 * back events, item texts and window places. Replacing family changes the next answer, and
 * emptying it leaves the question unanswered. The last tests use RunDriverStep, which answers an
 * empty string on success.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "control_container.h"
#include "flyout/flyout_ctrl.h"
#include "line/line_ctrl.h"
#include "line/line_module.h"
#include "ole/safe_array.h"
#include "ui/cursor.h"
#include "ui/drag_drop.h"
#include "ui/driver_step.h"
#include "ui/metrics.h"
#include "ui/timers.h"
#include "ui/window_api.h"

namespace {

using controls::testing::ContainerWindow;
using controls::testing::CreateHosted;
using controls::testing::Longs;
using controls::testing::RecordingSink;
using controls::testing::Texts;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

// Also the first argument of Populate when the rows are meant for the line itself and not for one
// of its menus.
constexpr std::int32_t kLineId = 750;

class LineTest : public ::testing::Test {
protected:
  LineTest() {
    line = CreateHosted<CZVLineCtrl>(zvline::Clsid(), container, "Line", kLineId, {0, 0, 400, 30},
                                     sink);
    // The callback is set after this, so the context request made during creation is recorded but
    // gets no answer.
    line->Initialise(kLineId);
    // The container answers the menus' questions as the navigator does.
    sink->on_event = [this](const RecordingSink::Event& event) {
      // An empty family skips Populate altogether, which is a different case from a Populate with
      // zero rows.
      if (event.dispid == kLineGetFamily && !family.empty()) AnswerMenu(kLineMenuId, family);
      if (event.dispid == kLineGetParents) AnswerMenu(kLineSubMenuId, {{"Parent", 5, 0}});
      if (event.dispid == kLineGetSiblings) AnswerMenu(kLineSubMenuId, {{"Sibling", 6, 0}});
    };
  }

  struct Row {
    std::string text;
    std::int32_t node;
    std::int32_t flags;
  };
  void AnswerMenu(std::int32_t id, const std::vector<Row>& rows) {
    std::vector<std::int32_t> ids, flags;
    std::vector<std::string> texts;
    for (const Row& row : rows) {
      ids.push_back(row.node);
      texts.push_back(row.text);
      flags.push_back(row.flags);
    }
    line->Populate(id, Longs(ids), Texts(texts), Longs(flags));
  }
  void ShowItems(const std::vector<std::string>& texts) {
    std::vector<std::int32_t> ids, flags;
    for (std::size_t i = 0; i < texts.size(); ++i) {
      // Item i gets node 10 + i, so item 1 is node 11 in the checks below.
      ids.push_back(static_cast<std::int32_t>(10 + i));
      flags.push_back(kNodeHasSiblings);
    }
    line->Populate(kLineId, Longs(ids), Texts(texts), Longs(flags));
  }
  // Item rectangles do not move when the line scrolls, so the offset is taken off x to get a
  // client point. An item from 500 to 580 with an offset of 200 has its centre at 540 - 200 = 340.
  ui::POINT CentreOf(int item) const {
    const ui::RECT& rect = line->Items()[item].rect;
    return {(rect.left + rect.right) / 2 - line->Offset(), (rect.top + rect.bottom) / 2};
  }
  void RestOn(int item, std::uint64_t ms) {
    ui::SendMouse(line->m_hWnd, ui::WM_MOUSEMOVE, CentreOf(item));
    ui::AdvanceClock(ms);
  }
  CZVFlyoutCtrl* Menu(int id) {
    return dynamic_cast<CZVFlyoutCtrl*>(ui::CWnd::FromHandle(line->MenuWindow(id)));
  }

  ContainerWindow container;
  ole::Ref<RecordingSink> sink = ole::MakeRef<RecordingSink>();
  ole::Ref<CZVLineCtrl> line;
  // The second text is wider than the item text Years, so choosing it makes the items after it
  // move.
  std::vector<Row> family = {{"All Years", 1, kRowBold}, {"A much longer year", 2, 0}};
};

TEST_F(LineTest, CreatesItsTwoMenusAndAsksForItsContext) {
  ASSERT_TRUE(line);
  EXPECT_THAT(sink->Dispids(), ElementsAre(kLineLoadContext));
  EXPECT_EQ(ui::GetDlgCtrlID(line->MenuWindow(kLineMenuId)), 800);
  EXPECT_EQ(ui::GetWindowText(line->MenuWindow(kLineSubMenuId)), "SubMenu");
}

TEST_F(LineTest, ItemsThatFitNeedNoScrolling) {
  ShowItems({"Years", "Products"});
  ASSERT_EQ(line->Items().size(), 2u);
  EXPECT_EQ(line->Items()[0].rect.left, 16);
  // The second item starts after the first one's text width plus 6 and 8 pixels.
  EXPECT_EQ(line->Items()[1].rect.left, 16 + ui::GetTextExtent("Years").cx + 6 + 8);
  // Visible bounds are item numbers counted from 1, and the end is included: two items that fit
  // give 1 and 2.
  EXPECT_EQ(line->FirstVisible(), 1);
  EXPECT_EQ(line->EndVisible(), 2);
}

TEST_F(LineTest, OverflowButtonsScrollThroughTheItems) {
  ShowItems({"Dimension 1", "Dimension 2", "Dimension 3", "Dimension 4", "Dimension 5",
             "Dimension 6", "Dimension 7"});
  const int count = 7;
  ASSERT_LT(line->EndVisible(), count);
  // Command 12 moves on by one item, 13 goes to the last and 11 returns to the first.
  line->SendMessage(ui::WM_COMMAND, 12);
  EXPECT_EQ(line->FirstVisible(), 2);
  EXPECT_GT(line->Offset(), 0);  // the first item scrolled out, less the left buttons
  line->SendMessage(ui::WM_COMMAND, 13);
  EXPECT_EQ(line->EndVisible(), count);
  line->SendMessage(ui::WM_COMMAND, 11);
  EXPECT_EQ(line->FirstVisible(), 1);
  EXPECT_EQ(line->Offset(), 0);
}

TEST_F(LineTest, RestingASecondOpensTheFamilyAndAChoiceChangesTheContext) {
  ShowItems({"Years", "Products"});
  sink->events.clear();
  // One millisecond short of the second; the AdvanceClock(1) that follows crosses it.
  RestOn(0, 999);
  EXPECT_THAT(sink->Dispids(), Not(Contains(kLineGetFamily)));
  ui::AdvanceClock(1);
  ASSERT_THAT(sink->Dispids(), Contains(kLineGetFamily));
  ASSERT_TRUE(line->IsMenuShown(kLineMenuId));
  const ui::RECT menu = ui::GetWindowRect(line->MenuWindow(kLineMenuId));
  const ui::POINT below = ui::ClientToScreen(line->m_hWnd, {16, line->Items()[0].rect.bottom});
  EXPECT_EQ(menu.left, below.x);
  EXPECT_EQ(menu.top, below.y);

  const std::int32_t products_left = line->Items()[1].rect.left;
  ui::SendMouse(line->MenuWindow(kLineMenuId), ui::WM_MOUSEMOVE, {10, 30});  // second row
  ui::SendMouse(line->MenuWindow(kLineMenuId), ui::WM_LBUTTONDOWN, {10, 30});
  EXPECT_FALSE(line->IsMenuShown(kLineMenuId));
  // The context change has to come last, after whatever closing the menu fires.
  EXPECT_EQ(sink->events.back().dispid, kLineContextChange);
  EXPECT_EQ(sink->events.back().Long(0), 2);
  EXPECT_EQ(line->Items()[0].text, "A much longer year");
  EXPECT_EQ(line->Items()[1].rect.left - products_left,
            ui::GetTextExtent("A much longer year").cx - ui::GetTextExtent("Years").cx);
}

TEST_F(LineTest, ARowMarkedForParentsOpensTheSubmenu) {
  family = {{"All Years", 1, kRowBold | kRowGlyph0}, {"2026", 2, 0}};
  ShowItems({"Years"});
  RestOn(0, 1000);
  // y 10 falls in the first row, whose kRowGlyph0 asks for parents. The submenu opens on this move
  // alone, with no clock time.
  ui::SendMouse(line->MenuWindow(kLineMenuId), ui::WM_MOUSEMOVE, {10, 10});
  EXPECT_THAT(sink->Dispids(), Contains(kLineGetParents));
  EXPECT_TRUE(line->IsMenuShown(kLineSubMenuId));
  EXPECT_EQ(ui::GetWindowRect(line->MenuWindow(kLineSubMenuId)).left,
            ui::GetWindowRect(line->MenuWindow(kLineMenuId)).right);
}

TEST_F(LineTest, NoMenuShowsWhenTheContainerAnswersNothing) {
  ShowItems({"Years", "Products"});
  RestOn(0, 1000);
  ASSERT_TRUE(line->IsMenuShown(kLineMenuId));
  // The point lies left of the first item, which starts at 16, so the mouse leaves the item before
  // it rests on the next.
  ui::SendMouse(line->m_hWnd, ui::WM_MOUSEMOVE, {1, 1});

  // Another dimension whose family the container does not answer: the old rows stay hidden, so
  // no stale choice can change this dimension's context to the other's category.
  family.clear();
  RestOn(1, 1000);
  EXPECT_FALSE(line->IsMenuShown(kLineMenuId));

  family = {{"All Products", 7, 0}};
  line->Populate(kLineMenuId, Longs({}), Texts({}), Longs({}));
  EXPECT_FALSE(line->IsMenuShown(kLineMenuId));
}

TEST_F(LineTest, MenusCloseWhenTheCursorLeavesThem) {
  ShowItems({"Years"});
  RestOn(0, 1000);
  ASSERT_TRUE(line->IsMenuShown(kLineMenuId));
  // The test sends no mouse message here: it moves the cursor and gives the control 500 ms of
  // clock time to see that it has left the menu.
  ui::SetCursorPos({5, 5});
  ui::AdvanceClock(500);
  EXPECT_FALSE(line->IsMenuShown(kLineMenuId));
  EXPECT_THAT(sink->Dispids(), Contains(kLineHidingMenu));
}

TEST_F(LineTest, AClickWithoutMovingOpensTheMenuAtOnceAndADragReportsTheItem) {
  ShowItems({"Years", "Products"});
  sink->events.clear();
  // No drag step is queued, so the drag begins and ends within this press.
  ui::SendMouse(line->m_hWnd, ui::WM_LBUTTONDOWN, CentreOf(1));
  std::vector<ole::DISPID> drag;
  // A menu-hiding event may come among the drag events; its place is not part of this test.
  for (ole::DISPID dispid : sink->Dispids())
    if (dispid != kLineHidingMenu) drag.push_back(dispid);
  EXPECT_THAT(drag, ElementsAre(kLineBeginDrag, kLineEndDrag));
  // A single millisecond is enough after a press that did not move, against 1000 ms when resting.
  ui::AdvanceClock(1);
  EXPECT_TRUE(line->IsMenuShown(kLineMenuId));
  EXPECT_EQ(sink->events.back().dispid, kLineGetFamily);
  EXPECT_EQ(sink->events.back().Long(2), 11);

  // The arrays start empty, so finding node 11 at index 0 shows that the call resizes them.
  ole::SafeArray nodes(ole::VT_I4, {0, 0});
  ole::SafeArray texts(ole::VT_BSTR, {0, 0});
  ole::SafeArray flags(ole::VT_I4, {0, 0});
  EXPECT_EQ(line->GetSelectedItems(ole::Variant::ByRef(&nodes), ole::Variant::ByRef(&texts),
                                   ole::Variant::ByRef(&flags)),
            1);
  ole::Variant node;
  nodes.Get(0, node);
  EXPECT_EQ(node.AsI4(), 11);
}

TEST_F(LineTest, ADragStartsOnTheItemShownUnderTheMouseWhenScrolled) {
  ShowItems({"Dimension 1", "Dimension 2", "Dimension 3", "Dimension 4", "Dimension 5",
             "Dimension 6", "Dimension 7"});
  line->SendMessage(ui::WM_COMMAND, 13);
  const int last = static_cast<int>(line->Items().size()) - 1;
  // The press point has the offset removed. A hit test that forgot to add it back would pick an
  // earlier item.
  ui::SendMouse(line->m_hWnd, ui::WM_LBUTTONDOWN, CentreOf(last));
  EXPECT_EQ(line->CurrentItem(), last);
}

TEST_F(LineTest, GetSelectedItemsChecksItsArrays) {
  // One element each, so the last checks can tell an emptied array from one left alone.
  ole::SafeArray longs(ole::VT_I4, {0, 1});
  ole::SafeArray strings(ole::VT_BSTR, {0, 1});
  ole::SafeArray flat_strings(ole::VT_BSTR, {0, 1}, {0, 1});
  ole::SafeArray more_longs(ole::VT_I4, {0, 1});
  // Each case has one wrong argument: nodes by value, texts by value, flags that are no array,
  // then texts of two dimensions.
  const struct {
    ole::Variant nodes, texts, flags;
    std::uint16_t code;
  } cases[] = {
      {ole::Variant(longs), ole::Variant::ByRef(&strings), ole::Variant::ByRef(&more_longs), 1001},
      {ole::Variant::ByRef(&longs), ole::Variant(strings), ole::Variant::ByRef(&more_longs), 1002},
      {ole::Variant::ByRef(&longs), ole::Variant::ByRef(&strings), ole::Variant(3), 1003},
      {ole::Variant::ByRef(&longs), ole::Variant::ByRef(&flat_strings),
       ole::Variant::ByRef(&more_longs), 1005},
  };
  for (const auto& c : cases) {
    try {
      line->GetSelectedItems(c.nodes, c.texts, c.flags);
      // Without this line a call that does not throw would pass unnoticed.
      ADD_FAILURE() << "no exception for " << c.code;
    } catch (const ole::DispatchException& raised) {
      EXPECT_EQ(raised.Code(), c.code);
    }
  }
  // Nothing current: the arrays come back empty.
  EXPECT_EQ(line->GetSelectedItems(ole::Variant::ByRef(&longs), ole::Variant::ByRef(&strings),
                                   ole::Variant::ByRef(&more_longs)),
            0);
  EXPECT_EQ(longs.ElementCount(), 0u);
  EXPECT_EQ(strings.ElementCount(), 0u);
}

}  // namespace

// The driver rests on an item as a person does until its flyout opens, and reaches a row
// scrolled out of the flyout through clicks on its band.
TEST_F(LineTest, DriverStepsOpenAnItemsFlyoutAndChooseARow) {
  ShowItems({"Years", "Products"});
  const ui::HWND window = container.m_hWnd;
  // Steps count items from 1, so this is Items()[0].
  EXPECT_EQ(ui::RunDriverStep(window, {"line", "open", "1"}), "");
  EXPECT_THAT(line->ScreenLines(),
              ElementsAre("line: >1 Years | 2 Products", "flyout: All Years | A much longer year"));

  family.clear();
  // Fifteen rows exceed the twelve a flyout shows, so Row 14 starts out of sight; its node is 100
  // + 14 = 114.
  for (std::int32_t i = 0; i < 15; ++i) family.push_back({"Row " + std::to_string(i), 100 + i, 0});
  EXPECT_EQ(ui::RunDriverStep(window, {"line", "choose", "2", "Row 14"}), "");
  EXPECT_EQ(sink->events.back().dispid, kLineContextChange);
  EXPECT_EQ(sink->events.back().Long(0), 114);
  EXPECT_EQ(line->Items()[1].text, "Row 14");
  EXPECT_FALSE(line->IsMenuShown(kLineMenuId));
  EXPECT_THAT(line->ScreenLines(), ElementsAre("line: 1 Years | >2 Row 14"));

  struct Case {
    std::vector<std::string> step;
    std::string failure;
  };
  const std::string kLineUsage =
      "line takes open N [ROW], choose N [ROW] CHOICE, or scroll and a way";
  const Case failures[] = {
      {{"line", "open", "3"}, "no item 3"},
      // The row may lie one flyout deeper: the answer says how to look.
      {{"line", "choose", "1", "Row 99"},
       "no row \"Row 99\" in item 1's flyout (line open 1, then an empty line, shows its rows; "
       "one in a row's second flyout is chosen with line choose 1 ROW \"Row 99\")"},
      {{"line", "open", "x"}, kLineUsage},
      {{"line", "shut", "1"}, kLineUsage},
      {{"line", "choose", "1", "a", "b", "c"}, kLineUsage},
  };
  for (const Case& c : failures) EXPECT_EQ(ui::RunDriverStep(window, c.step), c.failure);
  // With no family the question goes unanswered, no menu opens, and the step reports that.
  family.clear();
  EXPECT_EQ(ui::RunDriverStep(window, {"line", "open", "2"}), "item 2 has no flyout");
}

// The scroll arrows stand in the line's scroll areas while items lie that way; a click on them
// brings an item past the line's width within reach, and the screen shows the items shown.
TEST_F(LineTest, DriverStepsScrollTheLineToAnItemPastItsWidth) {
  ShowItems({"Dimension 1", "Dimension 2", "Dimension 3", "Dimension 4", "Dimension 5",
             "Dimension 6", "Dimension 7"});
  const ui::HWND window = container.m_hWnd;
  EXPECT_EQ(ui::RunDriverStep(window, {"line", "open", "7"}),
            "item 7 is scrolled out of the line (line scroll right shows it)");
  EXPECT_EQ(ui::RunDriverStep(window, {"line", "scroll", "left"}),
            "the line has no [<]: no item lies that way");
  EXPECT_THAT(line->ScreenLines().front(), ::testing::StartsWith("line: 1 Dimension 1 | 2 "));
  EXPECT_THAT(line->ScreenLines().front(), ::testing::EndsWith(" [>] [>>]"));

  // The click limit ends the loop if scrolling stops making progress; the open step after it would
  // then fail.
  for (int click = 0; click < 7 && line->EndVisible() < 7; ++click)
    EXPECT_EQ(ui::RunDriverStep(window, {"line", "scroll", "right"}), "");
  EXPECT_EQ(ui::RunDriverStep(window, {"line", "open", "7"}), "");
  EXPECT_THAT(line->ScreenLines().front(), ::testing::StartsWith("line: [<<] [<] "));
  EXPECT_THAT(line->ScreenLines().front(), ::testing::EndsWith(" | >7 Dimension 7"));
  EXPECT_EQ(ui::RunDriverStep(window, {"line", "open", "1"}),
            "item 1 is scrolled out of the line (line scroll left shows it)");

  // Each arrow in its half of its scroll area: the left pair from 2 to 30, the right pair from
  // 30 to 2 before the line's right edge.
  EXPECT_EQ(ui::RunDriverStep(window, {"line", "scroll", "left"}), "");
  // One step back from the end leaves items hidden on both sides, so all four arrows are visible.
  // With a width of 400 the right pair would span 370 to 384 and 384 to 398.
  const std::int32_t width = line->GetClientRect().Width();
  const struct {
    int id;
    std::int32_t left, right;
  } arrows[] = {{kLineScrollHome, 2, 16},
                {kLineScrollLeft, 16, 30},
                {kLineScrollRight, width - 30, width - 16},
                {kLineScrollEnd, width - 16, width - 2}};
  for (const auto& arrow : arrows) {
    const ui::HWND button = ui::GetDlgItem(line->m_hWnd, arrow.id);
    ASSERT_TRUE(ui::IsWindowVisible(button)) << arrow.id;
    // Window rectangles are in screen coordinates; the expected edges are relative to the line's
    // client area.
    const ui::RECT place = ui::ScreenToClient(line->m_hWnd, ui::GetWindowRect(button));
    EXPECT_EQ(place.left, arrow.left) << arrow.id;
    EXPECT_EQ(place.right, arrow.right) << arrow.id;
  }

  EXPECT_EQ(ui::RunDriverStep(window, {"line", "scroll", "first"}), "");
  EXPECT_EQ(line->FirstVisible(), 1);
  // The prefix matches both [<] and [<<], so neither left arrow may show.
  EXPECT_THAT(line->ScreenLines().front(), Not(::testing::HasSubstr("[<")));
  EXPECT_EQ(ui::RunDriverStep(window, {"line", "scroll", "last"}), "");
  EXPECT_EQ(line->EndVisible(), 7);
  EXPECT_EQ(ui::RunDriverStep(window, {"line", "scroll", "up"}),
            "line scroll takes first, left, right or last");
}

// A row of the flyout marked for them opens the second flyout with the item's siblings (the
// direct parent's row) or the row's parents; a choice there changes the context.
TEST_F(LineTest, DriverStepsReachTheSecondFlyoutAndChooseInIt) {
  // kRowGlyph1 leads to the siblings, kRowGlyph0 to the parents, and Jan has neither.
  family = {{"All Years", 1, kRowGlyph1}, {"2026", 2, kRowBold | kRowGlyph0}, {"Jan", 3, 0}};
  ShowItems({"2026"});
  const ui::HWND window = container.m_hWnd;
  EXPECT_EQ(ui::RunDriverStep(window, {"line", "open", "1", "All Years"}), "");
  EXPECT_THAT(line->ScreenLines(), ElementsAre("line: >1 2026", "flyout: >All Years | 2026 | Jan",
                                               "second flyout: Sibling"));
  // Siblings are asked for with the item's node 10, not with node 1 of the hovered row.
  EXPECT_EQ(sink->events.back().dispid, kLineGetSiblings);
  EXPECT_EQ(sink->events.back().Long(2), 10);  // the item's node

  EXPECT_EQ(ui::RunDriverStep(window, {"line", "open", "1", "Jan"}),
            "row \"Jan\" has no second flyout");
  EXPECT_EQ(ui::RunDriverStep(window, {"line", "choose", "1", "All Years", "Nobody"}),
            "no row \"Nobody\" in the second flyout of \"All Years\" (line open 1 \"All Years\", "
            "then an empty line, shows its rows)");
  // Node 5 comes from the submenu's Parent row; the row 2026 itself is passed through, not chosen.
  EXPECT_EQ(ui::RunDriverStep(window, {"line", "choose", "1", "2026", "Parent"}), "");
  EXPECT_EQ(sink->events.back().dispid, kLineContextChange);
  EXPECT_EQ(sink->events.back().Long(0), 5);
  EXPECT_THAT(line->ScreenLines(), ElementsAre("line: >1 Parent"));
}
