// The registry file as processes share it: saved after each change (or once for a batch), read
// again when another process saved it, set aside when corrupt.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/scoped_home.h"
#include "win/home.h"
#include "win/interrupt.h"
#include "win/registry.h"
#include "win/registry_file.h"
#include "win/registry_testing.h"
#include "win/terminal_text.h"

namespace {

namespace fs = std::filesystem;

// The registry's files are home files: read and written here through the home's own helpers.
std::string HomeText(std::string_view name) {
  // The read limit is twice the registry's own because a test also reads back a set-aside file
  // that is larger than the registry accepts. A failure returns a marker that cannot be mistaken
  // for real contents.
  win::UniqueFd file;
  std::string text;
  if (win::OpenHomeFile(name, win::HomeFileMode::kRead, file) != win::ERROR_SUCCESS ||
      win::ReadWholeFile(file.get(), 2 * win::kMaxRegistryFileBytes, text) != win::ERROR_SUCCESS) {
    return "<unreadable>";
  }
  return text;
}

// Read and Write share one key, so a test only has to name the value.
std::int32_t Write(const char* name, const char* text) {
  return win::WriteRegistryText(win::HKEY_CURRENT_USER, "Software\\Shared", name, text);
}

// "<missing>" also comes back when the registry file cannot be used, so the tests that need the
// reason check what Write returns.
std::string Read(const char* name) {
  return win::ReadRegistryText(win::HKEY_CURRENT_USER, "Software\\Shared", name, "<missing>");
}

// Runs `work` in a child process, as a second server process would; true when it succeeded.
bool InOtherProcess(const std::function<bool()>& work) {
  const pid_t child = ::fork();
  // _exit ends the child without running exit handlers or flushing stdio buffers inherited from
  // the parent, which would otherwise repeat the parent's pending output.
  if (child == 0) ::_exit(work() ? 0 : 1);
  int status = 0;
  // A failed fork gives -1, and a child killed by a signal fails WIFEXITED; both count as failure.
  return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

class RegistryFileSharingTest : public ::testing::Test {
protected:
  // Taken when the fixture is built, so it keeps naming the test's first home even after a test
  // switches to another.
  fs::path home_ = win::HomeFolder();
  fs::path file_ = home_ / "registry.txt";
};

TEST_F(RegistryFileSharingTest, SavesEachChangeToAPrivateReadableFile) {
  ASSERT_EQ(Write("Auto Load", "1"), win::ERROR_SUCCESS);
  struct stat info {};
  ASSERT_EQ(::stat(file_.c_str(), &info), 0);
  // Only the owner may read or write the file.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_NE(HomeText("registry.txt")
                .find("[HKEY_CURRENT_USER\\Software\\Shared]\n\"Auto Load\"=sz:\"1\"\n"),
            std::string::npos);

  // Drops what is held in memory, so the next read has to come from the file. The name's different
  // case must still match.
  win::testing::ResetRegistry();
  EXPECT_EQ(Read("auto load"), "1");
}

TEST_F(RegistryFileSharingTest, SeesWhatAnotherProcessSaved) {
  ASSERT_EQ(Write("Mine", "1"), win::ERROR_SUCCESS);
  // This handle stays open while the other process deletes its key. The later write through it
  // must report the deletion, not bring the key back.
  win::HKEY doomed = nullptr;
  ASSERT_EQ(win::RegCreateKeyEx(win::HKEY_CURRENT_USER, "Software\\Doomed", 0, nullptr, 0,
                                win::KEY_ALL_ACCESS, nullptr, &doomed, nullptr),
            win::ERROR_SUCCESS);

  // The child proves both directions: it reads what was saved here, then leaves a new value and a
  // deleted key for this process to notice.
  ASSERT_TRUE(InOtherProcess([] {
    return Read("Mine") == "1" && Write("Theirs", "2") == win::ERROR_SUCCESS &&
           win::RegDeleteKey(win::HKEY_CURRENT_USER, "Software\\Doomed") == win::ERROR_SUCCESS;
  }));

  EXPECT_EQ(Read("Theirs"), "2");
  const std::uint8_t data[] = "x";
  EXPECT_EQ(win::RegSetValueEx(doomed, "v", 0, win::REG_SZ, data, sizeof data),
            win::ERROR_KEY_DELETED);
  win::RegCloseKey(doomed);
}

TEST_F(RegistryFileSharingTest, TwoProcessesChangingAtOnceLoseNoChange) {
  constexpr int kEach = 60;
  auto write_all = [](const char* prefix) {
    for (int i = 0; i < kEach; ++i) {
      const std::string name = prefix + std::to_string(i);
      if (Write(name.c_str(), prefix) != win::ERROR_SUCCESS) return false;
    }
    return true;
  };
  // Forks directly because InOtherProcess waits for the child, whereas here both sides must write
  // at the same time.
  const pid_t child = ::fork();
  if (child == 0) ::_exit(write_all("child") ? 0 : 1);
  // An EXPECT, so that a failure still reaches waitpid and the child is collected.
  EXPECT_TRUE(write_all("parent"));
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  win::testing::ResetRegistry();
  win::HKEY key = nullptr;
  ASSERT_EQ(win::RegOpenKeyEx(win::HKEY_CURRENT_USER, "Software\\Shared", 0, win::KEY_READ, &key),
            win::ERROR_SUCCESS);
  std::uint32_t values = 0;
  ASSERT_EQ(win::RegQueryInfoKey(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values,
                                 nullptr, nullptr, nullptr, nullptr),
            win::ERROR_SUCCESS);
  // The prefixes keep the names apart, so 60 from each side must give 120. A process that saved
  // over the other's file without rereading it would leave fewer.
  EXPECT_EQ(values, 2u * kEach);
  win::RegCloseKey(key);
}

TEST_F(RegistryFileSharingTest, ABatchSavesOnceAtItsEndOrDropsItsChanges) {
  ASSERT_EQ(Write("Before", "0"), win::ERROR_SUCCESS);
  ASSERT_EQ(win::BeginRegistryBatch(), win::ERROR_SUCCESS);
  ASSERT_EQ(Write("First", "1"), win::ERROR_SUCCESS);
  ASSERT_EQ(Write("Second", "2"), win::ERROR_SUCCESS);
  // Inside the batch this process already sees its own change, while the file checked next does
  // not have it yet.
  EXPECT_EQ(Read("First"), "1");
  EXPECT_EQ(HomeText("registry.txt").find("First"), std::string::npos);
  ASSERT_EQ(win::EndRegistryBatch(), win::ERROR_SUCCESS);
  win::testing::ResetRegistry();
  EXPECT_EQ(Read("First"), "1");
  EXPECT_EQ(Read("Second"), "2");

  // When the save at the end fails, the registry is what the file holds.
  ASSERT_EQ(win::BeginRegistryBatch(), win::ERROR_SUCCESS);
  ASSERT_EQ(Write("Lost", "3"), win::ERROR_SUCCESS);
  // Makes just one save fail, so the write after the failed batch shows that the registry still
  // works.
  win::testing::FailNextRegistrySaves(1, win::ERROR_CANTWRITE);
  EXPECT_EQ(win::EndRegistryBatch(), win::ERROR_CANTWRITE);
  // The unsaved change is gone from memory as well, while Second, saved by the earlier batch,
  // remains.
  EXPECT_EQ(Read("Lost"), "<missing>");
  EXPECT_EQ(Read("Second"), "2");
  EXPECT_EQ(Write("After", "4"), win::ERROR_SUCCESS);
  win::testing::ResetRegistry();
  EXPECT_EQ(Read("After"), "4");
}

// Another process holding the lock is waited for only until a stop is asked: the change then
// answers ERROR_CANCELLED and changes nothing. A lock that is free is taken even then.
TEST_F(RegistryFileSharingTest, AStopEndsTheWaitForALockAnotherProcessHolds) {
  {
    // Another open file: its lock shuts this one out as another process's would.
    const win::UniqueFd held(::open((home_ / "registry.lock").c_str(), O_RDWR | O_CREAT, 0600));
    // flock locks belong to the open file description, so this second opening of the lock file
    // conflicts even within one process.
    ASSERT_EQ(::flock(held.get(), LOCK_EX), 0);
    // The order of the stop and the write does not matter: the lock is held until the block ends,
    // so the write cannot succeed either way.
    std::thread stop([] { win::RequestInterrupt(); });
    EXPECT_EQ(Write("During", "1"), win::ERROR_CANCELLED);
    stop.join();
  }
  // The stop is still pending here, as it is cleared only on the next line; the write succeeds
  // because the lock is free.
  EXPECT_EQ(Write("After", "2"), win::ERROR_SUCCESS);
  win::ClearInterrupt();
  win::testing::ResetRegistry();
  EXPECT_EQ(Read("During"), "<missing>");
  EXPECT_EQ(Read("After"), "2");
}

// A lock file or a registry file the registry cannot use is named with the reason, once however
// many calls meet it.
TEST_F(RegistryFileSharingTest, AFileItCannotUseIsNamedWithTheReasonOnce) {
  std::vector<std::string> said;
  // The sink refers to the local list, so the former one has to be put back before the test ends.
  const win::DiagnosticSink former =
      win::SetDiagnosticSink([&said](std::string_view line) { said.emplace_back(line); });
  const struct {
    std::string name;
    std::function<void(const fs::path&)> make;
    std::string line;
  } cases[] = {
      {"registry.lock", [](const fs::path& path) { ::mkfifo(path.c_str(), 0600); },
       "zvxl: cannot use the registry's lock file '" + (home_ / "registry.lock").string() +
           "': it is not a regular file (a FIFO, a socket or a device)\n"},
      {"registry.txt", [](const fs::path& path) { fs::create_directory(path); },
       "zvxl: cannot read the registry file '" + file_.string() +
           "': it is a folder, not a file\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = home_ / c.name;
    fs::remove(path);
    c.make(path);
    // Comes after the obstacle is in place, so the registry meets it with nothing loaded from the
    // case before.
    win::testing::ResetRegistry();
    said.clear();
    EXPECT_NE(Write("a", "1"), win::ERROR_SUCCESS);
    EXPECT_NE(Write("a", "1"), win::ERROR_SUCCESS);
    EXPECT_EQ(Read("a"), "<missing>");
    // Two writes and a read ran into the same obstacle, yet exactly one line is expected.
    EXPECT_EQ(said, std::vector<std::string>{c.line});
    fs::remove(path);
  }
  win::SetDiagnosticSink(former);
  win::testing::ResetRegistry();
}

TEST_F(RegistryFileSharingTest, SetsACorruptFileAsideAndStartsEmpty) {
  // The first text breaks off inside a quoted value. The second has a good header and only a
  // comment after it, but exceeds the size limit by the 16 bytes of its header line.
  const std::string cases[] = {
      "ZVXL registry 1\n[HKEY_CURRENT_USER\\Software\\Shared]\n\"a\"=sz:\"unclosed\n",
      "ZVXL registry 1\n" + std::string(win::kMaxRegistryFileBytes, '#'),
  };
  for (const std::string& corrupt : cases) {
    SCOPED_TRACE(corrupt.substr(0, 60));
    win::testing::ResetRegistry();
    ASSERT_EQ(win::WriteHomeFileAtomically("registry.txt", corrupt), win::ERROR_SUCCESS);
    // The first call to meet the corrupt file reports it, even one that merely deletes a value. By
    // then the file has been moved aside with its bytes unchanged.
    EXPECT_EQ(win::RegDeleteValue(win::HKEY_CURRENT_USER, "x"), win::ERROR_REGISTRY_CORRUPT);
    EXPECT_EQ(HomeText("registry.txt.corrupt"), corrupt);
    EXPECT_FALSE(fs::exists(file_));

    // With the bad file out of the way the registry is simply empty, and it can be written again.
    EXPECT_EQ(Read("a"), "<missing>");
    ASSERT_EQ(Write("a", "fresh"), win::ERROR_SUCCESS);
    win::testing::ResetRegistry();
    EXPECT_EQ(Read("a"), "fresh");
  }
}

TEST_F(RegistryFileSharingTest, NeverSavesOverACorruptFileItCannotSetAside) {
  const std::string corrupt = "not a registry\n";
  ASSERT_EQ(win::WriteHomeFileAtomically("registry.txt", corrupt), win::ERROR_SUCCESS);
  // A folder with something in it cannot be replaced by the file.
  fs::create_directories(home_ / "registry.txt.corrupt" / "inside");

  EXPECT_EQ(Read("a"), "<missing>");
  // Written twice because the refusal must last: a registry that gave up on the file after the
  // first error would overwrite it on the second call.
  EXPECT_EQ(Write("a", "1"), win::ERROR_REGISTRY_CORRUPT);
  EXPECT_EQ(Write("a", "1"), win::ERROR_REGISTRY_CORRUPT);
  EXPECT_EQ(HomeText("registry.txt"), corrupt);
}

TEST_F(RegistryFileSharingTest, NeverFollowsALinkInPlaceOfTheFile) {
  zvtest::ScopedHome outside;
  const fs::path target = outside.path() / "target";
  std::ofstream(target)
      << "ZVXL registry 1\n[HKEY_CURRENT_USER\\Software\\Shared]\n\"a\"=sz:\"b\"\n";
  // Points the home back at the fixture's folder, which leaves the target file outside the home in
  // use.
  setenv("ZVXL_HOME", home_.c_str(), 1);
  // The target is a well-formed registry holding a = "b", so following the link would make the
  // read below answer "b".
  fs::create_symlink(target, file_);

  EXPECT_EQ(Read("a"), "<missing>");
  EXPECT_EQ(Write("a", "1"), win::ERROR_CANTOPEN);
}

TEST_F(RegistryFileSharingTest, FollowsTheHomeFolderWhenItChanges) {
  ASSERT_EQ(Write("Where", "first home"), win::ERROR_SUCCESS);
  {
    // The other home applies only within this block. The read after it must return the first
    // home's value, so data loaded for one folder must not answer for another.
    zvtest::ScopedHome other;
    EXPECT_EQ(Read("Where"), "<missing>");
    ASSERT_EQ(Write("Where", "second home"), win::ERROR_SUCCESS);
  }
  EXPECT_EQ(Read("Where"), "first home");
}

}  // namespace
