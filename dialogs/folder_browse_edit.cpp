#include "dialogs/folder_browse_edit.h"

#include <filesystem>

#include "ui/folder_browser.h"
#include "ui/messages.h"
#include "win/version.h"

namespace {

constexpr std::int32_t kNarrowerBy = 26;
constexpr std::int32_t kButtonWidth = 25;
// The shell takes starting folders of at most this many characters.
constexpr std::size_t kMaxPath = 260;

// The highest id from 32767 down that no item of the dialog uses; 0 when every id above
// IDCANCEL is taken, since the button must not answer as one of the dialog's standard buttons.
int FreeControlId(const ui::CWnd& dialog) {
  for (int id = 32767; id > ui::IDCANCEL; --id)
    if (!dialog.GetDlgItem(id)) return id;
  return 0;
}

}  // namespace

CFolderBrowseButton::CFolderBrowseButton(CFolderBrowseEdit& edit, int id) : edit_(edit), id_(id) {
  MapReflectedControl(ui::BN_CLICKED, [this] { edit_.OnBrowse(); });
}

CFolderBrowseEdit::CFolderBrowseEdit() {
  MapMessage(ui::WM_ENABLE, [this](ui::WPARAM enable, ui::LPARAM) {
    const ui::LRESULT result = Default();
    if (m_pButton) m_pButton->EnableWindow(enable != 0);
    return result;
  });
}

bool CFolderBrowseEdit::AttachToDialogItem(int id, ui::CWnd* dialog) {
  if (!dialog || !dialog->GetDlgItem(id)) return false;
  const int button_id = FreeControlId(*dialog);
  if (button_id == 0 || !SubclassDlgItem(id, dialog)) return false;
  const ui::RECT before = dialog->ScreenToClient(GetWindowRect());
  SetWindowPos(nullptr, 0, 0, before.Width() - kNarrowerBy, before.Height(),
               ui::SWP_NOMOVE | ui::SWP_NOZORDER);
  m_pButton = std::make_unique<CFolderBrowseButton>(*this, button_id);
  m_pButton->CreateEx({0,
                       "Button",
                       "...",
                       ui::WS_CHILD | ui::WS_VISIBLE | ui::WS_TABSTOP,
                       {before.right - kButtonWidth, before.top, before.right, before.bottom},
                       dialog->m_hWnd,
                       button_id});
  m_pButton->SetWindowPos(this, 0, 0, 0, 0, ui::SWP_NOMOVE | ui::SWP_NOSIZE);
  m_pButton->EnableWindow(dialog->IsWindowEnabled());
  return true;
}

void CFolderBrowseEdit::SetBrowseMode(int mode) {
  m_nBrowseMode &= ~(kPickerMode | kShellMode);
  m_nBrowseMode |= (win::GetVersion() & 0xFF) > 3 ? mode : kPickerMode;
}

void CFolderBrowseEdit::OnBrowse() {
  // The template-based picker served only platforms of version 3 and below; it is not built.
  if (m_nBrowseMode & kShellMode) BrowseWithShell();
}

void CFolderBrowseEdit::BrowseWithShell() {
  std::string start = GetWindowText();
  std::error_code error;
  if (start.empty()) start = std::filesystem::current_path(error).string();
  // A starting folder the shell cannot parse opens nothing.
  if (start.size() > kMaxPath || !std::filesystem::is_directory(start, error)) return;
  if (const auto chosen = ui::BrowseForFolder(m_hWnd, m_strTitle, start)) SetWindowText(*chosen);
}
