/*
 * Supplies a preference warning with its text and with the setting that turns it off.
 */
#include "dialogs/break_subset_dialog.h"

#include "dialogs/dialogs_module.h"
#include "dialogs/settings.h"

// The getter and setter are handed over as a pair and must concern the same setting.
DBreakSubset::DBreakSubset(CSettings* settings, ui::CWnd* parent)
    : CPreferenceWarning(settings, IDD, parent, IDC_SHOW_AGAIN,
                         &CSettings::GetWarnBeforeBreakingSubsets,
                         &CSettings::SetWarnBeforeBreakingSubsets) {}

ui::BOOL DBreakSubset::OnInitDialog() {
  CPreferenceWarning::OnInitDialog();
  SetDlgItemText(IDC_WARNING, DlgsString(IDS_BREAK_SUBSET_WARNING));
  return ui::TRUE;
}
