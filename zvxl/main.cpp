// zvxl: the spreadsheet with the add-in loaded, as a shell. It starts the spreadsheet, connects
// the add-in to the server through the class registry, and runs the add-in's commands from a
// prompt, a script file, standard input or the command line.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "addin/addin_session.h"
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
#include "win/huge_pages.h"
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
    "  -c TEXT       run these commands and leave\n"
    "  SCRIPT, -     run the commands of the file (or of standard input) and leave\n"
    "Without SCRIPT or -c, commands are read from a prompt. Commands: zvxl -c help\n"
    "Exit status: 0, or 1 after the first command that failed (also one that did nothing\n"
    "because a dialog was cancelled, a connection was declined or the work was refused),\n"
    "or 130 after Ctrl-C (143 after SIGTERM, 129 after SIGHUP).\n";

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

std::optional<Options> ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "-h" || arg == "--help") {
      options.help = true;
    } else if (arg == "-excel" && has_value) {
      const auto version = VersionNamed(argv[++i]);
      if (!version) return std::nullopt;
      options.version = *version;
    } else if (arg == "-cmd" && has_value) {
      options.first_commands += std::string(argv[++i]) + "\n";
    } else if (arg == "-c" && has_value && !options.script) {
      options.commands = argv[++i];
    } else if ((arg == "-" || !arg.starts_with("-")) && !options.script && !options.commands) {
      options.script = std::string(arg);
    } else {
      return std::nullopt;
    }
  }
  return options;
}

// The server program, started in this process as the class registry would start it with the
// given command line ("<program> /Embedding" to serve objects, "/register" to install it). A start
// that does not go on serving ends at once, as its process would; one that serves ends with zvxl.
class InProcessServer {
public:
  InProcessServer() = default;
  InProcessServer(const InProcessServer&) = delete;
  InProcessServer& operator=(const InProcessServer&) = delete;
  ~InProcessServer() {
    if (serving_) ServerApp().ExitInstance();
  }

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
void ShowStatusLineOnTerminal() {
  if (!isatty(STDERR_FILENO)) return;
  win::SetStatusSink([](std::string_view text) {
    std::cerr << "\r\x1b[K" << win::TerminalText(text) << std::flush;
  });
}

int RunShell(addin::Shell& shell, const Options& options) {
  std::istringstream first(options.first_commands);
  if (const int status = shell.RunScript(first); status != 0 || shell.QuitRequested())
    return status;
  if (options.commands) {
    std::istringstream commands(*options.commands);
    return shell.RunScript(commands);
  }
  if (options.script && *options.script != "-") {
    std::ifstream file(*options.script);
    if (!file) {
      std::cerr << "zvxl: cannot read " << win::TerminalUtf8Text(*options.script) << std::endl;
      return 1;
    }
    return shell.RunScript(file);
  }
  // Read through its descriptor, so that Ctrl-C ends a wait for the next line.
  addin::InterruptibleInput input(STDIN_FILENO);
  std::istream standard_input(&input);
  if (!options.script && isatty(STDIN_FILENO)) return shell.RunInteractive(standard_input);
  return shell.RunScript(standard_input);
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<Options> options = ParseOptions(argc, argv);
  if (!options) {
    std::cerr << kUsage;
    return 2;
  }
  // Asked for, the help is the answer: standard output, success.
  if (options->help) {
    std::cout << kUsage;
    return 0;
  }
  ShowStatusLineOnTerminal();
  excel::RemoveStaleXlsxWork();
  win::GrowHeapInHugePages(kHeapInHugePages);
  InProcessServer server;
  ole::SetServerStarter([&server](const ole::CLSID&, const std::string& command_line) {
    return server.Run(command_line);
  });
  // A fresh home's installation, and the first start of the server and of the outside programs
  // that write their settings, save the registry file once, not once a value.
  win::BeginRegistryBatch();
  InstallServerWhenMissing(server);
  InstallControlsWhenMissing();
  addin::AddInSession session(options->version);
  session.SetDocumentCubeReader(&DocumentCubeName);
  addin::OutsidePrograms outside_programs;
  session.SetOutsidePrograms(&outside_programs);
  std::optional<std::string> failed;
  try {
    // The outside programs run inside zvxl, so zvxl's own file is the program their setup names.
    outside_programs.Install(std::filesystem::read_symlink("/proc/self/exe").string());
    session.Connect();
  } catch (const std::exception& e) {
    failed = e.what();
  }
  if (win::EndRegistryBatch() != win::ERROR_SUCCESS)
    std::cerr << "zvxl: the registration could not be saved in the registry" << std::endl;
  if (failed) {
    std::cerr << "zvxl: " << *failed << std::endl;
    return 1;
  }
  addin::Shell shell(session, std::cout, std::cerr);
  return RunShell(shell, *options);
}
