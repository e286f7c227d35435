// Data cells: the data block of a crosstab as query formulas, written block by block through
// FormulaArray, or as values pasted block by block by the data pump; the measure's number format
// on each block and progress on the status bar.
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

#include "common/cell_text.h"
#include "common/locale_text.h"
#include "nodes/cube/zvds_cube.h"
#include "ole/safe_array.h"
#include "server/automation/server_module.h"
#include "server/excel/block_walk.h"
#include "server/excel/excel_sheet.h"
#include "server/excel/pump_block.h"
#include "server/excel/sheet_progress.h"
#include "win/module_state.h"

// The worksheet cells of the data block being written, and the width of a row of the engine's
// arrays, which hold the block's cells row by row.
struct CExcelSheet::DataArea {
  CellRect cells;
  std::int32_t width = 0;
  bool empty = true;

  // The position of a worksheet cell of the area in the engine's arrays.
  std::size_t Index(std::int32_t column, std::int32_t row) const {
    return static_cast<std::size_t>(row - cells.top) * static_cast<std::size_t>(width) +
           static_cast<std::size_t>(column - cells.left);
  }
};

CExcelSheet::DataArea CExcelSheet::DataAreaOf(const CellRect* range) {
  std::int32_t first_row = 0, first_column = 0, end_row = 0, end_column = 0;
  DataRange(range, true, first_row, first_column, end_row, end_column);
  std::int32_t x_row = 0, x_column = 0, y_row = 0, y_column = 0;
  GetXStart(x_row, x_column);
  GetYStart(y_row, y_column);
  DataArea area;
  area.width = end_column - first_column;
  // Nothing is written past the worksheet's last row or column.
  area.cells = {x_column + first_column, y_row + first_row,
                std::min(x_column + end_column - 1, MaxColumns()),
                std::min(y_row + end_row - 1, MaxRows())};
  area.empty = area.cells.left > area.cells.right || area.cells.top > area.cells.bottom;
  return area;
}

std::string CExcelSheet::MeasureFormat(bool localise) {
  std::string format = FormatForXl(GetPointerToQueryContext()->GetFormat());
  if (version_.always_local_format || localise) return LocaliseFormatString(format);
  RemoveCurrencySymbol(format);
  return format;
}

void CExcelSheet::WriteOutZVQ(const std::vector<CResult>& values,
                              const std::vector<std::string>& formulas, const CellRect* range,
                              bool localise) {
  win::ModuleStateSwitch module(kServerModule);
  excel::XlApplication app = Application();
  const DataArea area = DataAreaOf(range);
  bool finished = true;
  if (!area.empty) {
    finished = GetQueriesProperty() ? WriteFormulaBlocks(area, formulas, localise, app)
                                    : WriteValueBlocks(area, values, localise, app);
  }
  if (finished) ApplyPercentFormats();
  app.SetStatusBar(ole::Variant::Bool(false));
}

bool CExcelSheet::WriteFormulaBlocks(const DataArea& area, const std::vector<std::string>& formulas,
                                     bool localise, excel::XlApplication& app) {
  const bool local = version_.formula_localising == WriterVersion::kAlways ||
                     (version_.formula_localising == WriterVersion::kWhenAsked && localise);
  const std::string format = GetFormatMeasures() ? MeasureFormat(localise) : std::string();
  CSheetProgress progress(app, static_cast<std::int64_t>(formulas.size()), false);
  return ForEachBlock(
      area.cells, version_.band_columns, version_.block_rows, [&](const CellRect& block) {
        ole::SafeArray texts(ole::VT_BSTR,
                             {0, static_cast<std::uint32_t>(block.bottom - block.top + 1)},
                             {0, static_cast<std::uint32_t>(block.right - block.left + 1)});
        for (std::int32_t column = block.left; column <= block.right; ++column)
          for (std::int32_t row = block.top; row <= block.bottom; ++row) {
            const std::size_t index = area.Index(column, row);
            if (index >= formulas.size()) continue;
            texts.Put({row - block.top, column - block.left},
                      local ? LocaliseFormulaString(formulas[index]) : formulas[index]);
            progress.Step();
          }
        excel::XlRange cells = Range(block);
        if (Missing(cells)) return false;
        cells.SetFormulaArray(ole::Variant(std::move(texts)));
        if (GetFormatMeasures()) SetNumberFormat(cells, format);
        return true;
      });
}

bool CExcelSheet::WriteValueBlocks(const DataArea& area, const std::vector<CResult>& values,
                                   bool localise, excel::XlApplication& app) {
  // The pump cannot paste into a protected worksheet.
  if (worksheet_.ProtectContents()) return true;
  const std::string format = GetFormatMeasures() ? MeasureFormat(localise) : std::string();
  CPumpSession pump;
  pump.SetTarget(worksheet_);
  CSheetProgress progress(app, static_cast<std::int64_t>(values.size()), false);
  // A status's word is looked up once: most cells of a sparse crosstab show one.
  std::map<std::uint8_t, std::string> words;
  const auto word = [&words](std::uint8_t status) -> const std::string& {
    const auto [entry, added] = words.try_emplace(status);
    if (added) entry->second = ZVError(status);
    return entry->second;
  };
  ForEachBlock(area.cells, version_.band_columns, version_.block_rows, [&](const CellRect& block) {
    CPumpBlock records(block.bottom - block.top + 1, block.right - block.left + 1);
    for (std::int32_t row = block.top; row <= block.bottom; ++row)
      for (std::int32_t column = block.left; column <= block.right; ++column) {
        const std::size_t index = area.Index(column, row);
        if (index >= values.size()) continue;
        progress.Step();
        const CResult& value = values[index];
        if (value.status == CELL_VALUE) {
          records.AddValue(value.value);
        } else {
          records.AddText(word(value.status));
        }
      }
    pump.Paste(records, block);
    if (GetFormatMeasures()) {
      excel::XlRange cells = Range(block);
      if (!Missing(cells)) SetNumberFormat(cells, format);
    }
    return true;
  });
  return true;
}

void CExcelSheet::WriteOutData(const std::vector<ZVDS_RESULT>& results) {
  win::ModuleStateSwitch module(kServerModule);
  std::int32_t x_row = 0, x_column = 0, y_row = 0, y_column = 0;
  GetXStart(x_row, x_column);
  GetYStart(y_row, y_column);
  for (std::size_t k = 0; k < results.size(); ++k) {
    const std::int32_t row = y_row + static_cast<std::int32_t>(k);
    if (row > MaxRows()) return;
    double value = 0;
    // Results of other kinds have no value to show.
    if (CResult::ConvertResult(results[k], &value) != 0) continue;
    char text[64];
    std::snprintf(text, sizeof text, "%f", value);
    excel::XlRange cell = Range({x_column, row, x_column, row});
    if (!Missing(cell)) cell.SetValue(ole::Variant(text));
  }
}
