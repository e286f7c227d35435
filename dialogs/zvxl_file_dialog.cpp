/*
 * Adapts the common file dialog: the short constructor supplies defaults and passes on to the long
 * one, which hooks WM_MOVE so that each move repaints the parent window.
 */
#include "dialogs/zvxl_file_dialog.h"

#include "dialogs/help_support.h"

ZVXLFileDialog::ZVXLFileDialog(bool open, std::string filter, ui::CWnd* parent)
    : ZVXLFileDialog(open, "mdc", "", std::move(filter), kDefaultFlags, parent) {}

// The flags given here are used as they stand; kDefaultFlags is not added to them.
ZVXLFileDialog::ZVXLFileDialog(bool open, std::string default_extension, std::string file_name,
                               std::string filter, std::uint32_t flags, ui::CWnd* parent)
    : CFileDialog(open, std::move(default_extension), std::move(file_name), flags,
                  std::move(filter), parent) {
  // The lambda keeps a pointer to this dialog, so the mapping must not outlive it.
  MapMessage(ui::WM_MOVE, [this](ui::WPARAM, ui::LPARAM) {
    OnMove();
    return ui::LRESULT{0};
  });
}

ui::BOOL ZVXLFileDialog::OnInitDialog() {
  CFileDialog::OnInitDialog();
  // The model has one screen and no other program's windows: the dialog is in front already.
  return ui::FALSE;
}

void ZVXLFileDialog::OnMove() { dialogs::RepaintBeneathMove(*this, ui::GetParent(m_hWnd)); }
