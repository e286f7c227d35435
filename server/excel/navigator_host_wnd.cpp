// The navigator host as a sheet: its window and control, rendering the crosstab into the control's
// grid, the undo snapshots and the upkeep of the subset viewer.
#include "server/excel/navigator_host_wnd.h"

#include <algorithm>

#include "common/cell_text.h"
#include "common/locale_text.h"
#include "common/safe_array_setters.h"
#include "dialogs/settings.h"
#include "excel/number_format.h"
#include "nodes/sheet/undo_sheet.h"
#include "ole/safe_array.h"
#include "server/automation/server_module.h"
#include "server/excel/navigator_event_sink.h"
#include "server/excel/sheet_dialogs.h"
#include "server/excel/workbook_cube.h"
#include "server/excel/xl_number_format.h"
#include "ui/window_api.h"
#include "ui/window_table.h"
#include "win/interrupt.h"
#include "win/modal.h"
#include "win/module_state.h"

namespace {

constexpr std::uint32_t kMbIconExclamation = 0x30;
constexpr std::uint32_t kWsThickFrame = 0x00040000;

// A rank ordinal counts places: it shows no decimals whatever the measure's format.
constexpr const char* kOrdinalFormat = "0";

}  // namespace

CNavigatorHostWnd::CNavigatorHostWnd(CWorkbookCube* cube, const Limits& limits)
    : CServerSheet(cube, limits), cube_(cube) {
  // The navigator shows values: it never builds query formulas.
  SetQueriesProperty(false);
  if (CSettings* settings = Settings()) undo_limit_ = settings->GetMaxUndos();
  // The navigator's crosstab is a copy the cube does not own: a cube opened again while it lives
  // (a nested request, or the worksheet its result is placed on) rebinds it too.
  if (cube_) cube_->AddWorkingSheet(this);
}

CNavigatorHostWnd::~CNavigatorHostWnd() {
  if (cube_) cube_->RemoveWorkingSheet(this);
  if (sink_) sink_->Disconnect();
  control_.Release();
}

ole::HRESULT CNavigatorHostWnd::Create(win::HWND parent, int id) {
  // A child of the application's window; without one (the spreadsheet's window is not a window
  // of this process) a hidden window of its own.
  const bool child = ui::IsWindow(parent);
  const std::uint32_t style = child ? ui::WS_CHILD | kWsThickFrame : ui::WS_POPUP;
  if (!CreateEx({0, "#32770", "", style, {}, child ? parent : ui::kNoWindow, id}))
    return ole::E_FAIL;
  sink_ = ole::MakeRef<CNavigatorEventSink>(*this);
  const ole::HRESULT made = control_.Create(m_hWnd, kControlId, ole::DispatchPtr(sink_));
  if (ole::FAILED(made)) {
    sink_->Disconnect();
    DestroyWindow();
    return made;
  }
  control_.Initialise(kControlId, cube_->GetHandle(), GetHandle(), 0);
  return ole::S_OK;
}

std::int32_t CNavigatorHostWnd::DoModal() { return control_.DoModal(); }

// ---------------------------------------------------------------------------------------------
// The crosstab in the grid

bool CNavigatorHostWnd::GetXStart(std::int32_t& row, std::int32_t& column) {
  row = 0;
  column = GetRootNode(kRowAxis)->GetNumLevels();
  return true;
}

bool CNavigatorHostWnd::GetYStart(std::int32_t& row, std::int32_t& column) {
  row = GetRootNode(kColumnAxis)->GetNumLevels();
  column = 0;
  return true;
}

std::optional<CellRect> CNavigatorHostWnd::GetVisibleRect() {
  const std::int32_t rows = control_.ViewportRows();
  const std::int32_t columns = control_.ViewportCols();
  if (rows <= 0 || columns <= 0) return std::nullopt;
  const std::int32_t top = control_.TopRow();
  const std::int32_t left = control_.LeftCol();
  return ClipToCrossTabRect({left, top, left + columns - 1, top + rows - 1});
}

void CNavigatorHostWnd::VisibleDataBlock(std::int32_t& first_row, std::int32_t& first_column,
                                         std::int32_t& end_row, std::int32_t& end_column) {
  first_row = first_column = end_row = end_column = 0;
  const std::optional<CellRect> visible = GetVisibleRect();
  if (!visible) return;
  std::int32_t data_row = 0, data_column = 0, unused = 0;
  GetYStart(data_row, unused);
  GetXStart(unused, data_column);
  first_row = std::max(0, visible->top - data_row);
  first_column = std::max(0, visible->left - data_column);
  end_row = std::max(0, visible->bottom - data_row + 1);
  end_column = std::max(0, visible->right - data_column + 1);
}

void CNavigatorHostWnd::GetQueryRange(bool visible, std::int32_t& first_row,
                                      std::int32_t& first_column, std::int32_t& end_row,
                                      std::int32_t& end_column) {
  // Suppression needs every value of the data area, not only those on view, until a kept layout
  // knows which leaves it left. A retrieval that suppresses nothing (the filter names a category
  // the cube lost) asks for the cells on view, as they are shown.
  if (!visible && RetrievalSuppresses()) {
    first_row = first_column = 0;
    end_row = AxisLeafCount(kRowAxis, false);
    end_column = AxisLeafCount(kColumnAxis, false);
    return;
  }
  VisibleDataBlock(first_row, first_column, end_row, end_column);
}

void CNavigatorHostWnd::GetLabelRange(bool visible, std::int32_t& first_row,
                                      std::int32_t& first_column, std::int32_t& end_row,
                                      std::int32_t& end_column) {
  if (visible) {
    VisibleDataBlock(first_row, first_column, end_row, end_column);
    return;
  }
  first_row = first_column = 0;
  end_row = AxisLeafCount(kRowAxis, GetSuppressRows());
  end_column = AxisLeafCount(kColumnAxis, GetSuppressColumns());
}

template <class CellText>
void CNavigatorHostWnd::SendCells(const CellRect& cells, CellText cell) {
  const std::int32_t top_row = control_.TopRow();
  const std::int32_t left_column = control_.LeftCol();
  const CellRect shown{std::max(cells.left, left_column), std::max(cells.top, top_row),
                       std::min(cells.right, left_column + control_.ViewportCols() - 1),
                       std::min(cells.bottom, top_row + control_.ViewportRows() - 1)};
  if (shown.left > shown.right || shown.top > shown.bottom) return;
  ole::SafeArray texts(ole::VT_BSTR, {0, static_cast<std::uint32_t>(shown.bottom - shown.top + 1)},
                       {0, static_cast<std::uint32_t>(shown.right - shown.left + 1)});
  for (std::int32_t row = shown.top; row <= shown.bottom; ++row)
    for (std::int32_t column = shown.left; column <= shown.right; ++column)
      texts.Put({row - shown.top, column - shown.left}, ole::Variant(cell(row, column)));
  control_.SetData(shown.top - top_row, shown.left - left_column, std::move(texts));
}

std::int16_t CNavigatorHostWnd::ClearSheet() {
  control_.ClearSheet();
  return 0;
}

void CNavigatorHostWnd::WriteOutLabel(bool, std::int32_t column, std::int32_t row, std::int32_t,
                                      std::int32_t, std::int32_t block_column,
                                      std::int32_t block_row, const std::string&, CLabelNode* label,
                                      ZVDSCube*, ole::SafeArray& labels, bool) {
  if (label->GetType() == BaseTypeNode::kDummy) return;
  SafeArraySetStringElement(row - block_row, column - block_column, label->GetCatLabel(false),
                            labels);
}

void CNavigatorHostWnd::WriteOutLabelSafeArray(std::int32_t block_row, std::int32_t block_column,
                                               std::int32_t first_row, std::int32_t first_column,
                                               std::int32_t end_row, std::int32_t end_column,
                                               const ole::SafeArray& labels, bool) {
  const CellRect cells{block_column + first_column, block_row + first_row,
                       block_column + end_column - 1, block_row + end_row - 1};
  SendCells(cells, [&](std::int32_t row, std::int32_t column) {
    ole::Variant element;
    if (labels.Get({row - block_row, column - block_column}, element) != ole::S_OK ||
        element.Vt() != ole::VT_BSTR)
      return std::string();
    return element.AsBStr().Text();
  });
}

std::string CNavigatorHostWnd::FormatForXl(const std::string& format) {
  return XlNumberFormat(format);
}

std::vector<CNavigatorHostWnd::LeafLook> CNavigatorHostWnd::LeafLooks(int axis, std::int32_t first,
                                                                      std::int32_t end) {
  std::vector<LeafLook> looks(std::max(end - first, 0));
  NodeArray scratch;
  const NodeArray* leaves = ShownLeaves(axis, scratch);
  if (!GetFormatMeasures() || !leaves) return looks;
  const std::string& sheet_format = GetPointerToQueryContext()->GetFormat();
  const bool percent_sheet = sheet_format.find('%') != std::string::npos;
  const std::int32_t shown = std::min(end, static_cast<std::int32_t>(leaves->size()));
  for (std::int32_t index = first; index < shown; ++index) {
    auto* leaf = static_cast<CLabelNode*>((*leaves)[index]);
    LeafLook& look = looks[index - first];
    // As on the worksheet: the sheet's measure format is on every cell already, a percentile
    // leaf's cells take the percentage format unless the measure is a percentage or the leaf
    // ranked, and a leaf's own measure format comes last.
    const std::string format = LeafFormat(cube_, leaf);
    if (!format.empty() && format != sheet_format) look.format = FormatForXl(format);
    look.percentile =
        !percent_sheet && leaf->HasPercentile() && !leaf->IsLeafRanked(nullptr, false);
  }
  return looks;
}

std::string_view CNavigatorHostWnd::DataCellFormat(const LeafLook& row, const LeafLook& column,
                                                   std::string_view measure_format) {
  // The rows' formats are set after the columns'.
  if (!row.format.empty()) return row.format;
  if (!column.format.empty()) return column.format;
  return row.percentile || column.percentile ? kPercentFormat : measure_format;
}

void CNavigatorHostWnd::WriteOutZVQ(const std::vector<CResult>& values,
                                    const std::vector<std::string>&, const CellRect* range, bool) {
  std::int32_t first_row = 0, first_column = 0, end_row = 0, end_column = 0;
  DataRange(range, true, first_row, first_column, end_row, end_column);
  if (first_row >= end_row || first_column >= end_column) return;
  const std::vector<LeafLook> rows = LeafLooks(kRowAxis, first_row, end_row);
  const std::vector<LeafLook> columns = LeafLooks(kColumnAxis, first_column, end_column);
  // The worksheet's measure format, as a worksheet of a version that does not localise it has it.
  std::string measure_format;
  if (GetFormatMeasures()) {
    measure_format = FormatForXl(GetPointerToQueryContext()->GetFormat());
    RemoveCurrencySymbol(measure_format);
  }
  std::int32_t data_row = 0, data_column = 0, unused = 0;
  GetYStart(data_row, unused);
  GetXStart(unused, data_column);
  const std::int32_t width = end_column - first_column;
  const CellRect cells{data_column + first_column, data_row + first_row,
                       data_column + end_column - 1, data_row + end_row - 1};
  SendCells(cells, [&](std::int32_t row, std::int32_t column) {
    const std::int32_t at_row = row - data_row - first_row;
    const std::int32_t at_column = column - data_column - first_column;
    const std::size_t index =
        static_cast<std::size_t>(at_row) * width + static_cast<std::size_t>(at_column);
    if (index >= values.size()) return std::string();
    const CResult& result = values[index];
    if (result.status != CELL_VALUE) return ZVError(result.status);
    if (result.whole_number) return excel::FormatNumber(result.value, kOrdinalFormat);
    return excel::FormatNumber(result.value,
                               DataCellFormat(rows[at_row], columns[at_column], measure_format));
  });
}

void CNavigatorHostWnd::SetSheetDirty(bool dirty) {
  if (m_hWnd != ui::kNoWindow && control_.Exists()) control_.SetDirty(dirty);
}

// ---------------------------------------------------------------------------------------------
// Undo

std::unique_ptr<CUndoSheet> CNavigatorHostWnd::Snapshot() {
  auto snapshot = std::make_unique<CUndoSheet>(cube_);
  snapshot->CSheetManager::operator=(*this);
  return snapshot;
}

void CNavigatorHostWnd::UpdateUnDo() {
  // A step Ctrl-C stopped is taken back whole (Interruptible), so it is no step to undo.
  if (undo_limit_ <= 0 || restoring_ || win::InterruptTaken()) return;
  std::unique_ptr<CUndoSheet> snapshot = Snapshot();
  if (!undo_.empty() && *snapshot == *undo_.back()) return;
  if (static_cast<std::int32_t>(undo_.size()) > undo_limit_) undo_.erase(undo_.begin());
  undo_.push_back(std::move(snapshot));
}

void CNavigatorHostWnd::Interruptible(const std::function<void()>& step) {
  const std::unique_ptr<CUndoSheet> before = Snapshot();
  step();
  if (!win::InterruptTaken()) return;
  CSheetManager::operator=(*before);
  RedrawWhole();
}

void CNavigatorHostWnd::RedrawWhole() {
  // A standing request would stop this drawing too; it is taken again afterwards, so that the
  // step is reported stopped.
  win::ClearInterrupt();
  restoring_ = true;
  Redraw();
  restoring_ = false;
  Resize();
  win::RequestInterrupt();
  win::InterruptRequested();
}

// ---------------------------------------------------------------------------------------------
// The subset viewer and the engine's questions

void CNavigatorHostWnd::OnAddSet(CSetDefinition* subset) {
  if (subset_viewer_id_ == 0) return;
  std::int32_t flags = 0;
  GetSetFlags(cube_, subset, &flags);
  control_.Populate(kControlId, subset_viewer_id_, 0, GetHandle(), {subset->GetHandle()},
                    {subset->GetTitle()}, {flags});
}

void CNavigatorHostWnd::OnRefreshSet(CSetDefinition* subset) {
  std::int32_t flags = 0;
  GetSetFlags(cube_, subset, &flags);
  control_.RefreshNode(kControlId, subset_viewer_id_, subset->GetHandle(), subset->GetUserAlias(),
                       flags);
}

OPTIONS CNavigatorHostWnd::DeleteBreakAbortSubsets() {
  win::ModuleStateSwitch module(kServerModule);
  const win::HWND parent = NavigatorParent();
  if (parent == win::kNoWindow) return ABORT_EDIT;
  return RunDeleteSubsetDialog(Settings(), parent);
}

void CNavigatorHostWnd::DisplayFindWarning() {
  win::ModuleStateSwitch module(kServerModule);
  const win::HWND parent = NavigatorParent();
  if (parent == win::kNoWindow) return;
  win::MessageBox(parent, ServerString(IDS_FIND_SUBSET_IN_USE), "", kMbIconExclamation);
}
