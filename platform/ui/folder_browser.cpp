/*
 * Asks for an existing folder through a small modal dialog. BrowseForFolder runs a local
 * FolderBrowser and reads its folder_ only after IDOK; that field carries the starting folder in
 * and the accepted path out.
 */
#include "ui/folder_browser.h"

#include <filesystem>

#include "ui/dialog.h"
#include "ui/resources.h"
#include "win/modal.h"

namespace ui {

namespace {

constexpr const char* kTemplateName = "#FolderBrowser";

class FolderBrowser : public CDialog {
public:
  FolderBrowser(std::string_view title, std::string_view start, CWnd* parent)
      : CDialog(std::string_view(kTemplateName), parent), title_(title), folder_(start) {
    AddDialogTemplate(
        {0,
         kTemplateName,
         "Browse for Folder",
         WS_CAPTION,
         0,
         {0, 0, 220, 70},
         {{"Static", IDC_STATIC, "", WS_VISIBLE, {7, 7, 213, 17}},
          {"Edit", kFolderEdit, "", WS_VISIBLE | WS_TABSTOP, {7, 22, 213, 34}},
          {"Button", IDOK, "OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, {109, 49, 159, 63}},
          {"Button", IDCANCEL, "Cancel", WS_VISIBLE | WS_TABSTOP, {163, 49, 213, 63}}}});
  }

  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_STATIC, title_);
    SetDlgItemText(kFolderEdit, folder_);
    return TRUE;
  }

  void OnOK() override {
    const std::string typed = GetDlgItemText(kFolderEdit);
    std::error_code error;
    // An empty or unusable entry is reported and the dialog stays open, with folder_ unchanged.
    if (typed.empty() || !std::filesystem::is_directory(typed, error)) {
      win::MessageBox(m_hWnd, typed + "\nThe folder cannot be found.", GetWindowText(),
                      win::MB_OK | win::MB_ICONWARNING);
      return;
    }
    // A relative entry is taken from the current directory, and dots are resolved by text alone:
    // "../b" typed in /home/a becomes /home/b.
    folder_ = std::filesystem::absolute(typed, error).lexically_normal().string();
    CDialog::OnOK();
  }

  const std::string& Folder() const { return folder_; }

private:
  std::string title_;
  std::string folder_;
};

}  // namespace

std::optional<std::string> BrowseForFolder(HWND owner, std::string_view title,
                                           std::string_view start) {
  FolderBrowser browser(title, start, CWnd::FromHandle(owner));
  if (browser.DoModal() != IDOK) return std::nullopt;
  // Returns a copy, as the reference from Folder() ends with the local browser.
  return browser.Folder();
}

}  // namespace ui
