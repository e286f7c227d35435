#include "addin/shell.h"

#include "addin/addin_session.h"
#include "addin/interrupt.h"
#include "addin/line_reader.h"
#include "ui/script_words.h"
#include "win/code_page.h"
#include "win/exception.h"
#include "win/interrupt.h"
#include "win/terminal_text.h"

namespace addin {

namespace {

constexpr std::string_view kPrompt = "zvxl> ";

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// What the shell says of the command Ctrl-C came during: it stopped where stopping was safe,
// whatever else stopping made it answer, or it finished before it looked, and only what came
// after it did not run.
std::string Interrupted(const std::string& command, bool stopped) {
  if (command.empty()) return "interrupted";
  const std::string name = win::TerminalUtf8Text(command);
  return stopped ? name + ": interrupted" : "interrupted after " + name + ", which had finished";
}

// Reads the quoted word that starts at `pos` (on its opening quote); leaves `pos` after it.
std::string QuotedWord(std::string_view line, std::size_t& pos) {
  std::optional<std::string> word = ui::ReadQuotedWord(line, pos);
  if (!word) throw CommandError("a quoted word is not closed");
  return *word;
}

}  // namespace

int StoppedStatus() {
  const int ending = EndingSignal();
  return ending ? 128 + ending : kInterruptedStatus;
}

std::vector<std::vector<std::string>> SplitCommands(std::string_view line) {
  if (line.find('\0') != std::string_view::npos)
    throw CommandError("the line holds a NUL byte, which no name or text may hold");
  if (!win::IsValidUtf8(line)) throw CommandError("the line is not well-formed UTF-8");
  std::vector<std::vector<std::string>> commands(1);
  std::size_t pos = 0;
  while (pos < line.size()) {
    const char c = line[pos];
    if (IsBlank(c)) {
      ++pos;
    } else if (c == '#') {
      break;
    } else if (c == ';') {
      if (!commands.back().empty()) commands.emplace_back();
      ++pos;
    } else if (c == '"') {
      commands.back().push_back(QuotedWord(line, pos));
    } else {
      const std::size_t end = line.find_first_of(" \t\r;\"", pos);
      const std::size_t stop = end == std::string_view::npos ? line.size() : end;
      commands.back().emplace_back(line.substr(pos, stop - pos));
      pos = stop;
    }
  }
  if (commands.back().empty()) commands.pop_back();
  return commands;
}

Shell::Shell(AddInSession& session, std::ostream& out, std::ostream& err)
    : context_{session, out}, err_(err), front_(out, err) {}

std::string Shell::RunShellLine(const std::string& line) {
  return WindowFront::IsWindowLine(line) ? "no window is open" : RunLine(line);
}

std::string Shell::RunLine(std::string_view line) {
  std::string name;
  const std::string error = RunCommands(line, name);
  if (!win::InterruptPending()) return error;
  // Nothing after the command Ctrl-C came during runs; one that failed of itself says why.
  if (!win::InterruptTaken() && !error.empty()) return error;
  return Interrupted(name, win::InterruptTaken());
}

std::string Shell::RunCommands(std::string_view line, std::string& name) {
  if (line.size() > kMaxLineLength)
    return "the line is longer than " + std::to_string(kMaxLineLength) + " bytes";
  try {
    for (const auto& words : SplitCommands(line)) {
      name = words[0];
      RunCommand(context_, words);
      if (context_.quit || win::InterruptPending()) break;
    }
    return "";
  } catch (const CommandError& e) {
    return e.what();
  } catch (const win::PlatformException& e) {
    // A request the server or the spreadsheet refused: its own description.
    return win::TerminalUtf8Text(name) + ": " + win::TerminalText(e.what());
  } catch (const std::exception& e) {
    // Anything else a command ran into ends that command, never the shell and its workbook.
    return win::TerminalUtf8Text(name) + ": " + win::TerminalUtf8Text(e.what());
  }
}

int Shell::RunScript(std::istream& in) {
  const InterruptScope interrupt;
  ScriptLines lines(in);
  front_.ReadScript(&lines);
  int status = 0;
  while (!context_.quit) {
    const std::optional<std::string> line = lines.Take();
    if (!line) break;
    const int number = lines.Number();
    const std::string error = RunShellLine(*line);
    // A window's line that failed comes first: the command's error followed from it.
    if (const std::optional<std::string> failure = front_.TakeFailure()) {
      err_ << "error: " << *failure << std::endl;
      status = 1;
      break;
    }
    if (!error.empty()) {
      err_ << "error: line " << number << ": " << error << std::endl;
      status = win::InterruptPending() ? StoppedStatus() : 1;
      break;
    }
  }
  // Ctrl-C while the next line was awaited.
  if (status == 0 && win::InterruptPending()) {
    err_ << "error: interrupted" << std::endl;
    status = StoppedStatus();
  }
  front_.ReadScript(nullptr);
  return status;
}

int Shell::RunInteractive(std::istream& in) {
  const InterruptScope interrupt;
  front_.ReadTerminal(&in);
  context_.at_terminal = true;
  std::string line;
  while (!context_.quit && !EndingSignal()) {
    if (!PromptForLine(in, context_.out, kPrompt, line)) {
      context_.out << "\n";
      if (EndingSignal()) break;
      // Ctrl-D leaves as quit does; once the input has ended for good, nobody is there to ask.
      if (!InputResumes(in)) break;
      in.clear();  // Ctrl-D at a terminal ends one read, not the terminal
      line = "quit";
    }
    win::ClearInterrupt();  // a Ctrl-C at the prompt only cleared the line
    const std::string error = RunShellLine(line);
    if (!error.empty()) err_ << "error: " << error << std::endl;
  }
  context_.at_terminal = false;
  front_.ReadTerminal(nullptr);
  return EndingSignal() ? StoppedStatus() : 0;
}

}  // namespace addin
