// Requests that create and find the workbook cubes, attach worksheets to them, bring a
// worksheet's crosstab up to date, set sheet and cube properties, keep the list of connections and
// run the connection, preference and overwrite dialogs for the add-in.
#include <algorithm>

#include "dialogs/dialogs_module.h"
#include "excel/dispids.h"
#include "excel/wrappers.h"
#include "nodes/sheet/sheet_manager.h"
#include "ole/ole_exception.h"
#include "server/automation/server_module.h"
#include "server/automation/xl_server.h"
#include "server/automation/xl_server_dialogs.h"
#include "server/excel/server_sheet.h"
#include "server/excel/workbook_cube.h"
#include "win/ascii_case.h"
#include "win/modal.h"

using namespace ole;

namespace {

// PublishToMarqen's answer when the report was not published (the user was told why).
constexpr std::int32_t kNothingPublished = 1;

std::string ActiveSheetName(const DispatchPtr& workbook, excel::Version version) {
  DispatchDriver book(workbook);
  const Variant sheet = book.GetProperty(excel::dispid::kActiveSheet, VT_VARIANT);
  return sheet.Vt() == VT_DISPATCH ? excel::XlWorksheet(sheet.AsDispatch(), version).Name()
                                   : std::string();
}

}  // namespace

CWorkbookCube* XLServer::NewCube(const std::string& name, Dispatch* workbook) {
  cubes_.push_back(std::make_shared<CWorkbookCube>(name, workbook, excel_version_));
  return cubes_.back().get();
}

std::int32_t XLServer::InitCube(const BStr& cube_name, const DispatchPtr& workbook) {
  CWorkbookCube* cube = FindCube(cube_name.Text(), workbook.Get());
  if (!cube) cube = NewCube(cube_name.Text(), workbook.Get());
  return cube->GetHandle();
}

std::int32_t XLServer::AttachSheet(const BStr& cube_name, const DispatchPtr& worksheet,
                                   bool update) {
  const DispatchPtr workbook = GetSheetWorkbook(worksheet.Get());
  if (!workbook) return 0;
  CWorkbookCube* cube = FindCube(cube_name.Text(), workbook.Get());
  if (!cube) return 0;
  ReopenIfFileChanged(*cube, worksheet.Get());
  // A cube whose open did not finish (refused, cancelled, interrupted) has nothing to lay out: it
  // is answered as no cube, and keeps its workbook for the next open.
  if (update && !cube->IsOpen()) return 0;
  // The new crosstab takes the place of the worksheet's former report, of any cube of the
  // workbook, and of the cells it wrote.
  const std::int32_t index =
      cube->AddSheet(worksheet.Get(), update, CrosstabRegion(worksheet.Get()));
  if (index >= 0) {
    for (const CubeRef& other : std::vector(cubes_))
      if (other.get() != cube && other->IsWorkbook(workbook.Get()))
        other->LetGoOf(worksheet.Get(), nullptr);
  }
  // The add-in is told 0 for a version without writers, as it always was.
  return index == CWorkbookCube::kNoWriterForVersion ? 0 : index;
}

std::pair<CWorkbookCube*, CSheetManager*> XLServer::FindCubeAndSheet(const std::string& name,
                                                                     Dispatch* worksheet) {
  const DispatchPtr workbook = GetSheetWorkbook(worksheet);
  CWorkbookCube* cube = workbook ? FindCube(name, workbook.Get()) : nullptr;
  return {cube, cube ? cube->FindSheet(worksheet) : nullptr};
}

std::int32_t XLServer::UpdateSheet(const BStr& cube_name, const DispatchPtr& worksheet) {
  auto [cube, sheet] = FindCubeAndSheet(cube_name.Text(), worksheet.Get());
  if (!sheet) return 3;
  ReopenIfFileChanged(*cube, worksheet.Get());
  if (!cube->IsOpen()) return 0;
  sheet->AutoUpdateCats(cube);
  return sheet->UpDate(cube, nullptr, false);
}

std::int32_t XLServer::RefreshSheet(const BStr& cube_name, const DispatchPtr& worksheet) {
  if (excel_version_ < 7 || excel_version_ > 9) return 0;
  const DispatchPtr self(this);
  const DispatchPtr workbook = GetSheetWorkbook(worksheet.Get());
  const std::string& given = cube_name.Text();
  std::string current;
  CWorkbookCube* cube = nullptr;
  if (!given.empty()) {
    const auto mapped = cube_names_.find(given);
    current = mapped != cube_names_.end() && !mapped->second.empty() ? mapped->second : given;
    cube = FindCube(current, workbook.Get());
  }
  if (!cube) cube = FindCubeBySheet(worksheet.Get(), workbook.Get());
  if (!cube) {
    if (given.empty()) return 3;
    cube = OpenForRefresh(given, workbook, current);
    if (!cube) return 3;
  }
  CubeRef held = Hold(cube);
  const bool had_sheet = cube->FindSheet(worksheet.Get()) != nullptr;
  ReopenIfFileChanged(*cube, worksheet.Get());
  ReopenOtherWorkbooksCube(*cube);
  if (!cube->IsOpen()) {
    if (ConfirmConnect(cube) != win::IDOK) return 3;
    cube = OpenForRefresh(given.empty() ? cube->GetTitle() : given, workbook, current);
    if (!cube) return 3;
    held = Hold(cube);
    SetActiveWorksheet(worksheet);
  }
  // The cube was found under another name: its query formulas on this worksheet follow it, also
  // when the request names the cube by the name it was found under (as the add-in names a
  // worksheet's cube by the name the server lists).
  if (!given.empty() && current != given) {
    RepointSheetQueryFormulas(given, current, worksheet, true, true, true);
  }
  for (const auto& [former, found] : std::vector(cube_names_.begin(), cube_names_.end()))
    if (former != given && !found.empty() && former != found && found == cube->GetTitle())
      RepointSheetQueryFormulas(former, found, worksheet, true, true, true);
  // The prompt may have let a nested request purge the sheet: look it up again.
  CSheetManager* sheet = had_sheet ? cube->FindSheet(worksheet.Get()) : nullptr;
  if (!sheet) return 0;
  sheet->AutoUpdateCats(cube);
  return sheet->UpDate(cube, nullptr, false);
}

void XLServer::ReopenOtherWorkbooksCube(const CWorkbookCube& cube) {
  for (const CubeRef& other : std::vector(cubes_)) {
    if (other.get() != &cube && win::SameName(other->GetTitle(), cube.GetTitle()))
      ReopenIfFileChanged(*other, nullptr);
  }
}

CWorkbookCube* XLServer::OpenForRefresh(const std::string& location, const DispatchPtr& workbook,
                                        std::string& current) {
  BStr opened(location);
  const Handle handle = Open(opened, workbook, 1);
  current = opened.Text();
  const auto found = std::ranges::find(cubes_, handle, &CWorkbookCube::GetHandle);
  return handle != kNoHandle && found != cubes_.end() ? found->get() : nullptr;
}

std::int32_t XLServer::ConfirmConnect(CWorkbookCube* cube) {
  if (!cube) return win::IDCANCEL;
  if (cube->IsOpen()) return win::IDOK;
  return win::AfxMessageBox(FormatServerString(IDS_CONNECTION_NOT_OPEN, {cube->GetTitle()}),
                            win::MB_ICONQUESTION | win::MB_OKCANCEL);
}

std::int32_t XLServer::SetSheetProperties(const BStr& cube_name, const DispatchPtr& worksheet,
                                          std::int32_t properties) {
  auto [cube, sheet] = FindCubeAndSheet(cube_name.Text(), worksheet.Get());
  if (!sheet) return 3;
  sheet->SetProperties(properties);
  return 0;
}

// The add-in changes one bit of the word by the word it reads here: the preferences, a saved
// report or the connections dialog may have set it.
std::int32_t XLServer::GetSheetProperties(const BStr& cube_name, const DispatchPtr& worksheet,
                                          std::int32_t& properties) {
  auto [cube, sheet] = FindCubeAndSheet(cube_name.Text(), worksheet.Get());
  if (!sheet) return 3;
  properties = sheet->GetProperties();
  return 0;
}

std::int32_t XLServer::SetCubeProperties(const BStr& cube_name, const DispatchPtr& workbook,
                                         std::int32_t flags, std::int32_t xcode_count) {
  CWorkbookCube* cube = FindCube(cube_name.Text(), workbook.Get());
  if (!cube) return 3;
  cube->SetAutoLoad((flags & 1) != 0);
  cube->SetXCodeCount(xcode_count);
  return 0;
}

std::int32_t XLServer::SetCrossTabParams(const BStr& cube_name, const DispatchPtr& workbook,
                                         std::int32_t sheet_index) {
  CWorkbookCube* cube = FindReferencedCube(cube_name.Text(), workbook.Get());
  if (!cube) return 3;
  CSheetManager* sheet = cube->GetSheetAtIndex(sheet_index);
  if (!sheet) return 3;
  sheet->SetCrossTabParams();
  return 0;
}

std::int32_t XLServer::PurgeConnections() { return PurgeCubes(nullptr); }

std::int32_t XLServer::PurgeWorkbookConnections(const DispatchPtr& workbook) {
  return workbook ? PurgeCubes(workbook.Get()) : 0;
}

std::int32_t XLServer::PurgeCubes(ole::Dispatch* workbook) {
  const auto before = cubes_.size();
  std::erase_if(cubes_, [this, workbook](const CubeRef& cube) {
    if ((workbook && !cube->IsWorkbook(workbook)) || cube->IsInUse()) return false;
    std::erase_if(cube_names_, [&](const auto& entry) { return entry.second == cube->GetTitle(); });
    return true;
  });
  return static_cast<std::int32_t>(before - cubes_.size());
}

std::int32_t XLServer::ShowConnectionProperties(const DispatchPtr& workbook) {
  const DispatchPtr self(this);
  PurgeConnections();
  std::string workbook_name, sheet_name;
  if (workbook && excel_version_ >= 7 && excel_version_ <= 9) {
    const auto version = static_cast<excel::Version>(excel_version_);
    workbook_name = excel::XlWorkbook(workbook, version).Name();
    sheet_name = ActiveSheetName(workbook, version);
  }
  std::vector<CubeRef> held;
  std::vector<CWorkbookCube*> collected;
  for (const CubeRef& cube : cubes_) {
    if (cube->GetWorkbookName() != workbook_name) continue;
    held.push_back(cube);
    collected.push_back(cube.get());
  }
  if (!collected.empty() &&
      RunCubeConnectionsDialog(collected, workbook_name, sheet_name) == win::IDOK) {
    for (CWorkbookCube* cube : collected) SetDirty(*cube);
  }
  return 0;
}

void XLServer::ShowPreferences() {
  const DispatchPtr self(this);
  RunPreferencesDialog();
}

BStr XLServer::GetWorkbookTitle(std::int32_t index) {
  if (index < 0 || index >= GetNumConnections()) return BStr("");
  return BStr(cubes_[static_cast<std::size_t>(index)]->GetWorkbookName());
}

DispatchPtr XLServer::GetSheetDisp(std::int32_t cube_index, std::int32_t sheet_index) {
  if (cube_index < 0 || cube_index >= GetNumConnections()) return {};
  return DispatchPtr(cubes_[static_cast<std::size_t>(cube_index)]->GetSheetDispatch(sheet_index));
}

BStr XLServer::GetSheetCube(const DispatchPtr& worksheet) {
  const CWorkbookCube* cube = FindCubeBySheet(worksheet.Get(), nullptr);
  return BStr(cube ? cube->GetTitle() : std::string());
}

bool XLServer::IsSheetCubeOpen(const DispatchPtr& worksheet) {
  const CWorkbookCube* cube = FindCubeBySheet(worksheet.Get(), nullptr);
  return cube && cube->IsOpen();
}

BStr XLServer::GetKeptReportCube(const DispatchPtr& worksheet) {
  const DispatchPtr workbook = GetSheetWorkbook(worksheet.Get());
  for (const CubeRef& cube : cubes_) {
    if (!workbook || !cube->IsWorkbookOpen() || !cube->IsWorkbook(workbook.Get())) continue;
    for (const CWorkbookCube::KeptReport& kept : cube->GetKeptReports())
      if (kept.worksheet.Get() == worksheet.Get()) return BStr(cube->GetTitle());
  }
  return BStr("");
}

std::int32_t XLServer::RunWarning(const DispatchPtr& worksheet, const DispatchPtr& workbook,
                                  const std::string& question) {
  const DispatchPtr self(this);
  const CubeRef held = Hold(FindCubeBySheet(worksheet.Get(), workbook.Get()));
  return held ? RunOverWriteWarning(question) : win::IDOK;
}

std::int32_t XLServer::OverWriteWarning(const DispatchPtr& worksheet, const DispatchPtr& workbook) {
  return RunWarning(worksheet, workbook, DlgsString(IDS_OVERWRITE_QUESTION));
}

std::int32_t XLServer::OnUnprotectSheet(const DispatchPtr& worksheet, const DispatchPtr& workbook) {
  return RunWarning(worksheet, workbook, ServerString(IDS_UNPROTECT_WARNING));
}

std::int32_t XLServer::UpdateWBAdHocQueries(const BStr& cube_name, const DispatchPtr& workbook) {
  const auto mapped = cube_names_.find(cube_name.Text());
  if (mapped == cube_names_.end() || mapped->second.empty() || mapped->second == cube_name.Text())
    return 0;
  return RepointQueryFormulas(cube_name.Text(), mapped->second, workbook, true, true, true);
}

std::int32_t XLServer::PublishToMarqen(const DispatchPtr& worksheet) {
  if (!worksheet) throw DispatchException(3, "Invalid sheet ID (pointer).");
  if (excel_version_ < 7 || excel_version_ > 9) return 0;
  const DispatchPtr self(this);
  // The utility's dialogs may run requests that close the workbook: the cube stays for the call.
  const CubeRef held = Hold(FindCubeBySheet(worksheet.Get(), nullptr));
  CSheetManager* sheet = held ? held->FindSheet(worksheet.Get()) : nullptr;
  if (!sheet) return 3;
  // The add-in's macros use no answer; zvxl fails a publish that published nothing.
  return static_cast<CServerSheet*>(sheet)->PublishToMarqen(held.get()) ? 0 : kNothingPublished;
}
