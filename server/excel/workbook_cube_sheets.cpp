// The workbook cube's worksheets: one worksheet writer of the cube's Excel version per attached
// worksheet, found again by the worksheet it writes into.
#include "nodes/sheet/sheet_manager.h"
#include "server/excel/workbook_cube.h"

#include "excel/wrappers.h"
#include "server/excel/excel_sheets.h"
#include "server/excel/server_sheet.h"
#include "win/exception.h"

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

std::int32_t CWorkbookCube::AddSheet(ole::Dispatch* worksheet, bool update,
                                     const std::optional<CellRect>& former) {
  std::unique_ptr<CServerSheet> writer = NewWriter(excel_version_, this);
  if (!writer) return kNoWriterForVersion;
  // The first write clears what the worksheet's former crosstab covered, as an update clears a
  // crosstab that shrank: cells of a wider one would stay beside the new one.
  if (former) writer->SetPendingClear(former->bottom, former->right);
  // Attached before it joins the list, so a failed writer never stands in the cube's list. The
  // workbook is let go only when no other sheet of the cube still writes into it, and not for a
  // crosstab that could not be laid out on a worksheet the writer took: the workbook is sound,
  // and its query formulas still find the cube.
  if (writer->Attach(worksheet, this, update) != 0) {
    if (GetNumSheets() == 0 && !writer->GetWorksheetDispatch()) {
      workbook_.Reset();
      recognised_workbook_.Reset();
    }
    return -1;
  }
  CSheetManager* sheet = writer.get();
  ZVDSCube::AddSheet(std::move(writer));
  // The worksheet's report is the cube's own from now on: a former one of the cube goes.
  std::erase_if(kept_reports_, [&](const KeptReport& kept) {
    return static_cast<CServerSheet*>(sheet)->IsWorksheet(kept.worksheet.Get());
  });
  LetGoOf(worksheet, sheet);
  GetSheetHandle(sheet);
  for (std::int32_t i = 0; GetSheetAtIndex(i); ++i)
    if (GetSheetAtIndex(i) == sheet) return i;
  return -1;
}

CSheetManager* CWorkbookCube::FindSheet(ole::Dispatch* worksheet) {
  PurgeSheets();
  for (std::int32_t i = 0; CSheetManager* sheet = GetSheetAtIndex(i); ++i) {
    if (static_cast<CServerSheet*>(sheet)->IsWorksheet(worksheet)) return sheet;
  }
  return nullptr;
}

void CWorkbookCube::RemoveSheet(ole::Dispatch* worksheet) {
  if (CSheetManager* sheet = FindSheet(worksheet)) {
    try {
      sheet->ClearSheet();
    } catch (const win::PlatformException&) {
      // The worksheet is let go in any case; its cells are the next report's to write.
    }
  }
  LetGoOf(worksheet, nullptr);
}

void CWorkbookCube::LetGoOf(ole::Dispatch* worksheet, const CSheetManager* keep) {
  // A sheet that writes into no worksheet is deleted by the purge, as one whose worksheet is gone.
  for (std::int32_t i = 0; CSheetManager* sheet = GetSheetAtIndex(i); ++i) {
    if (sheet != keep && static_cast<CServerSheet*>(sheet)->IsWorksheet(worksheet))
      sheet->SetSheet(nullptr);
  }
  PurgeSheets();
  std::erase_if(kept_reports_,
                [&](const KeptReport& kept) { return kept.worksheet.Get() == worksheet; });
}

void CWorkbookCube::KeepReport(ole::Dispatch* worksheet, std::string xml) {
  std::erase_if(kept_reports_,
                [&](const KeptReport& kept) { return kept.worksheet.Get() == worksheet; });
  kept_reports_.push_back({ole::DispatchPtr(worksheet), {}, std::move(xml)});
}

std::vector<CWorkbookCube::KeptReport> CWorkbookCube::GetKeptReports() {
  const auto version = static_cast<excel::Version>(excel_version_);
  std::erase_if(kept_reports_, [&](KeptReport& kept) {
    try {
      excel::XlWorksheet worksheet(kept.worksheet, version);
      worksheet.Index();  // answers only while the worksheet is in a workbook
      kept.title = worksheet.Name();
      return false;
    } catch (const win::PlatformException&) {
      return true;  // the worksheet was deleted, and its report with it
    }
  });
  return kept_reports_;
}

ole::Dispatch* CWorkbookCube::GetSheetDispatch(std::int32_t index) {
  CSheetManager* sheet = GetSheetAtIndex(index);
  return sheet ? static_cast<CServerSheet*>(sheet)->GetWorksheetDispatch() : nullptr;
}
