// The server's Application object and report server as fakes, registered under the server's own
// class identifiers and ProgIDs, so the shell reaches them exactly as it reaches the server. Each
// request is recorded as one line "Name(arguments)"; the fakes answer as the test sets them and
// write what a report would look like where a test needs cells.
#pragma once

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "excel/command_bar.h"
#include "excel/dispids.h"
#include "excel/workbook.h"
#include "excel/worksheet.h"
#include "ole/class_registry.h"
#include "ole/dispatch_driver.h"
#include "ole/dispatch_object.h"
#include "ole/ole_exception.h"
#include "ole/safe_array.h"
#include "pump/data_pump.h"
#include "win/error_codes.h"
#include "win/interrupt.h"
#include "win/last_error.h"
#include "win/modal.h"
#include "win/registry.h"

namespace addin_test {

using namespace ole;

inline constexpr CLSID kApplicationClsid{
    0x49BD2740, 0x12A8, 0x11D8, {0xA8, 0x0B, 0x00, 0x80, 0xC7, 0x56, 0x4A, 0xDB}};
inline constexpr CLSID kXLServerClsid{
    0x49BD2740, 0x12A8, 0x11D9, {0xA8, 0x0B, 0x00, 0x80, 0xC7, 0x56, 0x4A, 0xDB}};

// What the fakes were asked and what they answer.
struct FakeState {
  std::vector<std::string> calls;
  std::int32_t status = 0;          // the answer of the report requests
  std::int32_t properties = 0;      // the worksheet's property word, as SetSheetProperties set it
  std::string opened_as;            // the name Open gives back; empty: the location as given
  ole::Ref<excel::CommandBar> bar;  // the filter bar the server was given
  std::vector<std::string> opened;  // the cubes Open opened, by the names it gave back
  std::vector<DispatchPtr> attached;  // the worksheets of the one cube's sheet list
  std::vector<std::string> module_files;  // the files Save answers, written as it answers them
  std::vector<std::string> module_texts;  // what Save writes into them (none: left as they are)
  std::string save_failure;  // a box Save shows before it fails (disk full), as the server's
  std::string save_box;      // a box Save shows, and saves all the same
  std::string interrupt_at;  // a call that begins so raises SIGINT, as Ctrl-C during it would
  // Whether that call then looks at the request and stops, as long work does; false: it does not
  // look, as work with no point to stop at finishes all the same.
  bool interrupt_stops = true;
};

inline FakeState& State() {
  static FakeState state;
  return state;
}

inline std::string Name(const DispatchPtr& object) {
  if (auto* book = dynamic_cast<excel::Workbook*>(object.Get())) return book->Name();
  if (auto* sheet = dynamic_cast<excel::Worksheet*>(object.Get())) return sheet->Name();
  if (auto* bar = dynamic_cast<excel::CommandBar*>(object.Get())) return bar->Name();
  return object ? "object" : "null";
}

inline void Record(std::string call) {
  if (!State().interrupt_at.empty() && call.starts_with(State().interrupt_at)) {
    std::raise(SIGINT);
    if (State().interrupt_stops) win::InterruptRequested();
  }
  State().calls.push_back(std::move(call));
}

// A report as the server lays it out: a label, a period and one query formula.
inline void WriteReport(const DispatchPtr& worksheet, const std::string& cube) {
  auto& sheet = dynamic_cast<excel::Worksheet&>(*worksheet);
  sheet.EnterText({1, 2}, "1999");
  sheet.EnterText({2, 1}, "Canada");
  sheet.Cells().At({2, 2}).number_format = "#,##0.00";
  sheet.Enter({2, 2},
              Variant("=ZVQuery(GetWB(), \"" + cube + "\", \"ctx\", \"Sales\", \"x\", \"\")"));
}

class FakeXLServer : public DispatchObject {
public:
  FakeXLServer() {
    Method("ZVDrill", 2, Returns<VT_I4>, Params<VT_BSTR, VT_DISPATCH, VT_I4, VT_I4>,
           [](const BStr& cube, const DispatchPtr& sheet, std::int32_t row, std::int32_t column) {
             if (row == 99) throw DispatchException(3, "Invalid sheet ID (pointer).");
             return Cell("ZVDrill", cube, sheet, row, column);
           });
    Method("ZVQ", 3, Returns<VT_I4>,
           Params<VT_BSTR, VT_BSTR, VT_BSTR, VT_DISPATCH, VT_BSTR, VT_BYREF | VT_R8, VT_BSTR>,
           [](const BStr& cube, const BStr& context, const BStr& measure, const DispatchPtr& book,
              const BStr& cached, double& value, const BStr& currency) {
             Record("ZVQ(" + cube.Text() + "," + context.Text() + "," + measure.Text() + "," +
                    Name(book) + "," + cached.Text() + "," + currency.Text() + ")");
             if (measure.Text() == "Bad") return 8;
             value = 1234.5;
             return 1;
           });
    Method("ZVQLabel", 4, Returns<VT_I4>,
           Params<VT_BSTR, VT_BSTR, VT_BSTR, VT_DISPATCH, VT_BSTR, VT_BYREF | VT_BSTR>,
           [](const BStr& cube, const BStr& dimension, const BStr& category,
              const DispatchPtr& book, const BStr& cached, BStr& label) {
             Record("ZVQLabel(" + cube.Text() + "," + dimension.Text() + "," + category.Text() +
                    "," + Name(book) + "," + cached.Text() + ")");
             if (category.Text() == "none") return 5;
             label = BStr("Label " + category.Text());
             return 0;
           });
    Method("SetQueryContext", 5, Returns<VT_I4>, Params<VT_I4, VT_I4>,
           [](std::int32_t sheet, std::int32_t node) {
             Record("SetQueryContext(" + std::to_string(sheet) + "," + std::to_string(node) + ")");
             return State().status;
           });
    Method("DeleteLevel", 7, Returns<VT_I4>, Params<VT_BSTR, VT_DISPATCH, VT_I4, VT_I4>,
           [](const BStr& cube, const DispatchPtr& sheet, std::int32_t row, std::int32_t column) {
             return Cell("DeleteLevel", cube, sheet, row, column);
           });
    Method("DeleteCategory", 8, Returns<VT_I4>, Params<VT_BSTR, VT_DISPATCH, VT_I4, VT_I4>,
           [](const BStr& cube, const DispatchPtr& sheet, std::int32_t row, std::int32_t column) {
             return Cell("DeleteCategory", cube, sheet, row, column);
           });
    Method("SetExcelVersion", 14, Returns<VT_I4>, Params<VT_I4>, [](std::int32_t version) {
      Record("SetExcelVersion(" + std::to_string(version) + ")");
      return version;
    });
    Method("AttachSheet", 15, Returns<VT_I4>, Params<VT_BSTR, VT_DISPATCH, VT_BOOL>,
           [](const BStr& cube, const DispatchPtr& sheet, bool update) {
             Record("AttachSheet(" + cube.Text() + "," + Name(sheet) + "," +
                    (update ? "true" : "false") + ")");
             if (State().status != 0) return -1;
             // As the server answers a cube it does not know: 0, and nothing laid out.
             if (std::ranges::find(State().opened, cube.Text()) == State().opened.end()) return 0;
             WriteReport(sheet, cube.Text());
             State().attached.push_back(sheet);
             return static_cast<std::int32_t>(State().attached.size()) - 1;
           });
    Method("GetNumConnections", 12, Returns<VT_I4>, Params<>,
           [] { return static_cast<std::int32_t>(State().opened.empty() ? 0 : 1); });
    Method("GetSheetDisp", 37, Returns<VT_DISPATCH>, Params<VT_I4, VT_I4>,
           [](std::int32_t cube, std::int32_t index) {
             const auto& sheets = State().attached;
             const bool known = cube == 0 && index >= 0 && index < std::ssize(sheets);
             return known ? sheets[static_cast<std::size_t>(index)] : DispatchPtr();
           });
    // The one cube's sheet list holds the worksheet: its name, as the first cube opened.
    Method("GetSheetCube", 63, Returns<VT_BSTR>, Params<VT_DISPATCH>, [](const DispatchPtr& sheet) {
      const bool listed = std::ranges::find(State().attached, sheet) != State().attached.end();
      return BStr(listed && !State().opened.empty() ? State().opened.front() : std::string());
    });
    // The fake's cubes stay open once opened.
    Method("IsSheetCubeOpen", 64, Returns<VT_BOOL>, Params<VT_DISPATCH>,
           [](const DispatchPtr&) { return true; });
    // The fake reads no reports, so keeps none.
    Method("GetKeptReportCube", 66, Returns<VT_BSTR>, Params<VT_DISPATCH>,
           [](const DispatchPtr&) { return BStr(""); });
    // The fake's cubes are no files.
    Method("CanReplaceFile", 67, Returns<VT_BOOL>, Params<VT_BSTR>,
           [](const BStr&) { return true; });
    Method("UpdateSheet", 26, Returns<VT_I4>, Params<VT_BSTR, VT_DISPATCH>,
           [](const BStr& cube, const DispatchPtr& sheet) {
             return Sheet("UpdateSheet", cube, sheet);
           });
    Method("SetSheetProperties", 27, Returns<VT_I4>, Params<VT_BSTR, VT_DISPATCH, VT_I4>,
           [](const BStr& cube, const DispatchPtr& sheet, std::int32_t properties) {
             if (State().status == 0) State().properties = properties;
             return Sheet("SetSheetProperties", cube, sheet, properties);
           });
    Method("GetSheetProperties", 62, Returns<VT_I4>,
           Params<VT_BSTR, VT_DISPATCH, VT_BYREF | VT_I4>,
           [](const BStr& cube, const DispatchPtr& sheet, std::int32_t& properties) {
             if (State().status == 0) properties = State().properties;
             return Sheet("GetSheetProperties", cube, sheet);
           });
    Method("RefreshSheet", 30, Returns<VT_I4>, Params<VT_BSTR, VT_DISPATCH>,
           [](const BStr& cube, const DispatchPtr& sheet) {
             return Sheet("RefreshSheet", cube, sheet);
           });
    Method("ZVError", 33, Returns<VT_EMPTY>, Params<VT_I4, VT_BYREF | VT_BSTR>,
           [](std::int32_t status, BStr& text) { text = BStr("status" + std::to_string(status)); });
    Method("InitCube", 25, Returns<VT_I4>, Params<VT_BSTR, VT_DISPATCH>,
           [](const BStr& cube, const DispatchPtr& book) {
             Record("InitCube(" + cube.Text() + "," + Name(book) + ")");
             return 17;
           });
    Method(
        "Open", 35, Returns<VT_I4>, Params<VT_BYREF | VT_BSTR, VT_DISPATCH, VT_I4>,
        [](BStr& location, const DispatchPtr& book, std::int32_t flag) {
          Record("Open(" + location.Text() + "," + Name(book) + "," + std::to_string(flag) + ")");
          if (State().status != 0) return 0;
          if (!State().opened_as.empty()) location = BStr(State().opened_as);
          State().opened.push_back(location.Text());
          return 17;
        });
    Method("AttachExcel8CommandBar", 41, Returns<VT_I4>, Params<VT_DISPATCH>,
           [](const DispatchPtr& bar) {
             Record("AttachExcel8CommandBar(" + Name(bar) + ")");
             State().bar = ole::Ref<excel::CommandBar>(dynamic_cast<excel::CommandBar*>(bar.Get()));
             return 0;
           });
    Method("SetActiveWorksheet", 42, Returns<VT_I4>, Params<VT_DISPATCH>,
           [](const DispatchPtr& sheet) {
             Record("SetActiveWorksheet(" + Name(sheet) + ")");
             if (State().bar && State().bar->Controls().empty()) {
               Add(*State().bar, excel::msoControlPopup, "Canada", "0101");
               Add(*State().bar, excel::msoControlPopup, "1999", "0201");
             }
             return 0;
           });
    Method("SetInactiveWorksheet", 43, Returns<VT_I4>, Params<VT_DISPATCH>,
           [](const DispatchPtr& sheet) {
             Record("SetInactiveWorksheet(" + Name(sheet) + ")");
             return 0;
           });
    Method("Save", 31, Returns<VT_I4>, Params<VT_DISPATCH>, [](const DispatchPtr& book) {
      Record("Save(" + Name(book) + ")");
      win::SetLastError(win::ERROR_SUCCESS);
      if (!State().save_failure.empty()) {
        win::AfxMessageBox(State().save_failure);
        win::SetLastError(win::ERROR_DISK_FULL);
        return 0;
      }
      if (!State().save_box.empty()) win::AfxMessageBox(State().save_box);
      for (std::size_t i = 0; i < State().module_texts.size(); ++i)
        std::ofstream(State().module_files.at(i), std::ios::binary) << State().module_texts[i];
      return static_cast<std::int32_t>(State().module_files.size());
    });
    Method("GetFileNameAtIndex", 32, Returns<VT_BSTR>, Params<VT_I4>, [](std::int32_t index) {
      const auto& files = State().module_files;
      return index >= 0 && index < std::ssize(files) ? BStr(files[static_cast<std::size_t>(index)])
                                                     : BStr();
    });
    Method("PurgeWorkbookConnections", 65, Returns<VT_I4>, Params<VT_DISPATCH>,
           [](const DispatchPtr& book) {
             Record("PurgeWorkbookConnections(" + Name(book) + ")");
             return 0;
           });
    Method("AppendXML", 57, Returns<VT_EMPTY>, Params<VT_VARIANT>, [](const Variant& strings) {
      std::string texts;
      const SafeArray& array = strings.AsArray();
      for (std::uint32_t i = 0; i < array.ElementCount(); ++i) {
        Variant element;
        array.Get(static_cast<std::int32_t>(i), element);
        texts += (i ? "|" : "") + element.AsBStr().Text();
      }
      Record(std::string("AppendXML(") + (array.ElementType() == VT_BSTR ? "BSTR" : "VARIANT") +
             ":" + texts + ")");
    });
    Method("ExecuteXML", 56, Returns<VT_EMPTY>, Params<VT_DISPATCH, VT_VARIANT>,
           [](const DispatchPtr& book, const Variant& sheet) {
             Record("ExecuteXML(" + Name(book) + "," +
                    (sheet.Vt() == VT_DISPATCH ? Name(sheet.AsDispatch()) : "none") + ")");
           });
    Method("LoadPopup", 53, Returns<VT_EMPTY>, Params<VT_I4, VT_DISPATCH>,
           [](std::int32_t sheet, const DispatchPtr& popup) {
             Record("LoadPopup(" + std::to_string(sheet) + ")");
             auto& bar = *dynamic_cast<excel::CommandBarControl&>(*popup).PopupBar();
             if (!bar.Controls().empty()) return;
             Add(bar, excel::msoControlButton, "North America", "100");
             DispatchDriver(DispatchPtr(Add(bar, excel::msoControlButton, "Canada", "101")))
                 .SetProperty(excel::dispid::kControlEnabled, Variant::Bool(false));
             const auto sub = Add(bar, excel::msoControlPopup, "Provinces", "");
             Add(*sub->PopupBar(), excel::msoControlButton, "Ontario", "102");
           });
  }

private:
  static std::int32_t Cell(const char* request, const BStr& cube, const DispatchPtr& sheet,
                           std::int32_t row, std::int32_t column) {
    Record(std::string(request) + "(" + cube.Text() + "," + Name(sheet) + "," +
           std::to_string(row) + "," + std::to_string(column) + ")");
    return State().status;
  }
  static std::int32_t Sheet(const char* request, const BStr& cube, const DispatchPtr& sheet,
                            std::optional<std::int32_t> number = std::nullopt) {
    Record(std::string(request) + "(" + cube.Text() + "," + Name(sheet) +
           (number ? "," + std::to_string(*number) : "") + ")");
    return State().status;
  }
  // A filter-bar control as the server adds it: the sheet handle 12 as parameter, a node id tag,
  // the add-in's macro as its action (none for a sub-popup, which has no tag).
  static ole::Ref<excel::CommandBarControl> Add(excel::CommandBar& bar, std::int32_t type,
                                                const std::string& caption,
                                                const std::string& tag) {
    auto control = bar.AddControl(type, "12", 0);
    DispatchDriver driver{DispatchPtr(control)};
    driver.SetProperty(excel::dispid::kControlCaption, caption);
    driver.SetProperty(excel::dispid::kControlTag, tag);
    if (!tag.empty()) {
      driver.SetProperty(excel::dispid::kControlOnAction,
                         type == excel::msoControlPopup ? "LoadPopup" : "ModifyQC");
    }
    return control;
  }
};

class FakeApplication : public DispatchObject {
public:
  FakeApplication() {
    Property(
        "MainWindowHandle", 1, OfType<VT_I4>, [] { return std::int32_t{0}; },
        [](std::int32_t window) { Record("MainWindowHandle=" + std::to_string(window)); });
    Method("CreateServer", 2, Returns<VT_DISPATCH>, Params<>, [] {
      Record("CreateServer()");
      DispatchPtr server;
      CoCreateInstance(kXLServerClsid, server);
      return server;
    });
    Method("AttachDataPump", 3, Returns<VT_I4>, Params<VT_DISPATCH>, [](const DispatchPtr& pump) {
      Record(std::string("AttachDataPump(") +
             (dynamic_cast<pump::DataPump*>(pump.Get()) ? "pump" : "other") + ")");
      return 0;
    });
    Method("DetachDataPump", 4, Returns<VT_EMPTY>, Params<>, [] { Record("DetachDataPump()"); });
  }
};

// Registers both fakes as the server's start-up registers the real objects, and writes the
// ProgID keys as its registration does.
inline void RegisterFakeServer() {
  std::uint32_t cookie = 0;
  CoRegisterClassObject(
      kApplicationClsid, [] { return DispatchPtr(MakeRef<FakeApplication>()); },
      ClassUse::MultipleUse, cookie);
  CoRegisterClassObject(
      kXLServerClsid, [] { return DispatchPtr(MakeRef<FakeXLServer>()); }, ClassUse::MultipleUse,
      cookie);
  win::WriteRegistryText(win::HKEY_CLASSES_ROOT, "ValtraneZVXLSrv.Application\\CurVer", "",
                         "ValtraneZVXLSrv.Application.Mvr1");
  win::WriteRegistryText(win::HKEY_CLASSES_ROOT, "ValtraneZVXLSrv.Application.Mvr1\\CLSID", "",
                         kApplicationClsid.ToString());
  win::WriteRegistryText(win::HKEY_CLASSES_ROOT, "ValtraneZVXLDataPump.DataPump\\CLSID", "",
                         pump::kDataPumpClsid.ToString());
}

}  // namespace addin_test
