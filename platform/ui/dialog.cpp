/*
 * Builds dialog windows from templates and runs them, modal or modeless. DoModal creates the
 * window and its controls, sends WM_INITDIALOG, and hands over to RunModalDialog, which loops
 * until the dialog ends and then destroys the window. Create stops after WM_INITDIALOG and leaves
 * the window standing. Both rely on UpdateData, which loads the members into the controls at the
 * start and saves them on OK, where a failed exchange keeps the dialog open.
 */
#include "ui/dialog.h"

#include <algorithm>
#include <vector>

#include "ui/data_exchange.h"
#include "ui/metrics.h"
#include "ui/modal_loop.h"
#include "ui/resources.h"
#include "ui/user_input.h"
#include "ui/window_table.h"
#include "win/module_state.h"

namespace ui {

namespace {

// Where a dialog finds its resources: the module current when it is constructed, as the platform
// takes the resource handle of the module then.
std::string CurrentResourceLibrary() {
  const win::ModuleState* module = win::CurrentModuleState();
  return module ? module->name() : std::string();
}

// The template's rectangle in pixels, centred over the owner (over the screen for none).
RECT DialogRect(const DialogTemplate& dialog, HWND owner) {
  const RECT size = MapDialogRect(dialog.rect);
  const RECT over = IsWindow(owner) ? GetWindowRect(owner) : GetWindowRect(kSpreadsheetMainWindow);
  // Half the spare width goes on each side: over an owner at left 100 and 800 wide, a dialog 300
  // wide starts at 100 + 250 = 350.
  const std::int32_t left = over.left + (over.Width() - size.Width()) / 2;
  const std::int32_t top = over.top + (over.Height() - size.Height()) / 2;
  return {left, top, left + size.Width(), top + size.Height()};
}

bool TakesFocus(HWND control) {
  return (GetStyle(control) & WS_TABSTOP) && IsWindowVisible(control) && IsWindowEnabled(control);
}

// The controls of the window that take the focus, in tab order.
void TabStops(HWND window, std::vector<HWND>& stops) {
  for (HWND child : GetChildren(window)) {
    // A dialog nested as a child is not a stop itself; its own controls join the list at its
    // place, unless it is hidden or disabled.
    if (GetClassName(child) == kDialogClass) {
      if (IsWindowVisible(child) && IsWindowEnabled(child)) TabStops(child, stops);
    } else if (TakesFocus(child)) {
      stops.push_back(child);
    }
  }
}

}  // namespace

// Climbs from a child window to the first ancestor without WS_CHILD, so a dialog opened from a
// control or a page is owned by the window around it.
HWND ModalOwner(const CWnd* parent) {
  HWND owner = parent ? parent->m_hWnd : win::MainWindow();
  while (GetStyle(owner) & WS_CHILD) owner = GetParent(owner);
  return owner;
}

CDialog::CDialog() : resource_library_(CurrentResourceLibrary()) { MapDialogMessages(); }

CDialog::CDialog(int template_id, CWnd* parent)
    : m_nIDTemplate(template_id),
      m_pParentWnd(parent),
      resource_library_(CurrentResourceLibrary()) {
  MapDialogMessages();
}

CDialog::CDialog(std::string_view template_name, CWnd* parent)
    : m_lpszTemplateName(template_name),
      m_pParentWnd(parent),
      resource_library_(CurrentResourceLibrary()) {
  MapDialogMessages();
}

void CDialog::MapDialogMessages() {
  MapMessage(WM_INITDIALOG, [this](WPARAM, LPARAM) { return LRESULT{OnInitDialog()}; });
  MapCommand(IDOK, [this] { OnOK(); });
  MapCommand(IDCANCEL, [this] { OnCancel(); });
}

// The name wins over the id whenever it is set.
const DialogTemplate* CDialog::FindTemplate() const {
  return m_lpszTemplateName.empty() ? FindDialogTemplate(m_nIDTemplate, resource_library_)
                                    : FindDialogTemplate(m_lpszTemplateName, resource_library_);
}

bool CDialog::CreateFromTemplate(HWND parent, const POINT* child_position) {
  const DialogTemplate* dialog = FindTemplate();
  if (!dialog) return false;
  // A dialog found by its id takes on the template's name, which later lookups and the modal run
  // then use.
  if (m_lpszTemplateName.empty()) m_lpszTemplateName = dialog->name;
  CreateParams params{dialog->ex_style,
                      kDialogClass,
                      dialog->caption,
                      dialog->style | WS_POPUP | WS_VISIBLE,
                      DialogRect(*dialog, parent),
                      parent,
                      0};
  // With a position given, the window becomes a child without popup style or caption, placed at
  // that point of the parent instead of centred.
  if (child_position) {
    params.style = (dialog->style & ~(WS_POPUP | WS_CAPTION)) | WS_CHILD;
    const RECT size = MapDialogRect(dialog->rect);
    params.rect =
        OffsetRect({0, 0, size.Width(), size.Height()}, child_position->x, child_position->y);
  }
  if (!CreateEx(params)) return false;
  // The controls exist before WM_INITDIALOG is sent, so OnInitDialog can fill them.
  for (const ControlTemplate& control : dialog->controls) {
    CreateWindowEx({0, control.class_name, control.text, control.style | WS_CHILD,
                    MapDialogRect(control.rect), m_hWnd, control.id});
  }
  return true;
}

int CDialog::DoModal() {
  const HWND owner = ModalOwner(m_pParentWnd);
  if (!CreateFromTemplate(owner)) return -1;
  // A nonzero answer asks for the default focus; zero leaves the focus where the handler put it.
  if (SendMessage(WM_INITDIALOG)) NextDlgCtrl();
  return RunModalDialog(
      *this, owner,
      m_lpszTemplateName.empty() ? std::to_string(m_nIDTemplate) : m_lpszTemplateName);
}

bool CDialog::Create(int template_id, CWnd* parent) {
  m_nIDTemplate = template_id;
  // A name left from an earlier creation would otherwise win over the new id in FindTemplate.
  m_lpszTemplateName.clear();
  m_pParentWnd = parent;
  const DialogTemplate* dialog = FindTemplate();
  if (!dialog) return false;
  const POINT corner{0, 0};
  // The template's child style counts only when there is a parent to hold the window; otherwise it
  // is created as an owned popup.
  const bool child = (dialog->style & WS_CHILD) && parent;
  if (!CreateFromTemplate(child ? parent->m_hWnd : ModalOwner(parent), child ? &corner : nullptr))
    return false;
  if (child && (dialog->style & WS_VISIBLE)) ShowWindow(SW_SHOW);
  SendMessage(WM_INITDIALOG);
  return true;
}

// The window must exist already. Its handle is copied into the run, whose last entry presses
// Escape on it, and the result is taken before the window is destroyed.
int RunModalDialog(CWnd& window, HWND owner, const std::string& name) {
  const HWND handle = window.m_hWnd;
  const ModalRun run{handle,
                     {win::ModalKind::Dialog, owner, name, GetWindowText(handle), 0},
                     [handle] { PressKey(handle, VK_ESCAPE); }};
  const int result = RunModalLoop(run);
  window.DestroyWindow();
  return result;
}

void CDialog::EndDialog(int result) { ui::EndDialog(m_hWnd, result); }

BOOL CDialog::OnInitDialog() {
  UpdateData(false);
  return TRUE;
}

void CDialog::OnOK() {
  // When a value is refused, EndDialog is not reached and the person can correct it.
  if (UpdateData(true)) EndDialog(IDOK);
}

bool CDialog::UpdateData(bool save) {
  CDataExchange exchange(this, save);
  try {
    DoDataExchange(&exchange);
    // Only a failed exchange becomes false; other exceptions pass on to the caller.
    return true;
  } catch (const DataExchangeFailure&) {
    return false;
  }
}
void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::NextDlgCtrl() { NextTabStop(m_hWnd); }

void NextTabStop(HWND window) {
  std::vector<HWND> stops;
  TabStops(window, stops);
  if (stops.empty()) return;
  const auto current = std::find(stops.begin(), stops.end(), GetFocus());
  // Past the last stop the focus returns to the first, which also takes it when the focus was on
  // none of them: of stops A, B, C, it goes from B to C and from C to A.
  ui::SetFocus(current == stops.end() || current + 1 == stops.end() ? stops.front()
                                                                    : *(current + 1));
}

}  // namespace ui
