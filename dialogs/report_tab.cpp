/*
 * Reads its two check boxes straight from the controls when GetFlags is called, so the page's
 * window must still exist then.
 */
#include "dialogs/report_tab.h"

#include "nodes/sets/query_byte_array.h"

DReportTab::DReportTab(CSettings* settings, ui::CWnd*) : HelpPropertyPage(settings, IDD) {}

void DReportTab::GetFlags(std::uint32_t* flags) const {
  if (!flags) return;
  if (IsDlgButtonChecked(IDC_ROW_LABELS) == ui::BST_CHECKED) *flags |= find_flag::kAllRowLabels;
  if (IsDlgButtonChecked(IDC_COLUMN_LABELS) == ui::BST_CHECKED)
    *flags |= find_flag::kAllColumnLabels;
}
