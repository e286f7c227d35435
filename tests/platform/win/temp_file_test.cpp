/*
 * Exercises the temporary-folder and temporary-file calls on the real file system. Each test runs
 * with TMPDIR redirected to its own folder, so the expected paths can be built from that folder
 * and created files stay inside it. The tests cover the folder answer, file creation, forming a
 * name without a file, and failures, which are read from both the result and the last error.
 */
#include "win/temp_file.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <regex>
#include <set>

#include <gtest/gtest.h>

#include "support/scoped_home.h"
#include "win/home.h"
#include "win/last_error.h"

namespace {

namespace fs = std::filesystem;

// TMPDIR pointed at a private folder for the test, put back afterwards.
class TempFileTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The value is copied at once, because the pointer from getenv may no longer hold after setenv
    // replaces the variable.
    if (const char* old = std::getenv("TMPDIR")) saved_ = old;
    setenv("TMPDIR", folder_.path().c_str(), 1);
  }
  void TearDown() override {
    if (saved_.empty()) {
      unsetenv("TMPDIR");
    } else {
      setenv("TMPDIR", saved_.c_str(), 1);
    }
  }

  zvtest::ScopedHome folder_;  // used as the temporary folder only
  std::string saved_;
};

TEST_F(TempFileTest, AnswersTheTemporaryFolderWithATrailingSlash) {
  const std::string expected = folder_.path().string() + "/";
  char buffer[win::MAX_PATH];
  EXPECT_EQ(win::GetTempPath(sizeof buffer, buffer), expected.size());
  EXPECT_EQ(buffer, expected);

  char small[4] = "abc";
  // When the buffer is too small, the answer is the size needed including the terminating null,
  // one more than the length answered on success, and the buffer keeps its text.
  EXPECT_EQ(win::GetTempPath(sizeof small, small), expected.size() + 1);
  EXPECT_STREQ(small, "abc");

  unsetenv("TMPDIR");
  EXPECT_EQ(win::TempFolder(), "/tmp/");
}

TEST_F(TempFileTest, CreatesNewPrivateFilesWithUnguessableNames) {
  const std::string folder = folder_.path().string();
  std::set<std::string> names;
  for (int i = 0; i < 20; ++i) {
    char path[win::MAX_PATH];
    // Only the first three characters of the prefix reach the name, here ZVX.
    const std::uint32_t unique = win::GetTempFileName(folder.c_str(), "ZVXLTmpXMLReport", 0, path);
    ASSERT_NE(unique, 0u);
    const std::string name = fs::path(path).filename().string();
    EXPECT_TRUE(std::regex_match(name, std::regex("ZVX[0-9A-F]{8}\\.tmp"))) << name;
    EXPECT_EQ(std::strtoul(name.substr(3, 8).c_str(), nullptr, 16), unique);
    EXPECT_EQ(fs::path(path).parent_path(), folder_.path());
    struct stat info {};
    ASSERT_EQ(::stat(path, &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_size, 0);
    names.insert(name);
  }
  EXPECT_EQ(names.size(), 20u);

  const std::string made = win::CreateTempFile(folder + "/", "");
  EXPECT_TRUE(
      std::regex_match(fs::path(made).filename().string(), std::regex("[0-9A-F]{8}\\.tmp")));
}

TEST_F(TempFileTest, WithAGivenNumberOnlyFormsTheName) {
  char path[win::MAX_PATH];
  const std::string folder = folder_.path().string() + "/";
  // The number comes back whole, but only its low 16 bits enter the name: 0x12345 gives 2345.
  EXPECT_EQ(win::GetTempFileName(folder.c_str(), "ab", 0x12345, path), 0x12345u);
  EXPECT_EQ(std::string(path), folder + "ab2345.tmp");
  EXPECT_FALSE(fs::exists(path));
}

TEST_F(TempFileTest, FailsWithZeroAndTheReason) {
  char path[win::MAX_PATH] = "untouched";
  const std::string missing = (folder_.path() / "missing").string();
  const std::string long_folder = "/" + std::string(win::MAX_PATH, 'd');
  struct Case {
    const char* folder;
    std::uint32_t status;
  } cases[] = {
      {missing.c_str(), win::ERROR_DIRECTORY},
      {"", win::ERROR_DIRECTORY},
      {nullptr, win::ERROR_INVALID_PARAMETER},
      {long_folder.c_str(), win::ERROR_BUFFER_OVERFLOW},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder ? c.folder : "(null)");
    // Cleared for each case, since two neighbouring cases expect the same status and a leftover
    // one would pass.
    win::SetLastError(win::ERROR_SUCCESS);
    EXPECT_EQ(win::GetTempFileName(c.folder, "ZVX", 0, path), 0u);
    EXPECT_EQ(win::GetLastError(), c.status);
  }
  EXPECT_STREQ(path, "untouched");
  EXPECT_EQ(win::CreateTempFile(missing, "ZVX"), "");
  EXPECT_EQ(win::GetLastError(), win::ERROR_DIRECTORY);
}

}  // namespace
