#include "win/home.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>

#include "support/child_process.h"
#include "support/scoped_home.h"
#include "win/home_testing.h"
#include "win/last_error.h"

namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

mode_t ModeOf(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

// Sets the three variables that choose the home folder, and puts them back afterwards.
class HomeEnvironmentTest : public ::testing::Test {
protected:
  static constexpr const char* kVariables[] = {"ZVXL_HOME", "XDG_STATE_HOME", "HOME"};

  void SetUp() override {
    for (const char* name : kVariables) {
      const char* value = std::getenv(name);
      saved_.emplace_back(value ? std::optional<std::string>(value) : std::nullopt);
    }
  }
  void TearDown() override {
    for (std::size_t i = 0; i < saved_.size(); ++i) Set(kVariables[i], saved_[i]);
  }

  static void Set(const char* name, const std::optional<std::string>& value) {
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }

  zvtest::ScopedHome base_;  // a private place for the folders the cases choose

private:
  std::vector<std::optional<std::string>> saved_;
};

struct ChoiceCase {
  const char* name;
  std::optional<std::string> zvxl_home;
  std::optional<std::string> xdg_state_home;
  std::optional<std::string> home;
  std::string expected;  // below the base folder
};

TEST_F(HomeEnvironmentTest, ChoosesTheFolderFromTheEnvironmentAndCreatesItPrivate) {
  const ChoiceCase cases[] = {
      {"ZVXL_HOME wins", "/z/home", "/x", "/h", "/z/home"},
      {"trailing slashes dropped", "/z/home//", std::nullopt, "/h", "/z/home"},
      {"empty ZVXL_HOME falls to XDG", "", "/x", "/h", "/x/zvxl"},
      {"XDG_STATE_HOME", std::nullopt, "/x", "/h", "/x/zvxl"},
      {"relative XDG ignored", std::nullopt, "relative", "/h", "/h/.local/state/zvxl"},
      {"HOME", std::nullopt, std::nullopt, "/h", "/h/.local/state/zvxl"},
  };
  const std::string base = base_.path().string();
  auto below = [&](const std::optional<std::string>& value) -> std::optional<std::string> {
    if (!value || value->empty() || value->front() != '/') return value;
    return base + *value;
  };
  for (const ChoiceCase& c : cases) {
    SCOPED_TRACE(c.name);
    Set("ZVXL_HOME", below(c.zvxl_home));
    Set("XDG_STATE_HOME", below(c.xdg_state_home));
    Set("HOME", below(c.home));
    EXPECT_EQ(win::HomeFolder(), base + c.expected);
    EXPECT_TRUE(fs::is_directory(base + c.expected));
    EXPECT_EQ(ModeOf(base + c.expected), 0700u);
  }
}

TEST_F(HomeEnvironmentTest, RefusesAFolderItMustNotUse) {
  const fs::path elsewhere = base_.path() / "elsewhere";
  fs::create_directory(elsewhere);
  fs::create_directory_symlink(elsewhere, base_.path() / "link");
  WriteText(base_.path() / "file", "x");
  for (const char* shared : {"group", "others"}) {
    fs::create_directory(base_.path() / shared);
    fs::permissions(
        base_.path() / shared,
        std::string(shared) == "group" ? fs::perms::group_write : fs::perms::others_write,
        fs::perm_options::add);
  }
  struct Case {
    const char* name;
    std::optional<std::string> zvxl_home;
    std::optional<std::string> home;
    std::uint32_t status;
  } cases[] = {
      {"a symbolic link", (base_.path() / "link").string(), "/", win::ERROR_ACCESS_DENIED},
      {"a link with a trailing slash", (base_.path() / "link/").string(), "/",
       win::ERROR_ACCESS_DENIED},
      {"a file", (base_.path() / "file").string(), "/", win::ERROR_DIRECTORY},
      {"writable by its group", (base_.path() / "group").string(), "/", win::ERROR_ACCESS_DENIED},
      {"writable by others", (base_.path() / "others").string(), "/", win::ERROR_ACCESS_DENIED},
      {"no variable at all", std::nullopt, std::nullopt, win::ERROR_PATH_NOT_FOUND},
  };
  Set("XDG_STATE_HOME", std::nullopt);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Set("ZVXL_HOME", c.zvxl_home);
    Set("HOME", c.home);
    win::SetLastError(win::ERROR_SUCCESS);
    EXPECT_EQ(win::HomeFolder(), "");
    EXPECT_EQ(win::GetLastError(), c.status);
  }
  EXPECT_TRUE(fs::is_empty(elsewhere));
}

class HomeFileTest : public ::testing::Test {
protected:
  fs::path home_ = win::HomeFolder();
};

TEST_F(HomeFileTest, CreatesFilesPrivateAndSubfoldersOnDemand) {
  win::UniqueFd file;
  ASSERT_EQ(win::OpenHomeFile("logs/today/server.log", win::HomeFileMode::kAppend, file),
            win::ERROR_SUCCESS);
  EXPECT_EQ(ModeOf(home_ / "logs"), 0700u);
  EXPECT_EQ(ModeOf(home_ / "logs/today"), 0700u);
  EXPECT_EQ(ModeOf(home_ / "logs/today/server.log"), 0600u);
  EXPECT_NE(::fcntl(file.get(), F_GETFD) & FD_CLOEXEC, 0);
}

TEST_F(HomeFileTest, AppendsOrTruncatesAsAsked) {
  auto write = [](win::HomeFileMode mode, const std::string& text) {
    win::UniqueFd file;
    ASSERT_EQ(win::OpenHomeFile("a.log", mode, file), win::ERROR_SUCCESS);
    ASSERT_EQ(::write(file.get(), text.data(), text.size()), static_cast<ssize_t>(text.size()));
  };
  write(win::HomeFileMode::kAppend, "one ");
  write(win::HomeFileMode::kAppend, "two ");
  EXPECT_EQ(Slurp(home_ / "a.log"), "one two ");
  write(win::HomeFileMode::kTruncate, "three");
  EXPECT_EQ(Slurp(home_ / "a.log"), "three");

  win::UniqueFd file;
  ASSERT_EQ(win::OpenHomeFile("a.log", win::HomeFileMode::kRead, file), win::ERROR_SUCCESS);
  std::string text;
  EXPECT_EQ(win::ReadWholeFile(file.get(), 100, text), win::ERROR_SUCCESS);
  EXPECT_EQ(text, "three");
  EXPECT_EQ(win::OpenHomeFile("missing.log", win::HomeFileMode::kRead, file),
            win::ERROR_FILE_NOT_FOUND);
}

TEST_F(HomeFileTest, RefusesNamesThatLeaveTheHome) {
  for (const char* name : {"", "/etc/passwd", "../x", "a/../../x", "a//b", "./x", "a/.", "a/"}) {
    SCOPED_TRACE(name);
    win::UniqueFd file;
    EXPECT_EQ(win::OpenHomeFile(name, win::HomeFileMode::kAppend, file), win::ERROR_INVALID_NAME);
    EXPECT_EQ(win::WriteHomeFileAtomically(name, "x"), win::ERROR_INVALID_NAME);
  }
}

TEST_F(HomeFileTest, NeverFollowsALinkInsideTheHome) {
  zvtest::ScopedHome outside;  // a folder of its own, not the home
  const fs::path target = outside.path() / "target";
  WriteText(target, "precious");
  fs::create_symlink(target, home_ / "file.log");
  fs::create_directory_symlink(outside.path(), home_ / "logs");
  setenv("ZVXL_HOME", home_.c_str(), 1);

  win::UniqueFd file;
  EXPECT_EQ(win::OpenHomeFile("file.log", win::HomeFileMode::kAppend, file),
            win::ERROR_ACCESS_DENIED);
  EXPECT_EQ(win::OpenHomeFile("logs/new.log", win::HomeFileMode::kAppend, file),
            win::ERROR_ACCESS_DENIED);
  EXPECT_EQ(win::WriteHomeFileAtomically("logs/new.log", "x"), win::ERROR_ACCESS_DENIED);
  EXPECT_EQ(Slurp(target), "precious");
  EXPECT_FALSE(fs::exists(outside.path() / "new.log"));
}

// A FIFO in place of a file (a registry lock, a log) must neither stall the caller, with or
// without a process at its other end, nor be taken for the file.
TEST_F(HomeFileTest, OpensRegularFilesOnlyAndNeverWaitsOnAFifo) {
  zvtest::ScopedHome own;  // the test binary's other tests lock the registry in the shared home
  home_ = own.path();
  const win::HomeFileMode modes[] = {win::HomeFileMode::kRead, win::HomeFileMode::kAppend,
                                     win::HomeFileMode::kTruncate};
  const std::string fifo = (home_ / "registry.lock").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const bool reader : {false, true}) {
    for (const win::HomeFileMode mode : modes) {
      SCOPED_TRACE(std::to_string(reader) + " " + std::to_string(static_cast<int>(mode)));
      const int status = zvtest::ExitStatusInChild([&] {
        win::UniqueFd other;
        if (reader) other = win::UniqueFd(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK));
        win::UniqueFd file, by_path;
        // Refused as what is no regular file, also where the open itself fails (ENXIO for a
        // write without a reader), so that the reason said names what is in the way.
        const bool refused =
            win::OpenHomeFile("registry.lock", mode, file) == win::ERROR_ACCESS_DENIED &&
            win::OpenRegularFile(fifo, by_path) == win::ERROR_ACCESS_DENIED;
        return refused ? 0 : 1;
      });
      EXPECT_EQ(status, 0);
    }
  }
  // A regular file opens as before, and blocks again for reads and writes.
  win::UniqueFd file;
  ASSERT_EQ(win::OpenHomeFile("a.log", win::HomeFileMode::kAppend, file), win::ERROR_SUCCESS);
  EXPECT_EQ(::fcntl(file.get(), F_GETFL) & O_NONBLOCK, 0);
  ASSERT_EQ(win::OpenRegularFile((home_ / "a.log").string(), file), win::ERROR_SUCCESS);
  EXPECT_EQ(::fcntl(file.get(), F_GETFL) & O_NONBLOCK, 0);
}

TEST_F(HomeFileTest, ReplacesAFileAtomically) {
  ASSERT_EQ(win::WriteHomeFileAtomically("state.txt", "old"), win::ERROR_SUCCESS);
  EXPECT_EQ(ModeOf(home_ / "state.txt"), 0600u);
  ASSERT_EQ(win::WriteHomeFileAtomically("state.txt", "new"), win::ERROR_SUCCESS);
  EXPECT_EQ(Slurp(home_ / "state.txt"), "new");

  win::testing::FailAtomicWrites(1, win::ERROR_DISK_FULL);
  EXPECT_EQ(win::WriteHomeFileAtomically("state.txt", "lost"), win::ERROR_DISK_FULL);
  EXPECT_EQ(Slurp(home_ / "state.txt"), "new");
  // Nothing but the file itself is left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(home_), fs::directory_iterator()), 1);
}

// Temporaries that killed writers left in a folder go on the next write there: only names of the
// system's own pattern, files of this user, quiet for a minute and not locked by a writer still
// filling them.
TEST_F(HomeFileTest, AWriteRemovesStaleTemporariesOnly) {
  const auto old = fs::file_time_type::clock::now() - std::chrono::minutes(5);
  auto put = [&](const std::string& name, bool stale) {
    WriteText(home_ / name, "left behind");
    if (stale) fs::last_write_time(home_ / name, old);
  };
  put(".zvxl-0123456789abcdef.tmp", true);
  put(".zvxl-fedcba9876543210.tmp", false);  // a writer may still be at work
  put(".zvxl-locked0123456789.tmp", true);    // not our pattern
  put(".x.ini.0123456789abcdef.tmp", true);   // nor this
  put(".zvxl-00000000000000aa.tmp", true);
  win::UniqueFd held(::open((home_ / ".zvxl-00000000000000aa.tmp").c_str(), O_RDONLY));
  ASSERT_EQ(::flock(held.get(), LOCK_EX), 0);  // a live writer holds it
  fs::create_symlink(home_ / ".x.ini.0123456789abcdef.tmp", home_ / ".zvxl-0000000000000bbb.tmp");

  ASSERT_EQ(win::WriteHomeFileAtomically("x.ini", "new"), win::ERROR_SUCCESS);
  EXPECT_FALSE(fs::exists(home_ / ".zvxl-0123456789abcdef.tmp"));
  for (const char* kept : {".zvxl-fedcba9876543210.tmp", ".zvxl-locked0123456789.tmp",
                           ".x.ini.0123456789abcdef.tmp", ".zvxl-00000000000000aa.tmp"}) {
    SCOPED_TRACE(kept);
    EXPECT_EQ(Slurp(home_ / kept), "left behind");
  }
  EXPECT_TRUE(fs::is_symlink(home_ / ".zvxl-0000000000000bbb.tmp"));
}

// Any name the file system takes can be replaced: the temporary's name does not grow with it.
TEST_F(HomeFileTest, ReplacesAFileOfTheLongestValidName) {
  const std::string longest(NAME_MAX, 'n');
  ASSERT_EQ(win::WriteHomeFileAtomically(longest, "old"), win::ERROR_SUCCESS);
  ASSERT_EQ(win::WriteFileAtomically((home_ / longest).string(), "new"), win::ERROR_SUCCESS);
  EXPECT_EQ(Slurp(home_ / longest), "new");
  EXPECT_EQ(std::distance(fs::directory_iterator(home_), fs::directory_iterator()), 1);
}

// A user who watches a folder opens each new file the moment it appears and keeps it. Run as root,
// the watcher becomes such a user and tries; run as anyone else, it judges by the permission bits
// it finds. Writes the temporaries it saw and those it could have opened to `report`, once the
// file "done" appears.
int WatchTemporaries(const fs::path& folder, int ready, int report) {
  const int watch = ::inotify_init1(IN_CLOEXEC);
  if (watch < 0 || ::inotify_add_watch(watch, folder.c_str(), IN_CREATE) < 0) return 1;
  const bool other_user = ::geteuid() == 0;
  if (other_user && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return 1;
  // The folder itself must be open to the watcher, or every look would fail whatever the modes.
  if (other_user && !win::UniqueFd(::open((folder / "public").c_str(), O_RDONLY))) return 1;
  if (::write(ready, "", 1) != 1) return 1;
  const win::UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY));
  int seen = 0, open_to_others = 0;
  alignas(inotify_event) char events[4096];
  for (;;) {
    const ssize_t got = ::read(watch, events, sizeof events);
    if (got <= 0) return 1;
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(events + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      const std::string name = event->len ? event->name : "";
      if (name == "done") {
        const std::string line = std::to_string(seen) + " " + std::to_string(open_to_others);
        return ::write(report, line.data(), line.size()) > 0 ? 0 : 1;
      }
      if (!name.starts_with(".")) continue;
      ++seen;
      struct stat info {};
      const bool opened =
          other_user
              ? win::UniqueFd(::openat(dir.get(), name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW))
                        .get() >= 0
              : ::fstatat(dir.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                    (info.st_mode & 077) != 0;
      open_to_others += opened;
    }
  }
}

// Replacing a private file, under any umask, never lets another user open its temporary: whoever
// held it open would read the file, or write into it before it is renamed into place.
TEST_F(HomeFileTest, NoTemporaryOfAPrivateFileIsOpenToOthers) {
  zvtest::ScopedHome own;
  const fs::path folder = own.path();
  fs::permissions(folder, fs::perms(0755));
  WriteText(folder / "public", "");
  fs::permissions(folder / "public", fs::perms(0644));
  const fs::path book = folder / "book.zvw";
  WriteText(book, "private");
  fs::permissions(book, fs::perms(0600));
  int ready[2], report[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(report), 0);
  const pid_t watcher = ::fork();
  ASSERT_GE(watcher, 0);
  if (watcher == 0) {
    ::alarm(60);
    ::_exit(WatchTemporaries(folder, ready[1], report[1]));
  }
  ::close(ready[1]);
  ::close(report[1]);
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  constexpr int kSaves = 300;
  for (const mode_t mask : {022, 0}) {
    const mode_t former = ::umask(mask);
    for (int save = 0; save < kSaves; ++save)
      ASSERT_EQ(win::WriteFileAtomically(book.string(), "the workbook", win::kSharedFileMode),
                win::ERROR_SUCCESS);
    ::umask(former);
  }
  WriteText(folder / "done", "");
  char line[64] = {};
  const ssize_t got = ::read(report[0], line, sizeof line - 1);
  int status = 0;
  ASSERT_EQ(::waitpid(watcher, &status, 0), watcher);
  ::close(ready[0]);
  ::close(report[0]);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  ASSERT_GT(got, 0);
  int seen = 0, open_to_others = 0;
  ASSERT_EQ(std::sscanf(line, "%d %d", &seen, &open_to_others), 2) << line;
  EXPECT_EQ(seen, 2 * kSaves);
  EXPECT_EQ(open_to_others, 0);
  EXPECT_EQ(ModeOf(book), 0600u);
  EXPECT_EQ(Slurp(book), "the workbook");
}

// Only a regular file is replaced: a FIFO, a device or a folder would become a plain file, and a
// link would be cut. A person's file that nobody may write stays as it is, even for root.
TEST_F(HomeFileTest, RefusesToReplaceWhatIsNotAWritableRegularFile) {
  zvtest::ScopedHome own;
  home_ = own.path();
  const fs::path elsewhere = home_ / "elsewhere";
  WriteText(elsewhere, "kept");
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    unsigned mode;
    std::uint32_t status;
  };
  const auto read_only = [](mode_t bits) {
    return [bits](const fs::path& path) {
      WriteText(path, "kept");
      fs::permissions(path, fs::perms(bits));
    };
  };
  const Case cases[] = {
      {"fifo", [](const fs::path& path) { ::mkfifo(path.c_str(), 0600); }, win::kSharedFileMode,
       win::ERROR_BAD_FILE_TYPE},
      {"fifo at home", [](const fs::path& path) { ::mkfifo(path.c_str(), 0600); }, 0600,
       win::ERROR_BAD_FILE_TYPE},
      {"folder", [](const fs::path& path) { fs::create_directory(path); }, win::kSharedFileMode,
       win::ERROR_BAD_FILE_TYPE},
      {"link", [&](const fs::path& path) { fs::create_symlink(elsewhere, path); },
       win::kSharedFileMode, win::ERROR_BAD_FILE_TYPE},
      {"0444", read_only(0444), win::kSharedFileMode, win::ERROR_FILE_READ_ONLY},
      {"0400", read_only(0400), win::kSharedFileMode, win::ERROR_FILE_READ_ONLY},
      {"0604", read_only(0604), win::kSharedFileMode, win::ERROR_SUCCESS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path target = home_ / c.name;
    c.make(target);
    const fs::file_status before = fs::symlink_status(target);
    EXPECT_EQ(win::WriteFileAtomically(target.string(), "new", c.mode), c.status);
    EXPECT_EQ(fs::symlink_status(target).type(), before.type());
    EXPECT_EQ(fs::symlink_status(target).permissions(), before.permissions());
    if (c.status == win::ERROR_SUCCESS) EXPECT_EQ(Slurp(target), "new");
  }
  EXPECT_EQ(Slurp(elsewhere), "kept");
  EXPECT_EQ(Slurp(home_ / "0444"), "kept");
  // Nothing but the targets is left behind.
  for (const auto& entry : fs::directory_iterator(home_))
    EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
}

TEST_F(HomeFileTest, ReplacesAFileGivenByPath) {
  const fs::path path = home_ / "profile.cfg";
  ASSERT_EQ(win::WriteFileAtomically(path.string(), "a=1\n"), win::ERROR_SUCCESS);
  EXPECT_EQ(Slurp(path), "a=1\n");
  EXPECT_EQ(win::WriteFileAtomically((home_ / "missing/profile.cfg").string(), "x"),
            win::ERROR_PATH_NOT_FOUND);
}

TEST_F(HomeFileTest, RenamesWithinTheHome) {
  ASSERT_EQ(win::WriteHomeFileAtomically("a.txt", "a"), win::ERROR_SUCCESS);
  ASSERT_EQ(win::RenameHomeFile("a.txt", "kept/a.txt"), win::ERROR_SUCCESS);
  EXPECT_EQ(Slurp(home_ / "kept/a.txt"), "a");
  EXPECT_EQ(win::RenameHomeFile("a.txt", "b.txt"), win::ERROR_FILE_NOT_FOUND);
}

TEST_F(HomeFileTest, ReadsNoMoreThanTheLimit) {
  WriteText(home_ / "big.txt", std::string(1000, 'x'));
  win::UniqueFd file;
  ASSERT_EQ(win::OpenHomeFile("big.txt", win::HomeFileMode::kRead, file), win::ERROR_SUCCESS);
  std::string text = "untouched";
  EXPECT_EQ(win::ReadWholeFile(file.get(), 999, text), win::ERROR_FILE_TOO_LARGE);
  EXPECT_EQ(text, "untouched");
}

}  // namespace
