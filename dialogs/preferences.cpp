#include "dialogs/preferences.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>

#include "dialogs/dialogs_module.h"
#include "dialogs/drill_through_prefs_page.h"
#include "dialogs/formatting_page.h"
#include "dialogs/general_page.h"
#include "dialogs/help_property_sheet.h"
#include "dialogs/rank_prefs_page.h"
#include "dialogs/settings.h"
#include "dialogs/suppression_page.h"

namespace {

constexpr long kMostUndoLevels = 10;

// The undo levels as atoi reads the text, within 0 to 10 (a long so that no text overflows).
std::int32_t UndoLevels(const std::string& text) {
  return static_cast<std::int32_t>(
      std::clamp(std::strtol(text.c_str(), nullptr, 10), 0L, kMostUndoLevels));
}

// Truncated to a whole number of twips; a width beyond a long is held at its end.
std::int32_t WholeTwips(float width) {
  return static_cast<std::int32_t>(std::clamp<double>(width, INT32_MIN, INT32_MAX));
}

}  // namespace

DPreferences::DPreferences(CSettings* settings, ui::CWnd* parent)
    : m_pSettings(settings), m_pParent(parent) {}

DPreferences::~DPreferences() { DestroyPages(); }

std::int16_t DPreferences::DoModal(std::int16_t) {
  CreatePages();
  AddPages();
  const bool accepted = m_pSheet->DoModal() == ui::IDOK;
  if (accepted) WriteSettings();
  DestroyPages();
  return accepted ? 1 : 0;
}

void DPreferences::CreatePages() {
  m_pSheet = std::make_unique<HelpPropertySheet>(m_pSettings, DlgsString(IDS_OPTIONS_CAPTION),
                                                 m_pParent, 0);
  m_pGeneral = std::make_unique<DGeneral>(m_pSettings, m_pParent);
  m_pFormatting = std::make_unique<DFormatting>(m_pSettings);
  m_pSuppression = std::make_unique<DSuppression>(m_pSettings);
  m_pDrillThrough = std::make_unique<DDrillThroughPrefs>(m_pSettings, m_pParent);
  m_pRank = std::make_unique<DRankPrefs>(m_pSettings, m_pParent);
}

void DPreferences::AddPages() {
  m_pSheet->AddPage(m_pGeneral.get());
  m_pSheet->AddPage(m_pFormatting.get());
  m_pSheet->AddPage(m_pSuppression.get());
  m_pSheet->AddPage(m_pDrillThrough.get());
  m_pSheet->AddPage(m_pRank.get());
}

// The sheet goes before its pages, which it only borrows.
void DPreferences::DestroyPages() {
  m_pSheet.reset();
  m_pGeneral.reset();
  m_pFormatting.reset();
  m_pSuppression.reset();
  m_pDrillThrough.reset();
  m_pRank.reset();
}

// Pages never opened write back what they were made with.
void DPreferences::WriteSettings() {
  CSettings& settings = *m_pSettings;
  settings.SetAutoLoad(m_pGeneral->GetAutoUpdate());
  settings.SetWarnBeforeBreakingSubsets(m_pGeneral->GetSetBreakWarning());
  settings.SetMaxUndos(UndoLevels(m_pGeneral->GetStrMaxUndo()));
  settings.SetShowFilterOnSheet(m_pGeneral->GetFilterOnSheet());
  settings.SetAlertBeforeOverwrite(m_pGeneral->GetWarnings());
  settings.SetGenerateQueries(m_pGeneral->GetAutoQuery());
  settings.SetAutoSheetNaming(m_pGeneral->GetAutoSheetName());
  settings.SetFormatMeasures(m_pFormatting->GetFormatMeasures());
  settings.SetFormatBorders(m_pFormatting->GetFormatCrosstabBorders());
  settings.SetIndentCategories(m_pFormatting->GetIndent());
  settings.SetBoldDrillCues(m_pFormatting->GetBoldDrillCue());
  settings.SetColumnWidth(WholeTwips(m_pFormatting->GetColWidth()));
  settings.SetSuppressDivideByZero(m_pSuppression->GetDivideByZero());
  settings.SetSuppressMissingValues(m_pSuppression->GetMissingValues());
  settings.SetSuppressOverflowValues(m_pSuppression->GetOverflowValues());
  settings.SetSuppressZeros(m_pSuppression->GetZeroValues());
  settings.SetUseNewReportLoc(m_pDrillThrough->GetUseNewReportLoc());
  settings.SetNewReportLoc(m_pDrillThrough->GetNewReportLoc());
  settings.SetDeleteLog(m_pDrillThrough->GetDeleteLog());
  settings.SetAutoReRank(m_pRank->GetAutoReRank());
  settings.SetHighestIsOne(m_pRank->GetHighestIsOne());
  settings.SetOrdinalsToShow(m_pRank->GetShowOrdinals());
  settings.SetSortOrdinalsOrder(m_pRank->GetSortOrder());
  settings.SetShowAllOrdinals(m_pRank->GetShowAll());
}
