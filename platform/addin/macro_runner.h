// The spreadsheet's macro runner, as far as the modules the server writes into a saved workbook
// need it: procedure calls (directly and through Run), Dim, string constants joined with Chr(n),
// the worksheet lookup and its Index, the workbook's and worksheets' handler assignments, On Error
// GoTo with its label and MsgBox, Application.ScreenUpdating, Exit Sub and Exit For, and the
// recalculation block (For Each over the worksheets, UsedRange.Find, IsError, IsMissing,
// UsedRange.Replace). The module text is outside input: the runner knows no statement that
// touches files or processes, bounds the depth of calls and nested expressions, the work done and
// the memory held, and treats any other statement as a run-time error, which the procedure's own
// error handler takes. A bound passed, or Ctrl-C, ends the run whatever handler is set.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "addin/macro_text.h"
#include "ole/variant.h"

namespace excel {
class Workbook;
}

namespace addin {

// The caption of the spreadsheet's own message boxes.
inline constexpr const char* kSpreadsheetCaption = "Microsoft Excel";

// The largest document the server reads.
inline constexpr std::size_t kMaxDocumentText = std::size_t{64} << 20;

// What the modules call outside their workbook: the add-in's macros.
class MacroHost {
public:
  virtual ~MacroHost() = default;
  virtual bool HasMacro(std::string_view name) const = 0;
  // Answers the macro's value; raises MacroError for a failure of the macro. `work` counts, in
  // the runner's steps, what the macro had done, also when it fails: the cells it wrote and the
  // reading of a document it handed to the server.
  virtual ole::Variant RunMacro(std::string_view name, std::vector<ole::Variant> args,
                                std::size_t& work) = 0;
};

struct MacroLimits {
  // Procedures calling each other and Run(...) nested in an expression, together: each level
  // takes the process's stack (about 4.5 KiB in the sanitizer build). A chain of procedures of
  // 500 constants of 255 characters, each calling the next, carries a document of about 60 MB
  // at this depth: more than the memory bound below lets a run hold anyway.
  std::size_t depth = 512;
  // One for every statement, one for every cell a Find or Replace searches or an add-in macro
  // writes, one for every 64 bytes of a value copied, and what reading a document handed to the
  // server takes: a few seconds of work.
  std::size_t work = std::size_t{1} << 22;
  // The bytes held at once: the procedures as read, the values of their variables (texts, arrays
  // and variants), the values a statement is working with, and the worksheets of its loops. A
  // chain holds its whole document.
  std::size_t held = std::size_t{256} << 20;
};

struct MacroOutcome {
  bool found = false;    // the workbook has the procedure
  std::string error;     // the first error, "MODULE, line N: why"; empty when none
  bool handled = false;  // an error handler of the modules took it
};

class MacroRunner {
public:
  MacroRunner(excel::Workbook& book, MacroHost& host, MacroLimits limits = {});

  // Runs the workbook's procedure without arguments. An error that no handler of the modules
  // takes ends the run and is shown in the spreadsheet's own message box. Ctrl-C (SIGINT) while
  // it runs ends the run at its next statement.
  MacroOutcome Run(std::string_view procedure);

private:
  excel::Workbook& book_;
  MacroHost& host_;
  MacroLimits limits_;
};

}  // namespace addin
