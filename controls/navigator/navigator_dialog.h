// The navigator's modal window: its menu bar, the grid control and the docking frame over its
// client area. It turns menu commands into navigator events, asks the host through VerifyAction
// which menu items apply, and ends with 1 (place the report in the current worksheet), 99 (in a
// new worksheet) or 2 (cancel), asking to save first when the report changed.
#pragma once

#include "navigator/navigator_frame.h"
#include "ui/controls/grid_control.h"
#include "ui/dialog.h"
#include "ui/menu.h"

class CZVNavigatorCtrl;

inline constexpr int kNavigatorTemplate = 201;
inline constexpr int kNavigatorMenu = 202;
inline constexpr int kPlaceInNewWorksheet = 99;

class NavigatorDialog : public ui::CDialog {
public:
  explicit NavigatorDialog(CZVNavigatorCtrl& control);

  NavigatorFrame& Frame() { return frame_; }
  // Null while the dialog is not shown or its view could not be made.
  CFlexGridView* View();

  void SetDirty(bool dirty) { dirty_ = dirty; }
  bool IsDirty() const { return dirty_; }
  // The Help submenus are trimmed once in the dialog object's life.
  bool& WebMenuDone() { return web_menu_done_; }
  bool& BooksMenuDone() { return books_menu_done_; }

  // Place In: ends with `result` (IDOK or 99) when the host lets the report go.
  void PlaceIn(int result);
  void UndoAndReloadLine();
  // What's This?: context-help mode, entered at the cursor's point.
  void WhatsThis();

  ui::BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

private:
  void MapMenuCommands();
  void OnInitMenu(ui::HMENU menu_bar);
  // Closing, with the save prompt when the report changed: ends with 2 unless the answer is Yes.
  void Close();
  void CloseCancelled();
  // Step of the menu graying: answers whether the item counts as enabled.
  bool VerifyItem(ui::HMENU popup, int position);
  void VerifyNestedPopup(ui::HMENU parent, int position);

  CZVNavigatorCtrl& control_;
  NavigatorFrame frame_;
  ui::CGridCtrl grid_;
  bool dirty_ = false;
  bool web_menu_done_ = false;
  bool books_menu_done_ = false;
};
