/*
 * Gives a property sheet context help and arranges its buttons. The constructors set the help flag
 * and map the messages, so that is in place before the window exists. The layout methods work on
 * live buttons instead and need a created sheet; they look each button up by id and pass over
 * those that are absent. MoveButtons chooses between the wizard and the plain layout by the
 * sheet's own flags.
 */
#include "dialogs/help_property_sheet.h"

#include "dialogs/help_support.h"
#include "win/modal.h"

namespace {

// On a sheet only OK and Cancel take the help file's help.
bool IsSheetStandardButton(int id) { return id == ui::IDOK || id == ui::IDCANCEL; }

}  // namespace

HelpPropertySheet::HelpPropertySheet(CSettings* settings) : m_pSettings(settings) {
  MapHelpMessages();
}

HelpPropertySheet::HelpPropertySheet(CSettings* settings, ui::UINT caption_id, ui::CWnd* parent,
                                     int select_page)
    : CPropertySheet(caption_id, parent, select_page), m_pSettings(settings) {
  MapHelpMessages();
}

HelpPropertySheet::HelpPropertySheet(CSettings* settings, std::string caption, ui::CWnd* parent,
                                     int select_page)
    : CPropertySheet(std::move(caption), parent, select_page), m_pSettings(settings) {
  MapHelpMessages();
}

void HelpPropertySheet::MapHelpMessages() {
  // Needed before the sheet is created, since the platform reads the header's flags then.
  m_psh.dwFlags |= ui::PSH_HASHELP;
  MapMessage(ui::WM_NCCREATE, [this](ui::WPARAM, ui::LPARAM) {
    // Default runs first and its result is returned, since a zero result from WM_NCCREATE stops
    // the window from being created.
    const ui::LRESULT created = Default();
    ModifyStyleEx(0, ui::WS_EX_CONTEXTHELP);  // the question mark in the title bar
    return created;
  });
  MapMessage(ui::WM_HELP, [this](ui::WPARAM, ui::LPARAM info) {
    return ui::LRESULT{OnHelpInfo(reinterpret_cast<const ui::HELPINFO*>(info))};
  });
  MapCommand(ui::IDHELP, [this] { OnHelpClick(); });
  MapMessage(ui::WM_MOVE, [this](ui::WPARAM, ui::LPARAM) {
    OnMove();
    return ui::LRESULT{0};
  });
}

ui::BOOL HelpPropertySheet::OnHelpInfo(const ui::HELPINFO* info) {
  return dialogs::ShowContextHelp(*m_pSettings, info, IsSheetStandardButton);
}

void HelpPropertySheet::OnHelpClick() { PostMessage(ui::WM_COMMANDHELP); }

void HelpPropertySheet::OnMove() { dialogs::RepaintBeneathMove(*this, win::MainWindow()); }

void HelpPropertySheet::MoveButtons(unsigned flags) {
  if (m_psh.dwFlags & ui::PSH_WIZARD)
    MoveWizardButtons();
  else
    MoveSheetButtons(flags);
}

// Every button takes OK's size, and one that is skipped uses up no room. In a client area 400 wide
// with buttons 75 wide, OK and Cancel without Apply put Cancel at 320 to 395 and OK at 238 to 313.
void HelpPropertySheet::MoveSheetButtons(unsigned flags) {
  // All four are hidden first, so a button left out of the flags does not linger from an earlier
  // layout.
  for (int id : {ui::IDHELP, ui::IDOK, ui::IDCANCEL, ui::ID_APPLY_NOW})
    if (ui::CWnd* button = GetDlgItem(id)) button->ShowWindow(ui::SW_HIDE);
  ui::CWnd* ok = GetDlgItem(ui::IDOK);
  const ui::RECT size = ok ? ok->GetClientRect() : ui::RECT{};
  const ui::RECT client = GetClientRect();
  const std::int32_t top = client.bottom - size.Height() - 5;
  std::int32_t right = client.right - 5;
  const struct {
    unsigned flag;
    int id;
  } order[] = {{kShowApply, ui::ID_APPLY_NOW}, {kShowCancel, ui::IDCANCEL}, {kShowOk, ui::IDOK}};
  for (const auto& step : order) {
    ui::CWnd* button = GetDlgItem(step.id);
    if (!(flags & step.flag) || !button) continue;
    button->MoveWindow({right - size.Width(), top, right, top + size.Height()});
    button->Invalidate();
    button->ShowWindow(ui::SW_SHOW);
    right -= size.Width() + 7;
  }
}

// From left to right the order is Cancel, Back, Next, Finish, each as large as Next and 7 apart.
// In a client area 400 wide with buttons 75 wide, their left edges are 72, 154, 236 and 318.
// Finish is shown explicitly, while the other three are moved without changing whether they are
// visible.
void HelpPropertySheet::MoveWizardButtons() {
  if (ui::CWnd* help = GetDlgItem(ui::IDHELP)) help->ShowWindow(ui::SW_HIDE);
  ui::CWnd* next = GetDlgItem(ui::ID_WIZNEXT);
  const ui::RECT size = next ? next->GetClientRect() : ui::RECT{};
  const std::int32_t w = size.Width();
  const std::int32_t h = size.Height();
  const ui::RECT client = GetClientRect();
  const std::int32_t right = client.right - 7;
  const std::int32_t top = client.bottom - h - 5;
  if (ui::CWnd* finish = GetDlgItem(ui::ID_WIZFINISH)) {
    finish->MoveWindow({right - w, top, right, top + h});
    finish->ShowWindow(ui::SW_SHOW);
    finish->SetWindowText("&Finish");
  }
  const struct {
    int id;
    std::int32_t left;
  } others[] = {{ui::ID_WIZNEXT, right - 2 * w - 7},
                {ui::ID_WIZBACK, right - 3 * w - 14},
                {ui::IDCANCEL, right - 4 * w - 21}};
  for (const auto& other : others)
    if (ui::CWnd* button = GetDlgItem(other.id))
      button->MoveWindow({other.left, top, other.left + w, top + h});
}

void HelpPropertySheet::HideHelpButton() {
  ui::CWnd* help = GetDlgItem(ui::IDHELP);
  ui::CWnd* apply = GetDlgItem(ui::ID_APPLY_NOW);
  // Without a Help button there is nothing to hide, and no place for Apply to take.
  if (!help || !apply) return;
  help->ShowWindow(ui::SW_HIDE);
  // Measured once, before Apply itself moves: with right edges of 480 for Help and 398 for Apply,
  // all three buttons shift by 82 and keep their spacing.
  const std::int32_t shift = help->GetWindowRect().right - apply->GetWindowRect().right;
  for (int id : {ui::IDOK, ui::IDCANCEL, ui::ID_APPLY_NOW}) {
    ui::CWnd* button = GetDlgItem(id);
    if (!button) continue;
    // GetWindowRect gives screen coordinates, but MoveWindow places a child in its parent's client
    // coordinates.
    button->MoveWindow(ui::OffsetRect(ScreenToClient(button->GetWindowRect()), shift, 0));
  }
}
