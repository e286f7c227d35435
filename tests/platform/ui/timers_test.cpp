/*
 * Steps a clock by hand with AdvanceClock, so that due times are exact and no test waits for real
 * time. RecordingWindow keeps the WM_TIMER messages it is sent, and TimerIds reduces them to timer
 * ids in order of arrival for comparison.
 */
#include "ui/timers.h"

#include <gtest/gtest.h>

#include "ui_fixture.h"

namespace ui {
namespace {

using testing::RecordingWindow;

std::vector<WPARAM> TimerIds(const RecordingWindow& window) {
  std::vector<WPARAM> ids;
  for (const auto& r : window.Of(WM_TIMER)) ids.push_back(r.wparam);
  return ids;
}

TEST(Timers, FireInOrderOfDueTimeOnlyAsTheClockAdvances) {
  RecordingWindow window;
  SetTimer(window.m_hWnd, 245, 100);
  SetTimer(window.m_hWnd, 101, 200);
  EXPECT_TRUE(window.Of(WM_TIMER).empty());
  AdvanceClock(99);
  EXPECT_TRUE(window.Of(WM_TIMER).empty());
  AdvanceClock(301);  // to 400: 245 at 100, 200, 300, 400 and 101 at 200, 400
  EXPECT_EQ(TimerIds(window), (std::vector<WPARAM>{245, 245, 101, 245, 245, 101}));
}

TEST(Timers, KilledOrRestartedTimersFollowTheirNewSetting) {
  RecordingWindow window;
  SetTimer(window.m_hWnd, 1, 50);
  SetTimer(window.m_hWnd, 2, 50);
  EXPECT_TRUE(KillTimer(window.m_hWnd, 2));
  EXPECT_FALSE(KillTimer(window.m_hWnd, 2));
  AdvanceClock(40);
  // The first setting had 10 ms left. Setting the same id again replaces it, so the next 50 ms
  // bring one message, not two.
  SetTimer(window.m_hWnd, 1, 50);  // restarted: due 50 ms from now
  AdvanceClock(50);
  EXPECT_EQ(TimerIds(window), (std::vector<WPARAM>{1}));
  EXPECT_EQ(SetTimer(kNoWindow, 3, 10), 0u);
}

}  // namespace
}  // namespace ui
