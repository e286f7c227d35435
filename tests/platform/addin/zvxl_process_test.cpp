// zvxl as a process: the stop signals wherever it waits, standard descriptors it cannot read or
// write, a file-size limit, an unusable home folder and its arguments.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/open_files.h"
#include "win/home.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;

std::string ReadFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

fs::path Home() { return win::HomeFolder(); }

// The user nobody is, whom root runs zvxl as where root would be let through.
constexpr uid_t kNobody = 65534;

// Waits until `done` answers true; false when it has not within five minutes, far more than any
// wait here takes on a busy machine under the sanitizers.
bool Eventually(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// zvxl started by the test, its output and errors in out.txt and err.txt of the home unless the
// test says otherwise.
class Zvxl {
public:
  explicit Zvxl(std::vector<std::string> arguments) : arguments_(std::move(arguments)) {
    arguments_.insert(arguments_.begin(), ZVXL_PROGRAM);
    for (char** variable = environ; *variable; ++variable) environment_.emplace_back(*variable);
    Redirect(STDOUT_FILENO, Home() / "out.txt", O_WRONLY | O_CREAT | O_TRUNC);
    Redirect(STDERR_FILENO, Home() / "err.txt", O_WRONLY | O_CREAT | O_TRUNC);
  }

  // The descriptor opened on the path, or closed when the path is empty.
  Zvxl& Redirect(int fd, const fs::path& path, int flags = O_RDONLY) {
    files_.push_back({fd, path.string(), flags, -1});
    return *this;
  }
  // The descriptor as a copy of one of the test's.
  Zvxl& Share(int fd, int from) {
    files_.push_back({fd, "", 0, from});
    return *this;
  }
  Zvxl& Environment(const std::string& name, const std::string& value) {
    environment_.push_back(name + "=" + value);  // the last of a name counts
    return *this;
  }
  Zvxl& FileSizeLimit(rlim_t bytes) {
    file_size_limit_ = bytes;
    return *this;
  }
  // Runs zvxl as this user (and group of the same number), once its files are open.
  Zvxl& As(uid_t user) {
    user_ = user;
    return *this;
  }

  pid_t Start() {
    std::vector<char*> argv, envp;
    for (std::string& argument : arguments_) argv.push_back(argument.data());
    for (auto variable = environment_.rbegin(); variable != environment_.rend(); ++variable)
      envp.push_back(variable->data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
      // Only calls that are safe after fork in a process with threads.
      for (const File& file : files_) {
        ::close(file.fd);
        if (file.from >= 0) {
          ::dup2(file.from, file.fd);
        } else if (!file.path.empty()) {
          const int opened = ::open(file.path.c_str(), file.flags, 0600);
          if (opened >= 0 && opened != file.fd) {
            ::dup2(opened, file.fd);
            ::close(opened);
          }
        }
      }
      // However the test was started (SIGINT ignored in a background job), zvxl starts with the
      // stop signals' default handling.
      for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) ::signal(signal, SIG_DFL);
      const rlimit limit{file_size_limit_, file_size_limit_};
      ::setrlimit(RLIMIT_FSIZE, &limit);
      if (user_ != ::geteuid() &&
          (::setgroups(0, nullptr) != 0 || ::setgid(user_) != 0 || ::setuid(user_) != 0))
        ::_exit(126);
      ::execve(argv[0], argv.data(), envp.data());
      ::_exit(127);
    }
    return pid_;
  }

  // The exit status, or 1000 + the signal that ended zvxl; killed when it has not ended within
  // five minutes.
  int Wait() {
    int status = 0;
    if (!Eventually([&] { return ::waitpid(pid_, &status, WNOHANG) != 0; })) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
  }

  int Run() {
    Start();
    return Wait();
  }

private:
  struct File {
    int fd;
    std::string path;
    int flags;
    int from;
  };
  std::vector<std::string> arguments_;
  std::vector<std::string> environment_;
  std::vector<File> files_;
  rlim_t file_size_limit_ = RLIM_INFINITY;
  uid_t user_ = ::geteuid();
  pid_t pid_ = -1;
};

// Whether the process has its own handler for the signal.
bool Catches(pid_t pid, int signal) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("SigCgt:"))
      return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1) & 1) != 0;
  return false;
}

// The bytes the process has read so far.
std::uint64_t BytesRead(pid_t pid) {
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  for (std::string line; std::getline(io, line);)
    if (line.starts_with("rchar:")) return std::stoull(line.substr(6));
  return 0;
}

// SIGINT, SIGTERM and SIGHUP end a script whose output or errors go into a pipe nobody reads:
// the write waits for a reader only until the stop, although the handler lets calls go on. The
// errors are a window's lines ("about" answered without a person), which the window writes.
TEST(ZvxlProcess, AStopEndsAWriteToAPipeNobodyReads) {
  for (const std::string command : {"help", "about"}) {
    const fs::path script = Home() / (command + ".zvxl");
    {
      std::ofstream lines(script);
      for (int line = 0; line < 2000; ++line) lines << command << "\n";
    }
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
      SCOPED_TRACE(command + " " + std::to_string(signal));
      int ends[2];
      // One page, and each write a packet of its own: the pipe is full once it holds any output,
      // a line as much as a block, and zvxl waits at its next write.
      ASSERT_EQ(::pipe2(ends, O_CLOEXEC | O_DIRECT), 0);
      ::fcntl(ends[1], F_SETPIPE_SZ, 1);
      Zvxl zvxl({script.string()});
      const pid_t pid =
          zvxl.Share(command == "help" ? STDOUT_FILENO : STDERR_FILENO, ends[1]).Start();
      ::close(ends[1]);
      EXPECT_TRUE(Eventually([&] {
        int held = 0;
        return ::ioctl(ends[0], FIONREAD, &held) == 0 && held > 0;
      }));
      ::kill(pid, signal);
      EXPECT_EQ(zvxl.Wait(), 128 + signal);
      ::close(ends[0]);
    }
  }
}

// A reader of zvxl's output that leaves ends zvxl as SIGTERM does: the write's SIGPIPE is a stop,
// the output lost an error, and the status that of a program SIGPIPE ended.
TEST(ZvxlProcess, AReaderThatLeavesEndsZvxl) {
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  ::close(ends[0]);
  Zvxl zvxl({"-c", "help; help; help"});
  zvxl.Share(STDOUT_FILENO, ends[1]).Start();
  ::close(ends[1]);
  EXPECT_EQ(zvxl.Wait(), 128 + SIGPIPE);
  EXPECT_THAT(ReadFile(Home() / "err.txt"),
              HasSubstr("zvxl: cannot write standard output: Broken pipe\n"));
}

// A script that is one endless line (/dev/zero) is skipped only until SIGTERM comes.
TEST(ZvxlProcess, AStopEndsTheSkippingOfALineWithoutEnd) {
  Zvxl zvxl({"/dev/zero"});
  const pid_t pid = zvxl.Start();
  EXPECT_TRUE(Eventually([&] { return BytesRead(pid) > (16 << 20); }));
  ::kill(pid, SIGTERM);
  EXPECT_EQ(zvxl.Wait(), 143);
  EXPECT_THAT(ReadFile(Home() / "err.txt"), HasSubstr("error: interrupted\n"));
}

// A stop while zvxl starts (here it waits for the registry, which another process holds and
// keeps) ends it with the signal's status, and no command runs.
TEST(ZvxlProcess, AStopWhileZvxlStartsEndsItBeforeItsCommands) {
  const fs::path book = Home() / "book.zvw";
  const win::UniqueFd lock(::open((Home() / "registry.lock").c_str(), O_RDWR | O_CREAT, 0600));
  ASSERT_EQ(::flock(lock.get(), LOCK_EX), 0);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    Zvxl zvxl({"-c", "enter A1 x; save \"" + book.string() + "\""});
    const pid_t pid = zvxl.Start();
    EXPECT_TRUE(Eventually([&] { return Catches(pid, signal); }));
    ::kill(pid, signal);
    EXPECT_EQ(zvxl.Wait(), 128 + signal);
    EXPECT_EQ(ReadFile(Home() / "err.txt"),
              "zvxl: stopped while it waited for the registry, which another process holds\n");
  }
  EXPECT_FALSE(fs::exists(book));
}

// A stop while zvxl ends and waits for the registry another process holds, to save the
// preferences changed in the session: they stay unsaved, zvxl says so and ends as stopped.
TEST(ZvxlProcess, AStopWhileZvxlSavesThePreferencesSaysTheyWereNotSaved) {
  int input[2];
  ASSERT_EQ(::pipe2(input, O_CLOEXEC), 0);
  Zvxl zvxl({"-"});
  const pid_t pid = zvxl.Share(STDIN_FILENO, input[0]).Start();
  ::close(input[0]);
  // The About box, which the next line does not answer, says so on standard error, which is not
  // buffered: the lines before it have run.
  const std::string lines = "preferences\n> check 1060 on\n> ok\nabout\nenter A1 x\n";
  ASSERT_EQ(::write(input[1], lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
  EXPECT_TRUE(Eventually(
      [&] { return ReadFile(Home() / "err.txt").find("About") != std::string::npos; }));
  const fs::path lock_file = Home() / "registry.lock";
  const win::UniqueFd lock(::open(lock_file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
  ASSERT_EQ(::flock(lock.get(), LOCK_EX), 0);
  ::close(input[1]);
  EXPECT_TRUE(Eventually([&] { return zvtest::HoldsOpen(pid, lock_file); }));
  ::kill(pid, SIGINT);
  EXPECT_EQ(zvxl.Wait(), 130);
  EXPECT_THAT(ReadFile(Home() / "err.txt"),
              HasSubstr("the preferences changed in this session were not saved\n"));
  EXPECT_THAT(ReadFile(Home() / "registry.txt"), HasSubstr("\"Show filter on sheet\"=sz:\"0\""));
}

// Input zvxl cannot read ends it with the reason: a folder given as the script or as standard
// input, and standard input closed (the pipe zvxl made took its number and was waited on).
TEST(ZvxlProcess, InputThatCannotBeReadIsNamedWithTheReason) {
  const fs::path folder = Home() / "folder";
  fs::create_directory(folder);
  const struct {
    std::vector<std::string> arguments;
    fs::path input;  // empty: closed
    std::string error;
  } cases[] = {
      {{folder.string()},
       "/dev/null",
       "zvxl: cannot read " + folder.string() + ": Is a directory\n"},
      {{"-"}, folder, "zvxl: cannot read standard input: Is a directory\n"},
      {{"-"}, "", "zvxl: cannot read standard input: Bad file descriptor\n"},
      {{}, "", "zvxl: cannot read standard input: Bad file descriptor\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    EXPECT_EQ(Zvxl(c.arguments).Redirect(STDIN_FILENO, c.input).Run(), 1);
    EXPECT_EQ(ReadFile(Home() / "err.txt"), c.error);
  }
}

// Output that cannot be written fails the run with the reason.
TEST(ZvxlProcess, OutputThatCannotBeWrittenIsAFailureWithTheReason) {
  const struct {
    fs::path output;  // empty: closed
    std::string reason;
  } cases[] = {
      {"/dev/full", "No space left on device"},
      {"", "Bad file descriptor"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    EXPECT_EQ(Zvxl({"-c", "help"}).Redirect(STDOUT_FILENO, c.output, O_WRONLY).Run(), 1);
    EXPECT_EQ(ReadFile(Home() / "err.txt"),
              "zvxl: cannot write standard output: " + c.reason + "\n");
  }
}

// A write past a file-size limit fails as one onto a full disk does: the command (here zvxl's
// first registration in a fresh home, a save in either format and a report file) fails with one
// line that names the file and the cause, and leaves no temporary. Nothing of the xlsx library's
// own output comes before it, nor the boxes about reports a file never written would lack; a
// workbook small enough to be written without its reports is not written either, since it would
// open without them, and its message names it and the cause, not a module file. The cube's
// column image, which does not fit either, is only not kept.
TEST(ZvxlProcess, AFileSizeLimitFailsTheWriteAndLeavesNothingBehind) {
  using ::testing::Eq;
  const fs::path folder = Home() / "books";
  fs::create_directory(folder);
  const fs::path fresh = Home() / "fresh";
  const std::string open = "open \"" ZVDS_SAMPLES_DIR "/sales.mdc\"; attach; ";
  const std::string big = "enter A40 " + std::string(2000, 'x') + "; ";
  const auto file = [&](const char* name) { return (folder / name).string(); };
  const struct {
    fs::path home;
    std::string commands;
    ::testing::Matcher<std::string> error;
  } cases[] = {
      {fresh, "show",
       Eq("zvxl: cannot save the registry file '" + (fresh / "registry.txt").string() +
          "': the file is too large\nzvxl: the registration could not be saved in the registry\n")},
      {Home(), big + "save \"" + file("w.zvw") + "\"",
       Eq("error: line 1: save: The workbook could not be saved as " + file("w.zvw") +
          ": the file is too large.\n")},
      {Home(), open + "save \"" + file("x.xlsx") + "\"",
       Eq("error: line 1: save: The workbook could not be saved as " + file("x.xlsx") +
          ": the file is too large.\n")},
      {Home(), open + "write-report \"" + file("r.zvx") + "\"",
       Eq("error: line 1: write-report: could not write the report of the active worksheet to " +
          file("r.zvx") + ": the file is too large\n")},
      {Home(), open + "save \"" + (Home() / "small.zvw").string() + "\"",
       Eq("error: line 1: save: " + (Home() / "small.zvw").string() +
          " was not saved: its reports could not be written as macro modules in " +
          (Home() / "modules").string() + ": the file is too large\n")},
  };
  EXPECT_EQ(Zvxl({"-c", "show"}).Run(), 0);  // registered, so that the save is the big write
  for (const auto& c : cases) {
    SCOPED_TRACE(c.commands.substr(0, 200));
    fs::create_directory(c.home);
    fs::permissions(c.home, fs::perms(0700));
    EXPECT_EQ(Zvxl({"-c", c.commands})
                  .Environment("ZVXL_HOME", c.home.string())
                  .FileSizeLimit(1024)
                  .Run(),
              1);
    EXPECT_THAT(ReadFile(Home() / "err.txt"), c.error);
    for (const fs::path& kept : {c.home, folder}) {
      for (const auto& entry : fs::recursive_directory_iterator(kept)) {
        const fs::path& path = entry.path();
        EXPECT_FALSE(path.filename().string().ends_with(".tmp") ||
                     path.parent_path().filename() == "cache" ||
                     path.filename().string().starts_with("xlsx-"))
            << path;
      }
    }
  }
  EXPECT_TRUE(fs::is_empty(folder));
  EXPECT_FALSE(fs::exists(Home() / "small.zvw"));
}

// Past a file-size limit, a sub-cube that save-as cannot write says why at the terminal as in its
// box, and preferences that cannot be saved as zvxl ends fail the run after the registry's line.
TEST(ZvxlProcess, ASubCubeOrThePreferencesPastAFileSizeLimitSayWhy) {
  const fs::path cube = Home() / "sub.mdc";
  const struct {
    std::vector<std::string> lines;
    std::vector<std::string> said;
  } cases[] = {
      {{"open \"" ZVDS_SAMPLES_DIR "/sales.mdc\"; attach; drill A3; save-as",
        "> [Save As] select 1136 \"Zorvane Cube (*.mdc)\"",
        "> [Save As] type 1152 \"" + cube.string() + "\"", "> [Save As] ok"},
       {"Cannot write " + cube.string() + ": the file is too large.",
        "save-as: the sub-cube was not saved: the file is too large (the data server answered "
        "status 116)\n"}},
      {{"preferences", "> check 1060 on", "> ok"},
       {"zvxl: cannot save the registry file '" + (Home() / "registry.txt").string() +
            "': the file is too large\n",
        "zvxl: the preferences changed in this session were not saved\n"}},
  };
  EXPECT_EQ(Zvxl({"-c", "show"}).Run(), 0);  // registered, so that nothing else is saved
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines.front());
    std::vector<std::string> arguments;
    for (const std::string& line : c.lines) arguments.insert(arguments.end(), {"-c", line});
    EXPECT_EQ(Zvxl(arguments).FileSizeLimit(1024).Run(), 1);
    const std::string err = ReadFile(Home() / "err.txt");
    for (const std::string& said : c.said) EXPECT_THAT(err, HasSubstr(said));
  }
  EXPECT_FALSE(fs::exists(cube));
}

// Two zvxl that save one workbook at the same moment take turns: the second waits while the
// first replaces the file, then finds its change and, with nobody to ask, keeps it.
TEST(ZvxlProcess, TwoSavesOfOneWorkbookAtOnceTakeTurns) {
  const fs::path book = Home() / "book.zvw";
  ASSERT_EQ(Zvxl({"-c", "enter A1 first; save \"" + book.string() + "\""}).Run(), 0);
  // Held by the test until both have come to their save.
  const fs::path lock_file = Home() / "workbook-save.lock";
  const win::UniqueFd lock(::open(lock_file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
  ASSERT_EQ(::flock(lock.get(), LOCK_EX), 0);
  const auto saver = [&](const std::string& who) {
    return Zvxl({"-c", "load \"" + book.string() + "\"; enter A1 " + who + "; save"})
        .Redirect(STDERR_FILENO, Home() / ("err-" + who + ".txt"), O_WRONLY | O_CREAT | O_TRUNC);
  };
  // Waiting for the lock: zvxl itself holds the file open, not the child before it became zvxl,
  // which holds a copy of the test's own descriptor until then.
  const auto waits = [&](pid_t pid) {
    std::error_code error;
    return fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", error) ==
               fs::canonical(ZVXL_PROGRAM) &&
           zvtest::HoldsOpen(pid, lock_file);
  };
  Zvxl a = saver("a"), b = saver("b");
  for (Zvxl* zvxl : {&a, &b}) {
    const pid_t pid = zvxl->Start();
    EXPECT_TRUE(Eventually([&] { return waits(pid); }));
  }
  ASSERT_EQ(::flock(lock.get(), LOCK_UN), 0);
  const int a_status = a.Wait(), b_status = b.Wait();
  ASSERT_EQ(a_status + b_status, 1) << a_status << " " << b_status;
  const std::string winner = a_status == 0 ? "a" : "b", loser = a_status == 0 ? "b" : "a";
  EXPECT_THAT(ReadFile(Home() / ("err-" + loser + ".txt")),
              HasSubstr("save: " + book.string() +
                        " was changed on disk since it was opened or last saved; it was not "
                        "replaced"));
  EXPECT_THAT(ReadFile(book), HasSubstr("cell\t1\t1\tt\t" + winner + "\t"));
}

// A home folder zvxl cannot use is one line that names it and says why, and nothing runs.
TEST(ZvxlProcess, AnUnusableHomeFolderIsOneLineThatNamesIt) {
  const fs::path file = Home() / "file";
  std::ofstream(file) << "not a folder";
  // Root may write anywhere: zvxl looks at the read-only folder as the user it belongs to, who
  // needs to reach it through the test's home.
  const bool root = ::geteuid() == 0;
  const uid_t user = root ? kNobody : ::geteuid();
  const fs::path read_only = Home() / "read-only";
  fs::create_directory(read_only);
  fs::permissions(read_only, fs::perms(0500));
  if (root) {
    ASSERT_EQ(::chown(read_only.c_str(), user, user), 0);
    fs::permissions(Home(), fs::perms(0711));
  }
  const struct {
    fs::path home;
    std::string why;
  } cases[] = {
      {file, "it is not a folder"},
      {file / "under", "it cannot be reached or created (Not a directory)"},
      {read_only, "it is not writable (Permission denied)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.home);
    EXPECT_EQ(Zvxl({"-c", "show"}).Environment("ZVXL_HOME", c.home.string()).As(user).Run(), 1);
    EXPECT_EQ(ReadFile(Home() / "err.txt"),
              "zvxl: cannot use the home folder '" + c.home.string() + "': " + c.why + "\n");
    EXPECT_EQ(ReadFile(Home() / "out.txt"), "");
  }
  EXPECT_TRUE(fs::is_empty(read_only));
}

// Every -c runs, in turn; an argument zvxl does not take is named before the usage.
TEST(ZvxlProcess, EachArgumentIsTakenOrNamed) {
  const struct {
    std::vector<std::string> arguments;
    std::string error;  // the first line of standard error, before the usage
  } cases[] = {
      {{"-x"}, "zvxl: unknown option '-x'"},
      {{"-excel", "96"}, "zvxl: no spreadsheet version '96' (95, 97 or 2000)"},
      {{"-c"}, "zvxl: -c needs a value"},
      {{"-c", "show", "script.zvxl"},
       "zvxl: one script, or -c, is run: 'script.zvxl' is one too many"},
      {{"script.zvxl", "-c", "show"}, "zvxl: -c and a script cannot both be given"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    EXPECT_EQ(Zvxl(c.arguments).Run(), 2);
    EXPECT_THAT(ReadFile(Home() / "err.txt"), StartsWith(c.error + "\nusage: zvxl "));
  }
  EXPECT_EQ(Zvxl({"-c", "enter A1 one", "-c", "enter A2 two; show"}).Run(), 0);
  EXPECT_EQ(ReadFile(Home() / "out.txt"), "   A\n1  one\n2  two\n");
}

}  // namespace
