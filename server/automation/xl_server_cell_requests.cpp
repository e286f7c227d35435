// Cell commands on a report's crosstab: converting the selected cells to query formulas and
// explaining a data cell. Both open a closed cube after the user agrees to connect it.
#include "excel/wrappers.h"
#include "nodes/sheet/sheet_manager.h"
#include "server/automation/xl_server.h"
#include "server/automation/xl_server_dialogs.h"
#include "server/excel/workbook_cube.h"
#include "win/exception.h"
#include "win/modal.h"

using namespace ole;

namespace {

// The selection's areas as R1C1 text, "R1C1:R2C2,R4C1"; empty when the spreadsheet has none.
std::string SelectionAddress(const DispatchPtr& worksheet, std::int32_t excel_version) {
  const auto version = static_cast<excel::Version>(excel_version);
  excel::XlApplication application(excel::XlWorksheet(worksheet, version).Application(), version);
  return application.Selection().Address(true);
}

}  // namespace

std::int32_t XLServer::ConnectCube(CubeRef& cube, const DispatchPtr& workbook) {
  if (cube->IsOpen()) return 0;
  if (ConfirmConnect(cube.get()) != win::IDOK) return win::IDCANCEL;
  std::string current;
  cube = Hold(OpenForRefresh(cube->GetTitle(), workbook, current));
  return cube ? 0 : 3;
}

std::int32_t XLServer::ConvertToQuery(const DispatchPtr& worksheet) {
  switch (excel_version_) {
    case 7: return ConvertToQueryExcel7(worksheet);
    case 8: return ConvertToQueryExcel8(worksheet);
    case 9: return ConvertToQueryExcel9(worksheet);
    default: return 0;
  }
}

std::int32_t XLServer::ConvertToQueryExcel7(const DispatchPtr& worksheet) {
  return ConvertSelection(worksheet, false);
}

std::int32_t XLServer::ConvertToQueryExcel8(const DispatchPtr& worksheet) {
  return ConvertSelection(worksheet, true);
}

std::int32_t XLServer::ConvertToQueryExcel9(const DispatchPtr& worksheet) {
  return ConvertSelection(worksheet, true);
}

std::int32_t XLServer::ConvertSelection(const DispatchPtr& worksheet, bool show_filter) {
  const DispatchPtr self(this);
  const DispatchPtr workbook = GetSheetWorkbook(worksheet.Get());
  CubeRef cube = Hold(FindCubeBySheet(worksheet.Get(), workbook.Get()));
  if (!cube || !cube->FindSheet(worksheet.Get())) return 3;
  const bool was_open = cube->IsOpen();
  if (ConnectCube(cube, workbook) != 0) return 3;
  if (!was_open && show_filter) SetActiveWorksheet(worksheet);
  // The prompt may have let a nested request purge the sheet: look it up again.
  CSheetManager* sheet = cube->FindSheet(worksheet.Get());
  if (!sheet) return 3;
  // The update writes query formulas while the queries property is set; the sheet keeps its own.
  const bool queries = sheet->GetQueriesProperty();
  sheet->SetQueriesProperty(true);
  try {
    std::vector<CellRect> areas;
    sheet->ParseR1C1MultiRangeString(SelectionAddress(worksheet, excel_version_), areas);
    for (const CellRect& area : areas) {
      if (const auto clipped = sheet->ClipToCrossTabRect(area))
        sheet->UpDate(cube.get(), &*clipped, false);
    }
  } catch (const win::PlatformException&) {
    // The areas not reached stay as they are.
  }
  sheet->SetQueriesProperty(queries);
  SetDirty(*cube);
  return 0;
}

std::int32_t XLServer::ExplainDataOnly(const DispatchPtr& worksheet, std::int32_t column,
                                       std::int32_t row) {
  const DispatchPtr self(this);
  CubeRef cube;
  for (const CubeRef& each : cubes_) {
    if (each->FindSheet(worksheet.Get())) {
      cube = each;
      break;
    }
  }
  if (!cube) return 3;
  if (!cube->IsOpen()) {
    // Declining to connect is an answer, not a failure.
    if (ConnectCube(cube, GetSheetWorkbook(worksheet.Get())) != 0) return cube ? 0 : 3;
    SetActiveWorksheet(worksheet);
  }
  CSheetManager* sheet = cube->FindSheet(worksheet.Get());
  if (!sheet) return 3;
  std::string context, cell, currency;
  const std::int32_t status =
      sheet->ExplainDataOnly(column, row, cube.get(), context, cell, currency);
  if (status != 0) return status;
  std::string filter;
  if (cube->IsOpen()) cube->DecodeQuery(context, filter);
  RunExplainDialog(filter, cell, currency, cube.get());
  return 0;
}
