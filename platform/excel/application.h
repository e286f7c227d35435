// The spreadsheet application: its workbooks, calculation mode, screen updating, status bar and
// active sheet, the worksheet functions formulas call, and the log of member calls.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "excel/call_log.h"
#include "excel/cell_store.h"
#include "excel/excel_object.h"
#include "excel/faults.h"
#include "excel/worksheet_functions.h"
#include "ole/ref.h"

namespace excel {

class CommandBar;
class CommandBarControl;
class Workbook;
class Worksheet;

class Application : public ExcelObject {
public:
  explicit Application(Version version);
  ~Application() override;

  Application* App() const override { return const_cast<Application*>(this); }

  // A new empty workbook with one sheet, named "Book1", "Book2", ... and made active.
  ole::Ref<Workbook> AddWorkbook();
  // Opens a saved workbook (excel/workbook_file.h) and makes it active; raises with a message
  // for a file that cannot be read or one named as an open workbook, leaving nothing open.
  ole::Ref<Workbook> OpenWorkbook(const std::string& path);
  const std::vector<ole::Ref<Workbook>>& Workbooks() const { return workbooks_; }
  // Called by a closing workbook.
  void Forget(Workbook& workbook);

  Workbook* ActiveWorkbook() const { return active_workbook_; }
  Worksheet* ActiveSheetObject() const;
  void Activate(Worksheet& sheet);

  void RegisterFunction(std::string name, WorksheetFunction function) {
    functions_.Register(std::move(name), std::move(function));
  }

  // A cell whose formula changed: evaluated now, or marked dirty in manual mode.
  void FormulaEntered(Worksheet& sheet, CellPos pos);
  std::int32_t Calculation() const { return calculation_; }
  std::uint64_t EvaluationCount() const { return evaluations_; }

  bool ScreenUpdating() const { return screen_updating_; }
  // The text the status bar shows; empty when it is given back to the application (False).
  const std::string& StatusBarText() const { return status_bar_; }

  // Only Excel 97 and 2000 have command bars; Excel 95 raises.
  ole::Ref<CommandBar> AddCommandBar(std::string name);
  std::int32_t CommandBarIndex(const CommandBar& bar) const;
  // Removes the bar, as a person deleting it would; it raises from now on.
  void DeleteCommandBar(CommandBar& bar);

  // A macro of an open workbook, run with the control whose action names it.
  using Macro = std::function<void(CommandBarControl& control)>;
  // Registers the macro under its name, as a workbook that holds it is opened; names are found
  // without regard to case.
  void RegisterMacro(const std::string& name, Macro macro);
  // Runs the macro of that name for the control; raises for a name no workbook holds.
  void RunMacro(const std::string& name, CommandBarControl& control);

  CallLog& Log() { return log_; }
  Faults& GetFaults() { return faults_; }

private:
  void SetCalculation(std::int32_t mode);
  void CalculateDirtyCells();
  void Evaluate(Worksheet& sheet, CellPos pos);
  ole::Variant StatusBar() const;
  void SetStatusBar(const ole::Variant& value);
  ole::DispatchPtr Selection();
  ole::DispatchPtr ActiveCell();

  std::vector<ole::Ref<Workbook>> workbooks_;
  Workbook* active_workbook_ = nullptr;
  std::int32_t next_book_number_ = 1;
  std::int32_t calculation_ = xlCalculationAutomatic;
  // Set when a formula is entered in manual mode: without it, turning calculation back on does
  // not walk every cell of every sheet for formulas to evaluate.
  bool formulas_waiting_ = false;
  bool screen_updating_ = true;
  std::string status_bar_;
  std::optional<std::string> default_file_path_;
  std::vector<ole::Ref<CommandBar>> command_bars_;
  std::map<std::string, Macro> macros_;  // by folded name
  WorksheetFunctions functions_;
  std::uint64_t evaluations_ = 0;
  CallLog log_;
  Faults faults_;
};

}  // namespace excel
