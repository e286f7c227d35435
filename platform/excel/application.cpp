/*
 * Models the spreadsheet application that automation clients drive: it holds the open workbooks
 * and command bars and evaluates worksheet formulas. The constructor ties dispatch identifiers to
 * getters and setters over the same state the C++ callers use. An entered formula goes from
 * FormulaEntered straight to Evaluate or, in manual mode, gets a dirty mark that SetCalculation
 * later works off through CalculateDirtyCells. The active workbook is a plain pointer beside the
 * owning list, so Forget has to move it on when that workbook leaves.
 */
#include "excel/application.h"

#include <algorithm>

#include "excel/command_bar.h"
#include "excel/dispids.h"
#include "excel/excel_error.h"
#include "excel/formula.h"
#include "excel/range.h"
#include "excel/window.h"
#include "excel/workbook.h"
#include "excel/workbook_file.h"
#include "excel/worksheet.h"
#include "ole/coercion.h"
#include "ole/ole_exception.h"
#include "win/ascii_case.h"
#include "win/home.h"
#include "win/locale.h"

namespace excel {

using namespace ole;

namespace {

// What a cell keeps of a function's answer: a number, text, BOOL or error value; #VALUE! for
// anything a cell cannot hold.
Variant CellValueOf(const Variant& answer) {
  // An integer answer is widened, so a VT_I4 of 7 is kept as 7.0; arrays and objects fall through
  // to the default.
  switch (answer.Vt()) {
    case VT_I2: return Variant(static_cast<double>(answer.AsI2()));
    case VT_I4: return Variant(static_cast<double>(answer.AsI4()));
    case VT_EMPTY: case VT_R8: case VT_BSTR: case VT_BOOL: case VT_ERROR: return answer;
    default: return ErrorValue(kErrValue);
  }
}

}  // namespace

Application::Application(Version version)
    : ExcelObject("Application", version) {
  ObjectProperty("ActiveSheet", dispid::kActiveSheet,
                 [this] { return DispatchPtr(ActiveSheetObject()); });
  ObjectProperty("ActiveWindow", dispid::kActiveWindow, [this]() -> DispatchPtr {
    Worksheet* sheet = ActiveSheetObject();
    return sheet ? DispatchPtr(MakeRef<Window>(*sheet)) : DispatchPtr();
  });
  ObjectProperty("ActiveCell", dispid::kActiveCell, [this] { return ActiveCell(); });
  ObjectProperty("Selection", dispid::kSelection, [this] { return Selection(); });
  Property("ScreenUpdating", dispid::kScreenUpdating, OfType<VT_BOOL>,
           [this] { return screen_updating_; }, [this](bool on) { screen_updating_ = on; });
  Property("StatusBar", dispid::kStatusBar, OfType<VT_VARIANT>, &Application::StatusBar,
           &Application::SetStatusBar);
  Property("Calculation", dispid::kCalculation, OfType<VT_I4>, [this] { return calculation_; },
           &Application::SetCalculation);
  // The home folder until somebody sets it, looked up only when asked.
  Property("DefaultFilePath", dispid::kDefaultFilePath, OfType<VT_BSTR>,
           [this] { return BStr(default_file_path_.value_or(win::HomeFolder())); },
           [this](const BStr& path) { default_file_path_ = path.Text(); });
}

// The loop ends only because a closing workbook calls Forget, which takes it out of workbooks_.
Application::~Application() {
  while (!workbooks_.empty()) workbooks_.back()->Close();
  // Deleted in place, since DeleteCommandBar would erase from command_bars_ while this loop walks
  // it.
  for (const auto& bar : command_bars_) bar->Delete();
}

Ref<Workbook> Application::AddWorkbook() {
  auto book = MakeRef<Workbook>(*this, "Book" + std::to_string(next_book_number_++));
  book->AddSheet();
  book->SetSaved(true);
  workbooks_.push_back(book);
  active_workbook_ = book.Get();
  return book;
}

// Workbooks are known by their names (to the user, and to the add-in's server), so two open
// workbooks never share one.
Ref<Workbook> Application::OpenWorkbook(const std::string& path) {
  // The name is known only once the file is read, so the workbook stays out of the list until the
  // check has passed; a raise leaves the list and the active workbook as they were.
  auto book = ReadWorkbookFile(*this, path);
  for (const auto& open : workbooks_) {
    if (win::SameName(open->Name(), book->Name())) {
      Raise("A document with the name '" + book->Name() +
            "' is already open. You cannot open two documents with the same name.");
    }
  }
  workbooks_.push_back(book);
  active_workbook_ = book.Get();
  return book;
}

// When the active workbook goes, the last in the list takes over: of A, B and C with B active,
// closing B activates C, while closing C leaves B active.
void Application::Forget(Workbook& workbook) {
  std::erase_if(workbooks_, [&](const auto& book) { return book.Get() == &workbook; });
  if (active_workbook_ == &workbook) {
    active_workbook_ = workbooks_.empty() ? nullptr : workbooks_.back().Get();
  }
}

Worksheet* Application::ActiveSheetObject() const {
  return active_workbook_ ? active_workbook_->ActiveSheet() : nullptr;
}

void Application::Activate(Worksheet& sheet) {
  active_workbook_ = sheet.Book();
  active_workbook_->SetActiveSheet(sheet);
}

Ref<CommandBar> Application::AddCommandBar(std::string name) {
  if (GetVersion() == Version::kExcel95) Raise("This version has no command bars.");
  auto bar = MakeRef<CommandBar>(*this, std::move(name));
  command_bars_.push_back(bar);
  return bar;
}

// Counts from 1, with 0 for a bar not in the list; deleting a bar moves the later ones down by
// one.
std::int32_t Application::CommandBarIndex(const CommandBar& bar) const {
  const auto it = std::find_if(command_bars_.begin(), command_bars_.end(),
                               [&](const auto& known) { return known.Get() == &bar; });
  return it == command_bars_.end() ? 0 : static_cast<std::int32_t>(it - command_bars_.begin()) + 1;
}

void Application::DeleteCommandBar(CommandBar& bar) {
  // The list may hold the last reference, so this one keeps the bar alive until Delete has run.
  const Ref<CommandBar> keep(&bar);
  std::erase_if(command_bars_, [&](const auto& known) { return known.Get() == &bar; });
  bar.Delete();
}

void Application::RegisterMacro(const std::string& name, Macro macro) {
  macros_[win::FoldName(name)] = std::move(macro);
}

void Application::RunMacro(const std::string& name, CommandBarControl& control) {
  const auto found = macros_.find(win::FoldName(name));
  if (found == macros_.end()) Raise("The macro '" + name + "' cannot be found.");
  // A copy, so that a macro registering macros does not pull its own code from under it.
  const Macro macro = found->second;
  macro(control);
}

void Application::SetCalculation(std::int32_t mode) {
  if (mode != xlCalculationManual && mode != xlCalculationAutomatic &&
      mode != xlCalculationSemiautomatic) {
    Raise("Unknown calculation mode " + std::to_string(mode) + ".");
  }
  // Stored before the calculation, so that a formula entered by a function running in it is
  // evaluated at once instead of being marked dirty.
  calculation_ = mode;
  if (mode != xlCalculationManual) CalculateDirtyCells();
}

void Application::CalculateDirtyCells() {
  if (!formulas_waiting_) return;
  // Cleared before the walk, so a formula deferred while it runs sets the flag again and is not
  // forgotten.
  formulas_waiting_ = false;
  // The walk goes over copies because an evaluated function may call back and change the lists of
  // workbooks or sheets.
  for (const auto& book : std::vector(workbooks_)) {
    for (const auto& sheet : std::vector(book->Sheets())) {
      // Positions are gathered first because Evaluate writes to the very store that ForEach is
      // going through.
      std::vector<CellPos> dirty;
      sheet->Cells().ForEach(Rect{{1, 1}, {sheet->MaxRows(), kMaxColumns}},
                             [&](CellPos pos, const Cell& cell) {
                               if (cell.dirty) dirty.push_back(pos);
                             });
      for (CellPos pos : dirty) Evaluate(*sheet, pos);
    }
  }
}

void Application::FormulaEntered(Worksheet& sheet, CellPos pos) {
  if (calculation_ == xlCalculationManual) {
    sheet.Cells().At(pos).dirty = true;
    formulas_waiting_ = true;
  } else {
    Evaluate(sheet, pos);
  }
}

// The function may call back into the spreadsheet, so the cell is looked up again afterwards.
void Application::Evaluate(Worksheet& sheet, CellPos pos) {
  // A copy, needed after the call to tell whether the cell still holds the formula that was
  // evaluated.
  const std::string formula = sheet.Cells().At(pos).formula;
  ++evaluations_;
  // This error stays when the formula does not parse or names no registered function.
  Variant value = ErrorValue(kErrName);
  const auto parsed = ParseFormula(formula, win::CurrentLocaleData().list_separator);
  const WorksheetFunction* function = parsed ? functions_.Find(parsed->name) : nullptr;
  if (function) {
    std::vector<Variant> args;
    for (const FormulaArg& arg : parsed->args) {
      switch (arg.kind) {
        case FormulaArg::Kind::kText: args.emplace_back(arg.text); break;
        case FormulaArg::Kind::kNumber: args.emplace_back(arg.number); break;
        // The workbook that holds the formula, which need not be the active one.
        case FormulaArg::Kind::kWorkbook: args.emplace_back(DispatchPtr(sheet.Book())); break;
      }
    }
    // Only a PlatformException becomes an error value; any other exception leaves before the cell
    // is written.
    try {
      value = CellValueOf((*function)(args));
    } catch (const win::PlatformException&) {
      value = ErrorValue(kErrValue);
    }
  }
  Cell& cell = sheet.Cells().At(pos);
  // The function gave its own cell another formula, so this answer is out of date and is dropped,
  // with the dirty mark left alone.
  if (cell.formula != formula) return;
  cell.value = std::move(value);
  cell.dirty = false;
}

Variant Application::StatusBar() const {
  return status_bar_.empty() ? Variant::Bool(false) : Variant(status_bar_);
}

void Application::SetStatusBar(const Variant& value) {
  // Only False gives the bar back; True goes on to the text conversion like other values.
  if (value.Vt() == VT_BOOL && !value.AsBool()) {
    status_bar_.clear();
    return;
  }
  Variant text;
  if (Coerce(value, VT_BSTR, text) != S_OK) Raise("The status bar takes a text or False.");
  status_bar_ = text.AsBStr().Text();
}

DispatchPtr Application::Selection() {
  Worksheet* sheet = ActiveSheetObject();
  return sheet ? DispatchPtr(MakeRange(*sheet, sheet->SelectionAreas())) : DispatchPtr();
}

DispatchPtr Application::ActiveCell() {
  Worksheet* sheet = ActiveSheetObject();
  if (!sheet) return DispatchPtr();
  const CellPos cell = sheet->ActiveCell();
  return DispatchPtr(MakeRange(*sheet, {Rect{cell, cell}}));
}

}  // namespace excel
