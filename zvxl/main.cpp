// zvxl: the spreadsheet with the add-in loaded, as a shell. It starts the spreadsheet, connects
// the add-in to the server through the class registry, and runs the add-in's commands from a
// prompt, a script file, standard input or the command line.
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "addin/addin_session.h"
#include "addin/interrupt.h"
#include "addin/interruptible_output.h"
#include "addin/line_reader.h"
#include "addin/outside_programs.h"
#include "addin/shell.h"
#include "excel/xlsx_writer.h"
#include "flyout/flyout_module.h"
#include "line/line_module.h"
#include "navigator/navigator_module.h"
#include "ole/class_registry.h"
#include "server/automation/xl_server.h"
#include "server/automation/zvxlsrv_app.h"
#include "tree/tree_module.h"
#include "win/exception.h"
#include "win/home.h"
#include "win/huge_pages.h"
#include "win/interrupt.h"
#include "win/registry.h"
#include "win/status_line.h"
#include "win/terminal_text.h"

namespace {

// The main heap's first part in huge pages: a 100 000-cell crosstab's arrays and texts take tens
// of megabytes, which in 4 KiB pages cost thousands of page faults.
constexpr std::size_t kHeapInHugePages = 64 << 20;

constexpr const char* kUsage =
    "usage: zvxl [-h] [-excel 95|97|2000] [-cmd COMMANDS] [-c COMMANDS | SCRIPT | -]\n"
    "  -h            print this help and leave\n"
    "  -excel V      the spreadsheet version to start (default 2000)\n"
    "  -cmd TEXT     run these commands first, then go on as asked\n"
    "  -c TEXT       run these commands and leave (each -c in turn, when given again)\n"
    "  SCRIPT, -     run the commands of the file (or of standard input) and leave\n"
    "Without SCRIPT or -c, commands are read from a prompt. Commands: zvxl -c help\n"
    "Exit status: 0, or 1 after the first command that failed (also one that did nothing\n"
    "because a dialog was cancelled, a connection was declined or the work was refused),\n"
    "or 130 after Ctrl-C (143 after SIGTERM, 129 after SIGHUP, 141 after SIGPIPE).\n";

struct Options {
  bool help = false;
  excel::Version version = excel::Version::kExcel2000;
  std::string first_commands;
  std::optional<std::string> commands;
  std::optional<std::string> script;
};

std::optional<excel::Version> VersionNamed(std::string_view name) {
  if (name == "95") return excel::Version::kExcel95;
  if (name == "97") return excel::Version::kExcel97;
  if (name == "2000") return excel::Version::kExcel2000;
  return std::nullopt;
}

// An argument as the terminal shows it, in quotes.
std::string Named(std::string_view argument) { return "'" + win::TerminalUtf8Text(argument) + "'"; }

// Takes the value given to an option (-excel, -cmd, -c) into the options; answers what is wrong
// with it, empty when nothing is.
std::string TakeValue(std::string_view option, const char* value, Options& options) {
  if (option == "-excel") {
    const auto version = VersionNamed(value);
    if (!version) return "no spreadsheet version " + Named(value) + " (95, 97 or 2000)";
    options.version = *version;
  } else if (option == "-cmd") {
    options.first_commands += std::string(value) + "\n";
  } else if (options.script) {
    return "-c and a script cannot both be given";
  } else {
    // Each -c runs, in the order given, as lines of one script.
    options.commands = options.commands.value_or("") + value + "\n";
  }
  return "";
}

// Reads the arguments into `options`; answers what is wrong with them, empty when nothing is.
std::string ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "-h" || arg == "--help") {
      options.help = true;
    } else if (arg == "-excel" || arg == "-cmd" || arg == "-c") {
      if (i + 1 == argc) return std::string(arg) + " needs a value";
      if (std::string error = TakeValue(arg, argv[++i], options); !error.empty()) return error;
    } else if (arg == "-" || !arg.starts_with("-")) {
      if (options.script || options.commands)
        return "one script, or -c, is run: " + Named(arg) + " is one too many";
      options.script = std::string(arg);
    } else {
      return "unknown option " + Named(arg);
    }
  }
  return "";
}

// The server program, started in this process as the class registry would start it with the
// given command line ("<program> /Embedding" to serve objects, "/register" to install it). A start
// that does not go on serving ends at once, as its process would; one that serves ends with zvxl.
class InProcessServer {
public:
  InProcessServer() = default;
  InProcessServer(const InProcessServer&) = delete;
  InProcessServer& operator=(const InProcessServer&) = delete;
  ~InProcessServer() { End(); }

  // Ends a server that serves; its preferences are saved as it ends. Answers its exit code (not 0
  // when they could not be saved).
  int End() { return std::exchange(serving_, false) ? ServerApp().ExitInstance() : 0; }

  // One program serves at a time here: a second start cannot make the class registry find more.
  ole::HRESULT Run(const std::string& command_line) {
    if (serving_) return ole::CO_E_SERVER_EXEC_FAILURE;
    std::istringstream words(command_line);
    std::vector<std::string> params;
    for (std::string word; words >> word;) params.push_back(word);
    if (!params.empty()) params.erase(params.begin());  // the program's own path
    serving_ = ServerApp().InitInstance(params);
    if (!serving_) ServerApp().ExitInstance();
    return ole::S_OK;
  }

private:
  bool serving_ = false;
};

// An installation registers the server once; a fresh home folder has no registration yet.
void InstallServerWhenMissing(InProcessServer& server) {
  ole::CLSID clsid;
  if (ole::FAILED(ole::CLSIDFromProgID(addin::kApplicationProgId, clsid)))
    server.Run("zvxl /register");
}

// The navigator and the controls it hosts are linked into this process, as the server is; an
// installation registers them once, as their setup would.
void InstallControlsWhenMissing() {
  ole::CLSID clsid;
  if (ole::SUCCEEDED(ole::CLSIDFromProgID("ValtraneZVXNavigator.ZVNavigatorCtrl", clsid))) return;
  for (ole::HRESULT (*install)() : {&zvtree::DllRegisterServer, &zvline::DllRegisterServer,
                                    &zvflyout::DllRegisterServer, &zvnavigator::DllRegisterServer})
    install();
}

// The cube a saved workbook's document names, as the server reads it, and whether it is a report.
addin::AddInSession::DocumentCubeName DocumentCubeName(const std::string& text) {
  XLServer::DocumentCubeRead read = XLServer::GetDocumentCube(text);
  const auto axis_steps = static_cast<std::size_t>(read.axis_steps);
  if (read.cube.empty()) return {{}, false, axis_steps};
  return {std::move(read.cube), read.report, axis_steps};
}

// On a terminal the platform's status line (how far a long open has got) is one line of standard
// error, rewritten in place and erased when the status clears.
void ShowStatusLineOnTerminal(std::ostream& err) {
  if (!isatty(STDERR_FILENO)) return;
  win::SetStatusSink([&err](std::string_view text) {
    err << "\r\x1b[K" << win::TerminalText(text) << std::flush;
  });
}

int CannotRead(std::ostream& err, const std::string& name, int error) {
  err << "zvxl: cannot read " << win::TerminalUtf8Text(name) << ": " << std::strerror(error)
      << std::endl;
  return 1;
}

// Runs the lines of a descriptor, read through it, so that Ctrl-C ends a wait for the next line
// and a stop one without end; a person at a terminal gets the prompt. A read that fails (a
// folder given as the script) ends the run as an error.
int RunInput(addin::Shell& shell, int fd, const std::string& name, bool at_prompt,
             std::ostream& err) {
  addin::InterruptibleInput input(fd);
  std::istream in(&input);
  const int status = at_prompt ? shell.RunInteractive(in) : shell.RunScript(in);
  if (input.Error() == 0) return status;
  CannotRead(err, name, input.Error());
  return status == 0 ? 1 : status;
}

// Opens the script without waiting for a FIFO's writer, which the run then waits for where a
// stop ends the wait.
win::UniqueFd OpenScript(const std::string& path) {
  win::UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (file) ::fcntl(file.get(), F_SETFL, ::fcntl(file.get(), F_GETFL) & ~O_NONBLOCK);
  return file;
}

int RunShell(addin::Shell& shell, const Options& options, std::ostream& err) {
  std::istringstream first(options.first_commands);
  if (const int status = shell.RunScript(first); status != 0 || shell.QuitRequested())
    return status;
  if (options.commands) {
    std::istringstream commands(*options.commands);
    return shell.RunScript(commands);
  }
  if (options.script && *options.script != "-") {
    const win::UniqueFd file = OpenScript(*options.script);
    if (!file) return CannotRead(err, *options.script, errno);
    return RunInput(shell, file.get(), *options.script, false, err);
  }
  const bool at_prompt = !options.script && isatty(STDIN_FILENO);
  return RunInput(shell, STDIN_FILENO, "standard input", at_prompt, err);
}

// Connects the add-in to the server and saves the registry batch the start began; false, with
// the reason said, when either failed.
bool Connect(addin::AddInSession& session, addin::OutsidePrograms& outside_programs,
             std::ostream& err) {
  std::optional<std::string> failed;
  try {
    // The outside programs run inside zvxl, so zvxl's own file is the program their setup names.
    outside_programs.Install(std::filesystem::read_symlink("/proc/self/exe").string());
    session.Connect();
  } catch (const std::exception& e) {
    failed = e.what();
  }
  const bool registered = win::EndRegistryBatch() == win::ERROR_SUCCESS;
  if (!registered) err << "zvxl: the registration could not be saved in the registry" << std::endl;
  if (failed) err << "zvxl: " << *failed << std::endl;
  // A registration that could not be saved is a failed write (a full disk, a file-size limit):
  // the session it was made for is not run.
  return registered && !failed;
}

// Whether a stop was asked while zvxl started: it then ends before any command runs.
bool StopAsked() { return addin::EndingSignal() != 0 || win::InterruptPending(); }

// Begins the batch the start saves at once; false when the registry cannot be used at all (its
// lock or its file refused, a corrupt file that could not be set aside). The registry has said
// why, naming the file: the installation and the connection would only fail after it, with
// lines that bury the cause.
// What zvxl says when a stop ended its wait for the registry another process holds.
constexpr std::string_view kStoppedWaitingForRegistry =
    "zvxl: stopped while it waited for the registry, which another process holds";

bool BeginStartBatch(std::ostream& err) {
  std::int32_t status = win::BeginRegistryBatch();
  // A corrupt file set aside leaves an empty registry, which the batch begins on.
  if (status == win::ERROR_REGISTRY_CORRUPT) status = win::BeginRegistryBatch();
  // Said, since nothing else runs: lines typed while zvxl waited were never commands.
  if (status == win::ERROR_CANCELLED) err << kStoppedWaitingForRegistry << std::endl;
  return status == win::ERROR_SUCCESS || status == win::ERROR_CANCELLED;
}

// Ends the server once the session is over: it saves the preferences changed in the session. A
// stop while that waits for the registry another process holds leaves them unsaved, which is
// said, and the run ends as stopped; a save that failed (a full disk, a file-size limit) is said
// after the registry's line that names the file and why, and the run fails.
int EndServer(InProcessServer& server, int status, std::ostream& err) {
  win::ClearInterrupt();
  const bool saved = server.End() == 0;
  if (win::InterruptTaken()) {
    err << kStoppedWaitingForRegistry
        << ": the preferences changed in this session were not saved" << std::endl;
    return status == 0 ? addin::StoppedStatus() : status;
  }
  if (saved) return status;
  err << "zvxl: the preferences changed in this session were not saved" << std::endl;
  return status == 0 ? 1 : status;
}

// Starts the spreadsheet and the server and runs the shell; every object it made is gone when
// it answers.
int Run(const Options& options, std::ostream& out, std::ostream& err) {
  ShowStatusLineOnTerminal(err);
  excel::RemoveStaleXlsxWork();
  win::GrowHeapInHugePages(kHeapInHugePages);
  InProcessServer server;
  ole::SetServerStarter([&server](const ole::CLSID&, const std::string& command_line) {
    return server.Run(command_line);
  });
  // A fresh home's installation, and the first start of the server and of the outside programs
  // that write their settings, save the registry file once, not once a value.
  const bool registry_usable = BeginStartBatch(err);
  // The wait for a registry another process holds ends at a stop, and so does the start.
  if (StopAsked()) return addin::StoppedStatus();
  if (!registry_usable) return 1;
  InstallServerWhenMissing(server);
  InstallControlsWhenMissing();
  int status = 0;
  {
    addin::AddInSession session(options.version);
    session.SetDocumentCubeReader(&DocumentCubeName);
    addin::OutsidePrograms outside_programs;
    session.SetOutsidePrograms(&outside_programs);
    if (!Connect(session, outside_programs, err)) return 1;
    if (StopAsked()) return addin::StoppedStatus();
    addin::Shell shell(session, out, err);
    status = RunShell(shell, options, err);
  }
  return EndServer(server, status, err);
}

// A standard descriptor zvxl was started without (`zvxl - <&-`) is taken by one that fails every
// read and write as the closed one does (EBADF, O_PATH), so that no file or pipe zvxl opens gets
// its number and is read or written as standard input or output.
void HoldClosedStandardDescriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd)
    if (::fcntl(fd, F_GETFD) < 0) ::open("/", O_PATH | O_CLOEXEC);
}

// The answer once the shell has run: its status, unless its output was lost or a stop ended it.
int Finish(int status, const addin::InterruptibleOutput& output, std::ostream& out,
           std::ostream& err) {
  out.flush();
  if (output.Error() != 0) {
    err << "zvxl: cannot write standard output: " << std::strerror(output.Error()) << std::endl;
    if (status == 0) status = 1;
  }
  // SIGTERM, SIGHUP or SIGPIPE ends zvxl with its status whenever it came.
  return addin::EndingSignal() != 0 ? addin::StoppedStatus() : status;
}

}  // namespace

int main(int argc, char** argv) {
  HoldClosedStandardDescriptors();
  // A file-size limit makes a write fail (EFBIG) as a full disk does, with the temporaries
  // removed, rather than end zvxl in the middle of it.
  std::signal(SIGXFSZ, SIG_IGN);
  // SIGINT, SIGTERM, SIGHUP and SIGPIPE ask to stop from the start to the end: each stage ends
  // zvxl with the status of the signal (addin::StoppedStatus) at its next point where stopping is
  // safe.
  const addin::InterruptScope stops;
  addin::InterruptibleOutput output(STDOUT_FILENO, isatty(STDOUT_FILENO)),
      errors(STDERR_FILENO, false);
  std::ostream out(&output), err(&errors);
  // As standard error is: unbuffered, and what output waits is written before it.
  err.setf(std::ios::unitbuf);
  err.tie(&out);
  // The windows' lines and the registry's messages go where zvxl's own errors go: in order with
  // them, and through a write that a stop ends.
  win::SetDiagnosticSink([&err](std::string_view line) { err << line; });
  Options options;
  const std::string usage_error = ParseOptions(argc, argv, options);
  int status = 0;
  if (!usage_error.empty()) {
    err << "zvxl: " << usage_error << "\n" << kUsage;
    status = 2;
  } else if (options.help) {
    out << kUsage;  // asked for, the help is the answer: standard output, success
  } else if (win::HomeFolder().empty()) {
    status = 1;  // every file zvxl writes by itself goes there: its refusal is the one line said
  } else {
    status = Run(options, out, err);
    win::SetStatusSink(nullptr);  // it writes to `err`
  }
  status = Finish(status, output, out, err);
  win::SetDiagnosticSink(nullptr);  // it writes to `err`
  return status;
}
