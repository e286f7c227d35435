/*
 * Asks for one line of text in a modal dialog whose template is built as a string at run time.
 * AskChoice loads the templates, then runs a ChoiceDialog, which carries the caller's text into
 * the edit and the edited text back out.
 */
#include "zvrmdlg/choice_dialog.h"

#include "ui/dialog.h"
#include "ui/resource_file.h"

namespace zvrmdlg {

namespace {

// The Edit line in ChoiceTemplate spells this id out as 1001, so the two must change together.
constexpr int kChoiceEdit = 1001;

// A dialog of one labelled edit with OK and Cancel.
std::string ChoiceTemplate(const std::string& name, const std::string& caption,
                           const std::string& label) {
  return "dialog 0 " + name + " \"" + caption + "\" 0 0 260 60\n" + "  Static IDC_STATIC \"" +
         label + "\" 7 9 80 8\n" +
         "  Edit 1001 \"\" 90 7 163 12 WS_TABSTOP WS_BORDER\n"
         "  Button IDOK \"OK\" 149 39 50 14 BS_DEFPUSHBUTTON WS_TABSTOP\n"
         "  Button IDCANCEL \"Cancel\" 203 39 50 14 WS_TABSTOP\n"
         "end\n";
}

// The static's initialiser runs on the first call only, so later dialogs reuse the templates
// already loaded.
void EnterTemplates() {
  static const bool entered =
      ui::LoadResources(
          ChoiceTemplate("zvdsConnectionDialogs", "Connect to a Cube", "&Cube or connection:") +
          ChoiceTemplate("zvdsOpenDialog", "Open", "&Location:"))
          .empty();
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
    // Read before the base class handles OK, so that text() has the edit's text once DoModal has
    // returned.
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
