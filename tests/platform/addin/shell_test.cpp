// The shell's commands as the requests they make of the server, its errors, the filter context
// through the filter bar, and the workbook saved and opened again.
#include "addin/shell.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "addin/line_reader.h"
#include "addin_fixture.h"
#include "excel/application.h"
#include "win/home.h"

namespace addin_test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// The test works in its home folder, which holds a cube file the person names relative to it.
class ShellTest : public AddInTest {
protected:
  ShellTest() {
    std::filesystem::current_path(win::HomeFolder());
    std::ofstream("sales.mdc") << "cube";
  }
  const std::string kCube = win::HomeFolder() + "/sales.mdc";
};

TEST_F(ShellTest, EachCommandMakesItsRequestForTheActiveWorksheetAndTheWorkbooksCube) {
  const std::string read = "GetSheetProperties(" + kCube + ",Sheet1)";
  const struct {
    const char* command;
    std::vector<std::string> calls;
  } cases[] = {
      {"update", {"UpdateSheet(" + kCube + ",Sheet1)"}},
      {"update other.mdc", {"UpdateSheet(other.mdc,Sheet1)"}},
      {"refresh", {"RefreshSheet(" + kCube + ",Sheet1)"}},
      {"properties 0x90", {read, "SetSheetProperties(" + kCube + ",Sheet1,144)"}},
      {"properties 16", {read, "SetSheetProperties(" + kCube + ",Sheet1,16)"}},
      {"drill B3", {"ZVDrill(" + kCube + ",Sheet1,3,2)"}},
      {"delete-level A12", {"DeleteLevel(" + kCube + ",Sheet1,12,1)"}},
  };
  ASSERT_EQ(Run("open sales.mdc"), 0) << err_.str();
  EXPECT_THAT(State().calls,
              ElementsAre("InitCube(" + kCube + ",Book1)", "Open(" + kCube + ",Book1,1)"));
  for (const auto& c : cases) {
    State().calls.clear();
    EXPECT_EQ(Run(c.command), 0) << c.command << ": " << err_.str();
    EXPECT_EQ(State().calls, c.calls) << c.command;
  }
}

TEST_F(ShellTest, AttachLaysOutTheCrosstabUnderTheCubesNameAsTheServerGaveItBack) {
  State().opened_as = "Sales Cube";
  ASSERT_EQ(Run("open sales.mdc; attach; show; show formulas"), 0) << err_.str();
  EXPECT_THAT(State().calls,
              ElementsAre("InitCube(" + kCube + ",Book1)", "Open(" + kCube + ",Book1,1)",
                          "AttachSheet(Sales Cube,Sheet1,true)",
                          "ZVQ(Sales Cube,ctx,Sales,Book1,x,)", "SetActiveWorksheet(Sheet1)"));
  EXPECT_EQ(out_.str(),
            "Filter: Canada | 1999\n"
            "   A       B\n"
            "1          1999\n"
            "2  Canada  1,234.50\n"
            "Filter: Canada | 1999\n"
            "   A       B\n"
            "1          1999\n"
            "2  Canada  =ZVQuery(GetWB(), \"Sales Cube\", \"ctx\", \"Sales\", \"x\", \"\")\n");
}

TEST_F(ShellTest, AScriptStopsAtTheFirstErrorWithItsLineAndAFailingStatus) {
  const struct {
    std::string script;
    std::int32_t status;  // the fake's answers
    std::string error;
  } cases[] = {
      {"update", 0, "error: line 1: update: no cube is open for this workbook (use: open CUBE)\n"},
      {"open a.mdc\n\nfrobnicate x", 0, "error: line 3: unknown command frobnicate (try: help)\n"},
      {"help\ndrill", 0, "error: line 2: usage: drill CELL\n"},
      {"drill 3B", 0, "error: line 1: drill: not a cell: 3B (write e.g. B3)\n"},
      {"open a.mdc; properties 0xZZ", 0,
       "error: line 1: properties: not a property word or name: 0xZZ (see: help properties)\n"},
      {"drill A99", 0, "error: line 1: drill: Invalid sheet ID (pointer).\n"},
      {"open missing.mdc", 3, "error: line 1: open: could not open the cube missing.mdc\n"},
      {"drill A1", 3,
       "error: line 1: drill: the active worksheet is not a report of an open cube\n"},
      {"context 1 \"North", 0, "error: line 1: a quoted word is not closed\n"},
      {"save", 0, "error: line 1: save: no file was chosen\n"},  // the Save As dialog unanswered
      {"save \"\"", 0, "error: line 1: save: no file name was given\n"},
      {"load \"\"", 0, "error: line 1: load: no file name was given\n"},
      {"open a.mdc; attach other.mdc", 0,
       "error: line 1: attach: no cube other.mdc is open for this workbook (use: open CUBE)\n"},
      {"open a.mdc; delete-category $C$4", 0,
       "error: line 1: delete-category: the server removes no category at a cell: the crosstab is "
       "unchanged\n"},
      {std::string(70000, ';'), 0, "error: line 1: the line is longer than 65536 bytes\n"},
  };
  for (const auto& c : cases) {
    State().status = c.status;
    err_.str("");
    EXPECT_EQ(Run(c.script + "\nquit\nshow"), 1) << c.script;
    EXPECT_EQ(err_.str(), c.error) << c.script;
  }
  EXPECT_FALSE(shell_.QuitRequested());
  EXPECT_EQ(Run("sheet \"a:b\""), 1);
  EXPECT_THAT(err_.str(), HasSubstr("line 1: sheet: "));
  EXPECT_EQ(session_.ActiveWorkbook().Sheets().size(), 1u);
}

// Editors that save UTF-8 may begin a script with a byte-order mark: it is no part of the first
// command. Further on it is a byte of the line like any other.
TEST_F(ShellTest, AByteOrderMarkBeginningAScriptIsSkipped) {
  const std::string mark = "\xEF\xBB\xBF";
  EXPECT_EQ(Run(mark + "enter A1 first\nshow"), 0) << err_.str();
  EXPECT_EQ(out_.str(), "   A\n1  first\n");
  EXPECT_EQ(Run("show\n" + mark + "show"), 1);
  EXPECT_THAT(err_.str(), HasSubstr("error: line 2: unknown command"));
}

TEST_F(ShellTest, AtThePromptAnErrorIsReportedAndTheShellGoesOn) {
  std::istringstream in("drill\nhelp quit\nexit\nshow\n");
  EXPECT_EQ(shell_.RunInteractive(in), 0);
  EXPECT_EQ(err_.str(), "error: usage: drill CELL\n");
  EXPECT_THAT(out_.str(), HasSubstr("zvxl> quit"));
  EXPECT_TRUE(shell_.QuitRequested());
  EXPECT_EQ(out_.str().find("(empty)"), std::string::npos);
}

// Ctrl-C during a command ends it where stopping is safe, says so, and runs nothing after it on
// its line. A script stops there with the status of a program Ctrl-C ended; at the prompt the next
// line runs. Outside the shell SIGINT is handled as before.
TEST_F(ShellTest, CtrlCDuringACommandEndsItAndTheRestOfItsLine) {
  struct sigaction before {};
  sigaction(SIGINT, nullptr, &before);
  ASSERT_EQ(Run("open sales.mdc"), 0) << err_.str();
  State().interrupt_at = "UpdateSheet";
  State().calls.clear();
  EXPECT_EQ(Run("update; drill B3\nrefresh"), addin::kInterruptedStatus);
  EXPECT_EQ(err_.str(), "error: line 1: update: interrupted\n");
  EXPECT_THAT(State().calls, ElementsAre("UpdateSheet(" + kCube + ",Sheet1)"));

  err_.str("");
  State().calls.clear();
  std::istringstream in("update; drill B3\nrefresh\n");
  EXPECT_EQ(shell_.RunInteractive(in), 0);
  EXPECT_EQ(err_.str(), "error: update: interrupted\n");
  EXPECT_THAT(State().calls, ElementsAre("UpdateSheet(" + kCube + ",Sheet1)",
                                         "RefreshSheet(" + kCube + ",Sheet1)"));
  struct sigaction after {};
  sigaction(SIGINT, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
}

// A save that had no point to stop at finished when Ctrl-C came: it is not reported interrupted,
// its file holds the workbook, and only what came after it did not run.
TEST_F(ShellTest, ASaveThatFinishedBeforeCtrlCIsReportedDone) {
  State().interrupt_at = "Save";
  State().interrupt_stops = false;
  ASSERT_EQ(Run("enter A1 first"), 0);
  EXPECT_EQ(Run("save book.zvw; enter A2 dropped\nenter A3 dropped"), addin::kInterruptedStatus);
  EXPECT_EQ(err_.str(), "error: line 1: interrupted after save, which had finished\n");
  ASSERT_EQ(Run("show"), 0);
  EXPECT_THAT(out_.str(), Not(HasSubstr("dropped")));

  err_.str("");
  ASSERT_EQ(Run("enter A1 second"), 0);
  std::istringstream in("save; enter A2 dropped\nquit\n");
  EXPECT_EQ(shell_.RunInteractive(in), 0);
  EXPECT_EQ(err_.str(), "error: interrupted after save, which had finished\n");
  std::ifstream saved("book.zvw");
  EXPECT_THAT(std::string(std::istreambuf_iterator<char>(saved), {}), HasSubstr("second"));
}

TEST_F(ShellTest, AWorkingFolderThatIsGoneIsAnErrorNotTheEndOfTheShell) {
  std::filesystem::create_directory("gone");
  std::filesystem::current_path("gone");
  std::filesystem::remove(std::filesystem::current_path());
  EXPECT_EQ(Run("save book.zvw"), 1);
  EXPECT_EQ(Run("load book.zvw"), 1);
  std::filesystem::current_path(win::HomeFolder());
  EXPECT_THAT(err_.str(), HasSubstr("error: line 1: save: cannot tell where book.zvw is: the "
                                    "working folder is gone"));
  EXPECT_THAT(err_.str(), HasSubstr("error: line 1: load: cannot tell where book.zvw is"));
  EXPECT_EQ(Run("save book.zvw; sheet"), 0) << err_.str();
}

// The system's text is Windows-1252, but a file name is the bytes the person typed: two names
// 1252 cannot hold stay two files.
TEST_F(ShellTest, FileNamesReachTheFileSystemAsTypedAndBadBytesAreRefused) {
  ASSERT_EQ(Run("save \xD0\xBE\xD1\x82\xD1\x87\xD1\x91\xD1\x82.zvw; sheet Notes; "
                "save \xD0\xB0\xD1\x80\xD1\x85\xD0\xB8\xD0\xB2.zvw"),
            0)
      << err_.str();
  ASSERT_EQ(Run("load \xD0\xBE\xD1\x82\xD1\x87\xD1\x91\xD1\x82.zvw; sheet"), 0) << err_.str();
  EXPECT_THAT(out_.str(), ::testing::EndsWith("* Sheet1\n"));  // the first file kept one sheet
  EXPECT_TRUE(std::filesystem::exists("\xD0\xB0\xD1\x80\xD1\x85\xD0\xB8\xD0\xB2.zvw"));

  std::filesystem::create_directory("\xD0\xBA\xD1\x83\xD0\xB1");
  std::ofstream("\xD0\xBA\xD1\x83\xD0\xB1/sales.mdc") << "cube";
  const struct {
    std::string line;
    const char* error;
  } refused[] = {
      {std::string("save keep.zvw\0.evil", 20), "NUL byte"},
      {"save \xC0\xAF"
       "keep.zvw",
       "not well-formed UTF-8"},                               // an overlong "/"
      {"save keep\xED\xA0\x80.zvw", "not well-formed UTF-8"},  // a surrogate
      {"save keep\xE2\x82", "not well-formed UTF-8"},          // cut short
      {"open \xD0\xBA\xD1\x83\xD0\xB1/sales.mdc", "cannot hold"},
  };
  for (const auto& c : refused) {
    err_.str("");
    State().calls.clear();
    EXPECT_EQ(Run(c.line), 1) << c.error;
    EXPECT_THAT(err_.str(), HasSubstr(c.error));
    EXPECT_TRUE(State().calls.empty());
  }
  EXPECT_FALSE(std::filesystem::exists("keep.zvw"));
}

// The word is the server's, read afresh each time: a bit is set or cleared on the word the
// preferences gave the worksheet, as on one set whole.
TEST_F(ShellTest, PropertiesSetsTheWholeWordOrItsBitsByName) {
  ASSERT_EQ(Run("open sales.mdc; attach"), 0) << err_.str();
  State().calls.clear();
  ASSERT_EQ(Run("properties; properties +formulas -indent; properties; properties 0x90; "
                "properties +borders -formulas suppress-rows; properties"),
            0)
      << err_.str();
  const std::string read = "GetSheetProperties(" + kCube + ",Sheet1)";
  EXPECT_THAT(State().calls, ElementsAre(read, read, "SetSheetProperties(" + kCube + ",Sheet1,656)",
                                         read, read, "SetSheetProperties(" + kCube + ",Sheet1,144)",
                                         read, "SetSheetProperties(" + kCube + ",Sheet1,52)",
                                         read));
  EXPECT_EQ(out_.str(),
            "0x250 measure-formats indent show-context\n"
            "0x290 measure-formats formulas show-context\n"
            "0x034 suppress-rows measure-formats borders\n");
  EXPECT_EQ(Run("properties -colours"), 1);
  EXPECT_THAT(err_.str(),
              HasSubstr("not a property word or name: -colours (see: help properties)"));
  State().status = 3;
  EXPECT_EQ(Run("properties +borders"), 1);
  State().status = 0;
  EXPECT_THAT(err_.str(), HasSubstr("the active worksheet is not a report of " + kCube));
  out_.str("");
  ASSERT_EQ(Run("help properties"), 0);
  EXPECT_THAT(out_.str(), HasSubstr("the crosstab shows them from the next update\n"));
  EXPECT_THAT(out_.str(), HasSubstr("  0x001  auto-update"));
  EXPECT_THAT(out_.str(), HasSubstr("RefreshOnOpen: a loaded workbook refreshes its values\n"));
  EXPECT_THAT(out_.str(), HasSubstr("  0x200  show-context"));
}

// A refused update or refresh of a report fails as a crosstab not laid out; a worksheet without
// a report is told as before, and a drill-through from one is not asked of the server at all.
TEST_F(ShellTest, ACrosstabNotLaidOutOrAWorksheetWithoutAReportFailsTheCommand) {
  ASSERT_EQ(Run("open sales.mdc; attach"), 0) << err_.str();
  const struct {
    const char* script;
    std::int32_t status;  // the fake's answers
    std::string error;
  } cases[] = {
      {"update", 122,
       "error: line 1: update: the crosstab was not laid out (the server answered status 122)\n"},
      {"refresh", 3,
       "error: line 1: refresh: the crosstab was not laid out (the server answered status 3)\n"},
      {"sheet Two; refresh", 3,
       "error: line 1: refresh: the active worksheet is not a report of a cube that could be "
       "opened\n"},
      {"sheet Two; drill-through", 0,
       "error: line 1: drill-through: the active worksheet holds no report\n"},
      {"sheet Two; drill-default C4", 0,
       "error: line 1: drill-default: the active worksheet holds no report\n"},
  };
  for (const auto& c : cases) {
    State().status = c.status;
    State().calls.clear();
    err_.str("");
    EXPECT_EQ(Run(std::string("sheet Sheet1; ") + c.script), 1) << c.script;
    EXPECT_EQ(err_.str(), c.error) << c.script;
    for (const std::string& call : State().calls)
      EXPECT_FALSE(call.starts_with("DrillThrough")) << c.script;
  }
  State().status = 0;
}

TEST_F(ShellTest, ContextListsTheFilterLineAndPutsAChosenCategoryThroughTheServer) {
  ASSERT_EQ(Run("open sales.mdc; attach; context; context 1"), 0) << err_.str();
  EXPECT_EQ(out_.str(),
            "1  Canada\n"
            "2  1999\n"
            "North America\n"
            "Canada  *\n"
            "Provinces\n"
            "  Ontario\n");
  State().calls.clear();
  ASSERT_EQ(Run("context 1 Ontario; context 1 Canada"), 0) << err_.str();
  EXPECT_THAT(State().calls,
              ElementsAre("LoadPopup(12)", "SetQueryContext(12,102)", "LoadPopup(12)"));
  EXPECT_EQ(Run("context 3"), 1);
  EXPECT_EQ(Run("context 1 Mars"), 1);
  EXPECT_THAT(err_.str(), HasSubstr("the filter line has no dimension 3 (it has 2)"));
  EXPECT_THAT(err_.str(), HasSubstr("dimension 1 offers no Mars"));

  // Moving to another worksheet: the server hears which one is left, then which one is active.
  State().calls.clear();
  ASSERT_EQ(Run("sheet Notes"), 0) << err_.str();
  EXPECT_THAT(State().calls,
              ElementsAre("SetInactiveWorksheet(Sheet1)", "SetActiveWorksheet(Notes)"));
}

TEST_F(ShellTest, APlaceholderOnTheFilterBarIsShownAndCannotBeOpened) {
  ASSERT_EQ(Run("context"), 0) << err_.str();  // nothing on the bar yet
  excel::CommandBar& bar = *session_.FilterBar();
  EXPECT_EQ(Run("context 1"), 1);
  auto placeholder = bar.AddControl(excel::msoControlPopup, "", 0);
  DispatchDriver driver{DispatchPtr(placeholder)};
  driver.SetProperty(excel::dispid::kControlCaption, "Cube not Open");
  driver.SetProperty(excel::dispid::kControlDescriptionText, "The cube is not open.");
  driver.SetProperty(excel::dispid::kControlEnabled, Variant::Bool(false));
  ASSERT_EQ(Run("context; show"), 0) << err_.str();
  EXPECT_EQ(out_.str(), "Cube not Open  (disabled: The cube is not open.)\n(empty)\n");
  EXPECT_EQ(Run("context 1"), 1);
  EXPECT_EQ(err_.str(),
            "error: line 1: context: the filter bar is empty\n"
            "error: line 1: context: the filter bar shows no filter line: The cube is "
            "not open.\n");
}

TEST(AddInContext, WithoutAFilterBarSaysWhy) {
  RegisterFakeServer();
  addin::AddInSession session(excel::Version::kExcel95);
  session.Connect();
  std::ostringstream out, err;
  addin::Shell shell(session, out, err);
  std::istringstream in("context");
  EXPECT_EQ(shell.RunScript(in), 1);
  EXPECT_EQ(err.str(), "error: line 1: context: Excel 95 has no command bars for the filter bar\n");
}

TEST_F(ShellTest, TheWorkbookIsSavedAndOpenedAgainWithItsCells) {
  // Files go to the test's own home folder, named as a person would name them.
  const std::string book = "\"" + win::HomeFolder() + "/my book.zvw" + "\"";
  ASSERT_EQ(Run("open sales.mdc; attach; sheet Notes; sheet; save " + book + "; save"), 0)
      << err_.str();
  EXPECT_EQ(out_.str(), "  Sheet1\n* Notes\n");
  // The spreadsheet opens no second workbook of an open one's name.
  EXPECT_EQ(Run("load " + book), 1);
  EXPECT_THAT(err_.str(), HasSubstr("A document with the name 'my book.zvw' is already open."));
  const std::string copy = win::HomeFolder() + "/copy.zvw";
  std::filesystem::copy_file(win::HomeFolder() + "/my book.zvw", copy);
  ASSERT_EQ(Run("load " + copy + "; sheet; sheet Sheet1; show formulas"), 0) << err_.str();
  EXPECT_EQ(session_.Spreadsheet().Workbooks().size(), 2u);
  // It opens on the worksheet active when it was saved.
  EXPECT_THAT(out_.str(), StartsWith("  Sheet1\n* Notes\n  Sheet1\n* Notes\n"));
  EXPECT_THAT(out_.str(), HasSubstr("2  Canada  =ZVQuery(GetWB(), \"" + kCube));
}

// A file named .xlsx is a copy for other spreadsheet programs (what it holds is the writer's
// test): the workbook keeps its own file, which `save` alone writes again.
TEST_F(ShellTest, SavingAsXlsxWritesACopyAndTheWorkbookKeepsItsOwnFile) {
  const auto starts = [](const std::string& name) {
    std::string start(13, '\0');
    std::ifstream(name, std::ios::binary).read(start.data(), 13);
    return start;
  };
  ASSERT_EQ(Run("open sales.mdc; attach; save copy.xlsx"), 0) << err_.str();
  // After a copy the workbook is still never saved: save asks for its file.
  EXPECT_EQ(Run("save"), 1);
  EXPECT_THAT(err_.str(), HasSubstr("save: no file was chosen"));
  ASSERT_EQ(Run("save book.zvw; save COPY.XLSX"), 0) << err_.str();
  std::filesystem::remove("book.zvw");
  ASSERT_EQ(Run("save"), 0) << err_.str();
  EXPECT_EQ(session_.ActiveWorkbook().Name(), "book.zvw");
  EXPECT_EQ(starts("book.zvw"), "ZVXL-WORKBOOK");
  for (const char* copy : {"copy.xlsx", "COPY.XLSX"}) EXPECT_EQ(starts(copy).substr(0, 2), "PK");
  EXPECT_EQ(Run("save missing/copy.xlsx"), 1);
  EXPECT_THAT(err_.str(),
              HasSubstr("save: The workbook could not be saved as " + win::HomeFolder() +
                        "/missing/copy.xlsx: its folder does not exist.\n"));
}

// `workbook` brings another open workbook to the front, as the spreadsheet's Window menu does:
// the server hears that the worksheet looked at is left and which one is looked at now.
TEST_F(ShellTest, WorkbookActivatesAnOpenWorkbookAndTheServerHearsOfItsWorksheet) {
  ASSERT_EQ(Run("open sales.mdc; attach; sheet Notes; save first.zvw"), 0) << err_.str();
  std::filesystem::copy_file("first.zvw", "second.zvw");
  ASSERT_EQ(Run("load second.zvw; sheet Sheet1"), 0) << err_.str();
  State().calls.clear();
  out_.str("");
  ASSERT_EQ(Run("workbook FIRST.zvw; workbook; sheet"), 0) << err_.str();
  EXPECT_THAT(State().calls,
              ElementsAre("SetInactiveWorksheet(Sheet1)", "SetActiveWorksheet(Notes)"));
  EXPECT_EQ(out_.str(), "* first.zvw\n  second.zvw\n  Sheet1\n* Notes\n");

  State().calls.clear();
  EXPECT_EQ(Run("workbook third.zvw"), 1);
  EXPECT_EQ(err_.str(),
            "error: line 1: workbook: no workbook third.zvw is open (workbook lists them)\n");
  EXPECT_EQ(session_.ActiveWorkbook().Name(), "first.zvw");
  EXPECT_EQ(session_.ActiveSheet().Name(), "Notes");
  EXPECT_TRUE(State().calls.empty());
}

// A terminal's input, in parts: the person ends each part with Ctrl-D, which ends one read, and
// may type on.
class TerminalInput : public addin::ResumableInput {
public:
  explicit TerminalInput(std::vector<std::string> parts) : parts_(std::move(parts)) {}

  bool Resumes() const override { return next_ < parts_.size(); }

private:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (!ended_) {
      ended_ = true;
      return traits_type::eof();
    }
    if (next_ == parts_.size()) return traits_type::eof();
    ended_ = false;
    std::string& part = parts_[next_++];
    setg(part.data(), part.data(), part.data() + part.size());
    return underflow();
  }

  std::vector<std::string> parts_;
  std::size_t next_ = 0;
  bool ended_ = true;
};

constexpr const char* kQuestion = "Do you want to save the changes you made to 'Book1'?";
// Cancel there did nothing, and quit says so.
const std::string kDeclined = std::string("error: quit: declined: ") + kQuestion + "\n";

// A session with a shell of its own, for a run that ends the shell.
struct OwnShell {
  OwnShell() { session.Connect(); }
  addin::AddInSession session{excel::Version::kExcel2000};
  std::ostringstream out, err;
  addin::Shell shell{session, out, err};
};

// At the prompt quit, and Ctrl-D with it, asks about each workbook holding changes as the
// spreadsheet asks before it closes one: Cancel stays (quit fails, declined), No leaves it, Yes
// saves it (one never saved asks for its file), and a save that did not happen stays too.
TEST_F(ShellTest, QuitAtThePromptAsksToSaveTheChangesFirst) {
  const struct {
    const char* what;
    std::vector<std::string> input;  // the parts the person ends with Ctrl-D
    bool stayed;                     // `show` ran after the first question
    bool saved;                      // book.zvw was written
    std::string error;
  } cases[] = {
      {"cancel stays", {"enter A1 kept\nquit\ncancel\nshow\nquit\nno\n"}, true, false, kDeclined},
      {"no leaves", {"enter A1 kept\nquit\nno\nshow\n"}, false, false, ""},
      {"yes saves in the file chosen",
       {"enter A1 kept\nquit\nyes\ntype 1152 \"book.zvw\"\nok\nshow\n"},
       false,
       true,
       ""},
      {"a save dialog cancelled stays",
       {"enter A1 kept\nquit\nyes\ncancel\nshow\nquit\nno\n"},
       true,
       false,
       "error: quit: no file was chosen\n"},
      {"Ctrl-D asks as quit does",
       {"enter A1 kept\n", "cancel\nshow\n", "no\n"},
       true,
       false,
       kDeclined},
      {"Ctrl-D at the question is its Cancel",
       {"enter A1 kept\nquit\n", "show\nquit\nno\n"},
       true,
       false,
       kDeclined},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    OwnShell own;
    TerminalInput terminal(c.input);
    std::istream in(&terminal);
    EXPECT_EQ(own.shell.RunInteractive(in), 0);
    EXPECT_TRUE(own.shell.QuitRequested());
    const std::string printed = own.out.str();
    ASSERT_THAT(printed, HasSubstr(kQuestion));
    EXPECT_EQ(printed.find("kept", printed.find(kQuestion)) != std::string::npos, c.stayed);
    EXPECT_EQ(own.err.str(), c.error);
    EXPECT_EQ(std::filesystem::exists("book.zvw"), c.saved);
    EXPECT_EQ(own.session.ActiveWorkbook().Saved(), c.saved);
    std::filesystem::remove("book.zvw");
  }
}

// Each workbook holding changes is asked about in turn, one saved before into its own file;
// one unchanged, or opened and not changed since, is not asked about.
TEST_F(ShellTest, QuitAsksAboutEachChangedWorkbookInTurn) {
  ASSERT_EQ(Run("save first.zvw; enter A1 dropped"), 0) << err_.str();
  std::filesystem::copy_file("first.zvw", "second.zvw");
  std::filesystem::copy_file("first.zvw", "third.zvw");
  ASSERT_EQ(Run("load second.zvw; enter A1 saved; load third.zvw"), 0) << err_.str();
  std::istringstream in("quit\nno\nyes\nshow\n");
  EXPECT_EQ(shell_.RunInteractive(in), 0);
  EXPECT_TRUE(shell_.QuitRequested());
  const std::string printed = out_.str();
  const std::size_t first = printed.find("the changes you made to 'first.zvw'?");
  const std::size_t second = printed.find("the changes you made to 'second.zvw'?");
  EXPECT_LT(first, second);
  EXPECT_NE(second, std::string::npos);
  EXPECT_THAT(printed, Not(HasSubstr("'third.zvw'")));
  EXPECT_THAT(printed, Not(HasSubstr("(empty)")));
  const auto holds = [](const char* file, const char* text) {
    std::ifstream saved(file);
    return std::string(std::istreambuf_iterator<char>(saved), {}).find(text) != std::string::npos;
  };
  EXPECT_FALSE(holds("first.zvw", "dropped"));
  EXPECT_TRUE(holds("second.zvw", "saved"));
}

// Nobody answers once the input has ended at the question too: the end is the box's Cancel, as
// Ctrl-D is, nothing is saved, and zvxl ends. A script's quit leaves at once, as it always has.
TEST_F(ShellTest, QuitAsksNothingWhereNobodyAnswers) {
  TerminalInput terminal({"enter A1 kept\n", ""});
  std::istream in(&terminal);
  EXPECT_EQ(shell_.RunInteractive(in), 0);
  EXPECT_THAT(out_.str(), HasSubstr(kQuestion));
  EXPECT_EQ(err_.str(), kDeclined);

  OwnShell own;
  std::istringstream script("enter A1 kept\nquit\nshow\n");
  EXPECT_EQ(own.shell.RunScript(script), 0);
  EXPECT_TRUE(own.shell.QuitRequested());
  EXPECT_EQ(own.out.str(), "");
}

TEST(SplitCommands, SeparatesCommandsWordsQuotesAndComments) {
  using Words = std::vector<std::vector<std::string>>;
  EXPECT_EQ(addin::SplitCommands("open \"my cube.mdc\"; drill B3 # a comment; show"),
            (Words{{"open", "my cube.mdc"}, {"drill", "B3"}}));
  EXPECT_EQ(addin::SplitCommands(" ;; context 1 \"say \"\"hi\"\"\";"),
            (Words{{"context", "1", "say \"hi\""}}));
  EXPECT_EQ(addin::SplitCommands("context 1 \"Z\xC3\xBCrich\""),
            (Words{{"context", "1", "Z\xC3\xBCrich"}}));
  EXPECT_TRUE(addin::SplitCommands("   # nothing").empty());
}

}  // namespace
}  // namespace addin_test
