// The question when a definition that subsets of the report are based on changes: delete the
// affected subsets, or break them into plain labels.
#pragma once

#include "dialogs/help_dialog.h"

class DDeleteSubset : public HelpDialog {
public:
  enum { IDD = 503 };
  enum { IDC_DELETE = 1001, IDC_BREAK = 1002 };
  enum { kDelete = 0, kBreak = 1 };

  DDeleteSubset(CSettings* settings, ui::CWnd* parent);

  void DoDataExchange(ui::CDataExchange* exchange) override;
  // Whether the delete choice was taken.
  bool Delete() const { return m_nChoice == kDelete; }

private:
  void OnChoice();

  int m_nChoice = kDelete;
};
