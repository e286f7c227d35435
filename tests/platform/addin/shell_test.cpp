// The shell's commands as the requests they make of the server, its errors, the filter context
// through the filter bar, and the workbook saved and opened again.
#include "addin/shell.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "addin_fixture.h"
#include "excel/application.h"
#include "win/home.h"

namespace addin_test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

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
  const struct {
    const char* command;
    std::string call;
  } cases[] = {
      {"update", "UpdateSheet(" + kCube + ",Sheet1)"},
      {"update other.mdc", "UpdateSheet(other.mdc,Sheet1)"},
      {"refresh", "RefreshSheet(" + kCube + ",Sheet1)"},
      {"properties 0x90", "SetSheetProperties(" + kCube + ",Sheet1,144)"},
      {"properties 16", "SetSheetProperties(" + kCube + ",Sheet1,16)"},
      {"drill B3", "ZVDrill(" + kCube + ",Sheet1,3,2)"},
      {"delete-level A12", "DeleteLevel(" + kCube + ",Sheet1,12,1)"},
  };
  ASSERT_EQ(Run("open sales.mdc"), 0) << err_.str();
  EXPECT_THAT(State().calls,
              ElementsAre("InitCube(" + kCube + ",Book1)", "Open(" + kCube + ",Book1,1)"));
  for (const auto& c : cases) {
    State().calls.clear();
    EXPECT_EQ(Run(c.command), 0) << c.command << ": " << err_.str();
    EXPECT_THAT(State().calls, ElementsAre(c.call)) << c.command;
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
      {"update", 0, "error: line 1: no cube is open for this workbook (use: open CUBE)\n"},
      {"open a.mdc\n\nfrobnicate x", 0, "error: line 3: unknown command frobnicate (try: help)\n"},
      {"help\ndrill", 0, "error: line 2: usage: drill CELL\n"},
      {"drill 3B", 0, "error: line 1: not a cell: 3B (write e.g. B3)\n"},
      {"open a.mdc; properties 0xZZ", 0,
       "error: line 1: not a property word or name: 0xZZ (see: help properties)\n"},
      {"drill A99", 0, "error: line 1: drill: Invalid sheet ID (pointer).\n"},
      {"open missing.mdc", 3, "error: line 1: could not open the cube missing.mdc\n"},
      {"drill A1", 3, "error: line 1: the active worksheet is not a report of an open cube\n"},
      {"context 1 \"North", 0, "error: line 1: a quoted word is not closed\n"},
      {"save", 0, "error: line 1: save: no file was chosen\n"},  // the Save As dialog unanswered
      {"save \"\"", 0, "error: line 1: no file name was given\n"},
      {"load \"\"", 0, "error: line 1: no file name was given\n"},
      {"open a.mdc; attach other.mdc", 0,
       "error: line 1: no cube other.mdc is open for this workbook (use: open CUBE)\n"},
      {"open a.mdc; delete-category $C$4", 0,
       "error: line 1: the server removes no category at a cell: the crosstab is unchanged\n"},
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

TEST_F(ShellTest, AWorkingFolderThatIsGoneIsAnErrorNotTheEndOfTheShell) {
  std::filesystem::create_directory("gone");
  std::filesystem::current_path("gone");
  std::filesystem::remove(std::filesystem::current_path());
  EXPECT_EQ(Run("save book.zvw"), 1);
  EXPECT_EQ(Run("load book.zvw"), 1);
  std::filesystem::current_path(win::HomeFolder());
  EXPECT_THAT(err_.str(), HasSubstr("error: line 1: cannot tell where book.zvw is: the working "
                                    "folder is gone"));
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

TEST_F(ShellTest, PropertiesSetsTheWholeWordOrItsBitsByName) {
  ASSERT_EQ(Run("open sales.mdc; attach; properties"), 0) << err_.str();
  EXPECT_EQ(Run("properties +formulas"), 1);
  EXPECT_THAT(err_.str(), HasSubstr("not known here: set it whole first"));
  State().calls.clear();
  out_.str("");
  ASSERT_EQ(Run("properties 0x90; properties; properties +borders -formulas suppress-rows; "
                "properties"),
            0)
      << err_.str();
  EXPECT_THAT(State().calls, ElementsAre("SetSheetProperties(" + kCube + ",Sheet1,144)",
                                         "SetSheetProperties(" + kCube + ",Sheet1,52)"));
  EXPECT_EQ(out_.str(),
            "0x090 measure-formats formulas\n"
            "0x034 suppress-rows measure-formats borders\n");
  EXPECT_EQ(Run("properties -colours"), 1);
  EXPECT_THAT(err_.str(),
              HasSubstr("not a property word or name: -colours (see: help properties)"));
  out_.str("");
  ASSERT_EQ(Run("help properties"), 0);
  EXPECT_THAT(out_.str(), HasSubstr("  0x001  auto-update"));
  EXPECT_THAT(out_.str(), HasSubstr("  0x200  show-context"));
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
  EXPECT_EQ(err_.str(), "error: line 1: the filter bar is empty\n"
                        "error: line 1: the filter bar shows no filter line: The cube is not "
                        "open.\n");
}

TEST(AddInContext, WithoutAFilterBarSaysWhy) {
  RegisterFakeServer();
  addin::AddInSession session(excel::Version::kExcel95);
  session.Connect();
  std::ostringstream out, err;
  addin::Shell shell(session, out, err);
  std::istringstream in("context");
  EXPECT_EQ(shell.RunScript(in), 1);
  EXPECT_EQ(err.str(), "error: line 1: Excel 95 has no command bars for the filter bar\n");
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
  EXPECT_THAT(out_.str(), HasSubstr("* Sheet1\n  Notes\n"));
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
  EXPECT_THAT(err_.str(), HasSubstr("save: The workbook could not be saved as " +
                                    win::HomeFolder() + "/missing/copy.xlsx (error 3).\n"));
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
