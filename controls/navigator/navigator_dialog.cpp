/*
 * Runs the modal window around the report grid and turns its messages, menu commands and closing
 * into events for the host. The constructor maps the handlers before any window exists; on
 * creation the menu bar comes first, then OnInitDialog takes over the grid control and lays the
 * docking frame over the client area. Opening the menu walks the bar and asks the host which
 * commands apply. PlaceIn, Close and CloseCancelled settle the result of the modal run, and they
 * save the arrangement of the bars while the frame's window still exists.
 */
#include "navigator/navigator_dialog.h"

#include "line/line_ctrl.h"
#include "navigator/navigator_actions.h"
#include "navigator/navigator_ctrl.h"
#include "navigator/navigator_dispids.h"
#include "navigator/navigator_module.h"
#include "navigator/navigator_resources.h"
#include "ole/dispatch_driver.h"
#include "ole/handle_table.h"
#include "ui/cursor.h"
#include "ui/paint_record.h"
#include "win/modal.h"

namespace {

constexpr std::uint32_t kSavePrompt = 32776;
constexpr std::uint32_t kSaveCaption = 32777;
// The four bar items are both command ids in MapMenuCommands and check marks in OnInitMenu, which
// recognises their popup by kToolbarItem standing first in it.
constexpr ui::UINT kToolbarItem = 59392;
constexpr ui::UINT kLineItem = 32771;
constexpr ui::UINT kDimensionViewerItem = 32772;
constexpr ui::UINT kSubsetViewerItem = 32773;
constexpr ui::UINT kParentageItem = 32852;

// Asked by position, because separators and nested popups have no command id to be found by.
bool IsGrayed(ui::HMENU menu, int position) {
  return (ui::GetMenuState(menu, static_cast<ui::UINT>(position), ui::MF_BYPOSITION) &
          (ui::MF_GRAYED | ui::MF_DISABLED)) != 0;
}

void Enable(ui::HMENU menu, int position, bool enable) {
  ui::EnableMenuItem(menu, static_cast<ui::UINT>(position),
                     ui::MF_BYPOSITION | (enable ? ui::MF_ENABLED : ui::MF_GRAYED));
}

}  // namespace

NavigatorDialog::NavigatorDialog(CZVNavigatorCtrl& control)
    : CDialog(kNavigatorTemplate), control_(control), frame_(control) {
  zvnavigator::EnterResources();
  // The template's menu bar is there before the window's creation is told.
  MapMessage(ui::WM_NCCREATE, [this](ui::WPARAM, ui::LPARAM) {
    SetMenu(ui::LoadMenu(kNavigatorMenu));
    // FALSE here would make Windows give up creating the window.
    return ui::TRUE;
  });
  MapMessage(ui::WM_CREATE, [this](ui::WPARAM, ui::LPARAM) {
    Default();
    // The menu bar is already loaded at this point, so the host can set the two submenus by
    // calling back while it handles these events.
    control_.FireEvent(kNavGetValtraneOnWebMenu, {control_.ControlId()});
    control_.FireEvent(kNavGetBooksForPrintingMenu, {control_.ControlId()});
    return 0;
  });
  MapMessage(ui::WM_SIZE, [this](ui::WPARAM, ui::LPARAM) {
    Default();
    // Size messages can arrive before OnInitDialog has made the frame.
    if (frame_.m_hWnd != ui::kNoWindow) frame_.MoveWindow(GetClientRect());
    return 0;
  });
  MapMessage(ui::WM_ENABLE, [this](ui::WPARAM enable, ui::LPARAM) {
    Default();
    // A floating bar is a window of its own, so disabling the dialog, as the save prompt does,
    // would leave it usable; the frame passes the state on.
    frame_.OnDialogEnabled(enable != 0);
    return 0;
  });
  // Painting validates first: the host's repaint behind the dialog may invalidate it again,
  // which must not come back here as another paint.
  MapMessage(ui::WM_PAINT, [this](ui::WPARAM, ui::LPARAM) {
    ui::ValidateRect(m_hWnd);
    control_.FireEvent(kNavUpdateBackground, {control_.ControlId()});
    return 0;
  });
  MapMessage(ui::WM_MOVE, [this](ui::WPARAM, ui::LPARAM) {
    Default();
    control_.FireEvent(kNavUpdateBackground, {control_.ControlId()});
    return 0;
  });
  // The record's address does not fit the event's 32 bits: the host gets a handle of it, live
  // while the event is handled.
  MapMessage(ui::WM_HELP, [this](ui::WPARAM, ui::LPARAM info) {
    auto* help = reinterpret_cast<ui::HELPINFO*>(info);
    if (!help) {
      // Without a record the host is still told, with kNoHandle in the handle's place.
      control_.FireEvent(kNavHelpContext, {control_.ControlId(), ole::kNoHandle});
      return ui::TRUE;
    }
    const ole::HandleRegistration<ui::HELPINFO> record(help);
    control_.FireEvent(kNavHelpContext, {control_.ControlId(), record.handle()});
    return ui::TRUE;
  });
  MapMessage(ui::WM_INITMENU, [this](ui::WPARAM menu, ui::LPARAM) {
    OnInitMenu(static_cast<ui::HMENU>(menu));
    return 0;
  });
  MapMessage(ui::WM_CLOSE, [this](ui::WPARAM, ui::LPARAM) {
    Close();
    return 0;
  });
  // The grid's events go to the view that took it over.
  for (ui::UINT code : ui::kGridEvents)
    MapNotify(code, kGridControlId, [this](ui::NMHDR& header) -> ui::LRESULT {
      // The grid is a dialog item and exists before the frame makes its view, so a notification
      // may find no view; it is then answered with 0.
      CFlexGridView* view = View();
      return view ? view->OnGridEvent(header) : 0;
    });
  MapMenuCommands();
}

// The frame object outlives its window and keeps its view object, so the dialog's own window is
// checked first.
CFlexGridView* NavigatorDialog::View() { return m_hWnd != ui::kNoWindow ? frame_.View() : nullptr; }

ui::BOOL NavigatorDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  // The grid must be taken over before the frame is made, since the frame passes it to its view.
  // When the frame fails, the run ends with -1, which differs from the regular results 1, 99 and
  // 2.
  grid_.SubclassDlgItem(kGridControlId, this);
  if (!frame_.Create(this, grid_)) {
    EndDialog(-1);
    return ui::FALSE;
  }
  frame_.ShowWindow(ui::SW_SHOW);
  return ui::TRUE;
}

void NavigatorDialog::MapMenuCommands() {
  const auto fire = [this](int id, ole::DISPID event) {
    MapCommand(id, [this, event] { control_.FireEvent(event, {control_.ControlId()}); });
  };
  // For commands that can change the report or the selection: the host acts during the event, so
  // the toolbar states asked for afterwards already reflect the change. The handler is copied into
  // the map because it runs long after this method has returned.
  const auto refreshing = [this](int id, std::function<void()> handler) {
    MapCommand(id, [this, handler] {
      handler();
      frame_.RefreshToolbarStates();
    });
  };
  MapCommand(32768, [this] { PlaceIn(ui::IDOK); });
  MapCommand(32769, [this] { PlaceIn(kPlaceInNewWorksheet); });
  fire(32791, kNavPublishToMarqen);
  // Sent as WM_CLOSE, so leaving by the menu takes the same path as the close box, save prompt
  // included.
  MapCommand(32770, [this] { SendMessage(ui::WM_CLOSE); });
  MapCommand(57643, [this] { UndoAndReloadLine(); });
  refreshing(32789, [this] { control_.FireWithSelection(kNavDeleteCategories); });
  refreshing(32790, [this] { control_.FireWithSelection(kNavDeleteLevels); });
  refreshing(32816, [this] { control_.FireWithCurrentCell(kNavDeleteSubset); });
  MapCommand(kToolbarItem, [this] { frame_.ToggleBar(frame_.ToolBar()); });
  MapCommand(kLineItem, [this] { frame_.ToggleBar(frame_.LineBar()); });
  MapCommand(kDimensionViewerItem, [this] { frame_.ToggleBar(frame_.DimensionViewer()); });
  MapCommand(kSubsetViewerItem, [this] { frame_.ToggleBar(frame_.SubsetViewer()); });
  refreshing(32822, [this] { control_.FireWithSelection(kNavHideSelected); });
  refreshing(32823, [this] { control_.FireWithSelection(kNavHideUnselected); });
  refreshing(32833, [this] { control_.FireEvent(kNavUnhide, {control_.ControlId()}); });
  MapCommand(32824, [this] { control_.FireWithCurrentCell(kNavExplain); });
  refreshing(32817, [this] {
    control_.FireEvent(kNavTranspose, {control_.ControlId()});
    // Transposing can put another value under the current cell, so its text is read again.
    if (CFlexGridView* view = View()) frame_.SetStatusText(view->CurrentCellText());
  });
  for (const auto& [id, which] : {std::pair{32818, 8}, std::pair{32819, 9}, std::pair{32820, 10}})
    refreshing(id, [this, which = which] {
      // The second argument tells the host which suppression was chosen: 32819, for example, sends
      // 9. The frame's grid menu sends the same values under its own ids.
      control_.FireEvent(kNavSuppressZeros, {control_.ControlId(), which});
    });
  refreshing(32779, [this] { control_.FireWithCurrentCell(kNavRank); });
  refreshing(32851, [this] { control_.FireSubsetCommand(kNavFindInCubeSubset); });
  refreshing(32852, [this] { control_.FireSubsetCommand(kNavParentageSubset); });
  refreshing(32825, [this] { control_.FireSubsetCommand(kNavAdvancedSubset); });
  MapCommand(32826, [this] { control_.FireWithCurrentCell(kNavConvertCurrency); });
  refreshing(32786, [this] { control_.FireWithCurrentCell(kNavDrillToLowest); });
  MapCommand(32858, [this] { WhatsThis(); });
  fire(32828, kNavHelpContentsIndex);
  fire(32870, kNavDiscoverZVXL);
  fire(32830, kNavHelpQuickTour);
  fire(32862, kNavFAQs);
  fire(32863, kNavOnlineSupport);
  fire(32864, kNavWhatsNew);
  fire(32865, kNavServicesAndTraining);
  fire(32866, kNavVLTNews);
  fire(32867, kNavHomePage);
  fire(32832, kNavHelpAbout);
  fire(32831, kNavHelpOnTheWeb);
  fire(32861, kNavDocRoadMap);
}

// A refusal by the host leaves the dialog open. The layout is saved before EndDialog, while the
// frame still has its window. Only the new-worksheet result also transfers the dialog's data, and
// a failed transfer keeps the dialog open too.
void NavigatorDialog::PlaceIn(int result) {
  if (!control_.CanReturn()) return;
  frame_.SaveDockLayout();
  if (result == kPlaceInNewWorksheet && !UpdateData(true)) return;
  EndDialog(result);
}

void NavigatorDialog::WhatsThis() {
  const ui::POINT cursor = ui::GetCursorPos();
  // The next click then arrives as WM_HELP, which the handler mapped in the constructor passes on
  // as kNavHelpContext.
  SendMessage(ui::WM_SYSCOMMAND, ui::SC_CONTEXTHELP, ui::MAKELPARAM(cursor.x, cursor.y));
}

// Shared by the menu and the frame's undo command. The order matters: the host undoes first, and
// only then is the line told to initialise itself again. Without a line control that last step is
// skipped.
void NavigatorDialog::UndoAndReloadLine() {
  control_.FireEvent(kNavUndo, {control_.ControlId()});
  frame_.RefreshToolbarStates();
  if (const ole::DispatchPtr& line = frame_.LineBar().Control())
    ole::DispatchDriver(line).InvokeHelper(kLineInitialise, ole::DISPATCH_METHOD, ole::VT_I4,
                                           kNavLineId);
}

// Enter asks as closing does and, with nothing to place, cancels.
void NavigatorDialog::OnOK() { Close(); }

// Escape asks too when the report changed, so a stray key drops no work; unchanged, it cancels
// at once and leaves the saved arrangement of the bars as it was.
void NavigatorDialog::OnCancel() {
  if (dirty_)
    Close();
  else
    EndDialog(ui::IDCANCEL);
}

void NavigatorDialog::Close() {
  if (!dirty_) {
    CloseCancelled();
    return;
  }
  // Yes can still leave the dialog open, when the host refuses in PlaceIn; Cancel leaves it open
  // with nothing changed.
  switch (win::MessageBox(m_hWnd, LoadNavigatorString(kSavePrompt),
                          LoadNavigatorString(kSaveCaption),
                          win::MB_YESNOCANCEL | win::MB_ICONINFORMATION)) {
    case ui::IDYES: PlaceIn(ui::IDOK); break;
    case ui::IDNO: CloseCancelled(); break;
    default: break;
  }
}

void NavigatorDialog::CloseCancelled() {
  frame_.SaveDockLayout();
  EndDialog(ui::IDCANCEL);
}

// WM_INITMENU comes before a popup of the bar opens, so all popups are brought up to date in this
// one pass.
void NavigatorDialog::OnInitMenu(ui::HMENU menu_bar) {
  for (int i = 0; i < ui::GetMenuItemCount(menu_bar); ++i) {
    const ui::HMENU popup = ui::GetSubMenu(menu_bar, i);
    if (popup == ui::kNoMenu) continue;
    if (ui::GetMenuItemID(popup, 0) == kToolbarItem) {
      const std::pair<ui::UINT, ui::CWnd*> bars[] = {
          {kToolbarItem, &frame_.ToolBar()},
          {kLineItem, &frame_.LineBar()},
          {kDimensionViewerItem, &frame_.DimensionViewer()},
          {kSubsetViewerItem, &frame_.SubsetViewer()}};
      for (const auto& [item, bar] : bars)
        ui::CheckMenuItem(popup, item,
                          frame_.IsBarVisible(*bar) ? ui::MF_CHECKED : ui::MF_UNCHECKED);
    }
    for (int j = 0; j < ui::GetMenuItemCount(popup); ++j) {
      if (ui::GetSubMenu(popup, j) != ui::kNoMenu)
        VerifyNestedPopup(popup, j);
      else
        VerifyItem(popup, j);
    }
  }
  DrawMenuBar();
}

void NavigatorDialog::VerifyNestedPopup(ui::HMENU parent, int position) {
  const ui::HMENU popup = ui::GetSubMenu(parent, position);
  bool any_enabled = false;
  for (int i = 0; i < ui::GetMenuItemCount(popup); ++i) {
    // Decided by the selection, not by the host: one selected node enables the item, none or three
    // gray it.
    if (ui::GetMenuItemID(popup, i) == kParentageItem) {
      Enable(popup, i, frame_.DimensionViewer().SelectedNodes().size() == 1);
      continue;
    }
    // VerifyItem stands first so that it runs for each item; the other way round, the first
    // enabled item would stop the rest from being updated.
    any_enabled = VerifyItem(popup, i) || any_enabled;
  }
  Enable(parent, position, any_enabled);
}

// For a check action the host's answer sets the mark, not the graying: answered false, the item is
// unchecked but enabled and counts as enabled. For other actions false grays the item. The result
// is preset to false, so a host that leaves it alone gets the item grayed.
bool NavigatorDialog::VerifyItem(ui::HMENU popup, int position) {
  const ui::UINT id = ui::GetMenuItemID(popup, position);
  if (id == 0) return true;  // a separator
  const auto action = ActionOfCommand(CommandSource::MenuBar, id);
  // A command without an action is no question for the host and keeps the state it has.
  if (!action) return !IsGrayed(popup, position);
  const bool answer = control_.VerifyAction(*action, false);
  if (IsCheckAction(*action)) {
    ui::CheckMenuItem(popup, static_cast<ui::UINT>(position),
                      ui::MF_BYPOSITION | (answer ? ui::MF_CHECKED : ui::MF_UNCHECKED));
    Enable(popup, position, true);
    return true;
  }
  Enable(popup, position, answer);
  return answer;
}
