/*
 * Shows the caller's message in a warning whose check box is tied, through the base, to the
 * overwrite alert setting by getter and setter.
 */
#include "dialogs/overwrite_warning_dialog.h"

#include "dialogs/settings.h"

DOverWriteWarning::DOverWriteWarning(CSettings* settings, std::string message, ui::CWnd* parent)
    : CPreferenceWarning(settings, IDD, parent, IDC_ALWAYS_SHOW,
                         &CSettings::GetAlertBeforeOverwrite, &CSettings::SetAlertBeforeOverwrite),
      m_strMessage(std::move(message)) {}

ui::BOOL DOverWriteWarning::OnInitDialog() {
  CPreferenceWarning::OnInitDialog();
  SetDlgItemText(IDC_MESSAGE, m_strMessage);
  return ui::TRUE;
}
