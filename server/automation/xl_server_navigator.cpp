// The navigator over a report worksheet: a copy of the worksheet's crosstab explored in the
// navigator's modal window, and on request written back to the worksheet or to a new one.
#include "excel/wrappers.h"
#include "server/automation/server_module.h"
#include "server/automation/xl_server.h"
#include "server/excel/navigator_host_wnd.h"
#include "server/excel/workbook_cube.h"
#include "win/exception.h"
#include "win/modal.h"

using namespace ole;

namespace {

constexpr std::int32_t kPlaceInCurrent = 1;
constexpr std::int32_t kPlaceInNew = 99;

// Switches the spreadsheet's screen updating off for the request and on again at its end.
class ScreenUpdatingOff {
public:
  ScreenUpdatingOff(const DispatchPtr& worksheet, std::int32_t excel_version) {
    const auto version = static_cast<excel::Version>(excel_version);
    try {
      application_.emplace(excel::XlWorksheet(worksheet, version).Application(), version);
      application_->SetScreenUpdating(false);
    } catch (const win::PlatformException&) {
      application_.reset();
    }
  }
  ~ScreenUpdatingOff() {
    try {
      if (application_) application_->SetScreenUpdating(true);
    } catch (const win::PlatformException&) {
    }
  }
  ScreenUpdatingOff(const ScreenUpdatingOff&) = delete;
  ScreenUpdatingOff& operator=(const ScreenUpdatingOff&) = delete;

private:
  std::optional<excel::XlApplication> application_;
};

}  // namespace

std::int32_t XLServer::ShowNavigator(const BStr& cube_name, const DispatchPtr& worksheet) {
  if (!worksheet || excel_version_ < 7 || excel_version_ > 9) return 3;
  const DispatchPtr self(this);
  const DispatchPtr workbook = GetSheetWorkbook(worksheet.Get());
  // The navigator's modal loop serves other requests: the cube stays for the whole request.
  CubeRef cube = Hold(FindCubeBySheet(worksheet.Get(), workbook.Get()));
  if (!cube) return 3;
  if (!cube->IsOpen()) {
    RefreshSheet(cube_name, worksheet);
    cube = Hold(FindCubeBySheet(worksheet.Get(), workbook.Get()));
    if (!cube || !cube->IsOpen()) return 0;
  }
  CSheetManager* sheet = cube->FindSheet(worksheet.Get());
  if (!sheet) return 3;
  if (!sheet->IsUpdated()) {
    sheet->UpDate(cube.get(), nullptr, false);
    sheet->AutoUpdateCats(cube.get());
  }
  CServerSheet::Limits limits{};
  GetSheetLimits(limits.max_columns, limits.max_rows);
  CNavigatorHostWnd host(cube.get(), limits);
  host.CSheetManager::operator=(*sheet);
  if (FAILED(host.Create(win::MainWindow(), CNavigatorHostWnd::kControlId))) {
    win::ModuleStateSwitch module(kServerModule);
    win::AfxMessageBox(ServerString(IDS_NAVIGATOR_NOT_AVAILABLE),
                       win::MB_OK | win::MB_ICONEXCLAMATION);
    return 3;
  }
  // The currency dialog sets display currencies on the cube itself, not on the navigator's copy.
  const CWorkbookCube::DisplayCurrencies currencies = cube->GetDisplayCurrencies();
  const std::int32_t answer = host.DoModal();
  const ScreenUpdatingOff screen(worksheet, excel_version_);
  if (answer != kPlaceInCurrent && answer != kPlaceInNew) {
    // Leaving the navigator drops what was done in it, the currencies chosen there too.
    cube->SetDisplayCurrencies(currencies);
    return 0;
  }
  // Every worksheet of the cube shows the currencies chosen, not only the one placed into.
  cube->UpdateSheetsIfCurrenciesChanged(currencies, nullptr);
  return PlaceNavigatorResult(answer == kPlaceInNew, *cube, worksheet, workbook, host);
}

std::int32_t XLServer::PlaceNavigatorResult(bool new_worksheet, CWorkbookCube& cube,
                                            const DispatchPtr& worksheet,
                                            const DispatchPtr& workbook, CSheetManager& result) {
  DispatchPtr target_sheet = worksheet;
  if (new_worksheet) {
    try {
      target_sheet = AddWorksheet(workbook, cube.GetTitle(), true, std::string());
    } catch (const win::PlatformException&) {
      target_sheet = DispatchPtr();
    }
    // The person asked to keep the worksheet as it is: without a new one nothing is written.
    if (!target_sheet) {
      win::ModuleStateSwitch module(kServerModule);
      win::AfxMessageBox(ServerString(IDS_NAVIGATOR_NO_NEW_WORKSHEET),
                         win::MB_OK | win::MB_ICONEXCLAMATION);
      return 0;
    }
  }
  // Looked up after the navigator's loop, which may have let a nested request purge the sheet.
  CSheetManager* target = cube.FindSheet(target_sheet.Get());
  if (!target) return 3;
  bool was_protected = false;
  if (!target->ProtectSheet(false, was_protected)) return 0;
  SetDirty(cube);
  try {
    target->ClearSheet();
  } catch (const win::PlatformException&) {
    // The update below clears the area again; the navigator's crosstab is taken in any case.
  }
  target->TakeSheet(&result);
  target->UpDate(&cube, nullptr, false);
  if (IsFilterBarAlive()) {
    const bool screen = target->ScreenUpdating(false);
    ShowFilterLine(cube, *target);
    target->ScreenUpdating(screen);
  }
  bool unused = false;
  target->ProtectSheet(was_protected, unused);
  return 0;
}
