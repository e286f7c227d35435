// Opening a cube for a workbook: the workbook cube is found or made and connected through the
// data server; a cube that cannot be found is asked for in the missing-cube dialog (or, without
// a location, in the open dialog, which may pick a portable report), and the location the user
// gives is remembered for the workbook's other documents.
#include <algorithm>
#include <array>
#include <filesystem>

#include "common/connection_string.h"
#include "excel/dispids.h"
#include "excel/wrappers.h"
#include "nodes/sheet/sheet_manager.h"
#include "server/automation/server_module.h"
#include "server/automation/xl_server.h"
#include "server/automation/xl_server_dialogs.h"
#include "server/excel/workbook_cube.h"
#include "win/code_page.h"
#include "win/modal.h"
#include "win/wait_cursor.h"
#include "zvds/zvds.h"

using namespace ole;

namespace {

constexpr std::uint16_t kStatusCancelled = 123;

// The workbook's application; it shows the connection's progress on its status bar.
excel::XlApplication ApplicationOf(Dispatch* workbook, std::int32_t version) {
  DispatchDriver book{DispatchPtr(workbook)};
  const Variant application = book.GetProperty(excel::dispid::kApplication, VT_VARIANT);
  return {application.Vt() == VT_DISPATCH ? application.AsDispatch() : DispatchPtr(),
          static_cast<excel::Version>(version)};
}

// The data server answers 320 (a cube that is there but may not be read, as one whose own name is
// a link) without a message of its own: its explanation says why.
void ShowAccessDenied(const CWorkbookCube& cube) {
  std::array<char, 1024> explanation{};
  zvdsExplain(cube.GetConnection(), explanation.data(), explanation.size());
  win::AfxMessageBox(explanation.data(), win::MB_OK);
}

}  // namespace

bool XLServer::IsCubeFileThere(const std::string& location) {
  if (location.empty() || IsRemoteConnectionString(location)) return false;
  std::error_code error;
  return std::filesystem::is_regular_file(win::Windows1252ToUtf8(location), error);
}

std::int32_t XLServer::Open(BStr& location, const DispatchPtr& workbook, std::int32_t) {
  const DispatchPtr self(this);
  win::WaitCursor wait;
  std::string path = location.Text();
  CWorkbookCube* cube = path.empty() ? nullptr : FindCube(path, workbook.Get());
  if (cube) ReopenIfFileChanged(*cube, nullptr);
  if (cube && cube->IsOpen()) {
    SetDirty(*cube);
    return cube->GetHandle();
  }
  CubeRef held = Hold(cube);
  if (cube) {
    const std::uint16_t status = OpenCube(path, workbook.Get(), cube);
    if (status == 0) {
      if (cube->GetTitle() != path) location = BStr(cube->GetTitle());
      SetDirty(*cube);
      return cube->GetHandle();
    }
    if (status == kStatusCancelled) return 0;
    // A name the data server found but may not read (a link, whatever it points to or whether it
    // points anywhere) is no missing cube: the person is told why it was refused.
    if (status == ZVDS_E_ACCESS_DENIED) {
      ShowAccessDenied(*cube);
      return 0;
    }
    // A cube file that is there but does not open (damaged, foreign, of a later format) was
    // named in the open's message: asking where the cube is now would offer to look elsewhere
    // for a file that was found.
    if (IsCubeFileThere(path)) return 0;
  }
  // The cube is not where the workbook knew it (or no location was given): ask the user.
  std::string found = path;
  bool report = false;
  const std::uint16_t asked = FindMissingCube(found, report);
  if (found.ends_with(".zvx")) {
    ConvertPortableReport(found, workbook, report);
    return 0;
  }
  if (asked != 0 || found.empty()) return 0;
  // Only a location a workbook knew is looked up again; an empty one would match every text.
  if (!path.empty()) cube_names_[path] = found;
  if (cube) cube->SetTitle(found);
  cube = FindCube(found, workbook.Get());
  std::uint16_t status = 0;
  if (!cube || !cube->IsOpen()) {
    status = OpenCube(found, workbook.Get(), cube);
    held = Hold(cube);
    if (status == ZVDS_E_ACCESS_DENIED) ShowAccessDenied(*cube);
  }
  if (status != 0) {
    location = BStr("");
    return 0;
  }
  location = BStr(cube->GetTitle());
  SetDirty(*cube);
  return cube->GetHandle();
}

std::uint16_t XLServer::OpenCube(const std::string& location, Dispatch* workbook,
                                 CWorkbookCube*& cube, const std::string& first,
                                 const std::string& second) {
  win::WaitCursor wait;
  excel::XlApplication application = ApplicationOf(workbook, excel_version_);
  if (!application.IsNull()) {
    application.SetStatusBar(FormatServerString(IDS_ESTABLISHING_CONNECTION, {location}));
  }
  cube = FindCube(location, workbook);
  if (!cube) cube = NewCube(location, workbook);
  // The data server's prompts during the open may let a nested request purge the cube list.
  const CubeRef held = Hold(cube);
  std::uint16_t status = 0;
  std::uint16_t connection = cube->GetConnection();
  if (!cube->IsOpen()) status = cube->Open(data_server_, connection, first, second);
  if (!application.IsNull()) application.SetStatusBar(Variant::Bool(false));
  if (status != 0) return status;
  cube->UpdateSubcube(data_server_, install_type_ == 2);
  if (connection == 0) return 0;
  for (std::int32_t i = 0; CSheetManager* sheet = cube->GetSheetAtIndex(i); ++i) {
    status = static_cast<std::uint16_t>(sheet->UpdateFromCube(cube));
  }
  return status;
}

void XLServer::ReopenIfFileChanged(CWorkbookCube& cube, Dispatch* except) {
  ZVDS_STATUS_RECORD status{};
  if (!cube.IsOpen() || zvdsGetStatus(cube.GetConnection(), &status) != ZVDS_OK ||
      (status.flags & ZVDS_CUBE_FILE_CHANGED) == 0)
    return;
  const CubeRef held = Hold(&cube);
  // The display currencies the user chose go on with the new file, as far as it still has them.
  const std::vector<CWorkbookCube::DisplayCurrencyCode> chosen = cube.GetDisplayCurrencyCodes();
  std::uint16_t connection = 0;
  const bool opened = cube.Open(data_server_, connection, "", "") == 0;
  ShowFilterLineAgain(cube);
  if (!opened) return;
  cube.SetDisplayCurrencyCodes(chosen);
  for (std::int32_t i = 0; CSheetManager* sheet = cube.GetSheetAtIndex(i); ++i) {
    if (cube.GetSheetDispatch(i) == except) continue;
    sheet->AutoUpdateCats(&cube);
    sheet->UpDate(&cube, nullptr, false);
  }
  // Nothing else calculates them again: they would show the former file's numbers, saved as
  // their cached values too.
  RecalcQueryFormulas(cube);
}
