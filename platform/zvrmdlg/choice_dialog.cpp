#include "zvrmdlg/choice_dialog.h"

#include "ui/dialog.h"
#include "ui/resource_file.h"

namespace zvrmdlg {

namespace {

constexpr int kChoiceEdit = 1001;

constexpr const char* kTemplates = R"(
dialog 0 zvdsConnectionDialogs "Connect to a Cube" 0 0 260 60
  Static IDC_STATIC "&Cube or connection:" 7 9 80 8
  Edit 1001 "" 90 7 163 12 WS_TABSTOP WS_BORDER
  Button IDOK "OK" 149 39 50 14 BS_DEFPUSHBUTTON WS_TABSTOP
  Button IDCANCEL "Cancel" 203 39 50 14 WS_TABSTOP
end
dialog 0 zvdsOpenDialog "Open" 0 0 260 60
  Static IDC_STATIC "&Location:" 7 9 80 8
  Edit 1001 "" 90 7 163 12 WS_TABSTOP WS_BORDER
  Button IDOK "OK" 149 39 50 14 BS_DEFPUSHBUTTON WS_TABSTOP
  Button IDCANCEL "Cancel" 203 39 50 14 WS_TABSTOP
end
)";

void EnterTemplates() {
  static const bool entered = ui::LoadResources(kTemplates).empty();
  (void)entered;
}

class ChoiceDialog : public ui::CDialog {
public:
  ChoiceDialog(std::string_view name, ui::CWnd* parent, const std::string& initial)
      : CDialog(name, parent), text_(initial) {}

  ui::BOOL OnInitDialog() override {
    SetDlgItemText(kChoiceEdit, text_);
    return CDialog::OnInitDialog();
  }

  void OnOK() override {
    text_ = GetDlgItemText(kChoiceEdit);
    CDialog::OnOK();
  }

  const std::string& text() const { return text_; }

private:
  std::string text_;
};

}  // namespace

std::optional<std::string> AskChoice(std::string_view name, win::HWND parent,
                                     const std::string& initial) {
  EnterTemplates();
  ChoiceDialog dialog(name, ui::CWnd::FromHandle(parent), initial);
  if (dialog.DoModal() != ui::IDOK) return std::nullopt;
  return dialog.text();
}

}  // namespace zvrmdlg
