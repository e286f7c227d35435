// The explanation of a data cell that the server put together: the filter that applies, the
// cell's own definition and the currency of its value.
#pragma once

#include <string>

#include "dialogs/help_dialog.h"

class ZVDSCube;

class DExplain : public HelpDialog {
public:
  enum { IDD = 508 };
  // Controls.
  enum { kFilterText = 1029, kCellText = 1030, kCurrencyLine = 1000 };

  DExplain(CSettings* settings, std::string filter, std::string cell, std::string currency,
           ZVDSCube* cube, ui::CWnd* parent);

  ui::BOOL OnInitDialog() override;

private:
  // "Country\t"CODE"\t(symbol)"; empty when the cube knows neither country nor symbol.
  std::string CurrencyLine() const;

  std::string m_strFilter;
  std::string m_strCell;
  std::string m_strCurrency;
  ZVDSCube* m_pCube;
};
