/*
 * Gives a dialog context help and repaints what lies beneath it. Each constructor ends in
 * MapHelpMessages, which ties the messages to the handlers, so a derived dialog gets them without
 * mapping them itself. The help and move work is done by the shared functions in dialogs, to which
 * this class supplies the settings and the test for standard buttons.
 */
#include "dialogs/help_dialog.h"

#include "dialogs/help_support.h"
#include "dialogs/resources.h"
#include "ui/paint_record.h"
#include "win/modal.h"

namespace {

// Ids 1 to 9: OK, Cancel, Abort, Retry, Ignore, Yes, No, Close and Help.
bool IsDialogStandardButton(int id) { return id >= 1 && id <= 9; }

}  // namespace

// The settings pointer is kept without ownership and dereferenced on each help request, so the
// settings must outlive the dialog.
HelpDialog::HelpDialog(CSettings* settings) : m_pSettings(settings) { MapHelpMessages(); }

HelpDialog::HelpDialog(CSettings* settings, std::string_view template_name, ui::CWnd* parent)
    : CDialog(template_name, parent), m_pSettings(settings) {
  MapHelpMessages();
}

HelpDialog::HelpDialog(CSettings* settings, int template_id, ui::CWnd* parent)
    : CDialog(template_id, parent), m_pSettings(settings) {
  MapHelpMessages();
}

void HelpDialog::MapHelpMessages() {
  dialogs::EnterResources();
  MapMessage(ui::WM_HELP, [this](ui::WPARAM, ui::LPARAM info) {
    return ui::LRESULT{OnHelpInfo(reinterpret_cast<const ui::HELPINFO*>(info))};
  });
  MapCommand(ui::ID_HELP, [this] { OnHelpClick(); });
  // No call to Default is needed here, because RepaintBeneathMove makes it.
  MapMessage(ui::WM_MOVE, [this](ui::WPARAM, ui::LPARAM) {
    OnMove();
    return ui::LRESULT{0};
  });
  MapMessage(ui::WM_PAINT, [this](ui::WPARAM, ui::LPARAM) {
    OnPaint();
    return ui::LRESULT{0};
  });
}

ui::BOOL HelpDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  return ui::TRUE;
}

ui::BOOL HelpDialog::OnHelpInfo(const ui::HELPINFO* info) {
  return dialogs::ShowContextHelp(*m_pSettings, info, IsDialogStandardButton);
}

void HelpDialog::OnHelpClick() { PostMessage(ui::WM_COMMANDHELP); }

void HelpDialog::OnMove() { dialogs::RepaintBeneathMove(*this, win::MainWindow()); }

void HelpDialog::OnPaint() {
  // Nothing of its own to paint; the window beneath shows through.
  const ui::HWND parent = ui::GetParent(m_hWnd);
  if (parent != ui::kNoWindow) ui::RedrawWindow(parent, nullptr, ui::RDW_NOCHILDREN);
}
