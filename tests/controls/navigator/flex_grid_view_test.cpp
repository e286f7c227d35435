#include "navigator/flex_grid_view.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ui/window_api.h"

namespace {

// The dialog around the grid: it holds the grid's wrapper and hands the grid's events on to the
// view, as the navigator's dialog does.
class GridDialog : public ui::CWnd {
public:
  GridDialog() {
    CreateEx({0,
              "#32770",
              "Navigator",
              ui::WS_POPUP | ui::WS_VISIBLE,
              {0, 0, 800, 600},
              ui::kNoWindow,
              0});
    grid.CreateEx({0,
                   ui::kGridControlClass,
                   "",
                   ui::WS_CHILD | ui::WS_VISIBLE,
                   {10, 10, 200, 100},
                   m_hWnd,
                   kGridControlId});
    MapMessage(ui::WM_NOTIFY, [this](ui::WPARAM, ui::LPARAM lparam) {
      return view.OnGridEvent(*reinterpret_cast<const ui::NMHDR*>(lparam));
    });
  }

  ui::CGridCtrl grid;
  CFlexGridView view;
};

TEST(FlexGridView, IsReadyAfterSetUp) {
  GridDialog dialog;
  ASSERT_TRUE(dialog.view.Create(&dialog));
  dialog.view.SetUp(nullptr, nullptr, &dialog.grid);
  EXPECT_TRUE(dialog.view.IsReady());
}

}  // namespace
