// The General page of the options sheet: opening cubes with workbooks, sheet names, queries, the
// filter line, the two warnings and the number of undo levels.
#pragma once

#include <string>

#include "dialogs/option_page.h"
#include "ui/controls/spin_button.h"

class DGeneral : public COptionPage {
public:
  enum { IDD = 507 };
  enum {
    IDC_AUTO_LOAD = 1010,
    IDC_AUTO_SHEET_NAME = 1039,
    IDC_AUTO_QUERY = 1038,
    IDC_FILTER_ON_SHEET = 1060,
    IDC_BREAK_WARNING = 1020,
    IDC_OVERWRITE_WARNING = 1067,
    IDC_MAX_UNDO = 1026,
    IDC_MAX_UNDO_SPIN = 1024,
  };

  // The parent window is not used.
  DGeneral(CSettings* settings, ui::CWnd* parent);

  ui::BOOL OnInitDialog() override;
  void DoDataExchange(ui::CDataExchange* exchange) override;

  bool GetAutoUpdate() const { return m_bAutoLoad; }
  bool GetAutoSheetName() const { return m_bAutoSheetName; }
  bool GetAutoQuery() const { return m_bAutoQuery; }
  bool GetFilterOnSheet() const { return m_bFilterOnSheet; }
  bool GetSetBreakWarning() const { return m_bBreakWarning; }
  bool GetWarnings() const { return m_bOverwriteWarning; }
  const std::string& GetStrMaxUndo() const { return m_strMaxUndo; }

private:
  int m_bAutoLoad;
  int m_bAutoSheetName;
  int m_bAutoQuery;
  int m_bFilterOnSheet;
  int m_bBreakWarning;
  int m_bOverwriteWarning;
  std::string m_strMaxUndo;
  ui::CSpinButtonCtrl m_spinMaxUndo;
};
