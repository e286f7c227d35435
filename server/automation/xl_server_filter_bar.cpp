// The filter command bar of Excel 97 and 2000 on the server's side: the add-in attaches it, and
// the bar follows the worksheet the user looks at, showing the filter line of a report worksheet
// or a disabled placeholder. Excel 95 has no command bars; its worksheet requests do nothing.
#include "excel/command_bar_wrappers.h"
#include "excel/excel_version.h"
#include "server/automation/server_module.h"
#include "server/automation/xl_server.h"
#include "server/excel/filter_bar.h"
#include "server/excel/workbook_cube.h"
#include "win/exception.h"

using namespace ole;

namespace {

// Keeps one command bar in step with the worksheet in view. The attach and worksheet requests, and
// ShowFilterLineAgain, draw through ShowFilterLine or ShowFilterPlaceholder, which both empty the
// bar before filling it. filter_bar_ holds the bar, and filter_line_sheet_ the handle of the sheet
// whose line is shown, or kNoHandle. The drawing methods use filter_bar_ unchecked, so a caller
// that did not just set it asks IsFilterBarAlive first.
bool HasCommandBars(std::int32_t excel_version) { return excel_version == 8 || excel_version == 9; }

}  // namespace

std::int32_t XLServer::AttachExcel8CommandBar(const DispatchPtr& bar) {
  filter_bar_ = bar;
  ShowFilterPlaceholder(true);
  return 0;
}

std::int32_t XLServer::SetActiveWorksheet(const DispatchPtr& worksheet) {
  if (!HasCommandBars(excel_version_)) return 0;
  // 1 tells the caller that there is no usable bar, while an Excel version without command bars
  // counts as success.
  if (!IsFilterBarAlive()) return 1;
  for (const CubeRef& cube : cubes_) {
    CSheetManager* sheet = cube->FindSheet(worksheet.Get());
    if (!sheet) continue;
    if (cube->IsOpen()) {
      ShowFilterLine(*cube, *sheet);
    } else {
      ShowFilterPlaceholder(false);
    }
    return 0;
  }
  ShowFilterPlaceholder(true);
  return 0;
}

std::int32_t XLServer::SetInactiveWorksheet(const DispatchPtr&) {
  if (!HasCommandBars(excel_version_)) return 0;
  if (!IsFilterBarAlive()) return 1;
  ShowFilterPlaceholder(true);
  return 0;
}

bool XLServer::IsFilterBarAlive() {
  if (!filter_bar_) return false;
  try {
    // The index itself is not used: the call is a probe that throws once the bar is gone.
    excel::XlCommandBar(filter_bar_).Index();
    return true;
  } catch (const win::PlatformException&) {
    // The user or the spreadsheet deleted the bar.
    filter_bar_ = nullptr;
    return false;
  }
}

void XLServer::ClearFilterBar() {
  excel::XlCommandBarControls controls = excel::XlCommandBar(filter_bar_).Controls();
  // Runs from the last control down, because a deletion renumbers the ones after it: of three
  // controls, counting up would skip the second.
  for (std::int32_t index = controls.Count(); index >= 1; --index) {
    controls.Item(index).Delete();
  }
}

void XLServer::ShowFilterPlaceholder(bool not_report) {
  excel::XlCommandBarControls controls = excel::XlCommandBar(filter_bar_).Controls();
  const std::string caption =
      ServerString(not_report ? IDS_FILTER_NOT_REPORT_CAPTION : IDS_FILTER_CUBE_CLOSED_CAPTION);
  const std::string description = ServerString(not_report ? IDS_FILTER_NOT_REPORT_DESCRIPTION
                                                          : IDS_FILTER_CUBE_CLOSED_DESCRIPTION);
  ClearFilterBar();
  // Without a handle, ShowFilterLineAgain returns at its first test until ShowFilterLine runs
  // again.
  filter_line_sheet_ = kNoHandle;
  excel::XlCommandBarControl placeholder = controls.Add(excel::msoControlPopup);
  placeholder.SetDescriptionText(description);
  placeholder.SetCaption(caption);
  placeholder.SetEnabled(false);
}

void XLServer::ShowFilterLine(CWorkbookCube& cube, CSheetManager& sheet) {
  ClearFilterBar();
  filter_line_sheet_ = cube.GetSheetHandle(&sheet);
  CFilterLine(sheet, filter_line_sheet_).UpdateFilterLine(filter_bar_.Get(), 0);
}

void XLServer::ShowFilterLineAgain(CWorkbookCube& cube) {
  if (filter_line_sheet_ == kNoHandle || !IsFilterBarAlive()) return;
  CSheetManager* sheet = cube.FindSheetByHandle(filter_line_sheet_);
  // The sheet on the bar is not in this cube, so the bar stays as it is.
  if (!sheet) return;
  if (cube.IsOpen()) {
    ShowFilterLine(cube, *sheet);
  } else {
    ShowFilterPlaceholder(false);
  }
}
