// A worksheet of the tests: the sheet engine's worksheet operations written into an in-memory
// grid of cells (text or number, formula, number format, border), with the worksheet's states
// (protection, recalculation, screen updating, status bar), the message boxes shown and a log of
// the calls. Print() shows the grid as a table, so a test compares a crosstab with the one it
// expects; query formulas show the value or label they carry.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/cell_range.h"
#include "common/cell_result.h"
#include "nodes/sheet/sheet_manager.h"

namespace nodes_test {

// A number as a worksheet shows it in the tests: at most two decimals, trailing zeros dropped.
std::string ShownNumber(double value);

struct GridCell {
  std::string text;  // a text, or the formula when `formula` is set
  bool formula = false;
  bool is_number = false;
  double number = 0;
  std::string format;
  bool border = false;

  static GridCell Text(std::string text) {
    GridCell cell;
    cell.text = std::move(text);
    return cell;
  }
  static GridCell Formula(std::string text) {
    GridCell cell = Text(std::move(text));
    cell.formula = true;
    return cell;
  }
  static GridCell Number(double value) {
    GridCell cell;
    cell.is_number = true;
    cell.number = value;
    return cell;
  }
};

class GridSheet : public CSheetManager {
public:
  static constexpr std::int32_t kAutomatic = -4105;
  static constexpr std::int32_t kManual = -4135;
  static constexpr std::int32_t kSemiautomatic = 2;

  explicit GridSheet(ZVDSCube* cube = nullptr) : CSheetManager(cube) {}

  // The cell at (row, column); null when nothing was written there.
  const GridCell* Cell(std::int32_t row, std::int32_t column) const;
  // What the cell shows: a number with at most two decimals, a text, or for a query formula the
  // value or label it carries.
  std::string Shown(std::int32_t row, std::int32_t column) const;
  // Every row up to the last written, cells joined by " | ", trailing empty cells left out.
  std::string Print() const;
  // Puts a text into a cell, as a user would.
  void Put(std::int32_t row, std::int32_t column, const std::string& text);
  std::size_t CellCount() const { return cells_.size(); }

  // The worksheet's states and the answers it gives.
  bool valid = true;
  bool is_protected = false;
  bool refuse_protection = false;
  bool screen_updating = true;
  bool gridlines = true;
  std::int32_t recalc = kAutomatic;
  // The status bar's text; empty when the spreadsheet shows its own.
  std::string status_bar;
  std::vector<std::string> status_history;
  std::int32_t max_chars_in_formula = 256;
  std::int32_t max_rows = 65536;
  // The leaves a viewport shows, ends included (columns left to right, rows top to bottom): with
  // one, the update asks for those leaves' labels and cells only (and, with suppression, for
  // every cell to weigh), as the navigator's grid does.
  std::optional<CellRect> viewport;
  std::int32_t max_columns = 256;
  std::int32_t message_answer = 1;
  bool break_answer = false;
  std::vector<std::pair<std::string, std::uint32_t>> messages;
  std::string comment_a1;
  std::vector<std::string> log;

  // Layout operations the tests lay crosstabs out with.
  using CLabelManager::DrillLabels;
  using CLabelManager::InsertLevelAt;

  // Label manager.
  bool SetBreakWarning() override { return break_answer; }

  // Worksheet operations.
  std::int16_t SetSheet(ole::Dispatch*) override;
  std::int16_t ClearSheet() override;
  bool Validate() override { return valid; }
  bool GetXStart(std::int32_t& row, std::int32_t& column) override;
  bool GetYStart(std::int32_t& row, std::int32_t& column) override;
  void DisplayQueryContext(ZVDSCube* cube) override;
  bool ScreenUpdating(bool on) override;
  bool IsProtected() override { return is_protected; }
  bool ProtectSheet(bool protect, bool& was_protected) override;
  std::int32_t GetMaxColsInWkSheet() override { return max_columns; }
  std::int32_t GetMaxRowsInWkSheet() override { return max_rows; }
  std::int32_t GetMaxCharsInFormula() override { return max_chars_in_formula; }
  void WriteOutLabel(bool last_level, std::int32_t column, std::int32_t row, std::int32_t last_row,
                     std::int32_t last_column, std::int32_t block_column, std::int32_t block_row,
                     const std::string& cube_title, CLabelNode* label, ZVDSCube* cube,
                     ole::SafeArray& labels, bool localise) override;
  void AutoSizeCols(std::int32_t first, std::int32_t last) override;
  void WriteOutLabelSafeArray(std::int32_t block_row, std::int32_t block_column,
                              std::int32_t first_row, std::int32_t first_column,
                              std::int32_t end_row, std::int32_t end_column,
                              const ole::SafeArray& labels, bool column_axis) override;
  void SetManualRecalc() override { recalc = kManual; }
  std::int32_t GetRecalcState() override { return recalc; }
  void SetRecalcState(std::int32_t state) override;
  void SetStatusBar(const char* text) override;
  void WriteOutData(const std::vector<ZVDS_RESULT>& results) override;
  void WriteOutZVQ(const std::vector<CResult>& values, const std::vector<std::string>& formulas,
                   const CellRect* range, bool localise) override;
  void GetQueryRange(bool visible, std::int32_t& first_row, std::int32_t& first_column,
                     std::int32_t& end_row, std::int32_t& end_column) override;
  void GetLabelRange(bool visible, std::int32_t& first_row, std::int32_t& first_column,
                     std::int32_t& end_row, std::int32_t& end_column) override {
    GetQueryRange(visible, first_row, first_column, end_row, end_column);
  }
  void ApplyXLabelFormats(std::int32_t block_row, std::int32_t block_column, std::int32_t first_row,
                          std::int32_t first_column, std::int32_t end_row, std::int32_t end_column,
                          const std::vector<std::string>& formats) override;
  void ApplyYLabelFormats(std::int32_t block_row, std::int32_t block_column, std::int32_t first_row,
                          std::int32_t first_column, std::int32_t end_row, std::int32_t end_column,
                          const std::vector<std::string>& formats) override;
  void ApplyIndent(std::int32_t index, const std::string& format) override;
  void ClearYLabelFormats() override;
  void SetGridlines() override { gridlines = !GetFormatBorders(); }
  std::int32_t MessageBoxA(const std::string& text, std::uint32_t style) override;
  std::string FormatForXl(const std::string& format) override { return format; }

  // The rank dialog: answers rank_answer after applying rank_settings to the definition, and
  // chooses rank_choice (by default the label of the cell's own axis). Each call is recorded.
  struct RankDialogCall {
    std::int32_t column_label;
    std::int32_t row_label;
    std::int16_t axis;
    bool column_subsets;
    bool row_subsets;
  };
  CRankDefinition::RANK_STATUS ShowRankDialog(CRankDefinition* definition, std::int32_t& chosen,
                                              std::int32_t column_label, std::int32_t row_label,
                                              std::int16_t axis, bool suppress_rows,
                                              bool suppress_columns, bool column_subsets,
                                              bool row_subsets, win::HWND parent) override;
  CRankDefinition::RANK_STATUS rank_answer = CRankDefinition::kRankAccepted;
  std::function<void(CRankDefinition&)> rank_settings;
  std::int32_t rank_choice = 0;
  std::vector<RankDialogCall> rank_dialogs;

private:
  static std::uint64_t Key(std::int32_t row, std::int32_t column) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(row)) << 32) |
           static_cast<std::uint32_t>(column);
  }
  GridCell& At(std::int32_t row, std::int32_t column);
  // Formats the data cells of one leaf: a column (`column_leaf`) or a row of the data block.
  void FormatDataLeaf(bool column_leaf, std::int32_t leaf, const std::string& format);

  std::unordered_map<std::uint64_t, GridCell> cells_;
  // The extent written since the last clearing.
  std::int32_t written_rows_ = 0;
  std::int32_t written_columns_ = 0;

public:
  // Editing: whether the sheet was marked changed, and the rank labels the tests put on an axis.
  void SetSheetDirty(bool changed) override { dirty = changed; }
  bool dirty = false;
  using CLabelManager::InsertRankLabelAt;
  using CLabelManager::InsertSetAt;
  using CLabelManager::InsertSetAtLevel;

  // Subsets: the subset dialog runs `subset_edit` on the definition and answers `subset_answer`;
  // what the sheet announces and warns about is recorded.
  CSetDefinition::SET_STATUS EditSubsetDialog(win::HWND, ZVDSCube*,
                                              CSetDefinition* definition) override {
    ++subset_dialogs;
    if (subset_edit) subset_edit(*definition);
    return subset_answer;
  }
  OPTIONS DeleteBreakAbortSubsets() override { return delete_answer; }
  void DisplayFindWarning() override { ++find_warnings; }
  void OnAddSet(CSetDefinition* definition) override { added.push_back(definition); }
  void OnRefreshSet(CSetDefinition* definition) override { refreshed.push_back(definition); }
  std::function<void(CSetDefinition&)> subset_edit;
  CSetDefinition::SET_STATUS subset_answer = CSetDefinition::SET_ACCEPTED;
  OPTIONS delete_answer = ABORT_EDIT;
  int subset_dialogs = 0;
  int find_warnings = 0;
  std::vector<CSetDefinition*> added;
  std::vector<CSetDefinition*> refreshed;
};

}  // namespace nodes_test
