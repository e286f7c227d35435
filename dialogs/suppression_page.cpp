/*
 * Copies four suppression settings into the page when it is built and exchanges them with four
 * check boxes. Nothing here writes back to the settings; the result is read through the page's
 * getters.
 */
#include "dialogs/suppression_page.h"

#include "dialogs/settings.h"
#include "ui/data_exchange.h"

DSuppression::DSuppression(CSettings* settings)
    : COptionPage(settings, IDD),
      m_bZeroValues(settings->GetSuppressZeros()),
      m_bDivideByZero(settings->GetSuppressDivideByZero()),
      m_bMissingValues(settings->GetSuppressMissingValues()),
      m_bOverflowValues(settings->GetSuppressOverflowValues()) {}

void DSuppression::DoDataExchange(ui::CDataExchange* exchange) {
  // Each call works both ways: the exchange's direction decides whether the member sets the box or
  // the box sets the member.
  ui::DDX_Check(exchange, IDC_ZERO_VALUES, m_bZeroValues);
  ui::DDX_Check(exchange, IDC_DIVIDE_BY_ZERO, m_bDivideByZero);
  ui::DDX_Check(exchange, IDC_MISSING_VALUES, m_bMissingValues);
  ui::DDX_Check(exchange, IDC_OVERFLOW_VALUES, m_bOverflowValues);
}
