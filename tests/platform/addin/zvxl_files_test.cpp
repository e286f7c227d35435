// zvxl and the files a person names: saves it refuses, a script it cannot read, saves that SIGTERM,
// SIGHUP or SIGPIPE comes during, and the work folders killed saves left behind.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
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
#include "support/sanitizers.h"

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
  // However the test was started (SIGPIPE ignored by its runner, say), zvxl starts with the stop
  // signals' default handling.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t stops;
  sigemptyset(&stops);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaddset(&stops, signal);
  posix_spawnattr_setsigdefault(&attributes, &stops);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  pid_t zvxl = 0;
  if (posix_spawn(&zvxl, ZVXL_PROGRAM, &files, &attributes, argv.data(), environ) != 0) zvxl = -1;
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&files);
  return zvxl;
}

// How long a wait here lasts at most: only a zvxl that never gets there takes it. A busy machine
// under the sanitizers takes more than a minute to load the big workbook below.
constexpr auto kPatience = std::chrono::minutes(10);

// The wait status of zvxl, killed when it has not ended within kPatience.
int WaitForZvxl(pid_t zvxl) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  int status = 0;
  while (::waitpid(zvxl, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) ::kill(zvxl, SIGKILL);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return status;
}

int RunZvxl(const std::vector<std::string>& arguments) { return WaitForZvxl(StartZvxl(arguments)); }

// Whether an entry of the folder (the home folder unless named) has a name the test asks about.
bool HomeHolds(const std::function<bool(const std::string&)>& wanted,
               const fs::path& folder = Home()) {
  for (const auto& entry : fs::directory_iterator(folder))
    if (wanted(entry.path().filename().string())) return true;
  return false;
}

// Waits until an entry the test asks about is made in the folder (the home folder unless named);
// false when zvxl ended first. Told by the folder's own events, so that no entry comes and goes
// between two looks.
bool WaitForHomeEntry(pid_t zvxl, const std::function<bool(const std::string&)>& wanted,
                      const fs::path& folder = Home()) {
  const win::UniqueFd events(::inotify_init1(IN_CLOEXEC));
  // By its system call: this C library's header for it declares it without C linkage.
  const win::UniqueFd ended(static_cast<int>(::syscall(SYS_pidfd_open, zvxl, 0)));
  if (!events || !ended ||
      ::inotify_add_watch(events.get(), folder.c_str(), IN_CREATE | IN_MOVED_TO) < 0)
    return false;
  if (HomeHolds(wanted, folder)) return true;  // made before the watch began
  pollfd waits[] = {{events.get(), POLLIN, 0}, {ended.get(), POLLIN, 0}};
  const int patience = static_cast<int>(std::chrono::milliseconds(kPatience).count());
  alignas(inotify_event) char buffer[4096];
  while (::poll(waits, 2, patience) > 0) {
    if (waits[0].revents == 0) return false;  // zvxl ended, and made none before it did
    const ssize_t size = ::read(events.get(), buffer, sizeof buffer);
    for (ssize_t at = 0; at < size;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      if (event->len > 0 && wanted(event->name)) return true;
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
  return false;
}

bool IsTemporary(const std::string& name) { return name.ends_with(".tmp"); }
bool IsWorkFolder(const std::string& name) { return name.starts_with("xlsx-"); }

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

// The data server holds an open cube's file open: no save replaces it, whichever command writes
// there (a workbook, its xlsx copy's name aside, a report file, a sub-cube). The server says why,
// the command fails, and the cube is as it was.
TEST(ZvxlFiles, NoSaveWritesOverAnOpenCubesFile) {
  const fs::path cube = Home() / "cube.mdc";
  fs::copy_file(ZVDS_SAMPLES_DIR "/sales.mdc", cube);
  const std::string bytes = ReadFile(cube);
  const std::string named = "\"" + cube.string() + "\"";
  const struct {
    std::vector<std::string> lines;
    std::string error;
  } cases[] = {
      {{"save " + named}, "save: " + cube.string() + " is the file of an open cube"},
      {{"write-report " + named},
       "write-report: " + cube.string() + " is the file of an open cube"},
      {{"drill A3; save-as", "> [Save As] select 1136 \"Zorvane Cube (*.mdc)\"",
        "> [Save As] type 1152 " + named, "> [Save As] ok", "> yes"},
       "save-as: the file is an open cube's; nothing was saved"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    std::vector<std::string> arguments = {"-c", "open " + named + "; attach"};
    for (const std::string& line : c.lines) arguments.insert(arguments.end(), {"-c", line});
    const int status = RunZvxl(arguments);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    const std::string err = ReadFile(Home() / "err.txt");
    EXPECT_THAT(err, HasSubstr("Unable to save file " + cube.string() + ". Reason: File Open"));
    EXPECT_THAT(err, HasSubstr(c.error));
    EXPECT_EQ(ReadFile(cube), bytes);
  }
}

// Files are compared, not names: with cube.mdc open, CUBE.MDC is another file, which the saves
// write, and the cube stays as it was.
TEST(ZvxlFiles, ANameThatDiffersInCaseFromAnOpenCubesIsAnotherFile) {
  const fs::path cube = Home() / "cube.mdc";
  const fs::path other = Home() / "CUBE.MDC";
  fs::copy_file(ZVDS_SAMPLES_DIR "/sales.mdc", cube);
  const std::string bytes = ReadFile(cube);
  for (const std::string command : {"save", "write-report"}) {
    SCOPED_TRACE(command);
    EXPECT_EQ(RunZvxl({"-c", "open \"" + cube.string() + "\"; attach; " + command + " \"" +
                                 other.string() + "\""}),
              0)
        << ReadFile(Home() / "err.txt");
    EXPECT_TRUE(fs::is_regular_file(other));
    EXPECT_EQ(ReadFile(cube), bytes);
    fs::remove(other);
  }
}

// A valid name of any length is saved, in every format: the temporary beside the file does not
// grow with its name.
TEST(ZvxlFiles, TheLongestValidNameIsSavedInEveryFormat) {
  const fs::path folder = Home() / "long";
  fs::create_directory(folder);
  const std::string open = "open \"" ZVDS_SAMPLES_DIR "/sales.mdc\"; attach; ";
  const struct {
    std::string command;
    std::string extension;
  } cases[] = {{"save", ".zvw"}, {"write-report", ".zvx"}, {"save", ".xlsx"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.extension);
    const fs::path file = folder / (std::string(NAME_MAX - c.extension.size(), 'n') + c.extension);
    EXPECT_EQ(RunZvxl({"-c", open + c.command + " \"" + file.string() + "\""}), 0)
        << ReadFile(Home() / "err.txt");
    EXPECT_TRUE(fs::is_regular_file(file));
  }
  for (const auto& entry : fs::directory_iterator(folder))
    EXPECT_FALSE(IsTemporary(entry.path().filename().string())) << entry.path();
}

// A save whose reports cannot be written as macro modules (the home folder's "modules" is no
// folder) fails whole: the workbook's file keeps its reports, and the message names the file and
// the cause, not a module file, with no box about a workbook that was not saved.
TEST(ZvxlFiles, ASaveWhoseReportsCannotBeWrittenLeavesTheFileAsItWas) {
  const fs::path book = Home() / "book.zvw";
  const std::string open = "open \"" ZVDS_SAMPLES_DIR "/sales.mdc\"; attach; ";
  ASSERT_EQ(RunZvxl({"-c", open + "save \"" + book.string() + "\""}), 0);
  const std::string saved = ReadFile(book);
  fs::remove_all(Home() / "modules");
  std::ofstream(Home() / "modules") << "not a folder";
  const int status = RunZvxl({"-c", open + "drill A3; save \"" + book.string() + "\""});
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_EQ(ReadFile(Home() / "err.txt"),
            "error: line 1: save: " + book.string() +
                " was not saved: its reports could not be written as macro modules in " +
                (Home() / "modules").string() + ": it is missing or not a folder\n");
  EXPECT_EQ(ReadFile(book), saved);
  EXPECT_FALSE(HomeHolds(IsTemporary));
}

// A script's name reaches the terminal as every name does: no byte of it steers the terminal.
TEST(ZvxlFiles, AScriptThatCannotBeReadIsNamedEscaped) {
  const std::string name = (Home() / "\x1b]0;title\x07\xe2\x80\xae.zvxl").string();
  const int status = RunZvxl({name});
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_EQ(ReadFile(Home() / "err.txt"),
            "zvxl: cannot read " + Home().string() +
                "/\\x1B]0;title\\x07\\xE2\\x80\\xAE.zvxl: No such file or directory\n");
}

// A workbook of many cells, whose save takes a while: the sanitized zvxl takes as long over a
// tenth of them as the plain one over all.
void SaveBigWorkbook(const fs::path& path) {
  const std::int32_t rows = zvtest::kAddressSanitizer ? 5000 : 50000;
  const auto app = ole::MakeRef<excel::Application>(excel::Version::kExcel2000);
  const ole::Ref<excel::Workbook> book = app->AddWorkbook();
  excel::CellStore& cells = book->Sheets().front()->Cells();
  for (std::int32_t row = 1; row <= rows; ++row)
    for (std::int32_t column = 1; column <= 8; ++column)
      cells.At({row, column}).value = excel::CellText("a text of a cell " + std::to_string(row));
  excel::SaveWorkbookFile(*book, path.string());
}

// SIGTERM or SIGHUP while a workbook is saved, in either format, is taken as Ctrl-C is: the save
// ends with no temporary file or work folder left, and zvxl ends with the status of a program
// that signal ended. SIGPIPE, which a reader of zvxl's output that leaves sends, too.
TEST(ZvxlFiles, SigtermOrSighupDuringASaveLeavesNothingBehind) {
  const fs::path big = Home() / "big.zvw";
  SaveBigWorkbook(big);
  // The copies go to a folder of their own, where only their saves make temporaries.
  const fs::path copies = Home() / "copies";
  fs::create_directory(copies);
  const struct {
    int signal;
    std::string file;
    std::function<bool(const std::string&)> under_way;
    fs::path where;
  } cases[] = {
      {SIGTERM, "copy.zvw", IsTemporary, copies},
      {SIGHUP, "copy.zvw", IsTemporary, copies},
      {SIGTERM, "copy.xlsx", IsWorkFolder, Home()},
      {SIGPIPE, "copy.zvw", IsTemporary, copies},
      {SIGPIPE, "copy.xlsx", IsWorkFolder, Home()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.signal) + " " + c.file);
    const fs::path copy = copies / c.file;
    // Saves again and again, so that the signal comes during one of them however late it comes.
    std::string script = "load \"" + big.string() + "\"\n";
    for (int save = 0; save < 5; ++save) script += "save \"" + copy.string() + "\"\n";
    const pid_t zvxl = StartZvxl({"-c", script});
    ASSERT_GT(zvxl, 0);
    // However long the load before them takes: the signal must not come during the load.
    ASSERT_TRUE(WaitForHomeEntry(zvxl, c.under_way, c.where))
        << "zvxl ended before a save was seen";
    ::kill(zvxl, c.signal);
    const int status = WaitForZvxl(zvxl);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + c.signal) << status;
    EXPECT_FALSE(HomeHolds(IsTemporary));
    EXPECT_FALSE(HomeHolds(IsTemporary, copies));
    EXPECT_FALSE(HomeHolds(IsWorkFolder));
    EXPECT_THAT(ReadFile(Home() / "err.txt"), HasSubstr("save, which had finished"));
    fs::remove(copy);
  }
}

// A start removes the work folders of saves that were killed, and only those: not one a live
// save holds, nor one made a moment ago, nor a folder without the mark a save writes, however
// like a work folder its name is (a person's "xlsx-photos").
TEST(ZvxlFiles, AStartRemovesTheWorkFoldersOfKilledSavesAndNothingElse) {
  const std::string mark = "zvxl: the work folder of a save as Office Open XML\n";
  std::ofstream(Home() / "mark-elsewhere") << mark;
  enum class Mark { kSaves, kNone, kOtherText, kLink };
  const struct {
    std::string name;
    bool stale;
    Mark mark;
    bool removed;
  } cases[] = {
      {"xlsx-Killed", true, Mark::kSaves, true},       // a killed save's
      {"xlsx-Locked", true, Mark::kSaves, false},      // a live save's
      {"xlsx-Recent", false, Mark::kSaves, false},     // maybe not locked yet
      {"xlsx-other-name", true, Mark::kSaves, false},  // not a name a save gives
      {"xlsx-photos", true, Mark::kNone, false},       // a person's
      {"xlsx-Forged", true, Mark::kOtherText, false},  // a person's file of the mark's name
      {"xlsx-Linked", true, Mark::kLink, false},       // the mark reached through a link
  };
  const auto old = fs::file_time_type::clock::now() - std::chrono::minutes(5);
  for (const auto& c : cases) {
    const fs::path folder = Home() / c.name;
    fs::create_directory(folder);
    std::ofstream(folder / "book.xlsx") << "left behind";
    const fs::path mark_file = folder / ".zvxl-work";
    if (c.mark == Mark::kSaves) std::ofstream(mark_file) << mark;
    if (c.mark == Mark::kOtherText) std::ofstream(mark_file) << "zvxl";
    if (c.mark == Mark::kLink) fs::create_symlink(Home() / "mark-elsewhere", mark_file);
    if (c.stale) fs::last_write_time(folder, old);
  }
  const win::UniqueFd held(::open((Home() / "xlsx-Locked").c_str(), O_RDONLY | O_DIRECTORY));
  ASSERT_EQ(::flock(held.get(), LOCK_EX), 0);  // a save in another process

  const int status = RunZvxl({"-c", "sheet"});
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadFile(Home() / "err.txt");
  for (const auto& c : cases) {
    if (c.removed)
      EXPECT_FALSE(fs::exists(Home() / c.name)) << c.name;
    else
      EXPECT_EQ(ReadFile(Home() / c.name / "book.xlsx"), "left behind") << c.name;
  }
}

}  // namespace
