/*
 * Shows the filter, cell definition and currency texts handed to the constructor, using the cube
 * only to look up the currency's country and symbol.
 */
#include "dialogs/explain_dialog.h"

#include "nodes/cube/zvds_cube.h"

DExplain::DExplain(CSettings* settings, std::string filter, std::string cell, std::string currency,
                   ZVDSCube* cube, ui::CWnd* parent)
    : HelpDialog(settings, IDD, parent),
      m_strFilter(std::move(filter)),
      m_strCell(std::move(cell)),
      m_strCurrency(std::move(currency)),
      m_pCube(cube) {}

ui::BOOL DExplain::OnInitDialog() {
  HelpDialog::OnInitDialog();
  // A closed cube explains nothing: its texts could not be decoded.
  if (m_pCube && m_pCube->IsOpen()) {
    SetDlgItemText(kFilterText, m_strFilter);
    SetDlgItemText(kCellText, m_strCell);
    SetDlgItemText(kCurrencyLine, CurrencyLine());
  }
  return ui::TRUE;
}

// Needs a cube, which OnInitDialog has checked. Country "Canada", code "CAD" and symbol "$" give
// Canada, a tab, "CAD" in quotes, a tab and ($).
std::string DExplain::CurrencyLine() const {
  const std::string country = m_pCube->GetCurrencyCountry(m_strCurrency);
  const std::string symbol = m_pCube->GetCurrencySymbol(m_strCurrency);
  if (country.empty() && symbol.empty()) return {};
  return country + "\t\"" + m_strCurrency + "\"\t(" + symbol + ")";
}
