// The shell a person uses the add-in through, in the manner of the sqlite3 shell: commands typed
// at a prompt, read from a script, or given on the command line. Several commands may share a
// line, separated by ";"; a word with blanks goes in double quotes ("" for a quote inside); "#"
// starts a comment.
#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "addin/commands.h"
#include "addin/window_front.h"

namespace addin {

class AddInSession;

// The exit status of a script Ctrl-C stopped: the one a shell gives a program SIGINT ended.
inline constexpr int kInterruptedStatus = 130;

// The exit status after a stop: kInterruptedStatus, or the one of a program SIGTERM or SIGHUP
// ended when either asked for the stop.
int StoppedStatus();

// The commands of one line, each as its words as typed (UTF-8); raises CommandError for a quote
// left open, a NUL byte or a line that is not well-formed UTF-8.
std::vector<std::vector<std::string>> SplitCommands(std::string_view line);

class Shell {
public:
  Shell(AddInSession& session, std::ostream& out, std::ostream& err);

  // Runs the text's lines; stops at the first error, which is reported with its line number. A
  // command that fails in any way is an error, never the end of the shell. Ctrl-C stops the
  // command under way where stopping is safe, and the script there.
  // Answers the exit status: 0, 1 after an error, StoppedStatus() after Ctrl-C, SIGTERM or
  // SIGHUP.
  int RunScript(std::istream& in);
  // Prompts for lines until quit, which end of input stands for; errors are reported and the
  // shell goes on. Here quit asks to save each workbook holding changes, and Cancel stays.
  // Ctrl-C at the prompt clears the line; during a command it stops the command where stopping
  // is safe, and the prompt comes back with every workbook kept. SIGTERM or SIGHUP stops the
  // same way and then ends the shell without asking (StoppedStatus()).
  int RunInteractive(std::istream& in);
  bool QuitRequested() const { return context_.quit; }

private:
  // Runs one line's commands; answers the error's text, empty when all went well.
  std::string RunLine(std::string_view line);
  // The same, without a word on Ctrl-C; `name` is left naming the command run last.
  std::string RunCommands(std::string_view line, std::string& name);

  // A line of the shell's own; one meant for a window finds none open.
  std::string RunShellLine(const std::string& line);

  CommandContext context_;
  std::ostream& err_;
  WindowFront front_;
  ui::InputSourceScope front_scope_{front_};
};

}  // namespace addin
