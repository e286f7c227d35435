/*
 * Drives the log class against real files in the home folder and reads them back through a
 * separate descriptor, often while the log is still open, so a message has to be in the file once
 * LogMessage returns. Opening a file empties it, and the tests use this to tell a reopened log
 * from one left open. They need a home folder without the logs of earlier tests, as one of them
 * expects kLog to be missing.
 */
#include "common/black_box.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

using ::testing::MatchesRegex;

constexpr const char* kLog = "zvxllogfile.log";

std::string HomeText(const char* name) {
  win::UniqueFd fd;
  // Any failure to open the file reads as missing, not only its absence.
  if (win::OpenHomeFile(name, win::HomeFileMode::kRead, fd) != win::ERROR_SUCCESS)
    return "<missing>";
  std::string content;
  EXPECT_EQ(win::ReadWholeFile(fd.get(), 1 << 20, content), win::ERROR_SUCCESS);
  return content;
}

// The file without its header line, which the first check of each test looks at.
std::string Body(const char* name) {
  const std::string text = HomeText(name);
  const std::size_t end = text.find("\r\n");
  return end == std::string::npos ? "<no header>" : text.substr(end + 2);
}

std::size_t OpenDescriptors() {
  std::size_t count = 0;
  // The iterator's own descriptor is counted too, so only the difference between two counts has a
  // meaning.
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    (void)entry;
    ++count;
  }
  return count;
}

TEST(CBlackBox, WritesTheHeaderAndMessagesAsWindowsTextLines) {
  CBlackBox log;
  ASSERT_TRUE(log.OpenLogFile(kLog));
  log.LogMessage("ZVXNodes - Start Logging\n");
  log.LogMessage("100% of %s and %n\ttab");
  log.LogMessage("");
  ASSERT_TRUE(log.CloseLogFile());

  const std::string text = HomeText(kLog);
  EXPECT_THAT(text.substr(0, text.find("\r\n")),
              MatchesRegex("Log file creation - "
                           "(Monday|Tuesday|Wednesday|Thursday|Friday|Saturday|Sunday), "
                           "(January|February|March|April|May|June|July|August|September|"
                           "October|November|December) [0-3][0-9], [0-9]{4}, "
                           "[0-2][0-9]:[0-5][0-9]:[0-6][0-9]"));
  // The first message's own line feed becomes CR LF and the log adds its line end after it, hence
  // the blank line. The percent signs come out as written, so a message must not be used as a
  // format text. The empty message gives the last line end.
  EXPECT_EQ(Body(kLog), "ZVXNodes - Start Logging\r\n\r\n100% of %s and %n\ttab\r\n\r\n");

  struct stat info {};
  ASSERT_EQ(::stat((win::HomeFolder() + "/" + kLog).c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(CBlackBox, OpeningEmptiesAnExistingFile) {
  ASSERT_EQ(win::WriteHomeFileAtomically(kLog, "old line\r\nold line\r\n"), win::ERROR_SUCCESS);
  CBlackBox log;
  ASSERT_TRUE(log.OpenLogFile(kLog));
  log.LogMessage("new");
  EXPECT_EQ(Body(kLog), "new\r\n");
}

TEST(CBlackBox, WithoutAFileNothingIsWritten) {
  CBlackBox log(kLog);
  log.LogMessage("dropped");
  // The path given to the constructor opens nothing by itself, and closing without an open file
  // still succeeds.
  EXPECT_TRUE(log.CloseLogFile());
  EXPECT_EQ(HomeText(kLog), "<missing>");
}

TEST(CBlackBox, StartLoggingReopensOnlyForAnotherPath) {
  CBlackBox log(kLog);
  log.StartLogging(kLog);
  log.LogMessage("first");
  log.StartLogging(kLog);
  log.LogMessage("second");
  // The second StartLogging for the constructor's path left the file open; reopening would have
  // emptied it and lost "first".
  EXPECT_EQ(Body(kLog), "first\r\nsecond\r\n");

  log.StartLogging("other.log");
  log.LogMessage("one");
  log.StartLogging("other.log");
  log.LogMessage("two");
  // Here the second call opened the file anew although the path was repeated, as it is not the one
  // given to the constructor. The emptying lost "one".
  EXPECT_EQ(Body("other.log"), "two\r\n");

  log.StopLogging();
  log.LogMessage("after stop");
  EXPECT_EQ(Body("other.log"), "two\r\n");
}

TEST(CBlackBox, RefusedPaths) {
  CBlackBox log;
  ASSERT_TRUE(log.OpenLogFile(kLog));
  // An empty path is refused with the open file left in use, unlike the paths below, after which
  // the log has no file and drops messages.
  EXPECT_FALSE(log.OpenLogFile(""));
  log.LogMessage("still open");
  EXPECT_EQ(Body(kLog), "still open\r\n");

  for (const char* path : {"missing/folder.log", "/tmp/zvxl-outside.log", "../outside.log"}) {
    EXPECT_FALSE(log.OpenLogFile(path)) << path;
    log.LogMessage("dropped");
  }
  EXPECT_EQ(Body(kLog), "still open\r\n");
  EXPECT_FALSE(std::filesystem::exists(win::HomeFolder() + "/missing"));
  EXPECT_FALSE(std::filesystem::exists("/tmp/zvxl-outside.log"));

  // A folder in the path is accepted once it exists; the refused path above showed that the log
  // does not create it.
  std::filesystem::create_directory(win::HomeFolder() + "/logs");
  EXPECT_TRUE(log.OpenLogFile("logs/run.log"));
}

TEST(CBlackBox, CopiesShareOneFileClosedOnce) {
  const std::size_t before = OpenDescriptors();
  {
    auto original = std::make_unique<CBlackBox>();
    ASSERT_TRUE(original->OpenLogFile(kLog));
    CBlackBox copy(*original);
    CBlackBox assigned;
    assigned = copy;
    original->LogMessage("from the original");
    // Closing ends the logging of this object alone; the copies go on writing to the shared file.
    EXPECT_TRUE(original->CloseLogFile());
    original->LogMessage("dropped");
    original.reset();
    copy.LogMessage("from the copy");
    EXPECT_TRUE(copy.CloseLogFile());
    assigned.LogMessage("from the assigned copy");
    // Original and copy are closed by now, so the one descriptor left is the assigned copy's, and
    // it goes at the end of the scope.
    EXPECT_EQ(OpenDescriptors(), before + 1);
  }
  EXPECT_EQ(OpenDescriptors(), before);
  EXPECT_EQ(Body(kLog), "from the original\r\nfrom the copy\r\nfrom the assigned copy\r\n");
}

}  // namespace
