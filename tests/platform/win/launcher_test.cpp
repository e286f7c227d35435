/*
 * Checks that requests to open a file, show help or start a process are recorded and logged as not
 * launched, and that their answers can be scripted beforehand. A test queues answers if it needs
 * them, makes its calls, then reads the requests back. The tests compare the full list or its
 * size, so they rely on it being empty at the start; the test that loops over cases empties it
 * before each one.
 */
#include "win/launcher.h"

#include <gtest/gtest.h>

#include "win/last_error.h"
#include "win/launcher_testing.h"

namespace win {
namespace {

// Every launch logs a line: the fixture keeps the test output quiet and lets a test read it once.
class Launchers : public ::testing::Test {
protected:
  void SetUp() override { testing::internal::CaptureStderr(); }
  // A capture has to be ended before the next one can start, so a test that did not read the log
  // has it dropped here.
  void TearDown() override {
    if (!log_read_) testing::internal::GetCapturedStderr();
  }
  // Ends the capture, so call it at most once in a test and after the launches; the flag keeps
  // TearDown from ending it again.
  std::string Log() {
    log_read_ = true;
    return testing::internal::GetCapturedStderr();
  }

private:
  bool log_read_ = false;
};

TEST_F(Launchers, ShellRequestIsRecordedLoggedAndSucceeds) {
  // ShellExecute reports success by a value above 32; lower values are error codes.
  EXPECT_GT(ShellExecute(5, "open", "C:\\Docs\\Tour.exe", "", "C:\\Docs", SW_SHOWNORMAL), 32);

  const LaunchRequest expected = {.kind = LaunchKind::Shell,
                                  .owner = 5,
                                  .verb = "open",
                                  .file = "C:\\Docs\\Tour.exe",
                                  .folder = "C:\\Docs",
                                  .show = SW_SHOWNORMAL};
  // Comparing whole lists also proves that the call left exactly one request.
  EXPECT_EQ(LaunchRequests(), std::vector<LaunchRequest>{expected});
  EXPECT_EQ(Log(),
            "not launched: shell open \"C:\\Docs\\Tour.exe\" parameters \"\" folder \"C:\\Docs\" "
            "show 1\n");
}

TEST_F(Launchers, ScriptedAnswersAreTakenPerKindInOrder) {
  // Each kind has its own queue: the two shell answers go to a.pdf and b.pdf although a help call
  // comes between them. Once a queue is empty, as for c.pdf, calls succeed.
  QueueShellExecuteResult(SE_ERR_FNF);
  QueueShellExecuteResult(SE_ERR_NOASSOC);
  QueueWinHelpResult(false);
  QueueCreateProcessError(740);

  EXPECT_FALSE(CreateProcess("msinfo32.exe", SW_SHOW));
  EXPECT_EQ(GetLastError(), 740u);
  EXPECT_TRUE(CreateProcess("msinfo32.exe", SW_SHOW));
  EXPECT_EQ(ShellExecute(0, "", "a.pdf", "", "", SW_HIDE), SE_ERR_FNF);
  EXPECT_FALSE(WinHelp(0, "zvxl.hlp", HELP_FINDER, 0));
  EXPECT_EQ(ShellExecute(0, "", "b.pdf", "", "", SW_HIDE), SE_ERR_NOASSOC);
  EXPECT_EQ(ShellExecute(0, "", "c.pdf", "", "", SW_HIDE), kShellExecuteSucceeded);
  EXPECT_TRUE(WinHelp(0, "zvxl.hlp", HELP_FINDER, 0));
  // Two process, three shell and two help calls: those answered with a failure are recorded too.
  EXPECT_EQ(LaunchRequests().size(), 7u);
}

TEST_F(Launchers, HelpIdListIsReadUpToItsTerminator) {
  const std::uint32_t empty[] = {0};
  // The list holds pairs and ends at a zero in the first place of a pair; the 99 behind it must
  // not be read.
  const std::uint32_t pairs[] = {1001, 5, 1002, 6, 0, 99};
  struct Case {
    const char* name;
    std::uint32_t command;
    // Holds an address for the list commands but a plain number for HELP_CONTEXTPOPUP, so 1184
    // must not be followed as a pointer.
    std::uintptr_t data;
    std::vector<std::uint32_t> ids;
  };
  const Case cases[] = {
      {"empty list", HELP_WM_HELP, reinterpret_cast<std::uintptr_t>(empty), {}},
      {"two pairs", HELP_CONTEXTMENU, reinterpret_cast<std::uintptr_t>(pairs), {1001, 5, 1002, 6}},
      {"no list", HELP_WM_HELP, 0, {}},
      {"context id", HELP_CONTEXTPOPUP, 1184, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearLaunchRequests();
    EXPECT_TRUE(WinHelp(30, "C:\\Help\\zvxl.hlp", c.command, c.data));
    auto requests = LaunchRequests();
    // Asserted, not just expected, because the lines below index the first request.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].kind, LaunchKind::Help);
    EXPECT_EQ(requests[0].owner, 30u);
    EXPECT_EQ(requests[0].file, "C:\\Help\\zvxl.hlp");
    EXPECT_EQ(requests[0].command, c.command);
    EXPECT_EQ(requests[0].data, c.data);
    EXPECT_EQ(requests[0].help_ids, c.ids);
  }
}

TEST_F(Launchers, ProcessRequestIsRecordedWithItsCommandLine) {
  EXPECT_TRUE(CreateProcess("\"C:\\Program Files\\msinfo32.exe\" /report", SW_SHOW));
  auto requests = LaunchRequests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].kind, LaunchKind::Process);
  EXPECT_EQ(requests[0].command_line, "\"C:\\Program Files\\msinfo32.exe\" /report");
  EXPECT_EQ(requests[0].show, SW_SHOW);
  // The log puts quotes around the command line without escaping those inside it, hence the
  // doubled quote at the start.
  EXPECT_EQ(Log(), "not launched: process \"\"C:\\Program Files\\msinfo32.exe\" /report\" show 5\n");
}

}  // namespace
}  // namespace win
