#include "dialogs/preference_warning.h"

#include "dialogs/settings.h"
#include "ui/messages.h"

CPreferenceWarning::CPreferenceWarning(CSettings* settings, int template_id, ui::CWnd* parent,
                                       int check_id, Getter getter, Setter setter)
    : HelpDialog(settings, template_id, parent),
      m_nCheckId(check_id),
      m_getter(getter),
      m_setter(setter) {
  MapControl(ui::BN_CLICKED, m_nCheckId, [this] { OnCheck(); });
}

int CPreferenceWarning::DoModal() {
  if (!(m_pSettings->*m_getter)()) return ui::IDOK;
  return HelpDialog::DoModal();
}

ui::BOOL CPreferenceWarning::OnInitDialog() {
  HelpDialog::OnInitDialog();
  m_bCheck = (m_pSettings->*m_getter)();
  CheckDlgButton(m_nCheckId, m_bCheck);
  return ui::TRUE;
}

void CPreferenceWarning::OnCheck() { m_bCheck = IsDlgButtonChecked(m_nCheckId); }

void CPreferenceWarning::OnOK() {
  (m_pSettings->*m_setter)(m_bCheck != 0);
  EndDialog(ui::IDOK);
}
