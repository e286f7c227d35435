/*
 * Drives a hosted flyout menu through dispatch calls, direct methods and simulated mouse messages,
 * then checks its rows, size, scrolling and events. The fixture creates the control in a container
 * window with a recording sink attached, and the tests read what the menu fired from the sink's
 * event list. A test fills the rows, calls Show to place the window, and sends mouse points in the
 * menu's client coordinates. Held scrolling runs on the test clock, so it advances when a test
 * calls AdvanceClock.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "control_container.h"
#include "flyout/flyout_ctrl.h"
#include "flyout/flyout_module.h"
#include "ole/safe_array.h"
#include "ui/cursor.h"
#include "ui/metrics.h"
#include "ui/timers.h"
#include "ui/window_api.h"

namespace {

using controls::testing::ContainerWindow;
using controls::testing::CreateHosted;
using controls::testing::Longs;
using controls::testing::RecordingSink;
using controls::testing::Texts;
using ::testing::ElementsAre;

class FlyoutTest : public ::testing::Test {
protected:
  FlyoutTest() {
    menu = CreateHosted<CZVFlyoutCtrl>(zvflyout::Clsid(), container, "Menu", 800, {}, sink);
    // The id 800 comes back as the first argument of the hiding event. Style 3 includes the glyph
    // bit, which the width test relies on.
    menu->Initialise(800, 3);
  }

  // Rows "Row 0".."Row n-1" with node ids 100 + i.
  void PopulateRows(int count, std::int32_t flags = 0) {
    std::vector<std::int32_t> ids, all_flags;
    std::vector<std::string> texts;
    for (int i = 0; i < count; ++i) {
      ids.push_back(100 + i);
      texts.push_back("Row " + std::to_string(i));
      all_flags.push_back(flags);
    }
    ole::DispatchDriver(ole::DispatchPtr(menu))
        .InvokeHelper(kFlyoutPopulate, ole::DISPATCH_METHOD, ole::VT_I4, Longs(ids), Texts(texts),
                      Longs(all_flags));
  }

  // Read from the current client height, so the point is right only once the menu has its size;
  // the height changes with the row count.
  ui::POINT BottomBand() const { return {10, ui::GetClientRect(menu->m_hWnd).Height() - 5}; }

  ContainerWindow container;
  ole::Ref<RecordingSink> sink = ole::MakeRef<RecordingSink>();
  ole::Ref<CZVFlyoutCtrl> menu;
};

TEST_F(FlyoutTest, IsAHiddenPopupMadeByClassId) {
  ASSERT_TRUE(menu);
  EXPECT_EQ(ui::GetDlgCtrlID(menu->m_hWnd), 800);
  EXPECT_FALSE(ui::IsWindowVisible(menu->m_hWnd));
  EXPECT_NE(ui::GetStyle(menu->m_hWnd) & ui::WS_POPUP, 0u);
}

TEST_F(FlyoutTest, PopulateAnswersTheUpperBoundAndAddItemChecksItsIndex) {
  EXPECT_EQ(menu->AddItem(-1, 7, ole::BStr("First"), 0), 0);
  // With one row present, index 5 lies past the end, and -2 is not the append value -1; both are
  // refused with -1 and add nothing.
  EXPECT_EQ(menu->AddItem(5, 8, ole::BStr("Beyond"), 0), -1);
  EXPECT_EQ(menu->AddItem(-2, 8, ole::BStr("Before"), 0), -1);
  EXPECT_EQ(menu->AddItem(0, 9, ole::BStr("Front"), kRowBold), 0);
  ASSERT_EQ(menu->Rows().size(), 2u);
  EXPECT_EQ(menu->Rows()[0].text, "Front");

  // Three rows give the upper bound 2. The count of 3, not 5, shows that Populate replaces the two
  // earlier rows.
  const ole::Variant upper =
      ole::DispatchDriver(ole::DispatchPtr(menu))
          .InvokeHelper(kFlyoutPopulate, ole::DISPATCH_METHOD, ole::VT_I4, Longs({1, 2, 3}),
                        Texts({"a", "b", "c"}), Longs({0, 0, 0}));
  EXPECT_EQ(upper.AsI4(), 2);
  EXPECT_EQ(menu->Rows().size(), 3u);
}

TEST_F(FlyoutTest, ShowPlacesOnceAndHideAlwaysReports) {
  menu->Hide();  // never shown
  EXPECT_THAT(sink->Dispids(), ElementsAre(kFlyoutHidingMenu));
  EXPECT_EQ(sink->events[0].Long(0), 800);

  PopulateRows(3);
  menu->Show(200, 150);
  menu->Show(400, 400);
  const ui::RECT place = ui::GetWindowRect(menu->m_hWnd);
  EXPECT_EQ(place.left, 200);
  EXPECT_EQ(place.top, 150);
  EXPECT_EQ(place.Height(), 3 * 17 + 6);
  EXPECT_TRUE(ui::IsWindowVisible(menu->m_hWnd));

  menu->Hide();
  EXPECT_FALSE(menu->IsShown());
  EXPECT_FALSE(ui::IsWindowVisible(menu->m_hWnd));
}

TEST_F(FlyoutTest, WidthMakesRoomForGlyphsOnlyWithTheGlyphStyle) {
  PopulateRows(2, kRowGlyph1);
  const std::int32_t text_width = ui::GetTextExtent("Row 0").cx;
  EXPECT_EQ(menu->MenuSize().cx, text_width + 16 + 8);  // style 3 has the glyph bit

  // Style 1 lacks the bit of value 2 that style 3 has, so the same rows come out 16 pixels
  // narrower.
  menu->Initialise(801, 1);
  PopulateRows(2, kRowGlyph1);
  EXPECT_EQ(menu->MenuSize().cx, text_width + 8);
}

TEST_F(FlyoutTest, HoverReportsTheHotRowAndAClickChoosesIt) {
  PopulateRows(3);
  menu->Show(200, 150);
  // The second row's text spans 17 + 4 to 17 + 17.
  ui::SendMouse(menu->m_hWnd, ui::WM_MOUSEMOVE, {10, 25});
  ui::SendMouse(menu->m_hWnd, ui::WM_MOUSEMOVE, {12, 27});  // same row: no second event
  EXPECT_THAT(sink->Dispids(), ElementsAre(kFlyoutSelChanged));

  // Starting at -1 exposes an output that is never written, since the flags are expected to be 0.
  std::int32_t node = -1, flags = -1, top = -1, left = -1, bottom = -1, right = -1;
  EXPECT_EQ(menu->GetSelectedItem(ole::Variant::ByRef(&node), ole::Variant::ByRef(&flags),
                                  ole::Variant::ByRef(&top), ole::Variant::ByRef(&left),
                                  ole::Variant::ByRef(&bottom), ole::Variant::ByRef(&right)),
            101);
  EXPECT_EQ(node, 101);
  EXPECT_EQ(flags, 0);
  EXPECT_EQ(left, 200);
  // The rectangle comes back in screen coordinates: the menu's top at 150 plus the text's top at
  // 17 + 4 gives 171.
  EXPECT_EQ(top, 150 + 21);
  EXPECT_EQ(bottom, 150 + 34);
  EXPECT_EQ(right, 200 + menu->MenuSize().cx);

  ui::SendMouse(menu->m_hWnd, ui::WM_LBUTTONDOWN, {10, 25});
  ASSERT_EQ(sink->events.size(), 2u);
  const RecordingSink::Event& chosen = sink->events[1];
  EXPECT_EQ(chosen.dispid, kFlyoutItemSelected);
  EXPECT_EQ(chosen.Long(1), 101);
  EXPECT_EQ(chosen.args[2].AsBStr().Text(), "Row 1");
}

TEST_F(FlyoutTest, GetSelectedItemWithoutHotRowZeroesWhatItIsGiven) {
  std::int32_t node = 5;
  EXPECT_EQ(menu->GetSelectedItem(ole::Variant::ByRef(&node), ole::Variant::Missing(),
                                  ole::Variant::Missing(), ole::Variant::Missing(),
                                  ole::Variant::Missing(), ole::Variant::Missing()),
            0);
  EXPECT_EQ(node, 0);
}

TEST_F(FlyoutTest, ThirteenRowsShowTwelveWithBothBandsReserved) {
  PopulateRows(13);
  menu->Show(200, 150);
  EXPECT_EQ(ui::GetWindowRect(menu->m_hWnd).Height(), 12 * 17 + 6 + 2 * kFlyoutBand);
  // The last visible row ends above the bottom band.
  ui::SendMouse(menu->m_hWnd, ui::WM_MOUSEMOVE, {10, kFlyoutBand + 11 * 17 + 10});
  EXPECT_EQ(menu->HotRow(), 11);

  // The press itself scrolls one row before any clock time passes. With 13 rows and 12 shown, the
  // first visible index can be at most 13 - 12 = 1.
  ui::SendMouse(menu->m_hWnd, ui::WM_LBUTTONDOWN, BottomBand());
  EXPECT_EQ(menu->FirstVisible(), 1);
  ui::AdvanceClock(1000);
  EXPECT_EQ(menu->FirstVisible(), 1);  // the last row shows: the scroll stopped
  ui::SendMouse(menu->m_hWnd, ui::WM_LBUTTONUP, BottomBand());
}

TEST_F(FlyoutTest, HeldBandScrollsToTheBoundAndStops) {
  PopulateRows(16);
  menu->Show(200, 150);
  ui::SendMouse(menu->m_hWnd, ui::WM_LBUTTONDOWN, BottomBand());
  ui::AdvanceClock(1000);
  // 16 rows less the 12 shown gives 4 as the largest first row, however long the band is held.
  EXPECT_EQ(menu->FirstVisible(), 4);

  ui::SendMouse(menu->m_hWnd, ui::WM_LBUTTONUP, BottomBand());
  ui::SendMouse(menu->m_hWnd, ui::WM_LBUTTONDOWN, {10, 5});
  ui::AdvanceClock(1000);
  EXPECT_EQ(menu->FirstVisible(), 0);
  ui::SendMouse(menu->m_hWnd, ui::WM_LBUTTONUP, {10, 5});

  // A right press jumps straight to the bound, with no clock time needed.
  ui::SendMouse(menu->m_hWnd, ui::WM_RBUTTONDOWN, BottomBand());
  EXPECT_EQ(menu->FirstVisible(), 4);
}

TEST_F(FlyoutTest, PopulateStopsARunningScroll) {
  PopulateRows(16);
  menu->Show(200, 150);
  ui::SendMouse(menu->m_hWnd, ui::WM_LBUTTONDOWN, BottomBand());
  // Fewer rows arrive while the band is still held. A timer left running would scroll a list that
  // now fits whole.
  PopulateRows(3);
  ui::AdvanceClock(1000);
  EXPECT_EQ(menu->FirstVisible(), 0);
}

TEST_F(FlyoutTest, ASinkThatFailsDoesNotFailTheMenu) {
  struct FailingSink : RecordingSink {
    ole::HRESULT Invoke(ole::DISPID, std::uint16_t, std::span<const ole::Variant>, ole::Variant*,
                        ole::ExcepInfo*, std::uint32_t*) override {
      throw ole::DispatchException(1, "container failed");
    }
  };
  menu->Events().Advise(ole::DispatchPtr(ole::MakeRef<FailingSink>()));
  // The sink's exception must be caught before it leaves Hide, or one failing container would
  // break the menu's own closing.
  EXPECT_NO_THROW(menu->Hide());
}

}  // namespace
