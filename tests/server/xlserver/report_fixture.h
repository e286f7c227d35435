// A server with the spreadsheet's data pump attached, told Excel 97, and the sample cube opened
// for the first workbook: what a worksheet needs before it can be attached as a report.
#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "ole/class_registry.h"
#include "pump/data_pump.h"
#include "server/automation/zvxlsrv_app.h"
#include "server/excel/workbook_cube.h"
#include "server_fixture.h"

namespace xlserver_test {

// Runs the statements on the cube file and marks it changed, as a rebuild of the cube does.
inline void ChangeCubeFile(const std::filesystem::path& file, const std::string& statements) {
  const std::string change = statements + " UPDATE cube SET stamp = stamp + 1;";
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, change.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
}

class ReportFixture : public ServerFixture {
protected:
  static constexpr win::HWND kExcelWindow = 41;

  ReportFixture() {
    // The spreadsheet's main window, which the Application object hands to the server.
    win::SetMainWindow(kExcelWindow);
    EXPECT_EQ(pump::RegisterDataPumpClass(*app_, pump_cookie_), ole::S_OK);
    ole::DispatchPtr pump;
    EXPECT_EQ(ole::CoCreateInstance(pump::kDataPumpClsid, pump), ole::S_OK);
    ServerApp().DataPump().AttachDispatch(pump);
    SetVersion(excel::Version::kExcel97);
    name_ = ole::BStr(SamplePath("sales.mdc"));
    CallLong("InitCube", {name_, Book()});
    EXPECT_NE(CallLong("Open", {ole::Variant::ByRef(&name_), Book(), 1}), 0);
    cube_ = server_->FindCube(name_.Text(), Book().Get());
  }
  ~ReportFixture() override {
    ServerApp().DataPump().ReleaseDispatch();
    ole::CoRevokeClassObject(pump_cookie_);
    win::SetMainWindow(win::kNoWindow);
  }

  std::uint32_t pump_cookie_ = 0;
  ole::BStr name_;
  CWorkbookCube* cube_ = nullptr;
};

}  // namespace xlserver_test
