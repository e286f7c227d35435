/*
 * Gives the dialog's tab pages their window creation and passes their notifications on to the
 * owning dialog.
 */
#include "dialogs/advanced_page.h"

#include "dialogs/advanced_dialog.h"

DAdvancedPage::DAdvancedPage(DAdvanced* owner, CSettings* settings, int template_id)
    : HelpDialog(settings, template_id, owner), m_pAdvanced(owner) {}

bool DAdvancedPage::Create(const ui::RECT& frame) {
  const ui::POINT corner{frame.left, frame.top};
  if (!CreateFromTemplate(m_pAdvanced->m_hWnd, &corner)) return false;
  // Sent only once the window exists, since loading the page needs its controls.
  SendMessage(ui::WM_INITDIALOG);
  return true;
}

void DAdvancedPage::Notify(std::int32_t code, std::int32_t a, std::int32_t b) {
  m_pAdvanced->Notify(code, a, b);
}

void DAdvancedPage::EnableItem(int id, bool on) {
  if (ui::CWnd* item = GetDlgItem(id)) item->EnableWindow(on);
}
