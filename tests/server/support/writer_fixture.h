// The worksheet writers' test bench: the sales cube, a spreadsheet of one version with a
// workbook, the data pump attached to the server, the worksheet functions answering query
// formulas from the cube, and the preferences of a fresh installation planted in the server.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "excel/application.h"
#include "excel/workbook.h"
#include "excel/worksheet.h"
#include "nodes/support/test_cube.h"
#include "ole/ref.h"
#include "pump/data_pump.h"
#include "server/automation/zvxlsrv_app_testing.h"
#include "server/excel/excel_sheet.h"
#include "server/support/test_settings.h"

namespace server_test {

class WriterTest : public nodes_test::SalesCubeTest {
protected:
  WriterTest();
  ~WriterTest() override;

  // Opens the spreadsheet of that version with one workbook (in place of one opened before); the
  // pump pastes into it.
  void Start(excel::Version version);
  // A writer of the version, attached to the first worksheet without an update.
  std::unique_ptr<CExcelSheet> MakeWriter();

  excel::Worksheet& Sheet() { return *book_->Sheets().front(); }
  excel::CallLog& Log() { return app_->Log(); }
  pump::DataPump& Pump() { return *pump_; }
  // Every row up to the last one showing something, cells joined by " | " and trailing empty
  // cells left out, as the grid sheet prints them.
  std::string Print();
  // What the cell shows.
  std::string Shown(std::int32_t row, std::int32_t column);

  TestSettings settings_;
  excel::Version version_ = excel::Version::kExcel97;
  ole::Ref<excel::Application> app_;
  ole::Ref<excel::Workbook> book_;

private:
  // Detaches the pump and withdraws its class.
  void Stop();

  ScopedServerSettings planted_{&settings_};
  std::uint32_t cookie_ = 0;
  pump::DataPump* pump_ = nullptr;
};

// The text with the empty lines at its end left out.
std::string WithoutTrailingEmptyLines(std::string text);

}  // namespace server_test
