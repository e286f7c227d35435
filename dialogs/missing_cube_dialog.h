// Asks for another cube when one cannot be found: the person types a connection or browses for
// one with the data server's connection dialogs.
#pragma once

#include <string>

#include "dialogs/help_dialog.h"

class DMissingCube : public HelpDialog {
public:
  enum { IDD = 511 };
  enum { IDC_BROWSE = 1039, IDC_MESSAGE = 1040, IDC_CONNECTION = 1042 };

  // `flag` is handed through to the connection dialogs.
  DMissingCube(CSettings* settings, std::string connection, bool flag, ui::CWnd* parent);

  ui::BOOL OnInitDialog() override;
  void OnOK() override;

  void GetConnectionString(std::string& connection) const { connection = m_strConnection; }

private:
  void OnChangeEditConnectionString();
  void OnBrowse();
  void EnableOk(bool enable);

  std::string m_strMissing;
  std::string m_strConnection;
  bool m_bFlag;
};
