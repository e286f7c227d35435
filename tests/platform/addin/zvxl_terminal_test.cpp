// zvxl at a terminal (a tmux pane): a window the system opens takes over the prompt, which names
// it, until the person's answer closes it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/file.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "excel/application.h"
#include "excel/cell_store.h"
#include "excel/workbook.h"
#include "excel/workbook_file.h"
#include "excel/worksheet.h"
#include "win/home.h"
#include "support/open_files.h"
#include "support/sanitizers.h"

namespace {

// A word for the shell, whatever it holds.
std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string Contents(const std::string& path) {
  std::ifstream file(path);
  return {std::istreambuf_iterator<char>(file), {}};
}

// How long a wait lasts before the test calls zvxl hung. It is far beyond what any step takes on a
// slow, busy machine under the sanitizers: a passing test never waits for it, so no test here
// depends on the machine's speed.
constexpr std::chrono::seconds kHung(300);

// A tmux server of the test's own, with zvxl in its one pane.
class Terminal {
public:
  // zvxl runs `first` before its prompt, with the variables of `environment` ("NAME=VALUE ...").
  // Each terminal has a server of its own: a new one started on the socket of one still ending
  // would be taken by that server and end with it.
  explicit Terminal(const std::string& first = "", const std::string& environment = "")
      : socket_(win::HomeFolder() + "/tmux" + std::to_string(++started_) + ".socket"),
        config_(win::HomeFolder() + "/tmux.conf") {
    // The pane stays when zvxl ends, so that its last screen and exit status can be read: set
    // before the pane starts, for a zvxl that ends at once.
    std::ofstream(config_) << "set-option -g remain-on-exit on\n";
    std::string zvxl = "env ZVXL_HOME=" + win::HomeFolder() + " " + environment + " " ZVXL_PROGRAM;
    if (!first.empty()) zvxl += " -cmd " + Quote(first);
    Tmux("new-session -d -x 160 -y 40 " + Quote(zvxl));
  }
  ~Terminal() { Tmux("kill-server"); }

  // Ctrl-C, as the person presses it.
  void Interrupt() { Tmux("send-keys C-c"); }

  // The keys of the text, without Enter.
  void Keys(const std::string& text) { Tmux("send-keys -l " + Quote(text)); }

  void Type(const std::string& line) {
    Keys(line);
    Tmux("send-keys Enter");
  }

  std::string Screen() { return Tmux("capture-pane -p"); }

  // Ctrl-D, as the person presses it at the start of a line.
  void EndInput() { Tmux("send-keys C-d"); }

  // The process in the pane.
  int PanePid() { return std::stoi(Tmux("display-message -p '#{pane_pid}'")); }

  // Waits until zvxl has ended; false once it is taken as hung.
  bool WaitForEnd() {
    const auto deadline = std::chrono::steady_clock::now() + kHung;
    for (std::string dead; (dead = Tmux("display-message -p '#{pane_dead}'")) != "1\n";) {
      if (Gone(dead) || std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
  }

  // Waits until the screen's last non-empty line ends with the prompt.
  bool WaitForPrompt(const std::string& prompt) {
    return WaitUntil([&](std::string screen) {
      while (!screen.empty() && (screen.back() == '\n' || screen.back() == ' ')) screen.pop_back();
      return screen.ends_with(prompt.substr(0, prompt.size() - 1));
    });
  }

  // Waits until the screen shows the text.
  bool WaitFor(const std::string& text) {
    return WaitUntil(
        [&](const std::string& screen) { return screen.find(text) != std::string::npos; });
  }

private:
  std::string Tmux(const std::string& arguments) {
    const std::string command =
        "tmux -f " + Quote(config_) + " -S " + Quote(socket_) + " " + arguments + " 2>&1";
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
      char buffer[4096];
      for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output.append(buffer, n);
      pclose(pipe);
    }
    return output;
  }

  static bool Gone(const std::string& answer) { return answer.starts_with("no server running"); }

  // Looks at the screen until it shows what is waited for; false once the terminal is gone or
  // zvxl is taken as hung.
  bool WaitUntil(const std::function<bool(const std::string&)>& shown) {
    const auto deadline = std::chrono::steady_clock::now() + kHung;
    for (std::string screen; !shown(screen = Screen());) {
      if (Gone(screen) || std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
  }

  static inline int started_ = 0;
  std::string socket_;
  std::string config_;
};

TEST(ZvxlTerminal, AMessageBoxTakesThePromptUntilThePersonAnswersIt) {
  Terminal terminal;
  ASSERT_TRUE(terminal.WaitForPrompt("zvxl> ")) << terminal.Screen();
  terminal.Type("open \"/no/such/cube.mdc\"");
  ASSERT_TRUE(terminal.WaitForPrompt("[Zorvane for Excel]> ")) << terminal.Screen();
  EXPECT_NE(terminal.Screen().find("Unable to open the cube. Reason: Cannot open "
                                   "/no/such/cube.mdc: No such file or directory.\n"
                                   "  1 <OK> (default)\n"),
            std::string::npos)
      << terminal.Screen();

  terminal.Type("yes");  // not a button of this box: the person is told and asked again
  ASSERT_TRUE(terminal.WaitForPrompt("[Zorvane for Excel]> ")) << terminal.Screen();
  EXPECT_NE(terminal.Screen().find("error: no button Yes"), std::string::npos) << terminal.Screen();

  terminal.Type("ok");
  // The cube was not found: the person is asked where it is, and cancels.
  ASSERT_TRUE(terminal.WaitForPrompt("[Missing Cube]> ")) << terminal.Screen();
  terminal.Type("cancel");
  ASSERT_TRUE(terminal.WaitForPrompt("zvxl> ")) << terminal.Screen();
  EXPECT_NE(terminal.Screen().find("error: open: could not open the cube /no/such/cube.mdc"),
            std::string::npos)
      << terminal.Screen();
}

// The navigator at the prompt: its screen, a drill that shows when an empty line draws the window
// again, and the report placed on the worksheet.
TEST(ZvxlTerminal, TheNavigatorTakesThePromptUntilItsReportIsPlaced) {
  Terminal terminal("open \"" ZVDS_SAMPLES_DIR "/sales.mdc\"; attach");
  ASSERT_TRUE(terminal.WaitForPrompt("zvxl> ")) << terminal.Screen();
  terminal.Type("navigator");
  ASSERT_TRUE(terminal.WaitForPrompt("[Navigator]> ")) << terminal.Screen();
  EXPECT_TRUE(terminal.WaitFor("      2023 | 916087.5 | 323200 |")) << terminal.Screen();

  terminal.Type("dblclick 2 0");
  terminal.Type("");
  EXPECT_TRUE(terminal.WaitFor("      Q1 2023 | 224237.5 | 79125 |")) << terminal.Screen();

  terminal.Type("menu \"File/Place In/Current worksheet\"");
  terminal.Type("show");
  EXPECT_TRUE(terminal.WaitFor("4  Q1 2023      224237.5    79125")) << terminal.Screen();
  EXPECT_TRUE(terminal.WaitForPrompt("zvxl> ")) << terminal.Screen();
}

// Ctrl-C while a workbook's macros run ends the run, not zvxl: here the person presses it while
// the modules' first box waits, and the run stops before their next statement.
TEST(ZvxlTerminal, CtrlCEndsTheMacrosOfALoadAndTheSessionGoesOn) {
  const std::string path = win::HomeFolder() + "/boxes.zvw";
  {
    const auto app = ole::MakeRef<excel::Application>(excel::Version::kExcel2000);
    const ole::Ref<excel::Workbook> book = app->AddWorkbook();
    book->Modules() = {{"Module1",
                        "Sub Auto_Open()\r\n MsgBox \"first\"\r\n MsgBox \"second\"\r\nEnd Sub\r\n",
                        false}};
    excel::SaveWorkbookFile(*book, path);
  }
  Terminal terminal("open \"" ZVDS_SAMPLES_DIR "/sales.mdc\"; attach");
  ASSERT_TRUE(terminal.WaitForPrompt("zvxl> ")) << terminal.Screen();
  terminal.Type("load \"" + path + "\"");
  ASSERT_TRUE(terminal.WaitForPrompt("[Microsoft Excel]> ")) << terminal.Screen();
  terminal.Interrupt();
  terminal.Type("ok");
  ASSERT_TRUE(terminal.WaitFor("Module1, line 3: Code execution has been interrupted"))
      << terminal.Screen();
  terminal.Type("ok");
  ASSERT_TRUE(terminal.WaitForPrompt("zvxl> ")) << terminal.Screen();
  EXPECT_NE(terminal.Screen().find("error: load: interrupted"), std::string::npos)
      << terminal.Screen();
  EXPECT_EQ(terminal.Screen().find("second"), std::string::npos) << terminal.Screen();
  terminal.Type("sheet");
  EXPECT_TRUE(terminal.WaitFor("Sheet1")) << terminal.Screen();
  EXPECT_TRUE(terminal.WaitForPrompt("zvxl> ")) << terminal.Screen();
}

// quit at the prompt asks before a workbook's changes are dropped, as the spreadsheet asks before
// it closes a changed workbook: Cancel keeps the session, No leaves without saving.
TEST(ZvxlTerminal, QuitAsksBeforeDroppingChangesAndCancelStays) {
  Terminal terminal;
  ASSERT_TRUE(terminal.WaitForPrompt("zvxl> ")) << terminal.Screen();
  terminal.Type("enter A1 kept");
  terminal.Type("quit");
  ASSERT_TRUE(terminal.WaitForPrompt("[Microsoft Excel]> ")) << terminal.Screen();
  EXPECT_NE(terminal.Screen().find("Do you want to save the changes you made to 'Book1'?"),
            std::string::npos)
      << terminal.Screen();
  terminal.Type("cancel");
  ASSERT_TRUE(terminal.WaitForPrompt("zvxl> ")) << terminal.Screen();
  terminal.Type("show");
  EXPECT_TRUE(terminal.WaitFor("1  kept")) << terminal.Screen();
  ASSERT_TRUE(terminal.WaitForPrompt("zvxl> ")) << terminal.Screen();
  terminal.Type("quit");
  ASSERT_TRUE(terminal.WaitForPrompt("[Microsoft Excel]> ")) << terminal.Screen();
  terminal.Type("no");
  EXPECT_TRUE(terminal.WaitForEnd()) << terminal.Screen();
}

// Ctrl-D at the prompt asks as quit does; Yes saves the workbook into its file, and zvxl ends.
TEST(ZvxlTerminal, CtrlDAsksAndYesSavesTheWorkbookBeforeLeaving) {
  const std::string path = win::HomeFolder() + "/kept.zvw";
  Terminal terminal("save \"" + path + "\"");
  ASSERT_TRUE(terminal.WaitForPrompt("zvxl> ")) << terminal.Screen();
  terminal.Type("enter A1 kept");
  ASSERT_TRUE(terminal.WaitForPrompt("zvxl> ")) << terminal.Screen();
  terminal.EndInput();
  ASSERT_TRUE(terminal.WaitForPrompt("[Microsoft Excel]> ")) << terminal.Screen();
  EXPECT_NE(terminal.Screen().find("the changes you made to 'kept.zvw'?"), std::string::npos)
      << terminal.Screen();
  terminal.Type("yes");
  EXPECT_TRUE(terminal.WaitForEnd()) << terminal.Screen();
  EXPECT_NE(Contents(path).find("kept"), std::string::npos);
}

// Ctrl-D at a window's prompt is that window's Cancel and nothing more: the next window still
// takes the prompt, the save question takes it as Cancel (not as its default, Yes), and Ctrl-D at
// zvxl's prompt still asks before changes are dropped.
TEST(ZvxlTerminal, CtrlDAtAWindowIsItsCancelAndNothingMore) {
  const std::string path = win::HomeFolder() + "/kept.zvw";
  Terminal terminal("save \"" + path + "\"; enter A1 changed");
  ASSERT_TRUE(terminal.WaitForPrompt("zvxl> ")) << terminal.Screen();
  terminal.Type("open \"/no/such/cube.mdc\"");
  ASSERT_TRUE(terminal.WaitForPrompt("[Zorvane for Excel]> ")) << terminal.Screen();
  terminal.EndInput();
  ASSERT_TRUE(terminal.WaitForPrompt("[Missing Cube]> ")) << terminal.Screen();
  terminal.EndInput();
  ASSERT_TRUE(terminal.WaitForPrompt("zvxl> ")) << terminal.Screen();
  terminal.EndInput();
  ASSERT_TRUE(terminal.WaitForPrompt("[Microsoft Excel]> ")) << terminal.Screen();
  terminal.EndInput();
  ASSERT_TRUE(terminal.WaitForPrompt("zvxl> ")) << terminal.Screen();
  EXPECT_EQ(Contents(path).find("changed"), std::string::npos);
  terminal.EndInput();
  ASSERT_TRUE(terminal.WaitForPrompt("[Microsoft Excel]> ")) << terminal.Screen();
  terminal.Type("no");
  EXPECT_TRUE(terminal.WaitForEnd()) << terminal.Screen();
  EXPECT_EQ(Contents(path).find("changed"), std::string::npos);
}

// Ctrl-C while the save question waits stops nothing that is then done: Yes saves the workbook,
// and zvxl says that quit finished, not that it was interrupted.
TEST(ZvxlTerminal, ASaveAtQuitAfterCtrlCIsReportedDone) {
  const std::string path = win::HomeFolder() + "/kept.zvw";
  Terminal terminal("save \"" + path + "\"; enter A1 changed");
  ASSERT_TRUE(terminal.WaitForPrompt("zvxl> ")) << terminal.Screen();
  terminal.Type("quit");
  ASSERT_TRUE(terminal.WaitForPrompt("[Microsoft Excel]> ")) << terminal.Screen();
  terminal.Interrupt();
  terminal.Type("yes");
  ASSERT_TRUE(terminal.WaitForEnd()) << terminal.Screen();
  EXPECT_NE(Contents(path).find("changed"), std::string::npos);
  EXPECT_NE(terminal.Screen().find("error: interrupted after quit, which had finished"),
            std::string::npos)
      << terminal.Screen();
}

// Cancel at the save question, also after a Ctrl-C there, leaves nothing done: quit says it was
// declined, not that it finished, and the session goes on.
TEST(ZvxlTerminal, CancelAtQuitAfterCtrlCIsReportedDeclined) {
  Terminal terminal;
  ASSERT_TRUE(terminal.WaitForPrompt("zvxl> ")) << terminal.Screen();
  terminal.Type("enter A1 kept");
  terminal.Type("quit");
  ASSERT_TRUE(terminal.WaitForPrompt("[Microsoft Excel]> ")) << terminal.Screen();
  terminal.Interrupt();
  terminal.Type("cancel");
  ASSERT_TRUE(
      terminal.WaitFor("error: quit: declined: Do you want to save the changes you made "
                       "to 'Book1'?"))
      << terminal.Screen();
  ASSERT_TRUE(terminal.WaitForPrompt("zvxl> ")) << terminal.Screen();
  EXPECT_EQ(terminal.Screen().find("which had finished"), std::string::npos) << terminal.Screen();
}

// A workbook just loaded holds nothing of the person's, though its Auto_Open rebuilt its report:
// quit asks nothing.
TEST(ZvxlTerminal, QuitAfterALoadAsksNothing) {
  const std::string path = win::HomeFolder() + "/report.zvw";
  {
    Terminal saving("open \"" ZVDS_SAMPLES_DIR "/sales.mdc\"; attach; save \"" + path + "\"; quit");
    ASSERT_TRUE(saving.WaitForEnd()) << saving.Screen();
  }
  Terminal terminal("load \"" + path + "\"; show");
  ASSERT_TRUE(terminal.WaitForPrompt("zvxl> ")) << terminal.Screen();
  EXPECT_NE(terminal.Screen().find("Filter: Time"), std::string::npos) << terminal.Screen();
  terminal.Type("quit");
  EXPECT_TRUE(terminal.WaitForEnd()) << terminal.Screen();
  EXPECT_EQ(terminal.Screen().find("Do you want to save"), std::string::npos) << terminal.Screen();
}

// Commands given before the prompt are a script, at a terminal too: their quit leaves at once,
// whatever the workbook holds.
TEST(ZvxlTerminal, AScriptsQuitLeavesAtOnceWithChangesUnsaved) {
  Terminal terminal("enter A1 kept; quit");
  EXPECT_TRUE(terminal.WaitForEnd()) << terminal.Screen();
  EXPECT_EQ(terminal.Screen().find("Do you want to save"), std::string::npos) << terminal.Screen();
}

// Ctrl-C at the prompt clears the line typed so far and shows a fresh prompt, as a shell does;
// the session and its workbook go on.
TEST(ZvxlTerminal, CtrlCAtThePromptClearsTheLineAndTheSessionGoesOn) {
  Terminal terminal("enter A1 kept");
  ASSERT_TRUE(terminal.WaitForPrompt("zvxl> ")) << terminal.Screen();
  terminal.Keys("frobnicate");
  ASSERT_TRUE(terminal.WaitFor("zvxl> frobnicate")) << terminal.Screen();
  terminal.Interrupt();
  ASSERT_TRUE(terminal.WaitFor("frobnicate^C\nzvxl>")) << terminal.Screen();
  terminal.Type("show");
  EXPECT_TRUE(terminal.WaitFor("1  kept")) << terminal.Screen();
  EXPECT_TRUE(terminal.WaitForPrompt("zvxl> ")) << terminal.Screen();
  EXPECT_EQ(terminal.Screen().find("error"), std::string::npos) << terminal.Screen();
}

// Ctrl-C while a long command works (the first open of a cube of 2.9 million facts, read by one
// thread, seen at work on its status line while it reads the facts or writes their image) ends the
// command where stopping is safe: the cube is not opened, the prompt comes back with the workbook
// as it was, and the next open reads it whole. The status line shows only after half a second of
// work, so the cube is large enough to stay in it for a second or more on a fast machine.
TEST(ZvxlTerminal, CtrlCDuringALongOpenEndsItAndTheWorkbookStays) {
  const std::string cube = win::HomeFolder() + "/big.mdc";
  std::filesystem::copy_file(ZVDS_SAMPLES_DIR "/sales.mdc", cube);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(cube.c_str(), &db), SQLITE_OK);
  std::string doubling = "BEGIN;";
  for (int i = 0; i < 10; ++i) doubling += "INSERT INTO fact SELECT * FROM fact;";
  EXPECT_EQ(sqlite3_exec(db, (doubling + "COMMIT;").c_str(), nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);

  Terminal terminal("enter A1 kept", "ZVDS_THREADS=1");
  ASSERT_TRUE(terminal.WaitForPrompt("zvxl> ")) << terminal.Screen();
  terminal.Type("open \"" + cube + "\"; attach");
  ASSERT_TRUE(terminal.WaitFor(" of big.mdc: ")) << terminal.Screen();
  terminal.Interrupt();
  ASSERT_TRUE(terminal.WaitForPrompt("zvxl> ")) << terminal.Screen();
  EXPECT_NE(terminal.Screen().find("error: open: interrupted\nzvxl>"), std::string::npos)
      << terminal.Screen();
  terminal.Type("show");
  EXPECT_TRUE(terminal.WaitFor("1  kept")) << terminal.Screen();

  terminal.Type("open \"" + cube + "\"; sheet");
  EXPECT_TRUE(terminal.WaitFor("* Sheet1")) << terminal.Screen();
  EXPECT_TRUE(terminal.WaitForPrompt("zvxl> ")) << terminal.Screen();
  const std::string screen = terminal.Screen();
  EXPECT_EQ(screen.find("error:"), screen.rfind("error:")) << screen;
}

// Ctrl-C while a suppressed update of a crosstab of 65,535 rows works (here at a few moments of
// it) leaves a crosstab whole: the one before when the update stopped before writing, else the new
// one with every label. A save then keeps no numbers without their labels. The sanitized zvxl
// takes an eighth of the groups as long as the plain one takes them all (seconds, where the
// Ctrl-Cs come within half of one).
TEST(ZvxlTerminal, CtrlCDuringALongUpdateLeavesNoNumbersWithoutTheirLabels) {
  const int rows = zvtest::kAddressSanitizer ? 8190 : 65530;
  const std::string cube = win::HomeFolder() + "/tall.mdc";
  std::filesystem::copy_file(ZVDS_SAMPLES_DIR "/sales.mdc", cube);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(cube.c_str(), &db), SQLITE_OK);
  const std::string n =
      "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " +
      std::to_string(rows) + ") ";
  const std::string groups =
      "BEGIN;" + n +
      "INSERT INTO category (id, dimension_id, parent_id, position, level_id, code, label) "
      "SELECT 30000 + i, 1, 100, 10 + i, 11, 'G' || i, 'Group ' || i FROM n;" +
      n +
      "INSERT INTO fact SELECT 30000 + i, 210, 303, 401, 100 * (i % 7), 50, 1, 0 FROM n;"
      "UPDATE cube SET stamp = stamp + 1; COMMIT;";
  EXPECT_EQ(sqlite3_exec(db, groups.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);

  Terminal terminal("open \"" + cube + "\"; attach; properties +suppress-rows");
  ASSERT_TRUE(terminal.WaitForPrompt("zvxl> ")) << terminal.Screen();
  for (const int after_ms : {150, 300, 450}) {
    SCOPED_TRACE(after_ms);
    const std::string book = win::HomeFolder() + "/tall" + std::to_string(after_ms) + ".zvw";
    terminal.Type("update");
    std::this_thread::sleep_for(std::chrono::milliseconds(after_ms));
    terminal.Interrupt();
    ASSERT_TRUE(terminal.WaitForPrompt("zvxl> ")) << terminal.Screen();
    terminal.Type("save \"" + book + "\"");
    const auto deadline = std::chrono::steady_clock::now() + kHung;
    while (!std::filesystem::exists(book) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(terminal.WaitForPrompt("zvxl> ")) << terminal.Screen();

    const auto app = ole::MakeRef<excel::Application>(excel::Version::kExcel2000);
    const ole::Ref<excel::Workbook> saved = excel::ReadWorkbookFile(*app, book);
    const excel::CellStore& cells = saved->Sheets().front()->Cells();
    std::int32_t numbers = 0, unlabelled = 0;
    cells.ForEach(*cells.UsedRect(), [&](excel::CellPos pos, const excel::Cell& cell) {
      if (pos.column != 2 || pos.row == 1 || !cell.HasContent()) return;
      ++numbers;
      const excel::Cell* label = cells.Find({pos.row, 1});
      if (!label || !label->HasContent()) ++unlabelled;
    });
    EXPECT_GT(numbers, rows * 3 / 4);
    EXPECT_EQ(unlabelled, 0) << numbers << " rows of numbers";
  }
}

// Two workbooks over one cube file that changes while both are open: a refresh in one brings the
// query formula on a plain worksheet of the other to the file's new number (2024 by Camping,
// doubled).
TEST(ZvxlTerminal, RefreshBringsAnotherWorkbooksQueryFormulasToAChangedFile) {
  const std::string home = win::HomeFolder();
  const std::string cube = home + "/changed.mdc", book = home + "/notes.zvw";
  std::filesystem::copy_file(ZVDS_SAMPLES_DIR "/sales.mdc", cube);
  const std::string formula = "enter B2 \"=ZVQuery(GetWB(), \"\"" + cube +
                              "\"\", \"\"0!0 1!1 2!3 4!4 5!6\"\", \"\"1!7 0!;\"\", "
                              "\"\"stale\"\", \"\"EUR\"\")\"";
  {
    Terminal saving("open \"" + cube + "\"; attach; sheet Notes; " + formula + "; save \"" + book +
                    "\"; quit");
    ASSERT_TRUE(saving.WaitForEnd()) << saving.Screen();
  }
  Terminal terminal("open \"" + cube + "\"; attach; load \"" + book + "\"; workbook book1");
  ASSERT_TRUE(terminal.WaitForPrompt("zvxl> ")) << terminal.Screen();
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(cube.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, "UPDATE fact SET revenue_cents = revenue_cents * 2", nullptr, nullptr,
                         nullptr),
            SQLITE_OK);
  sqlite3_close(db);

  terminal.Type("refresh; workbook notes.zvw; sheet Notes; show");
  EXPECT_TRUE(terminal.WaitFor("2  558000\n")) << terminal.Screen();
}

// Ctrl-C while a command at the prompt waits for the registry, which another process holds (here
// the About box reads the registry file another process saved since): the status line says so,
// the wait gives up, the command says it was interrupted, and the prompt comes back with the
// workbook's changes.
TEST(ZvxlTerminal, CtrlCWhileACommandWaitsForTheRegistryStopsOnlyThatCommand) {
  const std::filesystem::path home = win::HomeFolder();
  Terminal terminal("enter A1 kept");
  ASSERT_TRUE(terminal.WaitForPrompt("zvxl> ")) << terminal.Screen();
  {
    const win::UniqueFd lock(::open((home / "registry.lock").c_str(), O_RDWR | O_CLOEXEC));
    ASSERT_EQ(::flock(lock.get(), LOCK_EX), 0);
    // Saved again by the holder: another file, which zvxl reads again under the lock.
    std::filesystem::copy_file(home / "registry.txt", home / "saved.txt");
    std::filesystem::rename(home / "saved.txt", home / "registry.txt");
    terminal.Type("about");
    const auto deadline = std::chrono::steady_clock::now() + kHung;
    while (!zvtest::HoldsOpen(terminal.PanePid(), home / "registry.lock")) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << terminal.Screen();
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // The status line says what zvxl waits for, so that nobody takes the wait for a prompt.
    EXPECT_TRUE(terminal.WaitFor("Waiting for the registry, which another process holds"))
        << terminal.Screen();
    terminal.Interrupt();
    ASSERT_TRUE(terminal.WaitForPrompt("[About Zorvane for Excel]> ")) << terminal.Screen();
    terminal.Type("ok");
    ASSERT_TRUE(terminal.WaitForPrompt("zvxl> ")) << terminal.Screen();
    EXPECT_TRUE(terminal.WaitFor("error: about: interrupted")) << terminal.Screen();
  }
  terminal.Type("show");
  EXPECT_TRUE(terminal.WaitFor("1  kept")) << terminal.Screen();
  ASSERT_TRUE(terminal.WaitForPrompt("zvxl> ")) << terminal.Screen();
  terminal.Type("quit");
  EXPECT_TRUE(terminal.WaitForPrompt("[Microsoft Excel]> ")) << terminal.Screen();
}

// SIGTERM or SIGHUP ends zvxl at its prompt or at a window's, without a question about the changes
// nobody will answer any more, with the status of a program that signal ended.
TEST(ZvxlTerminal, SigtermOrSighupEndsZvxlWithoutAsking) {
  const struct {
    int signal;
    std::string command;  // leaves the prompt it names
    std::string prompt;
    std::string status;
  } cases[] = {
      {SIGTERM, "", "zvxl> ", "143\n"},
      {SIGHUP, "open \"/no/such/cube.mdc\"", "[Zorvane for Excel]> ", "129\n"},
  };
  // A parent in the pane keeps zvxl's exit status, negative for a signal that ended it: tmux,
  // its parent otherwise, does not always learn it.
  const std::string keeper = win::HomeFolder() + "/keeper.py";
  const std::string status_file = win::HomeFolder() + "/status";
  std::ofstream(keeper) << "import subprocess, sys\n"
                           "code = subprocess.call(sys.argv[2:])\n"
                           "open(sys.argv[1], 'w').write(f'{code}\\n')\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.signal);
    std::filesystem::remove(status_file);
    Terminal terminal("enter A1 changed", "python3 " + keeper + " " + status_file);
    ASSERT_TRUE(terminal.WaitForPrompt("zvxl> ")) << terminal.Screen();
    if (!c.command.empty()) terminal.Type(c.command);
    ASSERT_TRUE(terminal.WaitForPrompt(c.prompt)) << terminal.Screen();
    // zvxl is the keeper's one child.
    const std::string children = Contents("/proc/" + std::to_string(terminal.PanePid()) + "/task/" +
                                          std::to_string(terminal.PanePid()) + "/children");
    ASSERT_FALSE(children.empty());
    ::kill(std::stoi(children), c.signal);
    ASSERT_TRUE(terminal.WaitForEnd()) << terminal.Screen();
    EXPECT_EQ(Contents(status_file), c.status) << terminal.Screen();
    EXPECT_EQ(terminal.Screen().find("Do you want to save"), std::string::npos)
        << terminal.Screen();
  }
}

}  // namespace
