// What the spreadsheet's add-in workbook holds while it runs: the spreadsheet itself, the
// server's Application object and report server, the data pump it hands to the server, the
// filter command bar, and the cube each open workbook reports on.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "addin/xl_server_driver.h"
#include "excel/application.h"
#include "excel/excel_version.h"
#include "ole/ref.h"

namespace excel {
class CommandBar;
class Workbook;
class Worksheet;
}  // namespace excel

namespace addin {

class OutsidePrograms;

// A command that could not be carried out; the text is one line for the person.
class CommandError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// An automation status as the person reads it, "0x8000FFFF".
std::string StatusText(ole::HRESULT hr);

inline constexpr const char* kApplicationProgId = "ValtraneZVXLSrv.Application";
// The name of the command bar that carries the filter bar.
inline constexpr const char* kFilterBarName = "Zorvane Filter";

class AddInSession {
public:
  // Starts the spreadsheet of that version with a new empty workbook.
  explicit AddInSession(excel::Version version);
  ~AddInSession();
  AddInSession(const AddInSession&) = delete;
  AddInSession& operator=(const AddInSession&) = delete;

  // Does what the add-in does when the spreadsheet loads it: creates the Application object by
  // its ProgID, gives it the spreadsheet's main window, obtains the report server, hands over a
  // data pump, tells the server the spreadsheet's version, registers the worksheet functions and,
  // where the version has command bars, attaches the filter bar. Raises CommandError.
  void Connect();

  excel::Application& Spreadsheet() { return *spreadsheet_; }
  XLServerDriver& Server() { return server_; }
  ApplicationDriver& Application() { return application_; }
  excel::Workbook& ActiveWorkbook();
  excel::Worksheet& ActiveSheet();

  // The cube the workbook reports on, as the server named it when it was opened.
  const std::string* CubeOf(const excel::Workbook& book) const;
  void SetCube(excel::Workbook& book, std::string cube);

  // The add-in reads which cube a report or cube-properties document a saved workbook's modules
  // hand over names, as the server titles it, and whether it is a report (which opens its cube
  // and may add a worksheet). The document is read as the server reads it, which takes as many
  // steps on its axes as the server's own reading.
  struct DocumentCubeName {
    std::string cube;
    bool report = false;
    std::size_t axis_steps = 0;  // labels made and categories looked at
  };
  using DocumentCubeReader = std::function<DocumentCubeName(const std::string& text)>;
  void SetDocumentCubeReader(DocumentCubeReader reader) {
    document_cube_reader_ = std::move(reader);
  }
  DocumentCubeName DocumentCube(const std::string& text) const {
    return document_cube_reader_ ? document_cube_reader_(text) : DocumentCubeName();
  }

  // The outside programs that drill-through targets start; null where none were installed.
  void SetOutsidePrograms(OutsidePrograms* programs) { outside_programs_ = programs; }
  OutsidePrograms* Outside() const { return outside_programs_; }

  // The filter bar, null where there is none; then FilterBarProblem says why.
  excel::CommandBar* FilterBar() const { return filter_bar_.Get(); }
  const std::string& FilterBarProblem() const { return filter_bar_problem_; }
  // Tells the server which worksheet the user now looks at, as the sheet-activation handler does.
  void SheetActivated();
  // Moves from the worksheet the user left to another: the server hears that one is left, then
  // which one the user now looks at, as the sheet-deactivation and activation handlers tell it.
  void ActivateSheet(excel::Worksheet& left, excel::Worksheet& sheet);

private:
  void AttachDataPump();
  void AttachFilterBar();

  ole::Ref<excel::Application> spreadsheet_;
  ApplicationDriver application_;
  XLServerDriver server_;
  std::uint32_t pump_cookie_ = 0;
  ole::Ref<excel::CommandBar> filter_bar_;
  std::string filter_bar_problem_;
  std::vector<std::pair<ole::Ref<excel::Workbook>, std::string>> cubes_;
  DocumentCubeReader document_cube_reader_;
  OutsidePrograms* outside_programs_ = nullptr;
};

}  // namespace addin
