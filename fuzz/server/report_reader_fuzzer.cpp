// Fuzz target of the report reader: any bytes read as a report document and applied to a sheet
// of the sales cube must rebuild the sheet or leave it as it was, never fault; a rebuilt sheet is
// laid out on a worksheet (labels, subsets and ranks over the cube's categories) and writes a
// document that reads back.
#include <cstddef>
#include <cstdint>
#include <string>

#include "excel/application.h"
#include "excel/workbook.h"
#include "excel/worksheet.h"
#include "nodes/cube/zvds_cube.h"
#include "ole/class_registry.h"
#include "pump/data_pump.h"
#include "server/automation/zvxlsrv_app.h"
#include "server/excel/excel_sheets.h"
#include "win/modal.h"
#include "xmltr/translator/xml_translator.h"
#include "zvds/zvds.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

// A cube whose host asks nobody anything.
class FuzzCube : public ZVDSCube {
public:
  using ZVDSCube::ZVDSCube;
  std::unique_ptr<ZVDSCube> CreateCube(const std::string& name) override {
    return std::make_unique<FuzzCube>(name);
  }
  win::HWND GetParentWindow() override { return 0; }
  bool GetAutoLoad() override { return false; }
  void SetAutoLoad(bool) override {}
  std::string FindMissingCube(const std::string&, std::int32_t) override { return {}; }
  std::int32_t MessageBox(const std::string&, std::uint32_t) override { return 0; }
  bool GetSuppressZeros() override { return false; }
  bool GetSuppressMissing() override { return false; }
  bool GetSuppressDivByZero() override { return false; }
  bool GetSuppressOverflow() override { return false; }
};

// One data-server session for the process; each input opens the cube afresh, so nothing an
// input set on it (display currencies) carries over to the next.
std::uint32_t Session() {
  static std::uint8_t answer[ZVDS_INIT_ANSWER_SIZE] = {};
  static const std::uint32_t handle = zvdsInitialEx(0, answer);
  return handle;
}

// A spreadsheet with one workbook whose data pump is attached to the server, as the add-in
// attaches it; the pump's class is withdrawn again with the spreadsheet. The pump's blocks travel
// over the clipboard, which takes a block only from the owner of a window.
class Spreadsheet {
public:
  Spreadsheet() {
    win::SetMainWindow(kOwnerWindow);
    Check(pump::RegisterDataPumpClass(*app_, cookie_) == ole::S_OK);
    ole::DispatchPtr pump;
    Check(ole::CoCreateInstance(pump::kDataPumpClsid, pump) == ole::S_OK);
    ServerApp().DataPump().AttachDispatch(pump);
  }
  ~Spreadsheet() {
    ServerApp().DataPump().ReleaseDispatch();
    ole::CoRevokeClassObject(cookie_);
    win::SetMainWindow(win::kNoWindow);
  }
  Spreadsheet(const Spreadsheet&) = delete;
  Spreadsheet& operator=(const Spreadsheet&) = delete;
  excel::Worksheet* Worksheet() { return book_->Sheets().front().Get(); }

private:
  static constexpr win::HWND kOwnerWindow = 41;
  ole::Ref<excel::Application> app_ = ole::MakeRef<excel::Application>(excel::Version::kExcel97);
  ole::Ref<excel::Workbook> book_ = app_->AddWorkbook();
  std::uint32_t cookie_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  XMLTranslator reader;
  CMetaNode* document = reader.ReadXML(std::string(reinterpret_cast<const char*>(data), size));
  if (!document || document->Type() != kMetaReportRoot) return 0;
  FuzzCube cube(ZVXL_FUZZ_CUBE);
  std::uint16_t connection = 0;
  Check(cube.Open(Session(), connection, "", "") == 0);
  Spreadsheet spreadsheet;
  CExcel8Sheet sheet(&cube);
  Check(sheet.Attach(spreadsheet.Worksheet(), &cube, false) == 0);
  const std::string before = sheet.GetReportXML(&cube, nullptr);
  if (sheet.ApplyReportXML(&cube, document) != 0) {
    Check(sheet.GetReportXML(&cube, nullptr) == before);
    return 0;
  }
  // Whether the layout succeeds depends on the document; it must never fault.
  sheet.UpDate(&cube, nullptr, false);
  const std::string written = sheet.GetReportXML(&cube, nullptr);
  if (written.empty()) return 0;
  XMLTranslator again;
  Check(again.ReadXML(written) != nullptr);
  return 0;
}
