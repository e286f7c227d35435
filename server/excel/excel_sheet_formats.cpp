// Number formats: the data server's format texts turned into worksheet number formats, set per
// data column or row, the indents of a single-level row axis and the percentage formats of
// percentile leaves.
#include <algorithm>

#include "server/automation/server_module.h"
#include "server/excel/block_walk.h"
#include "server/excel/excel_sheet.h"
#include "server/excel/xl_number_format.h"
#include "win/module_state.h"

// Sets number formats on cells that already hold data or labels. Leaf and percentage formats need
// the measure's format to be there first, because a block write sets that format over its whole
// block. Both start at the column from GetXStart and the row from GetYStart and are cut at the
// worksheet's last column and row. Label formats go one cell at a time through SetRowLabelFormat.
std::string CExcelSheet::FormatForXl(const std::string& format) { return XlNumberFormat(format); }

void CExcelSheet::SetNumberFormat(excel::XlRange& cells, const std::string& format) {
  // The spreadsheet refuses an empty format; a cell without one is General.
  cells.SetNumberFormat(format.empty() ? kGeneralFormat : format);
}

// Walks the same blocks as the data writers, but formats one strip per leaf within each block, so
// a leaf that spans several blocks is formatted once in each of them.
void CExcelSheet::ApplyLeafFormats(bool columns, std::int32_t end_leaf,
                                   const std::vector<std::string>& formats) {
  if (!GetFormatMeasures()) return;
  win::ModuleStateSwitch module(kServerModule);
  std::int32_t x_row = 0, x_column = 0, y_row = 0, y_column = 0;
  GetXStart(x_row, x_column);
  GetYStart(y_row, y_column);
  // The leaves of the formats along one side, the whole data block across the other.
  const std::int32_t across = columns ? AxisLeafCount(kRowAxis, GetSuppressRows())
                                      : AxisLeafCount(kColumnAxis, GetSuppressColumns());
  const std::string& sheet_format = GetPointerToQueryContext()->GetFormat();
  // Bounds the index into `formats` below: with end_leaf 5 and 4 formats only 4 leaves are walked.
  // From x_column 3 these are columns 3 to 6, reading formats[0] to formats[3].
  const std::int32_t along =
      std::min<std::int32_t>(end_leaf, static_cast<std::int32_t>(formats.size()));
  const CellRect area{x_column, y_row,
                      std::min(x_column + (columns ? along : across) - 1, MaxColumns()),
                      std::min(y_row + (columns ? across : along) - 1, MaxRows())};
  ForEachBlock(area, version_.band_columns, version_.block_rows, [&](const CellRect& block) {
    const std::int32_t first = columns ? block.left : block.top;
    const std::int32_t last = columns ? block.right : block.bottom;
    for (std::int32_t at = first; at <= last; ++at) {
      // The sheet measure's format is on every data cell already.
      const std::string& format = formats[at - (columns ? x_column : y_row)];
      // The comparison uses the server's format text, before FormatForXl converts it, because
      // sheet_format is unconverted too.
      if (format.empty() || format == sheet_format) continue;
      excel::XlRange cells = Range(columns ? CellRect{at, block.top, at, block.bottom}
                                           : CellRect{block.left, at, block.right, at});
      // Returning false ends the walk over the blocks; leaves formatted so far keep their formats.
      if (Missing(cells)) return false;
      SetNumberFormat(cells, FormatForXl(format));
    }
    return true;
  });
}

void CExcelSheet::ApplyXLabelFormats(std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                     std::int32_t, std::int32_t end_column,
                                     const std::vector<std::string>& formats) {
  ApplyLeafFormats(true, end_column, formats);
}

void CExcelSheet::ApplyYLabelFormats(std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                     std::int32_t end_row, std::int32_t,
                                     const std::vector<std::string>& formats) {
  ApplyLeafFormats(false, end_row, formats);
}

// Index 0 is the first row of the row axis, so with y_row 4 index 2 is row 6. The format is set as
// given, without FormatForXl.
bool CExcelSheet::SetRowLabelFormat(std::int32_t index, const std::string& format) {
  std::int32_t y_row = 0, y_column = 0;
  GetYStart(y_row, y_column);
  // False tells a caller that counts upwards to stop, since every higher index lies past the last
  // row too.
  if (y_row + index > MaxRows()) return false;
  excel::XlRange cell = Range({y_column, y_row + index, y_column, y_row + index});
  if (Missing(cell)) return false;
  SetNumberFormat(cell, format);
  return true;
}

void CExcelSheet::ApplyIndent(std::int32_t index, const std::string& format) {
  win::ModuleStateSwitch module(kServerModule);
  SetRowLabelFormat(index, format);
}

void CExcelSheet::ClearYLabelFormats() {
  CLabelRoot* rows = GetRootNode(kRowAxis);
  // Indents are cleared only on a row axis of exactly one level with indenting on; otherwise the
  // label cells keep their formats.
  if (rows->GetNumLevels() != 1 || !GetIndent()) return;
  win::ModuleStateSwitch module(kServerModule);
  const std::int32_t leaves = rows->CountLeaves(GetSuppressRows(), false);
  // The empty format becomes General in SetNumberFormat, which removes the indent ApplyIndent set.
  for (std::int32_t i = 0; i < leaves; ++i)
    if (!SetRowLabelFormat(i, {})) return;
}

void CExcelSheet::ApplyPercentFormats() {
  // Looks for a "%" anywhere in the measure's format text; if there is one, the cells show
  // percentages already.
  if (!GetFormatMeasures() ||
      GetPointerToQueryContext()->GetFormat().find('%') != std::string::npos)
    return;
  std::int32_t x_row = 0, x_column = 0, y_row = 0, y_column = 0;
  GetXStart(x_row, x_column);
  GetYStart(y_row, y_column);
  // The leaves as the data block shows them, so each format lands on its own leaf's cells.
  NodeArray column_leaves, row_leaves;
  // The suppression flags must match those of the data block: a hidden leaf left in the array
  // would shift each later format by one column or row.
  if (AxisLeafCount(kColumnAxis, false) > 0)
    GetRootNode(kColumnAxis)->GetLeaves(column_leaves, GetSuppressColumns(), false, false);
  if (AxisLeafCount(kRowAxis, false) > 0)
    GetRootNode(kRowAxis)->GetLeaves(row_leaves, GetSuppressRows(), false, false);
  if (column_leaves.empty() || row_leaves.empty()) return;
  // Inclusive bound: 5 leaves from column 3 end at column 7, or earlier at the worksheet's edge.
  // It also keeps the index into column_leaves in range below.
  const std::int32_t last_column =
      std::min(x_column + static_cast<std::int32_t>(column_leaves.size()) - 1, MaxColumns());
  const std::int32_t last_row =
      std::min(y_row + static_cast<std::int32_t>(row_leaves.size()) - 1, MaxRows());
  auto format_leaf = [&](BaseTypeNode* node, const CellRect& cells) {
    auto* leaf = static_cast<CLabelNode*>(node);
    // Ranked leaves and leaves without a percentile keep the format they have.
    if (leaf->IsLeafRanked(nullptr, false) || !leaf->HasPercentile()) return;
    excel::XlRange range = Range(cells);
    if (!Missing(range)) SetNumberFormat(range, kPercentFormat);
  };
  for (std::int32_t i = 0; x_column + i <= last_column; ++i)
    format_leaf(column_leaves[i], {x_column + i, y_row, x_column + i, last_row});
  // Percentile leaves may sit on either axis, so rows get their own pass; a cell reached by both
  // passes just receives the same format twice.
  for (std::int32_t i = 0; y_row + i <= last_row; ++i)
    format_leaf(row_leaves[i], {x_column, y_row + i, last_column, y_row + i});
}
