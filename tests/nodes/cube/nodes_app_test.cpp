/*
 * Checks which log file a CZVXNodesApp opens in the ZVXL_HOME folder and when it goes without one.
 * An object holds its file while it lives, so the outcome depends on how many are alive at once,
 * in one process or two. An empty LogName() stands for no log file.
 */
#include "nodes/cube/nodes_app.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/scoped_home.h"

namespace {

std::string ReadHomeFile(const std::string& name) {
  // ZVXL_HOME must be set; it is read on every call, so a changed home folder is followed. A file
  // that can't be opened gives an empty string.
  std::ifstream file(std::filesystem::path(std::getenv("ZVXL_HOME")) / name, std::ios::binary);
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

// A fresh log: the header line, then the start line as the library writes it (its own line end
// and the log's).
void ExpectFreshLog(const std::string& content) {
  EXPECT_EQ(content.rfind("Log file creation - ", 0), 0u) << content;
  const std::size_t header_end = content.find("\r\n");
  ASSERT_NE(header_end, std::string::npos);
  EXPECT_EQ(content.substr(header_end + 2), "ZVXNodes - Start Logging\r\n\r\n");
}

TEST(NodesLog, OpensInTheHomeFolderOnFirstUse) {
  CZVXNodesApp& app = NodesApp();
  EXPECT_EQ(&app, &NodesApp());
  ASSERT_EQ(app.LogName(), "zvxllogfile.log");
  ExpectFreshLog(ReadHomeFile("zvxllogfile.log"));

  // Percent signs must reach the file as typed; used as a format, %s and %n would read arguments
  // that aren't there.
  app.Log().LogMessage("%s %n literal");
  EXPECT_NE(ReadHomeFile("zvxllogfile.log").find("\r\n%s %n literal\r\n"), std::string::npos);
}

TEST(NodesLog, EveryStartEmptiesItsFile) {
  const zvtest::ScopedHome home;  // apart from the library's own log of this process
  {
    // The block ends first before second is built; were it still alive, second would get
    // zvxllogfile-1.log instead.
    CZVXNodesApp first;
    first.Log().LogMessage("from the first run");
  }
  CZVXNodesApp second;
  ASSERT_EQ(second.LogName(), "zvxllogfile.log");
  ExpectFreshLog(ReadHomeFile("zvxllogfile.log"));
}

TEST(NodesLog, ProcessesAtOnceKeepTheirOwnFiles) {
  const zvtest::ScopedHome home;  // apart from the library's own log of this process
  CZVXNodesApp first;
  ASSERT_EQ(first.LogName(), "zvxllogfile.log");

  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    CZVXNodesApp other;
    other.Log().LogMessage("other process");
    // _exit ends the child without running the remaining tests or exit handlers, and its status
    // carries the name check back to the parent.
    _exit(other.LogName() == "zvxllogfile-1.log" ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);

  // Written after the child has ended, so finding the start line below also shows that the child
  // did not empty this file.
  first.Log().LogMessage("first process");
  const std::string mine = ReadHomeFile("zvxllogfile.log");
  EXPECT_NE(mine.find("ZVXNodes - Start Logging"), std::string::npos);
  EXPECT_NE(mine.find("first process"), std::string::npos);
  EXPECT_EQ(mine.find("other process"), std::string::npos);
  EXPECT_NE(ReadHomeFile("zvxllogfile-1.log").find("other process"), std::string::npos);
}

TEST(NodesLog, WithEveryFileHeldTheLibraryLogsNothing) {
  const zvtest::ScopedHome home;  // apart from the library's own log of this process
  std::vector<std::unique_ptr<CZVXNodesApp>> holders;
  for (int i = 0; i < CZVXNodesApp::kLogFiles; ++i) {
    holders.push_back(std::make_unique<CZVXNodesApp>());
    EXPECT_FALSE(holders.back()->LogName().empty()) << i;
  }
  EXPECT_EQ(holders.back()->LogName(), "zvxllogfile-15.log");
  CZVXNodesApp extra;
  EXPECT_TRUE(extra.LogName().empty());
  extra.Log().LogMessage("dropped");
}

TEST(NodesLog, ALinkInPlaceOfTheLogIsNotFollowed) {
  const zvtest::ScopedHome home;
  const auto target = home.path() / "elsewhere.txt";
  std::ofstream(target) << "keep";
  std::filesystem::create_symlink(target, home.path() / "zvxllogfile.log");

  // The numbered names are still free, yet the link makes the app go without a log rather than
  // take the next one.
  CZVXNodesApp app;
  EXPECT_TRUE(app.LogName().empty());
  EXPECT_EQ(ReadHomeFile("elsewhere.txt"), "keep");
}

TEST(NodesLog, WithoutAHomeFolderTheLibraryLogsNothing) {
  const zvtest::ScopedHome home;
  const auto not_a_folder = home.path() / "file";
  std::ofstream(not_a_folder) << "x";
  setenv("ZVXL_HOME", not_a_folder.c_str(), 1);

  CZVXNodesApp app;
  EXPECT_TRUE(app.LogName().empty());
  app.Log().LogMessage("dropped");
  // Reached even when the check above fails, since EXPECT doesn't return, so the variable names
  // the folder again before home is destroyed.
  setenv("ZVXL_HOME", home.path().c_str(), 1);
}

}  // namespace
