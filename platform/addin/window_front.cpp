#include "addin/window_front.h"

#include <optional>

#include "addin/interrupt.h"
#include "addin/line_reader.h"
#include "ui/driver_step.h"
#include "ui/menu.h"
#include "ui/window_api.h"
#include "ui/window_table.h"
#include "ui/window_text.h"
#include "win/interrupt.h"
#include "win/terminal_text.h"

namespace addin {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The line without its ">" and the blanks around it.
std::string WithoutMark(const std::string& line) {
  std::size_t start = line.find_first_not_of(" \t");
  if (start != std::string::npos && line[start] == '>') ++start;
  start = line.find_first_not_of(" \t", start);
  return start == std::string::npos ? std::string() : line.substr(start);
}

// A line of a window as a person sees it: a tab (between the columns of a list's item, after a
// label in an edit) is a gap, not an escape.
std::string LineForTerminal(std::string_view line) {
  std::string out;
  for (std::size_t start = 0; start <= line.size();) {
    const std::size_t tab = std::min(line.find('\t', start), line.size());
    if (start > 0) out += "  ";
    out += win::TerminalText(line.substr(start, tab - start));
    start = tab + 1;
  }
  return out;
}

// Window texts are Windows-1252; the terminal reads UTF-8, line by line. A multi-line edit ends
// its lines with CR LF.
std::string ForTerminal(const std::string& text) {
  std::string out;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    std::string_view line(text.data() + start, end - start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    out += LineForTerminal(line) + "\n";
    start = end + 1;
  }
  return out;
}

}  // namespace

const std::string* ScriptLines::Peek() {
  if (!ahead_) {
    std::string line;
    if (!ReadLine(in_, line)) return nullptr;
    // Editors that save UTF-8 may begin the file with a byte-order mark: it is no part of a
    // command.
    if (number_ == 0 && line.starts_with(kByteOrderMark)) line.erase(0, kByteOrderMark.size());
    ahead_ = std::move(line);
  }
  return &*ahead_;
}

std::optional<std::string> ScriptLines::Take() {
  if (!Peek()) return std::nullopt;
  ++number_;
  std::optional<std::string> line = std::move(ahead_);
  ahead_.reset();
  return line;
}

bool WindowFront::IsWindowLine(const std::string& line) {
  const std::size_t start = line.find_first_not_of(" \t");
  return start != std::string::npos && line[start] == '>';
}

std::optional<std::string> WindowFront::TakeFailure() {
  std::optional<std::string> failure = std::move(failure_);
  failure_.reset();
  return failure;
}

bool WindowFront::Step(const ui::ModalRun& run) {
  if (terminal_) return StepFromTerminal(run);
  if (script_) return StepFromScript(run);
  return false;
}

void WindowFront::ShowOnce(const ui::ModalRun& run) {
  if (shown_ == run.window) return;
  shown_ = run.window;
  ui::OpenMenuBar(run.window);  // the menu items as a person opening them finds them
  out_ << ForTerminal(ui::DescribeWindow(run.window)) << std::flush;
}

void WindowFront::ShowStepHelp(ui::HWND window) {
  out_ << "Steps of this window:\n";
  for (const std::string& line : ui::DriverStepHelp(window))
    out_ << "  " << win::TerminalText(line) << "\n";
  out_ << std::flush;
}

std::string WindowFront::RunLine(const ui::ModalRun& run, const std::string& line) {
  std::string caption;
  std::vector<std::string> words;
  std::string why;
  const std::optional<std::string> text = win::TypedText(WithoutMark(line), why);
  if (!text) return "the line cannot be a text of the system: " + why;
  if (!ui::ParseDriverLine(*text, caption, words)) return "a quote or bracket is not closed";
  const std::string title = ui::GetWindowText(run.window);
  if (!caption.empty() && caption != title) return "the window open is [" + title + "]";
  if (words == std::vector<std::string>{"help"}) {
    ShowStepHelp(run.window);
    return "";
  }
  std::string failure = ui::RunDriverStep(run.window, words);
  // A page is chosen to be seen: it is drawn at once, not at the next empty line.
  if (failure.empty() && !words.empty() && words.front() == "page" && ui::IsWindow(run.window)) {
    shown_ = ui::kNoWindow;
    ShowOnce(run);
  }
  return failure;
}

bool WindowFront::StepFromScript(const ui::ModalRun& run) {
  if (failure_) return false;  // the script stopped at a failed line
  const std::string* next = script_->Peek();
  if (!next || !IsWindowLine(*next)) return false;
  const std::string line = *script_->Take();
  if (WithoutMark(line).empty()) shown_ = ui::kNoWindow;  // an empty line draws the window again
  ShowOnce(run);
  const std::string failure = RunLine(run, line);
  if (failure.empty()) return true;
  failure_ = "line " + std::to_string(script_->Number()) + ": " + win::TerminalText(failure);
  return false;
}

bool WindowFront::CancelAtEnd(const ui::ModalRun& run) {
  // After SIGTERM or SIGHUP nobody is to answer any more.
  const bool resumes = InputResumes(*terminal_) && !EndingSignal();
  terminal_->clear();  // Ctrl-D at a terminal ends one read, not the terminal
  const std::string failure = ui::RunDriverStep(run.window, {"cancel"});
  if (!failure.empty()) err_ << "error: " << win::TerminalText(failure) << std::endl;
  if (resumes) return true;
  // Nobody is there to answer a window that takes no Cancel: it is answered as without a person.
  const ui::Window* record = ui::FindWindow(run.window);
  return !record || record->modal_ended;
}

bool WindowFront::StepFromTerminal(const ui::ModalRun& run) {
  ShowOnce(run);
  const std::string prompt = "[" + win::TerminalText(ui::GetWindowText(run.window)) + "]> ";
  std::string line;
  if (!PromptForLine(*terminal_, out_, prompt, line)) {
    out_ << "\n";
    return CancelAtEnd(run);
  }
  if (WithoutMark(line).empty()) {
    shown_ = ui::kNoWindow;
    return true;
  }
  const std::uint32_t requests = win::InterruptCount();
  const std::string failure = RunLine(run, line);
  if (!failure.empty()) err_ << "error: " << win::TerminalText(failure) << std::endl;
  // Ctrl-C during a step that stopped for it ends that step, not the window: the person goes on
  // with the window as the step left it.
  if (win::InterruptCount() != requests && win::InterruptTaken()) {
    err_ << "error: interrupted" << std::endl;
    win::ClearInterrupt();
  }
  return true;
}

}  // namespace addin
