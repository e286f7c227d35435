// Saving a report worksheet under a new name: its report as a portable report file, or the
// sub-cube it shows as a cube file of the kind its cube's data server makes.
#include <algorithm>
#include <filesystem>

#include "nodes/sheet/sheet_manager.h"
#include "server/automation/server_module.h"
#include "server/automation/xl_server.h"
#include "server/automation/xl_server_dialogs.h"
#include "server/excel/workbook_cube.h"
#include "win/ascii_case.h"
#include "win/last_error.h"
#include "win/modal.h"
#include "zvds/zvds.h"

using namespace ole;

namespace {

constexpr std::int32_t kStatusNotWritten = 1;
constexpr std::int32_t kStatusFileOpen = 3;
// Why a name whose extension is neither a report's nor a cube file's is not saved.
constexpr const char* kUnknownFileType = "The file type is not known (use .zvx, .mdc or .cub)";

// The report file first; a second pair for the sub-cube when the cube lets one be taken and its
// kind of file is known.
std::string SaveAsFilter(const CWorkbookCube& cube) {
  std::string filter = ServerString(IDS_PORTABLE_REPORT_FILTER) + "|*.zvx|";
  if (!cube.IsExtractionPermitted()) return filter;
  if (zvdsGetDBType(cube.GetServerType()) == ZVDS_DBTYPE_CUB)
    filter += ServerString(IDS_CUB_FILE_FILTER) + "|*.cub|";
  else if (cube.GetCubeType() == ZVDSCube::CUBE_MDC)
    filter += ServerString(IDS_CUBE_FILE_FILTER) + "|*.mdc|";
  return filter;
}

// A cube file's name cannot hold "!"; the folders keep theirs.
std::string WithoutBangs(const std::string& file) {
  std::filesystem::path path(file);
  std::string name = path.filename().string();
  std::erase(name, '!');
  return path.replace_filename(name).string();
}

bool IsSameFile(const std::string& one, const std::string& other) {
  std::error_code error;
  return std::filesystem::equivalent(one, other, error);
}

}  // namespace

// The file the name resolves to compared with every open cube's file, so that no other spelling
// of an open cube's path is written over. Names are not compared: on a file system that tells
// case apart, "CUBE.MDC" is another file than an open "cube.mdc".
bool XLServer::IsOpenCubeFile(const std::string& file) {
  return std::ranges::any_of(cubes_, [&](const CubeRef& cube) {
    return cube->IsOpen() && IsSameFile(file, cube->GetTitle());
  });
}

bool XLServer::RefuseOpenCubeFile(const std::string& file) {
  if (!IsOpenCubeFile(file)) return false;
  win::AfxMessageBox(FormatServerString(IDS_UNABLE_TO_SAVE_FILE, {file, "File Open"}),
                     win::MB_ICONEXCLAMATION);
  return true;
}

bool XLServer::CanReplaceFile(const BStr& file) { return !RefuseOpenCubeFile(file.Text()); }

std::int32_t XLServer::SaveAs(const DispatchPtr& worksheet, const DispatchPtr& workbook) {
  const DispatchPtr self(this);
  CWorkbookCube* cube = FindCubeBySheet(worksheet.Get(), workbook.Get());
  CSheetManager* sheet = cube ? cube->FindSheet(worksheet.Get()) : nullptr;
  if (!sheet) return 0;
  const CubeRef held = Hold(cube);
  if (!cube->IsOpen()) {
    win::AfxMessageBox(ServerString(IDS_SAVE_UNOPENED_CUBE), win::MB_ICONEXCLAMATION);
    return 0;
  }
  std::string file = RunSaveAsDialog(sheet->GetTitle(), SaveAsFilter(*cube));
  if (file.empty()) return 0;
  const std::string extension = std::filesystem::path(file).extension().string();
  const bool cube_file = win::SameName(extension, ".mdc") || win::SameName(extension, ".cub");
  if (cube_file) file = WithoutBangs(file);
  if (RefuseOpenCubeFile(file)) return kStatusFileOpen;
  // Only a file that could not be written leaves a cause for the caller.
  win::SetLastError(win::ERROR_SUCCESS);
  if (win::SameName(extension, ".zvx")) {
    std::uint32_t file_status = win::ERROR_SUCCESS;
    if (WriteReportFile(sheet, file, &file_status) == 0) return 0;
    win::AfxMessageBox(
        FormatServerString(IDS_UNABLE_TO_SAVE_FILE, {file, FileFailureReason(file_status)}),
        win::MB_ICONEXCLAMATION);
    // The caller learns why the file was not written as from a system call, as from a sub-cube's.
    win::SetLastError(file_status);
    return kStatusNotWritten;
  }
  if (cube_file) return cube->SaveSubCube(worksheet.Get(), file);
  // Nothing is written under a name of no known type; the person is told rather than left
  // believing it saved. The answer stays 0.
  win::AfxMessageBox(FormatServerString(IDS_UNABLE_TO_SAVE_FILE, {file, kUnknownFileType}),
                     win::MB_ICONEXCLAMATION);
  return 0;
}
