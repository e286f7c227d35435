/*
 * Answers requests to open a document, show help or start a process without carrying any of them
 * out. Each of the three public calls packs its arguments into a LaunchRequest and hands it to
 * Launch, which logs it, records it and takes the next queued answer of its kind. The caller then
 * turns that number, or the lack of one, into its own form of result. The queues and the record
 * live in one object that the whole process shares.
 */
#include "win/launcher.h"

#include <deque>
#include <map>
#include <optional>

#include "win/last_error.h"
#include "win/launcher_testing.h"
#include "win/terminal_text.h"

namespace win {

namespace {

// Answers are kept apart by kind, so one queued for help is not used up by a shell request made in
// between.
struct Launcher {
  std::map<LaunchKind, std::deque<std::int64_t>> script;
  std::deque<LaunchRequest> requests;
};

// Built at the first call, so answers can be queued before anything is launched.
Launcher& TheLauncher() {
  static Launcher launcher;
  return launcher;
}

// The data of a list of help ids is an address, which says nothing: the list is shown instead;
// that of a context is the context id.
std::string DescribeHelp(const LaunchRequest& request) {
  std::string text = "help \"" + request.file + "\" command " + std::to_string(request.command);
  if (request.command == HELP_CONTEXT || request.command == HELP_CONTEXTPOPUP)
    return text + " context " + std::to_string(request.data);
  if (request.command != HELP_WM_HELP && request.command != HELP_CONTEXTMENU)
    return text + " data " + std::to_string(request.data);
  text += " ids";
  // Covers both a data of 0 and a list that starts with control id 0: HelpIdPairs answers an empty
  // list for either.
  if (request.help_ids.empty()) return text + " none";
  for (std::uint32_t id : request.help_ids) text += " " + std::to_string(id);
  return text;
}

std::string Describe(const LaunchRequest& request) {
  switch (request.kind) {
    case LaunchKind::Shell:
      return "shell " + (request.verb.empty() ? std::string("(default verb)") : request.verb) +
             " \"" + request.file + "\" parameters \"" + request.parameters + "\" folder \"" +
             request.folder + "\" show " + std::to_string(request.show);
    case LaunchKind::Help: return DescribeHelp(request);
    case LaunchKind::Process:
      return "process \"" + request.command_line + "\" show " + std::to_string(request.show);
  }
  return {};
}

// Records and logs the request; answers the next scripted value of its kind, if any.
std::optional<std::int64_t> Launch(LaunchRequest request) {
  Launcher& launcher = TheLauncher();
  // The text and the kind are read before the request is moved into the record, which leaves its
  // strings unspecified.
  WriteDiagnosticLine("not launched: " + Describe(request));
  auto& answers = launcher.script[request.kind];
  // Making room first keeps the record within its limit: the 1001st request pushes out the first.
  if (launcher.requests.size() == kLaunchRecordLimit) launcher.requests.pop_front();
  launcher.requests.push_back(std::move(request));
  if (answers.empty()) return std::nullopt;
  std::int64_t answer = answers.front();
  answers.pop_front();
  return answer;
}

// Copies the ids during the call, so the recorded request does not depend on the caller's list
// afterwards. Values 5, 100, 7, 200, 0 become {5, 100, 7, 200}. For other commands data is never
// read as an address.
std::vector<std::uint32_t> HelpIdPairs(std::uint32_t command, std::uintptr_t data) {
  std::vector<std::uint32_t> ids;
  if ((command != HELP_WM_HELP && command != HELP_CONTEXTMENU) || data == 0) return ids;
  const auto* pairs = reinterpret_cast<const std::uint32_t*>(data);
  // The limit is tested before the list is read, so a list without its 0 ends after 256 pairs.
  // Only a control id of 0 ends it; a help id of 0 is copied.
  for (std::size_t i = 0; i < kMaxHelpIdPairs && pairs[2 * i] != 0; ++i) {
    ids.push_back(pairs[2 * i]);
    ids.push_back(pairs[2 * i + 1]);
  }
  return ids;
}

}  // namespace

std::int32_t ShellExecute(HWND owner, std::string_view verb, std::string_view file,
                          std::string_view parameters, std::string_view folder,
                          std::int32_t show) {
  auto answer = Launch({.kind = LaunchKind::Shell,
                        .owner = owner,
                        .verb = std::string(verb),
                        .file = std::string(file),
                        .parameters = std::string(parameters),
                        .folder = std::string(folder),
                        .show = show});
  return static_cast<std::int32_t>(answer.value_or(kShellExecuteSucceeded));
}

bool WinHelp(HWND owner, std::string_view help_file, std::uint32_t command,
             std::uintptr_t data) {
  auto answer = Launch({.kind = LaunchKind::Help,
                        .owner = owner,
                        .file = std::string(help_file),
                        .command = command,
                        .data = data,
                        .help_ids = HelpIdPairs(command, data)});
  return answer.value_or(1) != 0;
}

bool CreateProcess(std::string_view command_line, std::int32_t show) {
  auto answer = Launch({.kind = LaunchKind::Process,
                        .command_line = std::string(command_line),
                        .show = show});
  // An empty queue and a queued 0 both mean success, and then the last error keeps its earlier
  // value.
  auto error = static_cast<std::uint32_t>(answer.value_or(0));
  if (error == 0) return true;
  SetLastError(error);
  return false;
}

void QueueShellExecuteResult(std::int32_t result) {
  TheLauncher().script[LaunchKind::Shell].push_back(result);
}

void QueueWinHelpResult(bool result) { TheLauncher().script[LaunchKind::Help].push_back(result); }

void QueueCreateProcessError(std::uint32_t error) {
  TheLauncher().script[LaunchKind::Process].push_back(error);
}

std::vector<LaunchRequest> LaunchRequests() {
  const auto& requests = TheLauncher().requests;
  return {requests.begin(), requests.end()};
}

// Empties only the record; answers still queued stay for later requests.
void ClearLaunchRequests() { TheLauncher().requests.clear(); }

}  // namespace win
