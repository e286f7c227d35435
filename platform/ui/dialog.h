// The class library's dialog: made from its template when DoModal runs it, answered through the
// modal loop. Enter presses the default button, Escape sends IDCANCEL; OnOK and OnCancel end the
// dialog with IDOK and IDCANCEL.
#pragma once

#include <string>
#include <string_view>

#include "ui/wnd.h"

namespace ui {

class CDataExchange;
struct DialogTemplate;

inline constexpr const char* kDialogClass = "#32770";

class CDialog : public CWnd {
public:
  CDialog();
  explicit CDialog(int template_id, CWnd* parent = nullptr);
  explicit CDialog(std::string_view template_name, CWnd* parent = nullptr);

  // Answers the value given to EndDialog, or -1 when the template is not found.
  virtual int DoModal();
  // Makes the dialog without a modal run (a modeless dialog): a template with WS_CHILD gives a
  // child of `parent` at its top-left corner, shown when the template says WS_VISIBLE; any other
  // a popup owned by it. WM_INITDIALOG goes to it. False when the template is not found.
  bool Create(int template_id, CWnd* parent);
  void EndDialog(int result);

  // Loads the dialog's data into its controls.
  virtual BOOL OnInitDialog();
  // Saves and validates the data; ends the dialog only when they pass.
  virtual void OnOK();
  virtual void OnCancel();

  // Moves the data one way (save: from the controls, validated); false when a value failed.
  bool UpdateData(bool save = true);
  virtual void DoDataExchange(CDataExchange*) {}

  // Moves the focus to the next control that takes it, in tab order (NextTabStop).
  void NextDlgCtrl();

protected:
  int m_nIDTemplate = 0;
  std::string m_lpszTemplateName;
  CWnd* m_pParentWnd = nullptr;

  // Makes the window and its controls from the template: a popup centred over its owner, or,
  // given a position, a child of `parent` there (a property page).
  bool CreateFromTemplate(HWND parent, const POINT* child_position = nullptr);
  // The dialog's template, by id or name: its own library's first (the module current when the
  // dialog was constructed), else the first of any library.
  const DialogTemplate* FindTemplate() const;

private:
  void MapDialogMessages();

  std::string resource_library_;
};

// Moves the focus in the window to the next control that takes it, after the one with the focus
// (from the first when none has it), going round. The tab order runs through the window's
// children in order and, in its place, through the controls of a shown child dialog (a property
// sheet's page, a dialog's tab page), as the platform walks a control parent.
void NextTabStop(HWND window);

// Runs the window made as a modal dialog under `owner`, named `name` in the log, until it ends
// (Escape when no one answers); destroys it after and answers its result.
int RunModalDialog(CWnd& window, HWND owner, const std::string& name);

// The owner a modal window gets for a parent: the parent's top-level window, or the
// application's main window for none.
HWND ModalOwner(const CWnd* parent);

}  // namespace ui
