#pragma once
// The user's preferences as every dialog, worksheet writer and workbook cube reads them.
//
// The server implements this interface over the registry and hands its one settings object to
// everything it constructs; receivers keep the pointer and never own or delete it. The order of
// the operations is the interface's published slot order, so it must not change.

#include <cstdint>
#include <string>

class CSettings {
public:
  CSettings() = default;
  CSettings(const CSettings&) {}
  CSettings& operator=(const CSettings&) { return *this; }
  virtual ~CSettings();

  // Paths of the documentation: the help file of every dialog's help call, the on-line book,
  // the quick-tour program and the web-links page. They have no setters.
  virtual std::string GetHelpFilePath() = 0;
  virtual std::string GetOnlineBooksPath() = 0;
  virtual std::string GetQuickTourPath() = 0;
  virtual std::string GetOnTheWebPath() = 0;

  // Sheet preferences.
  virtual bool GetAutoLoad() = 0;                   // open a cube with its workbook
  virtual bool GetAutoUpdateCategories() = 0;       // refresh a sheet's categories from the cube
  virtual bool GetWarnBeforeBreakingSubsets() = 0;  // show the subset-breakage warning
  virtual int32_t GetMaxUndos() = 0;                // undo levels, 0 to 10
  virtual bool GetFormatBorders() = 0;              // borders around the crosstab
  virtual bool GetIndentCategories() = 0;           // indent nested categories
  virtual bool GetFormatMeasures() = 0;             // the measures' number formats
  virtual bool GetAutoSheetNaming() = 0;            // name worksheets after their cubes
  virtual bool GetGenerateQueries() = 0;            // query formulas in data cells
  virtual bool GetBoldDrillCues() = 0;              // drill-up categories in bold
  virtual bool GetShowFilterOnSheet() = 0;          // filter information on the worksheet
  virtual bool GetShowFilterBar() = 0;              // the filter bar
  virtual bool GetAlertBeforeOverwrite() = 0;       // show the overwrite warning
  // Default navigator column width in twips; below 720 it counts as unset.
  virtual int32_t GetColumnWidth() = 0;

  // Suppression.
  virtual bool GetSuppressDivideByZero() = 0;
  virtual bool GetSuppressMissingValues() = 0;
  virtual bool GetSuppressOverflowValues() = 0;
  virtual bool GetSuppressZeros() = 0;

  // Ranking.
  virtual bool GetHighestIsOne() = 0;  // the highest value gets ordinal 1
  virtual bool GetAutoReRank() = 0;
  virtual int32_t GetSortOrdinalsOrder() = 0;  // 0 none, 1 ascending, 2 descending
  virtual bool GetShowAllOrdinals() = 0;
  virtual int32_t GetOrdinalsToShow() = 0;  // N > 0 the top N, N < 0 the bottom -N

  virtual void SetAutoLoad(bool value) = 0;
  virtual void SetAutoUpdateCategories(bool value) = 0;
  virtual void SetWarnBeforeBreakingSubsets(bool value) = 0;
  virtual void SetMaxUndos(int32_t value) = 0;
  virtual void SetFormatBorders(bool value) = 0;
  virtual void SetIndentCategories(bool value) = 0;
  virtual void SetFormatMeasures(bool value) = 0;
  virtual void SetAutoSheetNaming(bool value) = 0;
  virtual void SetGenerateQueries(bool value) = 0;
  virtual void SetBoldDrillCues(bool value) = 0;
  virtual void SetShowFilterOnSheet(bool value) = 0;
  virtual void SetShowFilterBar(bool value) = 0;
  virtual void SetAlertBeforeOverwrite(bool value) = 0;
  virtual void SetSuppressDivideByZero(bool value) = 0;
  virtual void SetSuppressMissingValues(bool value) = 0;
  virtual void SetSuppressOverflowValues(bool value) = 0;
  virtual void SetSuppressZeros(bool value) = 0;
  virtual void SetHighestIsOne(bool value) = 0;
  virtual void SetAutoReRank(bool value) = 0;
  virtual void SetSortOrdinalsOrder(int32_t value) = 0;
  virtual void SetShowAllOrdinals(bool value) = 0;
  virtual void SetOrdinalsToShow(int32_t value) = 0;
  virtual void SetColumnWidth(int32_t value) = 0;

  // Drill-through: whether to replace the default report location, whether to delete the log,
  // and the replacement location (a folder).
  virtual bool GetUseNewReportLoc() = 0;
  virtual bool GetDeleteLog() = 0;
  virtual std::string GetNewReportLoc() = 0;
  virtual void SetUseNewReportLoc(bool value) = 0;
  virtual void SetDeleteLog(bool value) = 0;
  virtual void SetNewReportLoc(const std::string& value) = 0;
};
