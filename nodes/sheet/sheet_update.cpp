// The update cycle: turns the sheet's two axes and filter context into a written crosstab.
//
// The worksheet is unprotected, put on manual recalculation and screen updating switched off
// while the crosstab is retrieved and written; whatever ends the cycle, those states and the
// status bar are given back as they were found. Nothing is written until the whole data block
// has been retrieved, so a failed retrieval leaves the previous crosstab in place.
//
// Subsets are rebuilt first, those bound to the cube anew and those that changed. Ranks run
// around the retrieval: each axis's leaves are ranked (or, while suppressed leaves are not yet
// known, only sorted) before it, and the ranking that waited runs after it; the rank cells of the
// data block then get their ordinals. While a layout is kept (KeepLayout), neither subsets nor
// ranks are made again: the update draws the crosstab as it stands, only the part asked for. A
// sheet that lays out its whole updates (LaysOutWholeUpdates) has the layout made once the ranks
// are run, when no suppression waits for the retrieval, and drawn from at once.
#include <new>

#include "nodes/cube/node_status.h"
#include "nodes/cube/nodes_module.h"
#include "nodes/cube/zvds_cube.h"
#include "nodes/sheet/sheet_manager.h"
#include "win/exception.h"
#include "win/interrupt.h"
#include "win/modal.h"
#include "win/module_state.h"
#include "win/wait_cursor.h"
#include "win/work_meter.h"

namespace {

// Holds the worksheet for one update: takes off its protection, recalculation and screen
// updating, and puts them back (with the status bar) when the update ends, however it ends.
class WorksheetHold {
public:
  explicit WorksheetHold(CSheetManager& sheet) : sheet_(sheet) {}
  WorksheetHold(const WorksheetHold&) = delete;
  WorksheetHold& operator=(const WorksheetHold&) = delete;
  ~WorksheetHold() {
    if (!held_) return;
    // Giving back after a failure must not raise again; what cannot be restored stays.
    try {
      Release();
    } catch (const win::PlatformException&) {
    }
  }

  // False, and nothing held, when the worksheet cannot be unprotected.
  bool Take() {
    if (!sheet_.ProtectSheet(false, was_protected_)) return false;
    held_ = true;
    recalc_ = sheet_.GetRecalcState();
    sheet_.SetManualRecalc();
    screen_ = sheet_.ScreenUpdating(false);
    return true;
  }

  void Release() {
    held_ = false;
    sheet_.SetStatusBar(nullptr);
    sheet_.ScreenUpdating(screen_);
    sheet_.SetRecalcState(recalc_);
    bool unused = false;
    if (was_protected_) sheet_.ProtectSheet(true, unused);
  }

private:
  CSheetManager& sheet_;
  bool held_ = false;
  bool was_protected_ = false;
  bool screen_ = true;
  std::int32_t recalc_ = 0;
};

}  // namespace

std::int16_t CSheetManager::UpDate(ZVDSCube* cube, const CellRect* range, bool localise) {
  win::ModuleStateSwitch module(kNodesModule);
  const bool queries = GetQueriesProperty();
  std::int16_t status = kStatusFailure;
  bool raised = false;
  try {
    status = WriteCrosstab(cube, range, localise);
  } catch (const win::PlatformException&) {
    raised = true;
  } catch (const std::bad_alloc&) {
    raised = true;
  }
  SetQueriesProperty(queries);
  if (raised) {
    MessageBoxA(NodesString(IDS_UPDATE_FAILED), win::MB_ICONERROR);
    return kStatusFailure;
  }
  UpdateUnDo();
  return status;
}

std::int16_t CSheetManager::WriteCrosstab(ZVDSCube* cube, const CellRect* range, bool localise) {
  if (!cube || !cube->IsOpen()) return kStatusFailure;
  WorksheetHold hold(*this);
  if (!hold.Take()) return kStatusFailure;
  // A kept layout is the crosstab as it stands: its subsets and ranks are as they were made.
  if (!laid_out_) UpdateSets(cube);
  SetStatusBar("Compiling data");
  std::vector<CResult> values;
  std::vector<std::string> formulas;
  std::int16_t status = laid_out_ ? DoQueries(cube, values, formulas, localise, range)
                                  : RankAndRetrieve(cube, values, formulas, localise, range);
  if (status == kStatusOk) status = InsertRankOrdinals2(values, range);
  if (status == kStatusOk) status = SetUpRankZVQs(formulas, range);
  // Ctrl-C before anything is written: the worksheet keeps the crosstab it had, as when updates
  // are not automatic, and the next update writes the layout. This is the last look: once the
  // worksheet is cleared the write goes to its end, since numbers without their labels (or the
  // labels of one axis alone) are no crosstab to keep or save.
  if (win::InterruptRequested()) return kStatusInterrupted;
  if (status != kStatusOk) {
    // The data server's refusals have been shown by the cube; a failure of the engine's own is
    // shown here.
    if (status == kStatusFailure) MessageBoxA(NodesString(IDS_UPDATE_FAILED), win::MB_ICONERROR);
    return status;
  }
  CLabelRoot* columns = GetRootNode(kColumnAxis);
  CLabelRoot* rows = GetRootNode(kRowAxis);
  if (!range) ClearSheet();
  if (columns->GetNumLevels() > 0 && rows->GetNumLevels() > 0)
    WriteOutZVQ(values, formulas, range, localise);
  WriteLabels(cube, range, localise);
  updated_ = true;
  hold.Release();
  if (!range) AutoSizeCols(0, GetCrosstabCols());
  DisplayQueryContext(cube);
  return kStatusOk;
}

std::int16_t CSheetManager::RankAndRetrieve(ZVDSCube* cube, std::vector<CResult>& values,
                                            std::vector<std::string>& formulas, bool localise,
                                            const CellRect* range) {
  // Only an update that changes no value ranks with the cells the update before it asked.
  if (!values_unchanged_) kept_rank_cells_.Clear();
  CLabelRoot* columns = GetRootNode(kColumnAxis);
  CLabelRoot* rows = GetRootNode(kRowAxis);
  const bool columns_governed = UpdateGoverningRankNode(columns);
  if (columns_governed) ResetInRankFlags(rows);
  const bool rows_governed = UpdateGoverningRankNode(rows);
  if (rows_governed) ResetInRankFlags(columns);
  // Each axis is ranked with its own suppression. With it, the ranking waits for the retrieval,
  // which marks the suppressed leaves; only the sorting comes before.
  const bool rows_ranked = DoRank(cube, rows, false, GetSuppressRows());
  if (!rows_ranked && !columns_governed) ResetInRankFlags(rows);
  const bool columns_ranked = DoRank(cube, columns, false, GetSuppressColumns());
  if (!columns_ranked && !rows_governed) ResetInRankFlags(columns);
  if (!range && LaysOutWholeUpdates() && !GetSuppressRows() && !GetSuppressColumns())
    KeepLayout();
  const std::int16_t status = DoQueries(cube, values, formulas, localise, range);
  if (!rows_ranked) DoRank(cube, rows, true, GetSuppressRows());
  if (!columns_ranked) DoRank(cube, columns, true, GetSuppressColumns());
  if (status != kStatusOk || (rows_ranked && columns_ranked)) return status;
  // The late ranking may have taken leaves out of rank or reordered them: the data block is
  // retrieved again for the leaves that are now shown.
  values.clear();
  formulas.clear();
  return DoQueries(cube, values, formulas, localise, range);
}

std::int16_t CSheetManager::DoQueries(ZVDSCube* cube, std::vector<CResult>& values,
                                      std::vector<std::string>& formulas, bool localise,
                                      const CellRect* range) {
  win::WaitCursor wait;
  // After Ctrl-C the data block is not asked for: the update writes nothing.
  if (win::InterruptRequested()) return kStatusInterrupted;
  const std::uint64_t columns = AxisLeafCount(kColumnAxis, false);
  const std::uint64_t rows = AxisLeafCount(kRowAxis, false);
  if (columns == 0 || rows == 0) return kStatusOk;
  // What the update asks, for whoever bounds the commands that asked for it: every cell of the
  // axes, suppressed ones included (suppression weighs them all), and every leaf.
  win::CountWork(rows * columns + rows + columns);
  // A kept layout's leaves are those shown: its block is asked for as it is. A context that
  // names a category the cube no longer has asks for nothing, so nothing is suppressed.
  if (RetrievalSuppresses())
    return QueryZVDS_WithSuppression(cube, values, formulas, range, localise);
  if (!laid_out_ && (GetSuppressRows() || GetSuppressColumns())) {
    if (const std::int16_t status = ClearSuppressionMarks()) return status;
  }
  return QueryZVDS_NoSuppression(cube, values, formulas, range, localise);
}

bool CSheetManager::RetrievalSuppresses() const {
  return !laid_out_ && (GetSuppressRows() || GetSuppressColumns()) &&
         !context_.NamesMissingCategory();
}

std::int16_t CSheetManager::ClearSuppressionMarks() {
  // The marks of the last suppressed retrieval (or of a saved report) would leave leaves out of
  // the labels and the rank ordinals that the block has cells for.
  for (const bool column_axis : {true, false}) {
    AxisLeaves found;
    if (CollectAxisLeaves(column_axis, found, false) != kStatusOk) return kStatusFailure;
    for (BaseTypeNode* leaf : found.leaves) static_cast<CLabelNode*>(leaf)->Suppress(false);
  }
  return kStatusOk;
}
