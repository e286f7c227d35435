// The workbook cube's worksheets: one worksheet writer of the cube's Excel version per attached
// worksheet, found again by the worksheet it writes into.
#include "nodes/sheet/sheet_manager.h"
#include "server/excel/workbook_cube.h"

#include "server/excel/excel_sheets.h"
#include "server/excel/server_sheet.h"

namespace {

// A new, unattached writer for the version; null for a version without one.
std::unique_ptr<CServerSheet> NewWriter(std::int32_t version, ZVDSCube* cube) {
  switch (version) {
    case 7: return std::make_unique<CExcel7Sheet>(cube);
    case 8: return std::make_unique<CExcel8Sheet>(cube);
    case 9: return std::make_unique<CExcel9Sheet>(cube);
    default: return nullptr;
  }
}

}  // namespace

std::int32_t CWorkbookCube::AddSheet(ole::Dispatch* worksheet, bool update) {
  std::unique_ptr<CServerSheet> writer = NewWriter(excel_version_, this);
  if (!writer) return kNoWriterForVersion;
  // Attached before it joins the list, so a failed writer never stands in the cube's list. The
  // workbook is let go only when no other sheet of the cube still writes into it.
  if (writer->Attach(worksheet, this, update) != 0) {
    if (GetNumSheets() == 0) {
      workbook_.Reset();
      recognised_workbook_.Reset();
    }
    return -1;
  }
  CSheetManager* sheet = writer.get();
  ZVDSCube::AddSheet(std::move(writer));
  GetSheetHandle(sheet);
  return GetNumSheets() - 1;
}

CSheetManager* CWorkbookCube::FindSheet(ole::Dispatch* worksheet) {
  PurgeSheets();
  for (std::int32_t i = 0; CSheetManager* sheet = GetSheetAtIndex(i); ++i) {
    if (static_cast<CServerSheet*>(sheet)->IsWorksheet(worksheet)) return sheet;
  }
  return nullptr;
}

ole::Dispatch* CWorkbookCube::GetSheetDispatch(std::int32_t index) {
  CSheetManager* sheet = GetSheetAtIndex(index);
  return sheet ? static_cast<CServerSheet*>(sheet)->GetWorksheetDispatch() : nullptr;
}
