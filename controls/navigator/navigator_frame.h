// The navigator's docking frame: it fills the dialog's client area and holds the status bar, the
// grid view as its first pane, the dimension line bar, the dimension and subset viewers and the
// toolbar. It hands the hosted controls' events on as navigator events, keeps the drag state
// between a drag source and the grid, opens the context menus, keeps the toolbar's buttons
// current through VerifyAction and saves the arrangement of its bars.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "navigator/flex_grid_view.h"
#include "navigator/grid_view_site.h"
#include "navigator/navigator_bars.h"
#include "ole/variant.h"
#include "ui/controls/grid_control.h"
#include "ui/controls/status_bar.h"
#include "ui/docking/dock_frame.h"

class CZVNavigatorCtrl;

inline constexpr ui::UINT kWmRecalcLayout = 0x749;

class NavigatorFrame : public ui::CDockFrameWnd, public GridViewFrame {
public:
  explicit NavigatorFrame(CZVNavigatorCtrl& control);

  // Makes the frame over the dialog's client area with its bars and view, the view taking the
  // dialog's grid; false when any of them cannot be made.
  bool Create(ui::CWnd* dialog, ui::CGridCtrl& grid);

  CZVNavigatorCtrl& Control() const { return control_; }
  // Null while the frame has no window.
  CFlexGridView* View();
  DimensionLineBar& LineBar() { return line_bar_; }
  NavigatorTreeBar& DimensionViewer() { return dimension_viewer_; }
  NavigatorTreeBar& SubsetViewer() { return subset_viewer_; }
  CZVToolBar& ToolBar() { return toolbar_; }
  bool HasBars() const { return m_hWnd != ui::kNoWindow; }

  // "R rows x C columns" in the status bar's size pane.
  void SetSizePane(std::int32_t rows, std::int32_t cols);
  std::string TextPane() const;
  // The View menu's toggle of a bar.
  void ToggleBar(ui::CWnd& bar);
  void SaveDockLayout();
  // Floating bars follow the dialog's enabled state.
  void OnDialogEnabled(bool enable);

  // GridViewFrame.
  void SetStatusText(std::string_view text) override;
  void RefreshToolbarStates() override;
  void SetDropCell(std::int32_t row, std::int32_t col) override;
  void SetPendingDropType(std::int32_t drop_type) override;
  void DropOnGrid() override;
  void ShowContextMenu(int source_id, ui::POINT screen) override;

  // The hosted controls' events.
  void OnLineEvent(ole::DISPID event, std::span<const ole::Variant> args);
  void OnTreeEvent(int tree_id, ole::DISPID event, std::span<const ole::Variant> args);

protected:
  // The tips of the toolbar's buttons are in the navigator module's strings.
  std::string CommandString(ui::UINT id) const override;
  std::unique_ptr<ui::CMiniDockFrameWnd> NewFloatingFrame() const override;

private:
  struct DragState {
    int source = 0;
    std::int32_t row = -1;
    std::int32_t col = -1;
    std::int32_t drop_type = 0;
  };

  bool CreateBars();
  void DockBars();
  void MapCommands();
  void OnInitMenuPopup(ui::HMENU popup);
  void OnTreeSelectionChange(int tree_id);
  void TrackMenu(int menu_id, ui::POINT screen);

  CZVNavigatorCtrl& control_;
  ui::CStatusBar status_;
  std::unique_ptr<CFlexGridView> view_;
  DimensionLineBar line_bar_;
  NavigatorTreeBar dimension_viewer_;
  NavigatorTreeBar subset_viewer_;
  CZVToolBar toolbar_;
  NavigatorDockState dock_state_;
  DragState drag_;
};
