#include "addin/addin_session.h"

#include <cstdio>

#include "addin/filter_bar_macros.h"
#include "addin/query_functions.h"
#include "excel/command_bar.h"
#include "excel/workbook.h"
#include "excel/worksheet.h"
#include "ole/class_registry.h"
#include "pump/data_pump.h"
#include "win/exception.h"

namespace addin {

using namespace ole;

namespace {

// The spreadsheet's main window as the add-in hands it to the server. The stand-in spreadsheet
// draws no windows, so this is only the number that stands for it.
constexpr std::int32_t kSpreadsheetMainWindow = 1;

// The object a ProgID stands for, as the add-in's CreateObject makes it.
DispatchPtr CreateByProgId(const char* prog_id) {
  CLSID clsid;
  if (FAILED(CLSIDFromProgID(prog_id, clsid)))
    throw CommandError(std::string("the server is not registered: no class for ") + prog_id);
  DispatchPtr object;
  const HRESULT hr = CoCreateInstance(clsid, object);
  if (FAILED(hr))
    throw CommandError(std::string("could not create ") + prog_id + " (" + StatusText(hr) + ")");
  return object;
}

}  // namespace

std::string StatusText(HRESULT hr) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
  return text;
}

AddInSession::AddInSession(excel::Version version)
    : spreadsheet_(MakeRef<excel::Application>(version)) {
  spreadsheet_->Log().SetRecording(false);
  spreadsheet_->AddWorkbook();
}

AddInSession::~AddInSession() {
  // The add-in's last words to the server; the server may already be gone with its process.
  try {
    if (application_.GetDispatch()) application_.DetachDataPump();
  } catch (const win::PlatformException&) {
  }
  server_.ReleaseDispatch();
  application_.ReleaseDispatch();
  if (pump_cookie_) CoRevokeClassObject(pump_cookie_);
}

void AddInSession::Connect() {
  application_.AttachDispatch(CreateByProgId(kApplicationProgId));
  application_.SetMainWindowHandle(kSpreadsheetMainWindow);
  DispatchPtr server = application_.CreateServer();
  if (!server) throw CommandError("the server's Application object made no report server");
  server_.AttachDispatch(std::move(server));
  AttachDataPump();
  server_.SetExcelVersion(static_cast<std::int32_t>(spreadsheet_->GetVersion()));
  RegisterQueryFunctions(*spreadsheet_, server_);
  RegisterFilterBarMacros(*spreadsheet_, server_);
  AttachFilterBar();
}

// The pump lives in the spreadsheet's process, where the add-in creates it.
void AddInSession::AttachDataPump() {
  if (!pump_cookie_) {
    const HRESULT hr = pump::RegisterDataPumpClass(*spreadsheet_, pump_cookie_);
    if (FAILED(hr)) throw CommandError("could not register the data pump (" + StatusText(hr) + ")");
  }
  application_.AttachDataPump(CreateByProgId(pump::kDataPumpProgId));
}

void AddInSession::AttachFilterBar() {
  if (spreadsheet_->GetVersion() == excel::Version::kExcel95) {
    filter_bar_problem_ = "Excel 95 has no command bars for the filter bar";
    return;
  }
  ole::Ref<excel::CommandBar> bar = spreadsheet_->AddCommandBar(kFilterBarName);
  try {
    server_.AttachExcel8CommandBar(DispatchPtr(bar));
    filter_bar_ = std::move(bar);
  } catch (const win::PlatformException& e) {
    spreadsheet_->DeleteCommandBar(*bar);
    filter_bar_problem_ = std::string("the server keeps no filter bar: ") + e.what();
  }
}

excel::Workbook& AddInSession::ActiveWorkbook() {
  excel::Workbook* book = spreadsheet_->ActiveWorkbook();
  if (!book) throw CommandError("no workbook is open");
  return *book;
}

excel::Worksheet& AddInSession::ActiveSheet() {
  excel::Worksheet* sheet = ActiveWorkbook().ActiveSheet();
  if (!sheet) throw CommandError("the workbook has no active worksheet");
  return *sheet;
}

namespace {

// The value kept for the object in a list of pairs; null when the list has none for it.
template <class Object, class Value>
const Value* ValueFor(const std::vector<std::pair<ole::Ref<Object>, Value>>& list,
                      const Object& object) {
  for (const auto& [known, value] : list)
    if (known.Get() == &object) return &value;
  return nullptr;
}

template <class Object, class Value>
void SetValueFor(std::vector<std::pair<ole::Ref<Object>, Value>>& list, Object& object,
                 Value value) {
  for (auto& [known, kept] : list)
    if (known.Get() == &object) {
      kept = std::move(value);
      return;
    }
  list.emplace_back(ole::Ref<Object>(&object), std::move(value));
}

}  // namespace

const std::string* AddInSession::CubeOf(const excel::Workbook& book) const {
  return ValueFor(cubes_, book);
}

void AddInSession::SetCube(excel::Workbook& book, std::string cube) {
  SetValueFor(cubes_, book, std::move(cube));
}

void AddInSession::SheetActivated() {
  if (filter_bar_) server_.SetActiveWorksheet(DispatchPtr(&ActiveSheet()));
}

void AddInSession::ActivateSheet(excel::Worksheet& left, excel::Worksheet& sheet) {
  if (filter_bar_) server_.SetInactiveWorksheet(DispatchPtr(&left));
  spreadsheet_->Activate(sheet);
  SheetActivated();
}

}  // namespace addin
