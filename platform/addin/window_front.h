// The windows the system opens, shown to the person at the shell and answered in the driver's
// grammar (ui/driver_step.h). At a terminal the prompt names the open window and every line goes
// to it until it closes; an empty line shows the window again, "help" lists its steps, Ctrl-D is
// its Cancel. In a script, lines meant for a window begin with ">"; when the next line does not,
// the window is answered unattended, as without a person, so scripts written before windows were
// shown keep working.
#pragma once

#include <istream>
#include <optional>
#include <ostream>
#include <string>

#include "ui/modal_loop.h"

namespace addin {

// The lines of a script, one looked at ahead, numbered from 1; a UTF-8 byte-order mark that
// begins the script is dropped.
class ScriptLines {
public:
  explicit ScriptLines(std::istream& in) : in_(in) {}
  const std::string* Peek();
  std::optional<std::string> Take();
  int Number() const { return number_; }  // of the line taken last

private:
  std::istream& in_;
  std::optional<std::string> ahead_;
  int number_ = 0;
};

class WindowFront : public ui::InputSource {
public:
  WindowFront(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}

  // While a script runs its ">" lines answer the windows; with `terminal` every line of `in`
  // does, after a prompt. Null: windows are answered unattended.
  void ReadScript(ScriptLines* lines) { script_ = lines; }
  void ReadTerminal(std::istream* in) { terminal_ = in; }

  bool Step(const ui::ModalRun& run) override;

  // The failure of a ">" line of the script, as "line N: why", once.
  std::optional<std::string> TakeFailure();

  // Whether the line is meant for a window: it begins with ">".
  static bool IsWindowLine(const std::string& line);

private:
  bool StepFromScript(const ui::ModalRun& run);
  bool StepFromTerminal(const ui::ModalRun& run);
  // Ctrl-D at the window's prompt: the window's Cancel, and nothing more. Where the input has
  // ended for good, a window that takes no Cancel is left to the unattended answer.
  bool CancelAtEnd(const ui::ModalRun& run);
  // Runs the step on the window; answers empty or the failure.
  std::string RunLine(const ui::ModalRun& run, const std::string& line);
  void ShowOnce(const ui::ModalRun& run);
  // The steps the window takes, one line each (the line "help").
  void ShowStepHelp(ui::HWND window);

  std::ostream& out_;
  std::ostream& err_;
  ScriptLines* script_ = nullptr;
  std::istream* terminal_ = nullptr;
  ui::HWND shown_ = ui::kNoWindow;
  std::optional<std::string> failure_;
};

}  // namespace addin
