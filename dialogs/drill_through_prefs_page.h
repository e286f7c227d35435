// The Drill Through page of the options sheet: a folder that replaces the default report
// location, and whether the log file is deleted.
#pragma once

#include <string>

#include "dialogs/folder_browse_edit.h"
#include "dialogs/option_page.h"

class DDrillThroughPrefs : public COptionPage {
public:
  enum { IDD = 529 };
  enum {
    IDC_USE_NEW_REPORT_LOC = 1233,
    IDC_DELETE_LOG = 1234,
    IDC_NEW_REPORT_LOC = 1236,
    IDC_NEW_REPORT_LOC_LABEL = 1237,
  };

  // The parent window is not used.
  DDrillThroughPrefs(CSettings* settings, ui::CWnd* parent);

  ui::BOOL OnInitDialog() override;
  void DoDataExchange(ui::CDataExchange* exchange) override;

  bool GetUseNewReportLoc() const { return m_bUseNewReportLoc; }
  bool GetDeleteLog() const { return m_bDeleteLog; }
  const std::string& GetNewReportLoc() const { return m_strNewReportLoc; }

private:
  void OnUseNewReportLoc();
  // The location's label and edit are enabled only while the replacement is chosen.
  void EnableLocation();

  int m_bUseNewReportLoc;
  int m_bDeleteLog;
  std::string m_strNewReportLoc;
  CFolderBrowseEdit m_editNewReportLoc;
};
