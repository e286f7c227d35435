// zvxl and the files a person names: saves it refuses, and a script it cannot read.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "excel/application.h"
#include "excel/workbook.h"
#include "excel/workbook_file.h"
#include "excel/worksheet.h"
#include "win/home.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

std::string ReadFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

fs::path Home() { return win::HomeFolder(); }

// Starts zvxl with the arguments, its output and errors going to out.txt and err.txt in the home.
pid_t StartZvxl(std::vector<std::string> arguments) {
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, (Home() / "out.txt").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&files, STDERR_FILENO, (Home() / "err.txt").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  arguments.insert(arguments.begin(), ZVXL_PROGRAM);
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t zvxl = 0;
  if (posix_spawn(&zvxl, ZVXL_PROGRAM, &files, nullptr, argv.data(), environ) != 0) zvxl = -1;
  posix_spawn_file_actions_destroy(&files);
  return zvxl;
}

// The wait status of zvxl, killed when it has not ended within a minute.
int WaitForZvxl(pid_t zvxl) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  int status = 0;
  while (::waitpid(zvxl, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) ::kill(zvxl, SIGKILL);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return status;
}

int RunZvxl(const std::vector<std::string>& arguments) { return WaitForZvxl(StartZvxl(arguments)); }

// A person's file that nobody may write, and a FIFO in place of a file, are refused with the
// reason, and stay as they were.
TEST(ZvxlFiles, ASaveRefusesAReadOnlyFileAndOneThatIsNotAFile) {
  const fs::path read_only = Home() / "read-only.zvw";
  std::ofstream(read_only) << "the user's";
  fs::permissions(read_only, fs::perms(0444));
  const fs::path fifo = Home() / "fifo.zvw";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  const struct {
    fs::path file;
    std::string reason;
  } cases[] = {
      {read_only, "save: '" + read_only.string() + "' is read-only."},
      {fifo, "save: The workbook could not be saved as " + fifo.string() +
                 ": it is not a regular file (a link, a FIFO, a device or a folder)."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const int status = RunZvxl({"-c", "enter A1 new; save \"" + c.file.string() + "\""});
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_THAT(ReadFile(Home() / "err.txt"), HasSubstr(c.reason));
  }
  EXPECT_EQ(ReadFile(read_only), "the user's");
  EXPECT_EQ(fs::status(read_only).permissions(), fs::perms(0444));
  EXPECT_TRUE(fs::is_fifo(fifo));
}

// A script's name reaches the terminal as every name does: no byte of it steers the terminal.
TEST(ZvxlFiles, AScriptThatCannotBeReadIsNamedEscaped) {
  const std::string name = (Home() / "\x1b]0;title\x07\xe2\x80\xae.zvxl").string();
  const int status = RunZvxl({name});
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_EQ(ReadFile(Home() / "err.txt"),
            "zvxl: cannot read " + Home().string() + "/\\x1B]0;title\\x07\\xE2\\x80\\xAE.zvxl\n");
}

}  // namespace
