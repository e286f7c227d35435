/*
 * Builds the docking frame inside the dialog, with the grid view in the middle and the toolbar,
 * the dimension line and two tree viewers around it, and links them to the host. Commands and the
 * events of the line and the trees become navigator events; where these can change what applies,
 * RefreshToolbarStates then asks the host again. A drag is kept in drag_: a line or tree event
 * starts it, SetDropCell and SetPendingDropType fill it in, and DropOnGrid uses it up. The bars'
 * arrangement is loaded in Create and stored by SaveDockLayout.
 */
#include "navigator/navigator_frame.h"

#include "common/control_arrays.h"
#include "line/line_ctrl.h"
#include "navigator/navigator_actions.h"
#include "navigator/navigator_ctrl.h"
#include "navigator/navigator_dialog.h"
#include "navigator/navigator_dispids.h"
#include "navigator/navigator_module.h"
#include "tree/tree_ctrl.h"
#include "ui/menu.h"
#include "ui/popup_menu.h"
#include "ui/window_api.h"

namespace {

// Each of these two ids names both a status bar pane and the format string its text is built from.
constexpr ui::UINT kSizeIndicator = 201;
constexpr ui::UINT kTextIndicator = 32774;
constexpr int kGridMenu = 215;
constexpr int kSubsetMenu = 217;
// A node with any one of these bits gets the subset menu: flags 0x200 pass the mask 0x700, flags
// 0x0FF do not.
constexpr std::int32_t kSubsetDefinitionFlags = 0x100 | 0x200 | 0x400;
// OnInitMenuPopup receives only a menu handle, so it recognises the grid's popups by the id of
// their first item.
constexpr ui::UINT kFirstGridItem = 32835;
constexpr ui::UINT kFirstSuppressItem = 32841;

// An argument the sender left out reads as 0.
std::int32_t LongArg(std::span<const ole::Variant> args, std::size_t i) {
  return i < args.size() ? args[i].AsI4() : 0;
}

// "%ld" and "%s" of the module's format strings.
std::string FormatSize(std::int32_t rows, std::int32_t cols) {
  std::string text = LoadNavigatorString(kSizeIndicator);
  // Each pass replaces the first placeholder still left, so rows go in before columns: with "%ld x
  // %ld", 12 and 5, the text becomes "12 x %ld" and then "12 x 5". A missing placeholder just
  // drops its value.
  for (std::int32_t value : {rows, cols})
    if (const auto at = text.find("%ld"); at != std::string::npos)
      text.replace(at, 3, std::to_string(value));
  return text;
}

std::string FormatText(std::string_view value) {
  std::string text = LoadNavigatorString(kTextIndicator);
  // Replaced as plain text, not run through a formatter, so percent signs in a cell's text stay as
  // they are.
  if (const auto at = text.find("%s"); at != std::string::npos) text.replace(at, 2, value);
  return text;
}

}  // namespace

NavigatorFrame::NavigatorFrame(CZVNavigatorCtrl& control)
    : control_(control),
      line_bar_(*this),
      dimension_viewer_(*this, kNavDimensionTreeId),
      subset_viewer_(*this, kNavSubsetTreeId) {
  MapMessage(kWmRecalcLayout, [this](ui::WPARAM, ui::LPARAM) {
    RecalcLayout();
    return 0;
  });
  // Reaches this frame because TrackMenu names it as the owner of the context menus.
  MapMessage(ui::WM_INITMENUPOPUP, [this](ui::WPARAM popup, ui::LPARAM) {
    OnInitMenuPopup(static_cast<ui::HMENU>(popup));
    return 0;
  });
  // Help on the toolbar is help on the button under the help point.
  MapMessage(ui::WM_HELP, [this](ui::WPARAM, ui::LPARAM info) {
    auto* help = reinterpret_cast<ui::HELPINFO*>(info);
    if (help && help->iCtrlId == kNavToolBarId)
      if (const std::uint32_t context = toolbar_.HelpContextAt(help->MousePos); context != 0)
        help->dwContextId = context;
    // The default handling passes help on to the parent window, so the dialog receives the record
    // with the button's context already in it.
    return Default();
  });
  MapCommands();
}

// The view object stays after its window is gone, so both are checked.
CFlexGridView* NavigatorFrame::View() {
  return view_ && view_->m_hWnd != ui::kNoWindow ? view_.get() : nullptr;
}

// Order matters: the bars must exist before they can be docked, and the default docking comes
// before the saved one. False makes the dialog end its run.
bool NavigatorFrame::Create(ui::CWnd* dialog, ui::CGridCtrl& grid) {
  if (!dialog) return false;
  if (!CDockFrameWnd::Create(dialog, "Zorvane Navigator", dialog->GetClientRect())) return false;
  // The frame object can serve several modal runs, so no drag may be left over from the last one.
  drag_ = {};
  status_.Create(this);
  status_.SetIndicators({kSizeIndicator, kTextIndicator});
  // Pane 0 holds the report size; pane 1 holds the cell text and stretches over the remaining
  // width.
  status_.SetPaneInfo(1, kTextIndicator, ui::SBPS_STRETCH, 100);
  view_ = std::make_unique<CFlexGridView>();
  if (!view_->Create(this, ui::AFX_IDW_PANE_FIRST)) return false;
  view_->SetUp(&control_, this, &grid);
  if (!CreateBars()) return false;
  DockBars();
  // With no saved state, or one that cannot be applied, the bars stay as DockBars placed them. A
  // toolbar restored as floating is shown whatever visibility was saved with it.
  if (dock_state_.Load() && SetDockState(dock_state_) && IsFloating(toolbar_))
    ShowControlBar(toolbar_, true);
  RecalcLayout();
  return true;
}

// The viewers and the line are required, the toolbar is not. The roots are read from the control
// here, so the control must have them before the dialog runs.
bool NavigatorFrame::CreateBars() {
  if (!dimension_viewer_.Create(this, control_.CubeRoot()) ||
      !subset_viewer_.Create(this, control_.SubsetRoot()) || !line_bar_.Create(this))
    return false;
  if (!toolbar_.Create(this)) return true;  // the frame does without its toolbar
  // Nothing is selected yet, and RefreshToolbarStates skips this button, so its first state is set
  // by hand.
  toolbar_.EnableButton(kParentageButton, false);
  RefreshToolbarStates();
  return true;
}

// The sides enabled here also limit where the user can dock a bar later; the starting place of
// each bar must be among them.
void NavigatorFrame::DockBars() {
  EnableDocking(ui::CBRS_ALIGN_ANY);
  EnableBarDocking(toolbar_, ui::CBRS_ALIGN_ANY);
  EnableBarDocking(line_bar_, ui::CBRS_ALIGN_TOP | ui::CBRS_ALIGN_BOTTOM);
  EnableBarDocking(dimension_viewer_, ui::CBRS_ALIGN_LEFT | ui::CBRS_ALIGN_RIGHT);
  EnableBarDocking(subset_viewer_, ui::CBRS_ALIGN_LEFT | ui::CBRS_ALIGN_RIGHT);
  DockControlBar(toolbar_, {ui::AFX_IDW_DOCKBAR_TOP, 0, 0, 100});
  DockControlBar(line_bar_, {ui::AFX_IDW_DOCKBAR_TOP, 1, 0, 100});
  DockControlBar(dimension_viewer_, {ui::AFX_IDW_DOCKBAR_LEFT, 0, 0, 100});
  DockControlBar(subset_viewer_, {ui::AFX_IDW_DOCKBAR_LEFT, 0, 1, 45});
}

std::string NavigatorFrame::CommandString(ui::UINT id) const { return LoadNavigatorString(id); }

// Gives bars that are torn off this module's own floating frame; the caller owns it.
std::unique_ptr<ui::CMiniDockFrameWnd> NavigatorFrame::NewFloatingFrame() const {
  return std::make_unique<ZVMiniDockFrameWnd>();
}

void NavigatorFrame::MapCommands() {
  MapCommand(32810, [this] { control_.Dialog().PlaceIn(ui::IDOK); });
  MapCommand(32854, [this] { control_.Dialog().PlaceIn(kPlaceInNewWorksheet); });
  MapCommand(32805, [this] { control_.Dialog().UndoAndReloadLine(); });
  MapCommand(32807, [this] {
    control_.FireEvent(kNavTranspose, {control_.ControlId()});
    if (CFlexGridView* view = View()) SetStatusText(view->CurrentCellText());
    RefreshToolbarStates();
  });
  // As in the dialog's menu, the states are asked for after the host has handled the event.
  const auto refreshing = [this](int id, std::function<void()> fire) {
    MapCommand(id, [this, fire] {
      fire();
      RefreshToolbarStates();
    });
  };
  // Two ids lead to the same event, so both ways to the command behave alike.
  for (int id : {32808, 32845}) refreshing(id, [this] { control_.FireWithCurrentCell(kNavRank); });
  for (int id : {32809, 32844})
    refreshing(id, [this] { control_.FireWithCurrentCell(kNavDrillToLowest); });
  refreshing(32800, [this] { control_.FireSubsetCommand(kNavFindInCubeSubset); });
  refreshing(32801, [this] { control_.FireSubsetCommand(kNavParentageSubset); });
  refreshing(32802, [this] { control_.FireSubsetCommand(kNavAdvancedSubset); });
  MapCommand(32813, [this] { control_.FireEvent(kNavHelpContentsIndex, {control_.ControlId()}); });
  MapCommand(32856, [this] { control_.Dialog().WhatsThis(); });
  refreshing(32849, [this] {
    const auto nodes = subset_viewer_.SelectedNodes();
    // Only the first selected node is sent for editing; with nothing selected no event is fired.
    if (!nodes.empty()) control_.FireEvent(kNavEditSubset, {kNavSubsetTreeId, nodes.front()});
  });
  refreshing(32848, [this] {
    ole::SafeArray nodes = subset_viewer_.SelectedNodeArray();
    // Counted before the array is moved into the event; an empty selection fires nothing.
    if (ArrayCount(&nodes) > 0)
      control_.FireEvent(kNavDeleteNodesEvent,
                         {control_.ControlId(), kNavSubsetTreeId, ole::Variant(std::move(nodes))});
  });
  refreshing(32835, [this] { control_.FireWithSelection(kNavDeleteCategories); });
  refreshing(32836, [this] { control_.FireWithSelection(kNavDeleteLevels); });
  refreshing(32838, [this] { control_.FireWithSelection(kNavHideSelected); });
  refreshing(32839, [this] { control_.FireWithSelection(kNavHideUnselected); });
  refreshing(32840, [this] { control_.FireEvent(kNavUnhide, {control_.ControlId()}); });
  for (const auto& [id, which] : {std::pair{32841, 8}, std::pair{32842, 9}, std::pair{32843, 10}})
    refreshing(id, [this, which = which] {
      control_.FireEvent(kNavSuppressZeros, {control_.ControlId(), which});
    });
  MapCommand(32847, [] {});
}

void NavigatorFrame::SetSizePane(std::int32_t rows, std::int32_t cols) {
  status_.SetPaneText(0, FormatSize(rows, cols));
}

// Returns the text as FormatText built it, not the bare cell text given to SetStatusText.
std::string NavigatorFrame::TextPane() const { return status_.GetPaneText(1); }

void NavigatorFrame::SetStatusText(std::string_view text) {
  status_.SetPaneText(1, FormatText(text));
}

// Fires one question to the host for each button that has an action, so it belongs after a change,
// not inside a loop.
void NavigatorFrame::RefreshToolbarStates() {
  for (int i = 0; i < toolbar_.GetCount(); ++i) {
    const ui::UINT id = toolbar_.GetItemID(i);
    // Separators have no state, and the parentage button follows the dimension viewer's selection
    // in OnTreeSelectionChange.
    if (id == 0 || id == kParentageButton) continue;
    const auto action = ActionOfCommand(CommandSource::ToolBar, id);
    // A button without an action is enabled without asking. The result is preset to true, so a
    // button stays enabled when the host leaves it alone; the menus preset false.
    toolbar_.EnableButton(id, !action || control_.VerifyAction(*action, true));
  }
}

void NavigatorFrame::ToggleBar(ui::CWnd& bar) { ShowControlBar(bar, !IsBarVisible(bar)); }

void NavigatorFrame::SaveDockLayout() {
  // Without a window there is no arrangement to read, and the one saved last stays as it is.
  // Callers must therefore save before they end the dialog.
  if (m_hWnd == ui::kNoWindow) return;
  GetDockState(dock_state_);
  dock_state_.Save();
}

// Docked bars are children of the dialog and are blocked along with it; only visible floating ones
// need the state passed on.
void NavigatorFrame::OnDialogEnabled(bool enable) {
  for (ui::CWnd* bar :
       std::initializer_list<ui::CWnd*>{&line_bar_, &dimension_viewer_, &subset_viewer_, &toolbar_})
    if (ui::CMiniDockFrameWnd* floating = FloatingFrame(*bar); floating && IsBarVisible(*bar))
      floating->EnableWindow(enable);
}

void NavigatorFrame::SetDropCell(std::int32_t row, std::int32_t col) {
  drag_.row = row;
  drag_.col = col;
}

void NavigatorFrame::SetPendingDropType(std::int32_t drop_type) { drag_.drop_type = drop_type; }

// Asks the host once more about the target cell, then collects the dragged ids from the source's
// current selection and fires the drop. Every way out leaves drag_ cleared.
void NavigatorFrame::DropOnGrid() {
  // A drop that no drag of ours started carries nothing to drop.
  if (drag_.source == 0) {
    drag_ = {};
    return;
  }
  std::int32_t region = 0, drop_types = 0;
  control_.FireOLEDragOverGrid(drag_.row, drag_.col, region, drop_types);
  // Both start at 0, so a host that does not answer refuses the drop.
  if (region == 0 || drop_types == 0) {
    drag_ = {};
    return;
  }
  ole::SafeArray ids(ole::VT_I4, {0, 1});
  if (drag_.source == kNavLineId) {
    ole::SafeArray texts(ole::VT_BSTR, {0, 1});
    ole::SafeArray flags(ole::VT_I4, {0, 1});
    // The line fills three arrays together, but only the ids travel with the drop.
    line_bar_.GetSelectedItems(ids, texts, flags);
  } else if (drag_.source == kNavSubsetTreeId) {
    ids = subset_viewer_.SelectedNodeArray();
  } else if (drag_.source == kNavDimensionTreeId) {
    ids = dimension_viewer_.SelectedNodeArray();
  }
  // Copied and cleared before the event, because the host may call back during it and must not
  // meet a drag that is already finished. Dropping from the subset viewer on row 4, column 2 sends
  // 752, 4, 2, the drop type and the ids.
  const DragState drop = drag_;
  drag_ = {};
  control_.FireEvent(kNavDropOnGrid, {drop.source, drop.row, drop.col, drop.drop_type,
                                      ole::Variant(std::move(ids))});
  RefreshToolbarStates();
}

void NavigatorFrame::ShowContextMenu(int source_id, ui::POINT screen) {
  if (source_id == kNavGridSourceId) {
    TrackMenu(kGridMenu, screen);
  } else if (source_id == kNavSubsetTreeId && subset_viewer_.m_hWnd != ui::kNoWindow) {
    const auto nodes = subset_viewer_.SelectedNodes();
    // The first selected node decides for the whole selection.
    if (!nodes.empty() && (subset_viewer_.NodeFlags(nodes.front()) & kSubsetDefinitionFlags))
      TrackMenu(kSubsetMenu, screen);
  }
  // The dimension line's and the dimension viewer's menus are never shown.
}

void NavigatorFrame::TrackMenu(int menu_id, ui::POINT screen) {
  ui::CMenu menu;
  if (!menu.LoadMenu(menu_id)) return;
  // TrackPopupMenu needs a popup, which is the first submenu of the loaded menu. With this frame
  // as owner, OnInitMenuPopup grays the items and the chosen command arrives in MapCommands.
  ui::TrackPopupMenu(menu.GetSubMenu(0), ui::TPM_LEFTALIGN | ui::TPM_RIGHTBUTTON, screen.x,
                     screen.y, m_hWnd);
}

void NavigatorFrame::OnInitMenuPopup(ui::HMENU popup) {
  const ui::UINT first = ui::GetMenuItemID(popup, 0);
  // Other popups, such as the subset menu, keep their states. A nested suppress popup is handled
  // when it opens and sends this message itself.
  if (first != kFirstGridItem && first != kFirstSuppressItem) return;
  for (int i = 0; i < ui::GetMenuItemCount(popup); ++i) {
    const ui::UINT id = ui::GetMenuItemID(popup, i);
    // Separators and nested popups are left as they are: a grayed popup could not be opened.
    if (id == 0 || id == ui::kNoMenuItem) continue;
    const auto position = static_cast<ui::UINT>(i);
    const auto action = ActionOfCommand(CommandSource::GridMenu, id);
    // Stricter than the menu bar, which leaves an item without an action as it is.
    if (!action) {
      ui::EnableMenuItem(popup, position, ui::MF_BYPOSITION | ui::MF_GRAYED);
      continue;
    }
    const bool answer = control_.VerifyAction(*action, false);
    if (IsCheckAction(*action)) {
      ui::CheckMenuItem(popup, position,
                        ui::MF_BYPOSITION | (answer ? ui::MF_CHECKED : ui::MF_UNCHECKED));
      ui::EnableMenuItem(popup, position, ui::MF_BYPOSITION | ui::MF_ENABLED);
    } else {
      ui::EnableMenuItem(popup, position,
                         ui::MF_BYPOSITION | (answer ? ui::MF_ENABLED : ui::MF_GRAYED));
    }
  }
}

void NavigatorFrame::OnLineEvent(ole::DISPID event, std::span<const ole::Variant> args) {
  const std::int32_t id = control_.ControlId();
  switch (event) {
    // The line's three questions keep their order among the navigator's events.
    case kLineGetFamily:
    case kLineGetSiblings:
    case kLineGetParents:
      // The line event's offset selects the navigator event: an offset of 1 gives 2 + 1 = 3,
      // kNavGetSiblings.
      control_.FireEvent(kNavGetFamily + (event - kLineGetFamily),
                         {id, LongArg(args, 0), LongArg(args, 1), LongArg(args, 2)});
      break;
    case kLineContextChange:
      control_.FireEvent(kNavContextChange, {id, LongArg(args, 0)});
      RefreshToolbarStates();
      break;
    case kLineLoadContext: control_.FireEvent(kNavLoadContext, {id, LongArg(args, 0), 0}); break;
    // Row and column stay -1 until SetDropCell names a cell.
    case kLineBeginDrag: drag_ = {kNavLineId, -1, -1, 0}; break;
    case kLineEndDrag:
      // DropOnGrid may already have cleared the drag by the time its end is reported.
      if (drag_.source != 0) drag_ = {};
      break;
    case kLineRMC: ShowContextMenu(kNavLineId, {LongArg(args, 1), LongArg(args, 2)}); break;
    case kLineHidingMenu:
      // Takes the focus back from the line, then lets the host repaint what its menu had covered.
      SetFocus();
      control_.FireEvent(kNavUpdateBackground, {id});
      break;
    default: break;
  }
}

void NavigatorFrame::OnTreeEvent(int tree_id, ole::DISPID event,
                                 std::span<const ole::Variant> args) {
  const std::int32_t id = control_.ControlId();
  switch (event) {
    case kTreeExpandChildren:
      control_.FireEvent(kNavGetChildren, {id, tree_id, 0, LongArg(args, 1)});
      break;
    case kTreeSelectionChange: OnTreeSelectionChange(tree_id); break;
    case kTreeBeginDrag: drag_ = {tree_id, -1, -1, 0}; break;
    case kTreeEndDrag:
      if (drag_.source != 0) drag_ = {};
      break;
    case kTreeRMC: ShowContextMenu(tree_id, {LongArg(args, 1), LongArg(args, 2)}); break;
    case kTreeDelete: {
      // Any id but the subset tree's means the dimension viewer.
      NavigatorTreeBar& tree = tree_id == kNavSubsetTreeId ? subset_viewer_ : dimension_viewer_;
      control_.FireEvent(kNavDeleteNodesEvent,
                         {id, tree_id, ole::Variant(tree.SelectedNodeArray())});
      break;
    }
    default: break;
  }
}

void NavigatorFrame::OnTreeSelectionChange(int tree_id) {
  // One viewer's selection at a time.
  NavigatorTreeBar& other = tree_id == kNavDimensionTreeId ? subset_viewer_ : dimension_viewer_;
  // Parentage needs exactly one node, the same rule the dialog's menu follows.
  if (tree_id == kNavDimensionTreeId)
    toolbar_.EnableButton(kParentageButton, dimension_viewer_.SelectedNodes().size() == 1);
  if (!other.SelectedNodes().empty()) other.DeselectAll();
}
