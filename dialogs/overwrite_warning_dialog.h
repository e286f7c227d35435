// The warning before an action may overwrite a worksheet: Yes (IDOK) goes on, No (IDCANCEL)
// stops. It asks nothing when the user turned the warning off.
#pragma once

#include <string>

#include "dialogs/preference_warning.h"

class DOverWriteWarning : public CPreferenceWarning {
public:
  enum { IDD = 513 };
  enum { IDC_ALWAYS_SHOW = 1070, IDC_MESSAGE = 1073 };

  DOverWriteWarning(CSettings* settings, std::string message, ui::CWnd* parent);

  ui::BOOL OnInitDialog() override;

private:
  std::string m_strMessage;
};
