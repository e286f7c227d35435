// The writer's operations that are not about cell contents: binding the worksheet, its place in
// the workbook, clearing, protection, recalculation, screen updating, the status bar, gridlines,
// column widths and the filter note.
#include "server/excel/excel_sheet.h"

#include <algorithm>

#include "common/cell_range.h"
#include "excel/dispids.h"
#include "nodes/cube/zvds_cube.h"
#include "server/automation/server_module.h"
#include "win/exception.h"
#include "win/modal.h"
#include "win/module_state.h"
#include "win/work_meter.h"

namespace {

// Columns right of this one are never fitted.
constexpr std::int32_t kLastFittedColumn = 246;
// Each line of the filter note is cut to this length.
constexpr std::size_t kNoteLineLength = 256;
// Between the items of a decoded context.
constexpr std::string_view kItemSeparator = " . ";

excel::XlWorksheet NoWorksheet(excel::Version version) { return {ole::DispatchPtr(), version}; }

}  // namespace

CExcelSheet::CExcelSheet(ZVDSCube* cube, const WriterVersion& version)
    : CServerSheet(cube, {excel::kMaxColumns, excel::MaxRows(version.version)}),
      version_(version),
      worksheet_(NoWorksheet(version.version)) {}

CExcelSheet::~CExcelSheet() = default;

std::string CExcelSheet::CellName(std::int32_t column, std::int32_t row) {
  std::string letters;
  FormatNumAsAlpha(column, letters);
  return letters + std::to_string(row);
}

excel::XlApplication CExcelSheet::Application() {
  return {worksheet_.Application(), version_.version};
}

excel::XlRange CExcelSheet::Range(const CellRect& cells) {
  return worksheet_.Range(CellName(cells.left, cells.top), CellName(cells.right, cells.bottom));
}

std::int16_t CExcelSheet::UpDate(ZVDSCube* cube, const CellRect* range, bool localise) {
  const std::uint64_t counted = win::WorkCounted();
  const std::int16_t status = CServerSheet::UpDate(cube, range, localise);
  // What an update of a part wrote (or began to) goes with the next clearing too.
  if (range) ClaimWrittenPart(*range);
  if (status != 0 || range) return status;
  // What a whole update asked is what rebuilding the report asks when its workbook opens again.
  win::NoteReportWork(worksheet_.GetDispatch(), win::WorkCounted() - counted);
  const std::int32_t rows = GetCrosstabRows(), columns = GetCrosstabCols();
  // What fits was written: the box informs.
  if (rows > MaxRows() || columns > MaxColumns())
    WarnTooMuchData(rows, columns, win::MB_OK | win::MB_ICONINFORMATION);
  return status;
}

std::int16_t CExcelSheet::SetSheet(ole::Dispatch* worksheet) {
  win::ModuleStateSwitch module(kServerModule);
  worksheet_.AttachDispatch(ole::DispatchPtr(worksheet));
  return 0;
}

bool CExcelSheet::IsWorksheet(ole::Dispatch* worksheet) {
  ole::Dispatch* held = worksheet_.GetDispatch();
  if (worksheet == held) return true;
  if (!version_.same_names_same_sheet || !worksheet || !held) return false;
  win::ModuleStateSwitch module(kServerModule);
  try {
    excel::XlWorksheet other(ole::DispatchPtr(worksheet), version_.version);
    excel::XlWorkbook held_book(worksheet_.Parent(), version_.version);
    excel::XlWorkbook other_book(other.Parent(), version_.version);
    return held_book.Name() == other_book.Name() && worksheet_.Name() == other.Name();
  } catch (const win::PlatformException&) {
    return false;  // a worksheet gone is no worksheet of ours
  }
}

bool CExcelSheet::Validate() {
  if (!worksheet_.GetDispatch()) return false;
  win::ModuleStateSwitch module(kServerModule);
  try {
    worksheet_.Index();
    return true;
  } catch (const win::PlatformException&) {
    worksheet_.ReleaseDispatch();
    return false;
  }
}

ole::Dispatch* CExcelSheet::GetSheetParent() {
  win::ModuleStateSwitch module(kServerModule);
  // The workbook stays alive with its worksheet; the caller takes a reference of its own.
  return worksheet_.Parent().Get();
}

std::string CExcelSheet::GetTitle() {
  if (!worksheet_.GetDispatch()) return {};
  win::ModuleStateSwitch module(kServerModule);
  return worksheet_.Name();
}

bool CExcelSheet::GetXStart(std::int32_t& row, std::int32_t& column) {
  row = 1;
  column = GetRootNode(kRowAxis)->GetNumLevels() + 1;
  return true;
}

bool CExcelSheet::GetYStart(std::int32_t& row, std::int32_t& column) {
  row = GetRootNode(kColumnAxis)->GetNumLevels() + 1;
  column = 1;
  return true;
}

void CExcelSheet::GetQueryRange(bool visible, std::int32_t& first_row, std::int32_t& first_column,
                                std::int32_t& end_row, std::int32_t& end_column) {
  first_row = first_column = 0;
  end_row = AxisLeafCount(kRowAxis, visible && GetSuppressRows());
  end_column = AxisLeafCount(kColumnAxis, visible && GetSuppressColumns());
}

void CExcelSheet::GetLabelRange(bool visible, std::int32_t& first_row, std::int32_t& first_column,
                                std::int32_t& end_row, std::int32_t& end_column) {
  GetQueryRange(visible, first_row, first_column, end_row, end_column);
}

bool CExcelSheet::ScreenUpdating(bool on) {
  win::ModuleStateSwitch module(kServerModule);
  excel::XlApplication app = Application();
  const bool previous = app.ScreenUpdating();
  app.SetScreenUpdating(on);
  if (on && version_.screen_on_clears_status) app.SetStatusBar(ole::Variant::Bool(false));
  return previous;
}

bool CExcelSheet::IsProtected() {
  win::ModuleStateSwitch module(kServerModule);
  return worksheet_.ProtectContents();
}

bool CExcelSheet::ProtectSheet(bool protect, bool& was_protected) {
  win::ModuleStateSwitch module(kServerModule);
  was_protected = worksheet_.ProtectContents();
  try {
    if (protect) {
      worksheet_.Protect("");
    } else {
      worksheet_.Unprotect("");
    }
    return true;
  } catch (const win::PlatformException&) {
    win::AfxMessageBox(ServerString(IDS_WORKSHEET_PROTECTED), win::MB_ICONHAND);
    return false;
  }
}

void CExcelSheet::SetManualRecalc() {
  win::ModuleStateSwitch module(kServerModule);
  Application().SetCalculation(excel::xlCalculationManual);
}

std::int32_t CExcelSheet::GetRecalcState() {
  win::ModuleStateSwitch module(kServerModule);
  return Application().Calculation();
}

void CExcelSheet::SetRecalcState(std::int32_t state) {
  if (state != excel::xlCalculationSemiautomatic && state != excel::xlCalculationManual &&
      state != excel::xlCalculationAutomatic)
    return;
  win::ModuleStateSwitch module(kServerModule);
  Application().SetCalculation(state);
}

void CExcelSheet::SetStatusBar(const char* text) {
  win::ModuleStateSwitch module(kServerModule);
  Application().SetStatusBar(text ? ole::Variant(text) : ole::Variant::Bool(false));
}

std::int16_t CExcelSheet::ClearSheet() {
  win::ModuleStateSwitch module(kServerModule);
  // What the crosstab wrote and no more: a total or a note the user typed beside it stays.
  std::int32_t rows = 0, columns = 0;
  if (!TakePendingClear(rows, columns)) GetWrittenArea(rows, columns);
  bool was_protected = false;
  if (ProtectSheet(false, was_protected)) {
    if (rows > 0 && columns > 0) Range({1, 1, columns, rows}).Clear();
    ClaimCrosstabArea();
  }
  bool unused = false;
  ProtectSheet(was_protected, unused);
  return 0;
}

template <class Change>
void CExcelSheet::Unprotected(Change change) {
  const bool was_protected = worksheet_.ProtectContents();
  try {
    if (was_protected) worksheet_.Unprotect("");
  } catch (const win::PlatformException&) {
    return;  // protected with a password: left as it is
  }
  if (worksheet_.ProtectContents()) return;
  try {
    change();
  } catch (const win::PlatformException&) {
    if (was_protected) worksheet_.Protect("");
    throw;
  }
  if (was_protected) worksheet_.Protect("");
}

void CExcelSheet::AutoSizeCols(std::int32_t first, std::int32_t last) {
  // Column A stands in for a first column before it; nothing right of the last fitted column,
  // and nothing at all when the first column lies past it or past the last.
  first = std::max(first, 1);
  last = std::min(last, kLastFittedColumn);
  if (first > last) return;
  win::ModuleStateSwitch module(kServerModule);
  // The engine fits the columns after it protected the worksheet again.
  Unprotected([&] {
    excel::XlRange cells = Range({first, 1, last, 1});
    if (!Missing(cells)) cells.EntireColumn().AutoFit();
  });
}

void CExcelSheet::SetGridlines() {
  win::ModuleStateSwitch module(kServerModule);
  excel::XlApplication app = Application();
  const bool screen = app.ScreenUpdating();
  app.SetScreenUpdating(false);
  excel::XlWorksheet active = app.ActiveSheet();
  worksheet_.Activate();
  try {
    excel::XlObject window(app.ActiveWindow(), version_.version);
    window.SetProperty(excel::dispid::kDisplayGridlines, ole::Variant::Bool(!GetFormatBorders()));
  } catch (const win::PlatformException&) {
  }
  if (!active.IsNull()) active.Activate();
  app.SetScreenUpdating(screen);
}

std::string CExcelSheet::ContextLines(std::string_view decoded) {
  std::string lines;
  // An item's own points ("U.S.", "2.5") are not separators.
  for (std::size_t start = 0; start < decoded.size();) {
    const std::size_t end = std::min(decoded.find(kItemSeparator, start), decoded.size());
    lines += ("\n" + std::string(decoded.substr(start, end - start))).substr(0, kNoteLineLength);
    start = end == decoded.size() ? end : end + kItemSeparator.size();
  }
  return lines;
}

std::string CExcelSheet::QueryContextText(ZVDSCube* cube) {
  std::string decoded;
  cube->DecodeQuery(GetPointerToQueryContext()->GetEncodedQueryContext(), decoded);
  std::string text = ServerString(IDS_FILTER_INFORMATION) + ContextLines(decoded);
  if (version_.currency_line) {
    const std::string code = GetPointerToQueryContext()->GetMeasureCurrency(cube);
    text += "\n" + cube->GetCurrencyCountry(code) + " \"" + code + "\" (" +
            cube->GetCurrencySymbol(code) + ")\n";
  }
  return text;
}

void CExcelSheet::DisplayQueryContext(ZVDSCube* cube) {
  if (!GetDisplayContext() || !cube) return;
  win::ModuleStateSwitch module(kServerModule);
  Unprotected([&] { Range({1, 1, 1, 1}).SetComment(QueryContextText(cube)); });
}
