// The worksheet writer: renders one crosstab into one spreadsheet worksheet through the
// spreadsheet's object model. One class does the work for every version; what the versions do
// differently is read from the version's `WriterVersion` (excel_sheets.h names the three).
//
// Cells are named in A1 style and counted from 1; a range is asked for as Range(first cell, last
// cell). Data cells and labels reach the worksheet in blocks, never cell by cell: as query
// formulas through FormulaArray, or as values and texts pasted by the data pump.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "excel/wrappers.h"
#include "server/excel/server_sheet.h"

// What differs between the writers of the spreadsheet versions.
struct WriterVersion {
  excel::Version version;
  // Blocks of data cells, labels and formats: columns per band, rows per block.
  std::int32_t band_columns;
  std::int32_t block_rows;
  // Each "," of a data formula becomes the user's list separator: always, when the update asks
  // for local formulas, or never.
  enum Localising { kAlways, kWhenAsked, kNever } formula_localising;
  // The measure format of data blocks is always put in the user's notation (else only when the
  // update asks, a leading "$" dropped otherwise).
  bool always_local_format;
  // A Range answer is tested for an object; without one the operation skips or stops.
  bool range_may_be_missing;
  // Progress is shown while labels go out as formulas.
  bool label_formula_progress;
  // A worksheet reached through another pointer is recognised by its workbook and sheet names.
  bool same_names_same_sheet;
  // Switching screen updating on also gives the status bar back.
  bool screen_on_clears_status;
  // The filter note ends with the measure's display currency.
  bool currency_line;
};

class CExcelSheet : public CServerSheet {
public:
  CExcelSheet(ZVDSCube* cube, const WriterVersion& version);
  ~CExcelSheet() override;

  const WriterVersion& Version() const { return version_; }

  bool IsWorksheet(ole::Dispatch* worksheet) override;
  // The engine's update; a whole crosstab past the worksheet's last row or column keeps what
  // fits, and the rest is told with the message the navigator gives before it places one.
  std::int16_t UpDate(ZVDSCube* cube, const CellRect* range, bool localise) override;
  ole::Dispatch* GetWorksheetDispatch() override { return worksheet_.GetDispatch(); }

  // Worksheet operations of the sheet engine.
  std::int16_t SetSheet(ole::Dispatch* worksheet) override;
  std::int16_t ClearSheet() override;
  bool Validate() override;
  bool GetXStart(std::int32_t& row, std::int32_t& column) override;
  bool GetYStart(std::int32_t& row, std::int32_t& column) override;
  void DisplayQueryContext(ZVDSCube* cube) override;
  bool ScreenUpdating(bool on) override;
  bool IsProtected() override;
  bool ProtectSheet(bool protect, bool& was_protected) override;
  std::int32_t GetMaxColsInWkSheet() override { return MaxColumns(); }
  std::int32_t GetMaxRowsInWkSheet() override { return MaxRows(); }
  std::int32_t GetMaxCharsInFormula() override { return 256; }
  ole::Dispatch* GetSheetParent() override;
  std::string GetTitle() override;
  void WriteOutLabel(bool last_level, std::int32_t column, std::int32_t row, std::int32_t last_row,
                     std::int32_t last_column, std::int32_t block_column, std::int32_t block_row,
                     const std::string& cube_title, CLabelNode* label, ZVDSCube* cube,
                     ole::SafeArray& labels, bool localise) override;
  void AutoSizeCols(std::int32_t first, std::int32_t last) override;
  void WriteOutLabelSafeArray(std::int32_t block_row, std::int32_t block_column,
                              std::int32_t first_row, std::int32_t first_column,
                              std::int32_t end_row, std::int32_t end_column,
                              const ole::SafeArray& labels, bool column_axis) override;
  void SetManualRecalc() override;
  std::int32_t GetRecalcState() override;
  void SetRecalcState(std::int32_t state) override;
  void SetStatusBar(const char* text) override;
  void WriteOutData(const std::vector<ZVDS_RESULT>& results) override;
  void WriteOutZVQ(const std::vector<CResult>& values, const std::vector<std::string>& formulas,
                   const CellRect* range, bool localise) override;
  void GetQueryRange(bool visible, std::int32_t& first_row, std::int32_t& first_column,
                     std::int32_t& end_row, std::int32_t& end_column) override;
  void GetLabelRange(bool visible, std::int32_t& first_row, std::int32_t& first_column,
                     std::int32_t& end_row, std::int32_t& end_column) override;
  void ApplyXLabelFormats(std::int32_t block_row, std::int32_t block_column, std::int32_t first_row,
                          std::int32_t first_column, std::int32_t end_row, std::int32_t end_column,
                          const std::vector<std::string>& formats) override;
  void ApplyYLabelFormats(std::int32_t block_row, std::int32_t block_column, std::int32_t first_row,
                          std::int32_t first_column, std::int32_t end_row, std::int32_t end_column,
                          const std::vector<std::string>& formats) override;
  void ApplyIndent(std::int32_t index, const std::string& format) override;
  void ClearYLabelFormats() override;
  void SetGridlines() override;
  std::string FormatForXl(const std::string& format) override;

  // Gives the data cells of percentile leaves the percentage format, unless the sheet's measure
  // format is a percentage already.
  void ApplyPercentFormats();

  // A cell's A1 name.
  static std::string CellName(std::int32_t column, std::int32_t row);
  // The lines of the filter note for a decoded context: a line break before each item, each
  // line cut to 256 characters.
  static std::string ContextLines(std::string_view decoded);

protected:
  excel::XlWorksheet& Worksheet() { return worksheet_; }
  excel::XlApplication Application();
  // Range(first cell, last cell); a block writer stops on a null answer where the version may
  // give one.
  excel::XlRange Range(const CellRect& cells);
  bool Missing(const excel::XlRange& range) const {
    return version_.range_may_be_missing && range.IsNull();
  }

private:
  // The worksheet cells of the data block a write covers.
  struct DataArea;
  DataArea DataAreaOf(const CellRect* range);
  // The data block's blocks as formulas or as values; false when a block could not be written
  // and the operation ends.
  bool WriteFormulaBlocks(const DataArea& area, const std::vector<std::string>& formulas,
                          bool localise, excel::XlApplication& app);
  bool WriteValueBlocks(const DataArea& area, const std::vector<CResult>& values, bool localise,
                        excel::XlApplication& app);
  // The number format of the data cells: the sheet measure's, in the notation the version uses.
  std::string MeasureFormat(bool localise);
  static void SetNumberFormat(excel::XlRange& cells, const std::string& format);
  // The text of a label's cell.
  std::string LabelContent(CLabelNode* label, const std::string& cube_title, bool localise);
  // A label's bold state and borders; `band` runs from its cell to the end of its band.
  void FormatLabel(bool last_level, const CellRect& band, CLabelNode* label, ZVDSCube* cube);
  // The formats of the data block's leaves, one per column (`columns`) or per row, for the
  // first `end_leaf` leaves.
  void ApplyLeafFormats(bool columns, std::int32_t end_leaf,
                        const std::vector<std::string>& formats);
  // The number format of row-label cell `index`; false when there is no such cell.
  bool SetRowLabelFormat(std::int32_t index, const std::string& format);
  // Runs `change` with the worksheet's contents unprotected and protects them again; nothing
  // when the protection cannot be lifted (a password).
  template <class Change>
  void Unprotected(Change change);
  // The filter note's text.
  std::string QueryContextText(ZVDSCube* cube);

  WriterVersion version_;
  excel::XlWorksheet worksheet_;
};
