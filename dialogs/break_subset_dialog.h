// The warning before a subset is broken into plain labels; it asks nothing when the user turned
// the warning off.
#pragma once

#include "dialogs/preference_warning.h"

class DBreakSubset : public CPreferenceWarning {
public:
  enum { IDD = 517 };
  enum { IDC_SHOW_AGAIN = 1120, IDC_WARNING = 1121 };

  DBreakSubset(CSettings* settings, ui::CWnd* parent);

  ui::BOOL OnInitDialog() override;
};
