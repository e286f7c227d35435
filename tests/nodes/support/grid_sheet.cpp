/*
 * Keeps a worksheet in memory so that layouts and query results can be read back as text. Writers
 * reach cells through At, which creates the cell and widens the written extent; readers go through
 * Cell, which leaves the map untouched. Labels travel in two steps, first into a safe array and
 * from there into cells, while query results go straight into the data block, whose corner
 * GetXStart and GetYStart derive from the axes' level counts. Number formats must follow the data,
 * because writing a result replaces the whole cell.
 */
#include "nodes/support/grid_sheet.h"

#include <algorithm>
#include <cstdio>

#include "common/base129.h"
#include "common/cell_text.h"
#include "common/formula_literal.h"
#include "common/locale_text.h"
#include "common/safe_array_setters.h"
#include "common/zvq_args.h"
#include "nodes/cube/zvds_cube.h"
#include "ole/safe_array.h"
#include "ole/variant.h"

namespace nodes_test {
namespace {

// A text as it stands between a formula's quotes.
std::string QuoteText(const std::string& text) {
  const std::string quoted = QuoteFormulaLiteral(text);
  // Drops the first and last character, since WriteOutLabel puts its own quotes around each
  // argument.
  return quoted.substr(1, quoted.size() - 2);
}

// What a query formula shows: its cached value (or status text), or its cached label.
std::string FormulaShown(const std::string& formula) {
  std::string cached;
  // A formula that does not parse as a query shows its own text.
  if (!ParseZVQ(formula, ZVQ_CACHED_VALUE, cached, true)) return formula;
  if (formula.starts_with("=ZVQueryLabel(")) return cached;
  // A status is "!" followed by digits, so "!5" shows ZVError(5); std::stoi throws when no number
  // follows. A lone "!" is decoded as a value instead.
  if (cached.starts_with('!') && cached.size() > 1) return ZVError(std::stoi(cached.substr(1)));
  return ShownNumber(Base129ToDouble(cached));
}

}  // namespace

// Rounds to two decimals, then strips: 12.5 goes "12.50" to "12.5", and -0.001 goes "-0.00" to
// "-0" to "0".
std::string ShownNumber(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", value);
  std::string shown = text;
  while (shown.back() == '0') shown.pop_back();
  // The point goes after the zeros because it stops their removal: 100 becomes "100." and then
  // "100", not "1".
  if (shown.back() == '.') shown.pop_back();
  return shown == "-0" ? "0" : shown;
}

const GridCell* GridSheet::Cell(std::int32_t row, std::int32_t column) const {
  const auto found = cells_.find(Key(row, column));
  return found == cells_.end() ? nullptr : &found->second;
}

// Creates a missing cell, so code that must not add cells checks Cell first. The extent it widens
// tells ClearSheet how far to erase.
GridCell& GridSheet::At(std::int32_t row, std::int32_t column) {
  written_rows_ = std::max(written_rows_, row);
  written_columns_ = std::max(written_columns_, column);
  return cells_[Key(row, column)];
}

std::string GridSheet::Shown(std::int32_t row, std::int32_t column) const {
  const GridCell* cell = Cell(row, column);
  if (!cell) return {};
  if (cell->is_number) return ShownNumber(cell->number);
  return cell->formula ? FormulaShown(cell->text) : cell->text;
}

std::string GridSheet::Print() const {
  std::int32_t rows = 0, columns = 0;
  // The size comes from the keys, row in the high 32 bits and column in the low, because
  // ClearSheet zeroes the written extent even when cells beyond the sheet limits stay. A row
  // without text still prints as an empty line.
  for (const auto& [key, cell] : cells_) {
    rows = std::max(rows, static_cast<std::int32_t>(key >> 32));
    columns = std::max(columns, static_cast<std::int32_t>(key & 0xFFFFFFFF));
  }
  std::string table;
  for (std::int32_t r = 1; r <= rows; ++r) {
    std::vector<std::string> shown;
    for (std::int32_t c = 1; c <= columns; ++c) shown.push_back(Shown(r, c));
    while (!shown.empty() && shown.back().empty()) shown.pop_back();
    std::string line;
    for (std::size_t c = 0; c < shown.size(); ++c) line += (c ? " | " : "") + shown[c];
    table += line + "\n";
  }
  return table;
}

void GridSheet::Put(std::int32_t row, std::int32_t column, const std::string& text) {
  At(row, column) = GridCell::Text(text);
}

std::int16_t GridSheet::SetSheet(ole::Dispatch*) {
  log.push_back("SetSheet");
  return 0;
}

std::int16_t GridSheet::ClearSheet() {
  std::int32_t x_row = 0, x_column = 0, y_row = 0, y_column = 0;
  GetXStart(x_row, x_column);
  GetYStart(y_row, y_column);
  // Erases up to the larger of what was written and what the present layout covers, capped at the
  // sheet's limit. Data starting at row 3 with 10 rows reaches row 3 + 10 - 1 = 12.
  const std::int32_t rows = std::min(std::max(written_rows_, y_row + GetyNumRows() - 1), max_rows);
  const std::int32_t columns =
      std::min(std::max(written_columns_, x_column + GetxNumColumns() - 1), max_columns);
  std::erase_if(cells_, [&](const auto& entry) {
    const auto row = static_cast<std::int32_t>(entry.first >> 32);
    const auto column = static_cast<std::int32_t>(entry.first & 0xFFFFFFFF);
    return row <= rows && column <= columns;
  });
  written_rows_ = written_columns_ = 0;
  log.push_back("ClearSheet " + std::to_string(rows) + "x" + std::to_string(columns));
  return 0;
}

// Column labels start in row 1, to the right of one column per row level: two row levels give
// column 3. This column is also the first column of the data block.
bool GridSheet::GetXStart(std::int32_t& row, std::int32_t& column) {
  row = 1;
  column = GetRootNode(kRowAxis)->GetNumLevels() + 1;
  return true;
}

// Row labels start in column 1, below one row per column level. This row is also the first row of
// the data block.
bool GridSheet::GetYStart(std::int32_t& row, std::int32_t& column) {
  row = GetRootNode(kColumnAxis)->GetNumLevels() + 1;
  column = 1;
  return true;
}

void GridSheet::DisplayQueryContext(ZVDSCube* cube) {
  log.push_back("DisplayQueryContext");
  if (!GetDisplayContext() || !cube) return;
  std::string decoded;
  cube->DecodeQuery(GetPointerToQueryContext()->GetEncodedQueryContext(), decoded);
  comment_a1 = "Filter Information:";
  // Puts each part between " . " separators on its own line, cut to 256 characters. For "A . B"
  // the parts end at 1 and 5; the last end is the text's size, so adding 3 moves start past it and
  // ends the loop.
  for (std::size_t start = 0; start <= decoded.size();) {
    const std::size_t end = std::min(decoded.find(" . ", start), decoded.size());
    comment_a1 += "\n" + decoded.substr(start, std::min<std::size_t>(end - start, 256));
    start = end + 3;
  }
}

bool GridSheet::ScreenUpdating(bool on) {
  // The earlier state is returned so that a caller can put it back.
  const bool previous = screen_updating;
  screen_updating = on;
  return previous;
}

bool GridSheet::ProtectSheet(bool protect, bool& was_protected) {
  was_protected = is_protected;
  log.push_back(protect ? "Protect" : "Unprotect");
  // A refusal applies to protecting and unprotecting alike and leaves is_protected as it was;
  // was_protected is already filled in by then.
  if (refuse_protection) {
    MessageBoxA("Zorvane for Excel can not proceed because the worksheet is protected.", 0x10);
    return false;
  }
  is_protected = protect;
  return true;
}

void GridSheet::WriteOutLabel(bool, std::int32_t column, std::int32_t row, std::int32_t,
                              std::int32_t, std::int32_t block_column, std::int32_t block_row,
                              const std::string& cube_title, CLabelNode* label, ZVDSCube*,
                              ole::SafeArray& labels, bool localise) {
  // Dummy labels and positions beyond the sheet leave both the array and the cell's border
  // untouched.
  if (column > max_columns || row > max_rows || label->GetType() == BaseTypeNode::kDummy) return;
  std::string text = label->GetTitle().substr(0, 256);
  if (GetQueriesProperty()) {
    text = "=ZVQueryLabel(GetWB(), \"" + QuoteText(cube_title) + "\", \"" +
           label->GetDimCode(true) + "\", \"" + label->GetCatCode(true) + "\", \"" +
           label->GetCatLabel(true) + "\")";
    if (localise) text = LocaliseFormulaString(text);
    // Measured after localising, so the limit applies to the text that is really written. The
    // replacement does not begin with "=", so it is later stored as plain text.
    if (text.size() > 255) text = "#LABEL_TOO_LONG";
  }
  // The array counts from the block's origin: sheet row 5 in a block starting at row 3 goes to
  // element 2.
  SafeArraySetStringElement(row - block_row, column - block_column, text, labels);
  if (GetFormatBorders()) At(row, column).border = true;
}

void GridSheet::AutoSizeCols(std::int32_t first, std::int32_t last) {
  log.push_back("AutoSizeCols " + std::to_string(first) + " " + std::to_string(last));
}

void GridSheet::WriteOutLabelSafeArray(std::int32_t block_row, std::int32_t block_column,
                                       std::int32_t first_row, std::int32_t first_column,
                                       std::int32_t end_row, std::int32_t end_column,
                                       const ole::SafeArray& labels, bool column_axis) {
  log.push_back(std::string("WriteOutLabelSafeArray ") + (column_axis ? "columns " : "rows ") +
                std::to_string(first_row) + ".." + std::to_string(end_row) + " x " +
                std::to_string(first_column) + ".." + std::to_string(end_column));
  // The end indices are exclusive. Adding the block's origin undoes the subtraction made in
  // WriteOutLabel.
  for (std::int32_t r = first_row; r < end_row; ++r)
    for (std::int32_t c = first_column; c < end_column; ++c) {
      ole::Variant element;
      // Elements that cannot be read or are empty leave the cell's earlier content in place.
      if (labels.Get({r, c}, element) != 0) continue;
      const std::string text = element.AsBStr().Text();
      if (text.empty()) continue;
      // Fields are set one by one so that a border from WriteOutLabel or an existing format
      // survives.
      GridCell& cell = At(block_row + r, block_column + c);
      cell.text = text;
      cell.formula = text.starts_with('=');
      cell.is_number = false;
    }
}

void GridSheet::SetRecalcState(std::int32_t state) {
  // Any other state is ignored and the current one kept.
  if (state == kAutomatic || state == kManual || state == kSemiautomatic) recalc = state;
}

void GridSheet::SetStatusBar(const char* text) {
  // Null clears the text and is not added to the history.
  status_bar = text ? text : "";
  if (text) status_history.push_back(text);
}

void GridSheet::WriteOutData(const std::vector<ZVDS_RESULT>& results) {
  log.push_back("WriteOutData " + std::to_string(results.size()));
}

void GridSheet::WriteOutZVQ(const std::vector<CResult>& values,
                            const std::vector<std::string>& formulas, const CellRect* range, bool) {
  std::int32_t first_row = 0, first_column = 0, end_row = 0, end_column = 0;
  DataRange(range, true, first_row, first_column, end_row, end_column);
  std::int32_t x_row = 0, x_column = 0, y_row = 0, y_column = 0;
  GetXStart(x_row, x_column);
  GetYStart(y_row, y_column);
  log.push_back("WriteOutZVQ " +
                std::to_string(GetQueriesProperty() ? formulas.size() : values.size()));
  // Results come row by row, so k advances with every cell of the range, columns fastest.
  std::size_t k = 0;
  for (std::int32_t r = first_row; r < end_row; ++r)
    for (std::int32_t c = first_column; c < end_column; ++c, ++k) {
      // Rows only grow from here, so the first one past the limit ends the writing.
      if (y_row + r > max_rows) return;
      GridCell& cell = At(y_row + r, x_column + c);
      if (GetQueriesProperty()) {
        if (k >= formulas.size()) return;
        cell = GridCell::Formula(formulas[k]);
      } else {
        if (k >= values.size()) return;
        const CResult& value = values[k];
        // A result whose status is not CELL_VALUE becomes its error text, not a number.
        cell = value.status == CELL_VALUE ? GridCell::Number(value.value)
                                          : GridCell::Text(ZVError(value.status));
      }
    }
}

void GridSheet::GetQueryRange(bool visible, std::int32_t& first_row, std::int32_t& first_column,
                              std::int32_t& end_row, std::int32_t& end_column) {
  first_row = first_column = 0;
  end_row = AxisLeafCount(kRowAxis, visible && GetSuppressRows());
  end_column = AxisLeafCount(kColumnAxis, visible && GetSuppressColumns());
  // Suppression weighs every cell, until a kept layout knows the leaves it left.
  if (!viewport || (!visible && (GetSuppressRows() || GetSuppressColumns()) && !IsLayoutKept()))
    return;
  // Starts are limited first so that std::clamp gets a valid lower bound. The viewport's ends are
  // inclusive, hence the + 1: rows 5 to 9 over 8 leaves give 5 up to 8, exclusive, and a viewport
  // starting at 20 gives the empty range 8 to 8.
  first_row = std::min(viewport->top, end_row);
  first_column = std::min(viewport->left, end_column);
  end_row = std::clamp(viewport->bottom + 1, first_row, end_row);
  end_column = std::clamp(viewport->right + 1, first_column, end_column);
}

void GridSheet::FormatDataLeaf(bool column_leaf, std::int32_t leaf, const std::string& format) {
  if (format.empty()) return;
  std::int32_t x_row = 0, x_column = 0, y_row = 0, y_column = 0;
  GetXStart(x_row, x_column);
  GetYStart(y_row, y_column);
  std::int32_t end_row = 0, end_column = 0, unused = 0;
  GetQueryRange(true, unused, unused, end_row, end_column);
  // Runs across the other axis from its first leaf; cells not yet written are skipped rather than
  // created.
  for (std::int32_t i = 0; i < (column_leaf ? end_row : end_column); ++i) {
    const std::int32_t row = column_leaf ? y_row + i : y_row + leaf;
    const std::int32_t column = column_leaf ? x_column + leaf : x_column + i;
    // The column leaves' formats come first; a row leaf's fills the cells still without one.
    if (Cell(row, column) && (column_leaf || Cell(row, column)->format.empty()))
      At(row, column).format = format;
  }
}

void GridSheet::ApplyXLabelFormats(std::int32_t, std::int32_t, std::int32_t,
                                   std::int32_t first_column, std::int32_t, std::int32_t end_column,
                                   const std::vector<std::string>& formats) {
  // Formats are indexed by leaf position, so leaves past the end of the list get none.
  for (std::int32_t c = first_column; c < end_column && c < std::ssize(formats); ++c)
    FormatDataLeaf(true, c, formats[c]);
}

void GridSheet::ApplyYLabelFormats(std::int32_t, std::int32_t, std::int32_t first_row, std::int32_t,
                                   std::int32_t end_row, std::int32_t,
                                   const std::vector<std::string>& formats) {
  for (std::int32_t r = first_row; r < end_row && r < std::ssize(formats); ++r)
    FormatDataLeaf(false, r, formats[r]);
}

void GridSheet::ApplyIndent(std::int32_t index, const std::string& format) {
  std::int32_t y_row = 0, y_column = 0;
  GetYStart(y_row, y_column);
  // Goes to the first row-label column and creates the cell if nothing is there yet.
  At(y_row + index, y_column).format = format;
}

void GridSheet::ClearYLabelFormats() {
  // Applies just to an indented row axis of one level, where ApplyIndent's formats share the
  // single label column.
  if (GetRootNode(kRowAxis)->GetNumLevels() != 1 || !GetIndent()) return;
  std::int32_t y_row = 0, y_column = 0;
  GetYStart(y_row, y_column);
  const std::int32_t leaves = GetRootNode(kRowAxis)->CountLeaves(GetSuppressRows(), false);
  for (std::int32_t i = 0; i < leaves; ++i)
    if (Cell(y_row + i, y_column)) At(y_row + i, y_column).format.clear();
}

std::int32_t GridSheet::MessageBoxA(const std::string& text, std::uint32_t style) {
  messages.emplace_back(text, style);
  return message_answer;
}

}  // namespace nodes_test

namespace nodes_test {

CRankDefinition::RANK_STATUS GridSheet::ShowRankDialog(CRankDefinition* definition,
                                                       std::int32_t& chosen,
                                                       std::int32_t column_label,
                                                       std::int32_t row_label, std::int16_t axis,
                                                       bool, bool, bool column_subsets,
                                                       bool row_subsets, win::HWND) {
  // Recorded before the answer is looked at, so declined dialogs count too; those leave the
  // definition and the chosen label unchanged.
  rank_dialogs.push_back({column_label, row_label, axis, column_subsets, row_subsets});
  if (rank_answer != CRankDefinition::kRankAccepted) return rank_answer;
  if (rank_settings) rank_settings(*definition);
  // A nonzero rank_choice wins; otherwise axis 1 takes the row label and any other axis the column
  // label.
  chosen = rank_choice != 0 ? rank_choice : axis == 1 ? row_label : column_label;
  return rank_answer;
}

}  // namespace nodes_test
