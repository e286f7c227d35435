/*
 * Holds the part of a server-side sheet that does not depend on how its cells are written:
 * starting preferences, attaching to a worksheet, tracking the written area, running dialogs and
 * deciding on drill-through. Writing goes through virtual operations such as SetSheet and UpDate,
 * which a derived sheet supplies. The dialog methods switch to the server's module state first and
 * translate the dialog's answer into the status the engine expects.
 */
#include "server/excel/server_sheet.h"

#include <algorithm>
#include <typeinfo>
#include <vector>

#include "dialogs/settings.h"
#include "nodes/sets/adv_set_definition.h"
#include "nodes/sets/find_set_definition.h"
#include "server/automation/server_module.h"
#include "server/automation/zvxlsrv_app.h"
#include "server/excel/sheet_dialogs.h"
#include "win/modal.h"
#include "win/module_state.h"

namespace {

// The sheet's properties that start from the user's preferences, with their getters.
struct PreferredProperty {
  bool (CSettings::*getter)();
  CSheetManager::PROPERTY bit;
};
// The constructor walks this table, so a further preference needs just a row here.
constexpr PreferredProperty kPreferredProperties[] = {
    {&CSettings::GetAutoLoad, CSheetManager::kAutoUpdate},
    {&CSettings::GetAutoUpdateCategories, CSheetManager::kAutoUpdateCats},
    {&CSettings::GetFormatMeasures, CSheetManager::kFormatMeasures},
    {&CSettings::GetFormatBorders, CSheetManager::kFormatBorders},
    {&CSettings::GetIndentCategories, CSheetManager::kIndent},
    {&CSettings::GetGenerateQueries, CSheetManager::kQueriesProperty},
    {&CSettings::GetBoldDrillCues, CSheetManager::kBoldDrillUp},
    {&CSettings::GetShowFilterOnSheet, CSheetManager::kDisplayContext},
};

}  // namespace

CServerSheet::CServerSheet(ZVDSCube* cube, const Limits& limits)
    : CSheetManager(cube), max_columns_(limits.max_columns), max_rows_(limits.max_rows) {
  CSettings* settings = Settings();
  // Without settings the properties keep the values the base class gave them.
  if (!settings) return;
  for (const PreferredProperty& property : kPreferredProperties)
    SetProperty(property.bit, (settings->*property.getter)());
}

CServerSheet::~CServerSheet() = default;

CSettings* CServerSheet::Settings() { return ServerApp().GetSettings(); }

bool CServerSheet::IsWorksheet(ole::Dispatch*) { return false; }

std::int16_t CServerSheet::Attach(ole::Dispatch* worksheet, ZVDSCube* cube, bool update) {
  // Init comes first, and its failure status is returned before the worksheet is touched. Success
  // is then judged by whether the sheet has a worksheet dispatch, 3 meaning it has none. A null
  // range asks UpDate for no particular part.
  const std::int16_t status = Init(cube, update);
  if (status != 0) return status;
  SetSheet(worksheet);
  if (!GetWorksheetDispatch()) return 3;
  return update ? UpDate(cube, nullptr, false) : 0;
}

void CServerSheet::ClaimCrosstabArea() {
  // The area is replaced here, not widened, and is cut to the sheet's limits: 70000 crosstab rows
  // with a limit of 65536 claim 65536.
  written_rows_ = std::clamp(GetCrosstabRows(), 0, MaxRows());
  written_columns_ = std::clamp(GetCrosstabCols(), 0, MaxColumns());
  if (written_rows_ > 0 && written_columns_ > 0) return;
  // A crosstab without cells still shows its filter note.
  written_rows_ = written_columns_ = GetDisplayContext() ? 1 : 0;
}

void CServerSheet::ClaimWrittenPart(const CellRect& cells) {
  // The area can only grow here, and not past the crosstab on account of these cells: with 10 rows
  // claimed and a crosstab of 20, cells ending at 25 raise the claim to 20, while cells ending at
  // 5 leave it at 10.
  written_rows_ = std::max(written_rows_, std::clamp(cells.bottom, 0, GetCrosstabRows()));
  written_columns_ = std::max(written_columns_, std::clamp(cells.right, 0, GetCrosstabCols()));
}

bool CServerSheet::TakePendingClear(std::int32_t& rows, std::int32_t& columns) {
  if (pending_clear_rows_ <= 0 || pending_clear_columns_ <= 0) return false;
  rows = pending_clear_rows_;
  columns = pending_clear_columns_;
  // Resetting both makes the request one-shot: a second call returns false and leaves the caller's
  // arguments untouched.
  pending_clear_rows_ = pending_clear_columns_ = 0;
  return true;
}

bool CServerSheet::SetBreakWarning() {
  win::ModuleStateSwitch module(kServerModule);
  return RunBreakSubsetDialog(Settings(), win::kNoWindow) == win::IDOK;
}

std::int32_t CServerSheet::MessageBoxA(const std::string& text, std::uint32_t style) {
  win::ModuleStateSwitch module(kServerModule);
  return win::AfxMessageBox(text, style);
}

CRankDefinition::RANK_STATUS CServerSheet::ShowRankDialog(
    CRankDefinition* definition, std::int32_t& chosen, std::int32_t column_label,
    std::int32_t row_label, std::int16_t axis, bool suppress_rows, bool suppress_columns,
    bool column_subsets, bool row_subsets, win::HWND parent) {
  win::ModuleStateSwitch module(kServerModule);
  // The dialog works on a copy, so the caller's choice changes on OK alone. An answer that is
  // neither OK nor Cancel is reported as the dialog not having been shown.
  std::int32_t rank_by = chosen;
  // Each axis is counted with its own suppression setting.
  const std::int32_t answer =
      RunRankOptionsDialog(Settings(), definition, column_label, row_label, axis, suppress_columns,
                           suppress_rows, column_subsets, row_subsets, parent, rank_by);
  if (answer == win::IDCANCEL) return CRankDefinition::kRankCancelled;
  if (answer != win::IDOK) return CRankDefinition::kRankNotShown;
  chosen = rank_by;
  return CRankDefinition::kRankAccepted;
}

CSetDefinition::SET_STATUS CServerSheet::EditSubsetDialog(win::HWND parent, ZVDSCube* cube,
                                                          CSetDefinition* definition) {
  if (!definition) return CSetDefinition::SET_NOTHING_FOUND;
  win::ModuleStateSwitch module(kServerModule);
  // Each kind by its own class: a derived class is not taken for its base.
  const std::type_info& kind = typeid(*definition);
  if (kind == typeid(CAdvSetDefinition)) {
    const std::int32_t answer = RunAdvancedSubsetDialog(
        Settings(), this, cube, static_cast<CAdvSetDefinition*>(definition), parent);
    // Cancelling this dialog gives SET_DIALOG_CANCELLED, whereas cancelling one of the other kinds
    // below gives SET_OK; callers can tell the two apart.
    return answer == win::IDOK ? CSetDefinition::SET_ACCEPTED
                               : CSetDefinition::SET_DIALOG_CANCELLED;
  }
  std::int32_t answer = win::IDCANCEL;
  if (kind == typeid(CFindSetDefinition)) {
    // The dialog is also given the sheet's existing find subsets. Here the cast accepts derived
    // classes, so the type check narrows the list to plain find subsets.
    std::vector<CFindSetDefinition*> finds;
    for (const auto& subset : GetSetDefinitions())
      if (auto* find = dynamic_cast<CFindSetDefinition*>(subset.get());
          find && find->GetType() == CSetDefinition::FIND_SUBSET)
        finds.push_back(find);
    bool options_state = GetOptionsState();
    answer =
        RunFindSubsetDialog(Settings(), this, cube, static_cast<CFindSetDefinition*>(definition),
                            finds, parent, options_state);
    // The options state is stored whatever the answer, so it outlasts a cancelled dialog.
    SetOptionsState(options_state);
  } else if (kind == typeid(CSetDefinition)) {
    answer = RunParentageDialog(Settings(), this, definition, parent);
  } else {
    // A class not named above gets no dialog at all, even when it derives from one that is.
    return CSetDefinition::SET_NOTHING_FOUND;
  }
  return answer == win::IDOK ? CSetDefinition::SET_ACCEPTED : CSetDefinition::SET_OK;
}

bool CServerSheet::IsRankedOrCalculated(CLabelNode* label, ZVDSCube* cube) {
  // A missing label counts as ranked or calculated, so a position without a label refuses
  // drill-through. The test also keeps the calls after it from using a null pointer.
  return !label || label->IsLeafRanked(nullptr, false) || label->IsLeafCalculated(cube);
}

bool CServerSheet::CanDrillThrough(ZVDSCube* cube, std::int32_t column, std::int32_t row) {
  // An axis without leaves has no data to drill to, and the label lookups below are not reached.
  if (GetxNumColumns() == 0 || GetyNumRows() == 0) return false;
  std::int32_t x_row = 0, x_column = 0, y_row = 0, y_column = 0;
  GetXStart(x_row, x_column);
  GetYStart(y_row, y_column);
  switch (GetRegion(column, row)) {
    case kColumnLabels:
      // AxisLabelAt takes the level, then the position along the axis. With column labels starting
      // at row 0, column 2, the cell at row 1, column 5 is level 1, position 3. For row labels the
      // two swap roles: the column gives the level and the row the position.
      return !IsRankedOrCalculated(AxisLabelAt(kColumnAxis, row - x_row, column - x_column), cube);
    case kRowLabels:
      return !IsRankedOrCalculated(AxisLabelAt(kRowAxis, column - y_column, row - y_row), cube);
    case kDataCells: {
      // A data cell belongs to the leaves, the last level of each axis, so level is the number of
      // levels minus 1. One ranked or calculated leaf on either axis is enough to refuse.
      CLabelNode* column_leaf =
          AxisLabelAt(kColumnAxis, GetRootNode(kColumnAxis)->GetNumLevels() - 1, column - x_column);
      CLabelNode* row_leaf =
          AxisLabelAt(kRowAxis, GetRootNode(kRowAxis)->GetNumLevels() - 1, row - y_row);
      return !IsRankedOrCalculated(column_leaf, cube) && !IsRankedOrCalculated(row_leaf, cube);
    }
    default: return true;
  }
}

std::int32_t CServerSheet::WarnTooMuchData(std::int32_t rows, std::int32_t columns,
                                           std::uint32_t style) {
  win::ModuleStateSwitch module(kServerModule);
  // The text receives the requested size before the limits, rows ahead of columns in both pairs;
  // the message resource must keep to that order.
  const std::string text = FormatServerString(
      IDS_TOO_MUCH_DATA, {std::to_string(rows), std::to_string(columns), std::to_string(max_rows_),
                          std::to_string(max_columns_)});
  return win::AfxMessageBox(text, style);
}
