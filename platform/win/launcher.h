// Launchers: the shell, the help program and new processes. Nothing is ever started: each request
// is recorded, logged as one line to standard error and answered with success, or with the answer
// a test scripted (win/launcher_testing.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "win/types.h"

namespace win {

// Show commands.
inline constexpr std::int32_t SW_HIDE = 0;
inline constexpr std::int32_t SW_SHOWNORMAL = 1;
inline constexpr std::int32_t SW_SHOWMAXIMIZED = 3;
inline constexpr std::int32_t SW_SHOW = 5;

// ShellExecute answers above 32 on success; these are its failures.
inline constexpr std::int32_t SE_ERR_FNF = 2;
inline constexpr std::int32_t SE_ERR_PNF = 3;
inline constexpr std::int32_t SE_ERR_ACCESSDENIED = 5;
inline constexpr std::int32_t SE_ERR_OOM = 8;
inline constexpr std::int32_t SE_ERR_NOASSOC = 31;
inline constexpr std::int32_t kShellExecuteSucceeded = 42;

// Help commands.
inline constexpr std::uint32_t HELP_CONTEXT = 0x0001;
inline constexpr std::uint32_t HELP_QUIT = 0x0002;
inline constexpr std::uint32_t HELP_CONTENTS = 0x0003;
inline constexpr std::uint32_t HELP_CONTEXTPOPUP = 0x0008;
inline constexpr std::uint32_t HELP_CONTEXTMENU = 0x000A;
inline constexpr std::uint32_t HELP_FINDER = 0x000B;
inline constexpr std::uint32_t HELP_WM_HELP = 0x000C;

// Longest list of (control id, help id) pairs read from a HELP_WM_HELP or HELP_CONTEXTMENU call.
inline constexpr std::size_t kMaxHelpIdPairs = 256;

enum class LaunchKind { Shell, Help, Process };

// Every member has an initialiser, so a request names only the members of its kind.
struct LaunchRequest {
  LaunchKind kind = LaunchKind::Shell;
  HWND owner = kNoWindow;
  std::string verb{};           // Shell; empty is the default verb
  std::string file{};           // Shell: document or program; Help: the help file
  std::string parameters{};     // Shell
  std::string folder{};         // Shell
  std::string command_line{};   // Process
  std::int32_t show = SW_HIDE;  // Shell, Process
  std::uint32_t command = 0;    // Help
  std::uintptr_t data = 0;      // Help, as passed
  // Help with HELP_WM_HELP or HELP_CONTEXTMENU: the id pairs that data points at, the
  // terminating 0 left out.
  std::vector<std::uint32_t> help_ids{};

  friend bool operator==(const LaunchRequest&, const LaunchRequest&) = default;
};

// Above 32 on success, else the platform's small error code.
std::int32_t ShellExecute(HWND owner, std::string_view verb, std::string_view file,
                          std::string_view parameters, std::string_view folder,
                          std::int32_t show);

// For HELP_WM_HELP and HELP_CONTEXTMENU, data is the address of a list of 32-bit (control id,
// help id) pairs ended by a control id of 0, or 0 for none.
bool WinHelp(HWND owner, std::string_view help_file, std::uint32_t command, std::uintptr_t data);

// A new process for the command line, as the platform's CreateProcess with inherited handles,
// normal priority and default placement. False with the cause in the last error on failure.
bool CreateProcess(std::string_view command_line, std::int32_t show);

}  // namespace win
