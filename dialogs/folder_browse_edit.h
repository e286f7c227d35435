// An edit box for a folder with a "..." button beside it that opens a folder picker. The owner
// dialog constructs it as a member and attaches it to its edit item from OnInitDialog.
#pragma once

#include <memory>
#include <string>

#include "ui/controls/button.h"
#include "ui/controls/edit.h"

class CFolderBrowseEdit;

class CFolderBrowseButton : public ui::CButton {
public:
  CFolderBrowseButton(CFolderBrowseEdit& edit, int id);

private:
  CFolderBrowseEdit& edit_;
  int id_;
};

class CFolderBrowseEdit : public ui::CEdit {
public:
  // Mode bits: 1 the template-based picker, 2 the shell's folder browser.
  static constexpr int kPickerMode = 1;
  static constexpr int kShellMode = 2;

  CFolderBrowseEdit();

  // Takes over the dialog's edit `id`, narrows it and puts the "..." button in the room made.
  // Fails, leaving the edit as it was, when the dialog has no free id above IDCANCEL for the
  // button.
  bool AttachToDialogItem(int id, ui::CWnd* dialog);
  // Platforms above version 3 take the mode asked for; older ones only the picker.
  void SetBrowseMode(int mode);
  int GetBrowseMode() const { return m_nBrowseMode; }
  void SetTitle(std::string title) { m_strTitle = std::move(title); }

  void OnBrowse();
  void BrowseWithShell();

  std::string m_strTitle = "Select Directory";

private:
  std::unique_ptr<CFolderBrowseButton> m_pButton;
  int m_nBrowseMode = kPickerMode;
};
