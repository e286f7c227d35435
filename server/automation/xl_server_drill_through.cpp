// Drill-through from a report cell: the add-in's two requests hand the drilled cell to the
// drill-through engine, and the engine calls back here for everything that touches the
// spreadsheet, the user or the server's cubes. Each callback finds the drilled worksheet's cube
// and sheet again, since a prompt (the chooser, the locate dialog, the desktop client) may let a
// nested request purge them.
#include <algorithm>
#include <filesystem>

#include "common/connection_string.h"
#include "drillthrough/drill_target.h"
#include "drillthrough/drill_through.h"
#include "drillthrough/zvwin_application.h"
#include "excel/wrappers.h"
#include "nodes/cube/zvds_category.h"
#include "ole/ole_exception.h"
#include "server/automation/server_module.h"
#include "server/automation/xl_server.h"
#include "server/automation/xl_server_dialogs.h"
#include "server/automation/zvxlsrv_app.h"
#include "server/excel/server_sheet.h"
#include "server/excel/workbook_cube.h"
#include "win/ascii_case.h"
#include "win/exception.h"
#include "win/modal.h"
#include "zvds/zvds.h"

using namespace ole;

namespace {

constexpr std::uint16_t kInvalidPointerCode = 3;
// RequestDrill's answer when nothing was drilled through.
constexpr std::int32_t kNothingDrilled = 3;
constexpr const char* kMessageCaption = "Zorvane for Excel";
// Room for the category IDs of a drill context at the first decoding.
constexpr std::uint16_t kContextCapacity = 10;

[[noreturn]] void RaiseInvalidPointer() {
  throw DispatchException(kInvalidPointerCode, "Invalid pointer.");
}

// The connection a target names: a remote connection string as it stands, else its file.
std::string TargetConnection(const CDrillTarget& target) {
  const std::string name = target.GetName();
  return IsRemoteConnectionString(name) ? name : target.GetIdentifier();
}

// The category IDs of a drill context; false when the data server cannot decode it.
bool DecodeDrillContext(std::uint16_t connection, const std::string& context,
                        std::vector<std::uint32_t>& ids) {
  ids.assign(kContextCapacity, 0);
  std::uint16_t count = 0;
  std::uint16_t status =
      zvdsDecodeContext(connection, context.c_str(), kContextCapacity, ids.data(), &count);
  if (status == ZVDS_OK && count > kContextCapacity && count < 0xFFFF) {
    const auto capacity = static_cast<std::uint16_t>(count + 1);
    ids.assign(capacity, 0);
    status = zvdsDecodeContext(connection, context.c_str(), capacity, ids.data(), &count);
  }
  if (status != ZVDS_OK) return false;
  ids.resize(std::min<std::size_t>(count, ids.size()));
  return true;
}

// The sheet's query context with each node in its dimension's entry, every other dimension at
// its root and, given a measure code, that measure in the last entry (the measures'). A drill
// context leaves out the dimensions the cell had at their roots, so a sheet an earlier drill
// filtered keeps none of that filter.
std::vector<ZVDSCategory*> DrilledContext(ZVDSCube& cube, const CQueryContext& current,
                                          const std::vector<ZVDSCategory*>& nodes,
                                          const std::string& measure_code) {
  std::vector<ZVDSCategory*> entries = current.GetCategories();
  if (entries.empty()) return entries;
  for (auto entry = entries.begin(); entry != entries.end() - 1; ++entry)
    if (ZVDSCategory* root = *entry ? (*entry)->GetDimensionRoot() : nullptr) *entry = root;
  for (ZVDSCategory* node : nodes) {
    const auto last = entries.end() - 1;
    const auto same = std::find_if(entries.begin(), last, [node](ZVDSCategory* entry) {
      return entry && entry->GetDimensionRoot() == node->GetDimensionRoot();
    });
    if (same != last) *same = node;
  }
  if (!measure_code.empty() && entries.back()) {
    if (ZVDSCategory* measure =
            cube.GetCategoryNodeFromCode(entries.back()->GetDimCode(), measure_code))
      entries.back() = measure;
  }
  return entries;
}

}  // namespace

// The add-in's requests.

std::int32_t XLServer::DrillThrough(const DispatchPtr& worksheet, const BStr& context,
                                    const BStr& measure) {
  return RequestDrill(worksheet, context, measure, false);
}

std::int32_t XLServer::DrillThroughToDefault(const DispatchPtr& worksheet, const BStr& context,
                                             const BStr& measure) {
  return RequestDrill(worksheet, context, measure, true);
}

std::int32_t XLServer::RequestDrill(const DispatchPtr& worksheet, const BStr& context,
                                    const BStr& measure, bool force) {
  if (!worksheet) throw DispatchException(3, "Invalid sheet ID (pointer).");
  if (excel_version_ < 7 || excel_version_ > 9) return 0;
  const DispatchPtr self(this);
  // The add-in's macros pass the answer to nobody; zvxl fails a drill-through that did nothing.
  return context.Text().empty() ? DrillFromActiveCell(worksheet, force)
                                : DrillFromQuery(worksheet, context.Text(), measure.Text(), force);
}

XLServer::CubeRef XLServer::ConnectSheetCube(const DispatchPtr& worksheet,
                                             const DispatchPtr& workbook) {
  CubeRef cube = Hold(FindCubeBySheet(worksheet.Get(), workbook.Get()));
  if (!cube || !cube->FindSheet(worksheet.Get())) return {};
  return ConnectCube(cube, workbook) == 0 ? cube : CubeRef();
}

CServerSheet* XLServer::FindServerSheet(CWorkbookCube* cube, Dispatch* worksheet) {
  return cube ? dynamic_cast<CServerSheet*>(cube->FindSheet(worksheet)) : nullptr;
}

CellRect XLServer::ActiveCellOf(const DispatchPtr& worksheet) {
  const auto version = static_cast<excel::Version>(excel_version_);
  try {
    excel::XlApplication application(excel::XlWorksheet(worksheet, version).Application(), version);
    return ParseXLR1C1RangeString(application.ActiveCell().Address(true), true);
  } catch (const win::PlatformException&) {
    return {};
  }
}

bool XLServer::IsDrillableCell(CWorkbookCube* cube, CServerSheet* sheet, const CellRect& cell) {
  // Outside the crosstab (also where the address could not be read) the cell has no context of
  // its own: the sheet's filter alone would be drilled.
  return sheet->GetRegion(cell.left, cell.top) != CSheetManager::kOutside &&
         sheet->CanDrillThrough(cube, cell.left, cell.top);
}

std::int32_t XLServer::RefuseDrillCell() {
  ShowError(ServerString(IDS_NO_DRILL_CONTEXT));
  return kNothingDrilled;
}

std::int32_t XLServer::DrillFromActiveCell(const DispatchPtr& worksheet, bool force) {
  DrillSource source{GetSheetWorkbook(worksheet.Get()), worksheet};
  const CubeRef cube = ConnectSheetCube(worksheet, source.workbook);
  // The connection prompt may have let a nested request purge the sheet: look it up again.
  CServerSheet* sheet = FindServerSheet(cube.get(), worksheet.Get());
  if (!sheet) return 0;
  const CellRect cell = ActiveCellOf(worksheet);
  if (!IsDrillableCell(cube.get(), sheet, cell)) return RefuseDrillCell();
  DrillCell drilled;
  if (sheet->GetCellContext(cell.left, cell.top, cube.get(), drilled.ids, drilled.measure_id,
                            drilled.measure_label) != 0)
    return RefuseDrillCell();
  return RunDrill(cube.get(), sheet, source, drilled, force);
}

std::int32_t XLServer::DrillFromQuery(const DispatchPtr& worksheet, const std::string& context,
                                      const std::string& measure, bool force) {
  DrillSource source{GetSheetWorkbook(worksheet.Get()), worksheet};
  const CubeRef cube = ConnectSheetCube(worksheet, source.workbook);
  CServerSheet* sheet = FindServerSheet(cube.get(), worksheet.Get());
  if (!sheet) return 0;
  DrillCell drilled;
  if (cube->GetContextIDs(context, measure, drilled.ids, drilled.measure_id,
                          drilled.measure_label) != 0)
    return RefuseDrillCell();
  return RunDrill(cube.get(), sheet, source, drilled, force);
}

std::int32_t XLServer::RunDrill(CWorkbookCube* cube, CServerSheet* sheet, DrillSource& source,
                                const DrillCell& cell, bool force) {
  if (cell.ids.empty() || cell.ids.front() == 0) return RefuseDrillCell();
  CSettings* settings = ServerApp().GetSettings();
  CDrillThroughPreferences preferences;
  preferences.SetDeleteLogFile(settings->GetDeleteLog() ? 1 : 0);
  preferences.SetReplaceDefaultTargetLocation(settings->GetUseNewReportLoc() ? 1 : 0);
  const std::string location = settings->GetNewReportLoc();
  preferences.SetTargetLocationPath(&location);
  // The sheet only names the engine's remembered targets; the callbacks get the worksheet.
  const auto key = reinterpret_cast<std::intptr_t>(sheet);
  const auto handed = reinterpret_cast<std::intptr_t>(&source);
  const bool listed = force ? drill_through_->DrillThroughToDefault(
                                  cube->GetConnection(), key, cell.measure_id, cell.measure_label,
                                  cell.ids.data(), &preferences, this, 1, 1, handed)
                            : drill_through_->DrillThrough(
                                  cube->GetConnection(), key, cell.measure_id, cell.measure_label,
                                  cell.ids.data(), &preferences, this, 1, 1, handed);
  return listed && !source.target_failed ? 0 : kNothingDrilled;
}

// The engine's callbacks.

XLServer::DrillSource& XLServer::SourceOf(std::intptr_t source) {
  if (source == 0) RaiseInvalidPointer();
  return *reinterpret_cast<DrillSource*>(source);
}

bool XLServer::IsSourceAlive(const DrillSource& source) {
  return source.workbook && FindCubeBySheet(source.worksheet.Get(), source.workbook.Get());
}

std::int32_t XLServer::OpenReportTarget(CDrillTarget* target, std::intptr_t source) {
  win::ModuleStateSwitch module(kServerModule);
  if (!target || source == 0) RaiseInvalidPointer();
  if (target->GetIdentifier().empty()) return 0;
  // Exactly lower case: another spelling is the desktop client's.
  return target->GetIdentifier().ends_with(".zvx") ? OpenPortableReportTarget(target, source)
                                                   : OpenDesktopReportTarget(target, source);
}

std::int32_t XLServer::OpenPortableReportTarget(CDrillTarget* target, std::intptr_t source) {
  if (!target || target->GetIdentifier().empty() || source == 0) return 0;
  DrillSource& from = SourceOf(source);
  if (!IsSourceAlive(from)) return 0;
  const DispatchPtr worksheet = AddWorksheet(from.workbook, {}, true, {});
  from.target_failed = !worksheet;
  if (!worksheet) return 0;
  // A report that cannot be read was named in a message: its worksheet goes again, and the
  // drilled one is in front as before.
  if (ReadZVX(from.workbook, Variant(worksheet), Variant(BStr(target->GetIdentifier()))) != 1) {
    from.target_failed = true;
    DeleteWorksheet(worksheet);
    excel::XlWorksheet(from.worksheet, static_cast<excel::Version>(excel_version_)).Activate();
    return 0;
  }
  CWorkbookCube* cube = FindCubeBySheet(worksheet.Get(), from.workbook.Get());
  const CLinkInfo* link = target->GetLinkInfo();
  CServerSheet* sheet = link ? FindServerSheet(cube, worksheet.Get()) : nullptr;
  if (!sheet) return 0;
  ApplyDrillContext(sheet, link->GetDrillContext(), target->GetMeasureLabel());
  return 1;
}

void XLServer::DeleteWorksheet(const DispatchPtr& worksheet) {
  try {
    excel::XlWorksheet(worksheet, static_cast<excel::Version>(excel_version_)).Delete();
  } catch (const win::PlatformException&) {
    // A worksheet the spreadsheet keeps stays, empty; the message said what was not read.
  }
}

std::int32_t XLServer::OpenDesktopReportTarget(CDrillTarget* target, std::intptr_t source) {
  CZVWinApplication client;
  if (!target || source == 0) return 0;
  DrillSource& from = SourceOf(source);
  from.target_failed = !client.CreateDispatch();
  if (from.target_failed) return 0;
  const std::string report = TargetConnection(*target);
  CWorkbookCube* cube = FindCubeBySheet(from.worksheet.Get(), from.workbook.Get());
  CServerSheet* sheet = FindServerSheet(cube, from.worksheet.Get());
  if (!sheet || !sheet->GetWorksheetDispatch()) return 0;
  const CellRect cell = ActiveCellOf(from.worksheet);
  if (!IsDrillableCell(cube, sheet, cell)) return 0;
  std::vector<ZVDSCategory*> nodes;
  std::uint32_t measure_id = 0xFFFFFFFF;
  std::string label;
  sheet->GetCellContextNodes(cell.left, cell.top, cube, nodes, measure_id, label);
  if (!client.OpenAndFilterReport(report, BuildReportFilter(nodes), label)) {
    from.target_failed = true;
    ShowError(ServerString(IDS_REPORT_NOT_OPENED));
  }
  return 0;
}

std::string XLServer::BuildReportFilter(const std::vector<ZVDSCategory*>& categories) {
  std::string filter;
  for (ZVDSCategory* category : categories) {
    ZVDSCategory* dimension = category ? category->GetDimensionRoot() : nullptr;
    if (!dimension || dimension->GetTitle().empty() || category->GetTitle().empty()) continue;
    filter += dimension->GetTitle() + "\t" + category->GetTitle() + "\n";
  }
  return filter;
}

CDrillThroughSheet* XLServer::OpenCubeTarget(CDrillTarget* target, std::intptr_t source) {
  win::ModuleStateSwitch module(kServerModule);
  DrillSource& from = SourceOf(source);
  if (!target) RaiseInvalidPointer();
  if (!IsSourceAlive(from)) return nullptr;
  const std::string connection = TargetConnection(*target);
  const CLinkInfo* link = target->GetLinkInfo();
  CWorkbookCube* opened = nullptr;
  // A target without a link record opens without the record's texts.
  const std::uint16_t status =
      OpenCube(connection, from.workbook.Get(), opened, link ? link->GetFirstExtra() : "",
               link ? link->GetSecondExtra() : "");
  const CubeRef cube = Hold(opened);
  // The open told why it failed; a prompt the user cancelled is no failure.
  from.target_failed = (status != 0 && status != ZVDS_E_CANCELLED) || !cube;
  if (status != 0 || !cube) return nullptr;
  SetDirty(*cube);
  const DispatchPtr worksheet = AddWorksheet(from.workbook, connection, true, {});
  from.target_failed = !worksheet;
  CServerSheet* sheet = worksheet ? FindServerSheet(cube.get(), worksheet.Get()) : nullptr;
  if (sheet && link) ApplyDrillContext(sheet, link->GetDrillContext(), target->GetMeasureLabel());
  return worksheet ? FindServerSheet(cube.get(), worksheet.Get()) : nullptr;
}

std::string XLServer::GetDefaultDirectory(std::intptr_t source) {
  win::ModuleStateSwitch module(kServerModule);
  const DrillSource& from = SourceOf(source);
  if (!IsSourceAlive(from)) return {};
  return excel::XlWorkbook(from.workbook, static_cast<excel::Version>(excel_version_)).Path();
}

std::vector<std::string> XLServer::GetCubeDirectories(std::intptr_t source) {
  win::ModuleStateSwitch module(kServerModule);
  const DrillSource& from = SourceOf(source);
  CWorkbookCube* cube = FindCubeBySheet(from.worksheet.Get(), from.workbook.Get());
  std::vector<std::string> folders;
  if (!cube) return folders;
  // A parent's folder counts only where the parent opened as a cube: the name is the sub-cube's
  // data, and may name any file.
  for (const std::string& file : {cube->GetTitle(), cube->GetOpenedParentCube()})
    if (IsCubeFileThere(file))
      folders.push_back(std::filesystem::path(file).parent_path().string());
  return folders;
}

std::string XLServer::LocateFileFilter(const std::string& file) {
  // The extension is the name's own: a dot of a folder before it ("q1.2024/sales") is none.
  const std::size_t name = file.find_last_of("\\/");
  const std::size_t dot = file.rfind('.');
  const bool has_extension = dot != std::string::npos &&
                             (name == std::string::npos || dot > name) && dot + 1 < file.size();
  if (!has_extension) return "*.*|*.*||";
  const std::string extension = file.substr(dot);
  if (extension == ".zvx" || extension == ".zvr") return "*.zvx,*.zvr|*.zvx;*.zvr||";
  return "*" + extension + "|*" + extension + "||";
}

std::string XLServer::LocateFile(const std::string& file) {
  win::ModuleStateSwitch module(kServerModule);
  if (file.empty()) return {};
  const DispatchPtr self(this);
  return RunLocateFileDialog(file, LocateFileFilter(file));
}

CDrillTarget* XLServer::ChooseTarget(const CDrillTargetList& targets) {
  win::ModuleStateSwitch module(kServerModule);
  const DispatchPtr self(this);
  std::vector<CDrillTarget*> shown;
  for (const auto& target : targets) shown.push_back(target.get());
  return RunDrillThroughChooser(shown);
}

std::pair<CWorkbookCube*, CServerSheet*> XLServer::FindDrillPart(CDrillThroughSheet* part) {
  for (const CubeRef& cube : cubes_) {
    for (std::int32_t i = 0; CSheetManager* sheet = cube->GetSheetAtIndex(i); ++i) {
      auto* server_sheet = dynamic_cast<CServerSheet*>(sheet);
      if (server_sheet && static_cast<CDrillThroughSheet*>(server_sheet) == part)
        return {cube.get(), server_sheet};
    }
  }
  return {nullptr, nullptr};
}

std::int32_t XLServer::ApplyDrillContext(CDrillThroughSheet* part, const std::string& context,
                                         const std::string& measure_code) {
  win::ModuleStateSwitch module(kServerModule);
  if (!part) RaiseInvalidPointer();
  // Only a part of a sheet the server still has is touched.
  auto [cube, sheet] = FindDrillPart(part);
  if (!sheet) return 3;
  const CubeRef held = Hold(cube);
  std::int32_t status = 3;
  std::vector<std::uint32_t> ids;
  if (!context.empty() && DecodeDrillContext(cube->GetConnection(), context, ids)) {
    std::vector<ZVDSCategory*> nodes;
    for (const std::uint32_t id : ids)
      if (ZVDSCategory* node = cube->GetCategoryNodeFromID(id)) nodes.push_back(node);
    status = nodes.empty() ? 0 : SetDrillContext(*cube, *sheet, nodes, measure_code);
  }
  if (excel_version_ >= 7 && excel_version_ <= 9 && sheet->GetWorksheetDispatch()) {
    excel::XlWorksheet(DispatchPtr(sheet->GetWorksheetDispatch()),
                       static_cast<excel::Version>(excel_version_))
        .Activate();
  }
  return status;
}

std::int32_t XLServer::SetDrillContext(CWorkbookCube& cube, CServerSheet& sheet,
                                       const std::vector<ZVDSCategory*>& nodes,
                                       const std::string& measure_code) {
  CQueryContext* query = sheet.GetPointerToQueryContext();
  const std::int32_t status = query->Set(DrilledContext(cube, *query, nodes, measure_code), &cube);
  if (status != 0) return status;
  sheet.UpDate(&cube, nullptr, false);
  if (IsFilterBarAlive()) ShowFilterLine(cube, sheet);
  return 0;
}

CDrillThroughSheet* XLServer::FindDrillThroughSheet(const std::string& connection,
                                                    std::uint32_t measure_id,
                                                    std::intptr_t source) {
  win::ModuleStateSwitch module(kServerModule);
  const DrillSource& from = SourceOf(source);
  if (!IsSourceAlive(from)) return nullptr;
  PurgeConnections();
  for (const CubeRef& cube : cubes_) {
    if (!cube->IsWorkbook(from.workbook.Get()) || !win::SameName(cube->GetTitle(), connection))
      continue;
    for (std::int32_t i = 0; CSheetManager* sheet = cube->GetSheetAtIndex(i); ++i) {
      auto* server_sheet = dynamic_cast<CServerSheet*>(sheet);
      if (server_sheet && server_sheet->OpenedByDrillThrough() &&
          server_sheet->GetDrillThroughMeasure() == measure_id)
        return server_sheet;
    }
  }
  return nullptr;
}

void XLServer::ShowError(const std::string& message) {
  win::ModuleStateSwitch module(kServerModule);
  if (message.empty()) return;
  win::MessageBox(win::MainWindow(), message, kMessageCaption, win::MB_OK);
}
