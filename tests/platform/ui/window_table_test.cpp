/*
 * Pins down how long windows, their handles and their wrapper objects live. One table, reached
 * through WindowTable::Instance(), gives out the handles, and a test can set the next one to reach
 * the wrap at once. Destruction is checked from outside, by asking for the handle, wrapper, focus
 * and timers once the window is gone.
 */
#include "ui/window_table.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/child_process.h"
#include "ui/message_queue.h"
#include "ui/timers.h"
#include "ui/window_api.h"
#include "ui/wnd.h"
#include "ui_fixture.h"

namespace ui {
namespace {

using testing::RecordingWindow;

TEST(WindowTable, MainWindowIsAdoptedAsHandleOneAndNeverDestroyed) {
  EXPECT_TRUE(IsWindow(kSpreadsheetMainWindow));
  EXPECT_FALSE(DestroyWindow(kSpreadsheetMainWindow));
  EXPECT_TRUE(IsWindow(kSpreadsheetMainWindow));
}

// A window still alive when the program ends goes with the table, and the wrapper handed out for
// it does not reach back into the table being taken down.
TEST(WindowTable, WindowsAliveAtTheEndGoQuietly) {
  // std::exit runs the static destructors and ends the process, so it has to happen in a child.
  // The return after it is not reached and only gives the lambda its int result.
  EXPECT_EQ(zvtest::ExitStatusInChild([] {
              const HWND window = CreateWindowEx({0, "Static", "", 0, {}, kNoWindow, 0});
              CWnd::FromHandle(window);
              std::exit(0);
              return 1;
            }),
            0);
}

TEST(WindowTable, HandlesAreNotReusedWhileLiveAcrossTheWrap) {
  RecordingWindow live;
  // The next handle to give out is now one in use, so the table has to step past it.
  WindowTable::Instance().SetNextForTesting(live.m_hWnd);
  const HWND after_live = CreateWindowEx({0, "Static", "", 0, {}, kNoWindow, 0});
  EXPECT_NE(after_live, live.m_hWnd);

  // The first window takes the largest 32-bit value, and the second has to start again from the
  // low end.
  WindowTable::Instance().SetNextForTesting(0xFFFFFFFF);
  const HWND last = CreateWindowEx({0, "Static", "", 0, {}, kNoWindow, 0});
  const HWND wrapped = CreateWindowEx({0, "Static", "", 0, {}, kNoWindow, 0});
  EXPECT_EQ(last, 0xFFFFFFFFu);
  EXPECT_GT(wrapped, kSpreadsheetMainWindow);  // neither 0 nor the main window
  for (HWND window : {after_live, last, wrapped}) DestroyWindow(window);
}

TEST(WindowTable, DestroyingAWindowTakesItsChildrenWrappersAndTimers) {
  auto parent = std::make_unique<RecordingWindow>();
  // Destroying the window clears m_hWnd but leaves the wrapper object to its owner, so the
  // messages recorded up to WM_DESTROY can still be read through this pointer.
  RecordingWindow* recorder = parent.get();
  const HWND handle = parent->m_hWnd;
  const HWND child = parent->AddControl("Edit", 100);
  CWnd child_wrapper;
  ASSERT_TRUE(child_wrapper.SubclassWindow(child));
  SetTimer(handle, 7, 10);
  SetFocus(child);

  EXPECT_TRUE(DestroyWindow(handle));
  EXPECT_FALSE(IsWindow(handle));
  EXPECT_FALSE(IsWindow(child));
  EXPECT_EQ(child_wrapper.m_hWnd, kNoWindow);
  EXPECT_EQ(recorder->m_hWnd, kNoWindow);
  EXPECT_EQ(GetFocus(), kNoWindow);
  EXPECT_EQ(recorder->Of(WM_DESTROY).size(), 1u);
  EXPECT_TRUE(recorder->Of(WM_TIMER).empty());
  AdvanceClock(100);  // the timer went with its window
}

TEST(WindowTable, ChildRectanglesAreInTheParentsClientArea) {
  RecordingWindow parent;                             // captioned, at 100, 100
  const HWND child = parent.AddControl("Button", 1);  // at 10, 10 in the client area
  const RECT client = GetClientRect(parent.m_hWnd);
  EXPECT_EQ(client, (RECT{0, 0, 300 - 2 * 3, 200 - 19 - 2 * 3}));
  // The client area starts at 100 + 3 across and 100 + 3 + 19 = 122 down, past the border and
  // caption. The button's 10, 10 thus lands at 113, 132, and its size stays 100 by 20.
  EXPECT_EQ(GetWindowRect(child), (RECT{113, 132, 213, 152}));
  EXPECT_EQ(ScreenToClient(parent.m_hWnd, GetWindowRect(child)), (RECT{10, 10, 110, 30}));
}

TEST(WindowTable, TemporaryWrappersLiveAsLongAsTheirWindow) {
  RecordingWindow parent;
  const HWND child = parent.AddControl("Static", 5);
  CWnd* temporary = parent.GetDlgItem(5);
  ASSERT_NE(temporary, nullptr);
  // Both lookups give the same object, so a window has one temporary wrapper however it is asked
  // for.
  EXPECT_EQ(temporary, CWnd::FromHandle(child));
  EXPECT_EQ(temporary->GetDlgCtrlID(), 5);
  EXPECT_EQ(parent.GetDlgItem(6), nullptr);
  EXPECT_TRUE(DestroyWindow(child));  // the temporary goes with it, leaving nothing to destroy
}

}  // namespace
}  // namespace ui
