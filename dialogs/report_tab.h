// The search page for a find in the report's own labels: all row labels, all column labels or
// both. The library offers it beside the cube's search page; no dialog of this system shows it.
#pragma once

#include <cstdint>

#include "dialogs/help_property_page.h"

class DReportTab : public HelpPropertyPage {
public:
  enum { IDD = 527 };
  enum : int { IDC_ROW_LABELS = 1217, IDC_COLUMN_LABELS = 1218 };

  // The parent window is not used: the sheet that holds the page is its parent.
  DReportTab(CSettings* settings, ui::CWnd* parent);

  // Adds the flag of each check that is on; the other flags stay as they were.
  void GetFlags(std::uint32_t* flags) const;
};
