/*
 * Copies the general settings into members, lets the page's controls edit them, and leaves the
 * results for the caller to read through the getters; the settings object is not written here. The
 * undo count is held as text, the form in which the exchange moves it, and becomes a number only
 * for the spin's position.
 */
#include "dialogs/general_page.h"

#include <cstdlib>

#include "dialogs/settings.h"
#include "ui/data_exchange.h"

namespace {

constexpr std::int32_t kMostUndoLevels = 10;

}  // namespace

DGeneral::DGeneral(CSettings* settings, ui::CWnd*)
    : COptionPage(settings, IDD),
      m_bAutoLoad(settings->GetAutoLoad()),
      m_bAutoSheetName(settings->GetAutoSheetNaming()),
      m_bAutoQuery(settings->GetGenerateQueries()),
      m_bFilterOnSheet(settings->GetShowFilterOnSheet()),
      m_bBreakWarning(settings->GetWarnBeforeBreakingSubsets()),
      m_bOverwriteWarning(settings->GetAlertBeforeOverwrite()),
      m_strMaxUndo(std::to_string(settings->GetMaxUndos())) {}

ui::BOOL DGeneral::OnInitDialog() {
  m_spinMaxUndo.SubclassDlgItem(IDC_MAX_UNDO_SPIN, this);
  m_spinMaxUndo.SetBuddy(GetDlgItem(IDC_MAX_UNDO));
  m_spinMaxUndo.SetRange32(0, kMostUndoLevels);
  // Follows SetRange32, so that the position is set against 0 to 10; text that is not a number
  // gives 0.
  m_spinMaxUndo.SetPos32(std::atoi(m_strMaxUndo.c_str()));
  return COptionPage::OnInitDialog();
}

void DGeneral::DoDataExchange(ui::CDataExchange* exchange) {
  ui::DDX_Check(exchange, IDC_AUTO_LOAD, m_bAutoLoad);
  ui::DDX_Check(exchange, IDC_AUTO_SHEET_NAME, m_bAutoSheetName);
  ui::DDX_Check(exchange, IDC_AUTO_QUERY, m_bAutoQuery);
  ui::DDX_Check(exchange, IDC_FILTER_ON_SHEET, m_bFilterOnSheet);
  ui::DDX_Check(exchange, IDC_BREAK_WARNING, m_bBreakWarning);
  ui::DDX_Check(exchange, IDC_OVERWRITE_WARNING, m_bOverwriteWarning);
  ui::DDX_Text(exchange, IDC_MAX_UNDO, m_strMaxUndo);
}
