// A warning bound to a preference that says whether to warn at all: while the preference is off
// it answers IDOK at once and shows nothing; otherwise its check box shows the preference, and
// only the user's confirmation (OK) stores the check back.
#pragma once

#include "dialogs/help_dialog.h"

class CPreferenceWarning : public HelpDialog {
public:
  using Getter = bool (CSettings::*)();
  using Setter = void (CSettings::*)(bool);

  int DoModal() override;
  ui::BOOL OnInitDialog() override;
  void OnOK() override;

protected:
  CPreferenceWarning(CSettings* settings, int template_id, ui::CWnd* parent, int check_id,
                     Getter getter, Setter setter);

  // Reads the check box into the member.
  void OnCheck();

private:
  int m_nCheckId;
  Getter m_getter;
  Setter m_setter;
  int m_bCheck = 0;
};
