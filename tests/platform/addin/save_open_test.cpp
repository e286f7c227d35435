// The add-in's save handler and the workbook's Auto_Open, against the fake server: `save` imports
// the module files the server wrote, in order, in place of the add-in's former modules, and
// deletes them; `load` runs the modules, which hand their documents to the server.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "addin_fixture.h"
#include "excel/workbook.h"
#include "win/home.h"
#include "win/modal.h"
#include "win/modal_testing.h"

namespace addin_test {
namespace {

const std::string kCubeModule =
    "Sub OpenCube0()\r\n Dim strXML(1) As String\r\n strXML(0) = \"<Cube/>\"\r\n"
    " Run \"AppendXML\", strXML\r\n Run \"ExecuteXML\", ThisWorkbook.Name, -1\r\nEnd Sub\r\n";
const std::string kReportModule =
    "Sub OpenReport0()\r\n Dim strXML(1) As String\r\n strXML(0) = \"<Report/>\"\r\n"
    " Run \"AppendXML\", strXML\r\n Run \"ExecuteXML\", ThisWorkbook.Name, 1\r\nEnd Sub\r\n";
const std::string kMainModule =
    "Sub Auto_Open()\r\n On Error GoTo ErrorHandler\r\n Dim lRes As Long\r\n"
    " lRes = Run(\"IsInstalled\")\r\n lRes = Run(\"Purge\")\r\n lRes = "
    "Run(\"UpdateLinksToZVQ\")\r\n"
    " Run \"OpenCube0\"\r\n Run \"OpenReport0\"\r\n Exit Sub\r\n ErrorHandler:\r\n"
    "    MsgBox \"not installed\"\r\nEnd Sub\r\n";

class SaveOpenTest : public AddInTest {
protected:
  explicit SaveOpenTest(excel::Version version = excel::Version::kExcel2000)
      : AddInTest(version) {
    const std::string home = win::HomeFolder();
    State().module_files = {home + "/ZVXLTmp1", home + "/ZVXLTmp2", home + "/ZVXLTmp3"};
    State().module_texts = {kCubeModule, kReportModule, kMainModule};
  }
  excel::Workbook& Book() { return session_.ActiveWorkbook(); }
  std::string BookPath() const { return win::HomeFolder() + "/book.zvw"; }
  // The saved workbook under another name: the spreadsheet opens no second workbook of the name
  // of the one still open.
  std::string Copy(const std::string& name) const {
    const std::string copy = win::HomeFolder() + "/" + name;
    std::filesystem::copy_file(BookPath(), copy, std::filesystem::copy_options::overwrite_existing);
    return copy;
  }
};

TEST_F(SaveOpenTest, ASaveImportsTheServersModulesInOrderInPlaceOfTheAddInsFormerOnes) {
  Book().Modules() = {{"Module1", "Sub Mine()\r\nEnd Sub\r\n", false},
                      {"Module2", "Sub Auto_Open()\r\nEnd Sub\r\n", true}};
  ASSERT_EQ(Run("save \"" + BookPath() + "\"\n"), 0) << err_.str();

  EXPECT_THAT(State().calls, ::testing::Contains("Save(Book1)"));
  EXPECT_EQ(Book().Modules(),
            (std::vector<excel::MacroModule>{{"Module1", "Sub Mine()\r\nEnd Sub\r\n", false},
                                             {"Module2", kCubeModule, true},
                                             {"Module3", kReportModule, true},
                                             {"Module4", kMainModule, true}}));
  for (const std::string& file : State().module_files)
    EXPECT_FALSE(std::filesystem::exists(file)) << file;
  EXPECT_TRUE(std::filesystem::exists(BookPath()));
}

TEST_F(SaveOpenTest, ASaveWithoutModulesKeepsTheFormerOnes) {
  State().module_files.clear();
  State().module_texts.clear();
  const std::vector<excel::MacroModule> former = {{"Module1", "Sub Auto_Open()\r\nEnd Sub", true}};
  Book().Modules() = former;
  ASSERT_EQ(Run("save \"" + BookPath() + "\"\n"), 0) << err_.str();
  EXPECT_EQ(Book().Modules(), former);
}

// A file that cannot be imported fails the save: nothing is written, the modules stay and the
// other files are deleted.
TEST_F(SaveOpenTest, AModuleFileThatCannotBeImportedFailsTheSave) {
  State().module_texts.pop_back();
  const std::vector<excel::MacroModule> former = {{"Module1", "Sub Auto_Open()\r\nEnd Sub", true}};
  Book().Modules() = former;
  const std::string path = win::HomeFolder() + "/failed.zvw";
  EXPECT_EQ(Run("save \"" + path + "\"\n"), 1);
  EXPECT_THAT(err_.str(), ::testing::HasSubstr("the reports could not be saved into the workbook"));
  EXPECT_EQ(Book().Modules(), former);
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_FALSE(std::filesystem::exists(State().module_files.front()));
}

TEST_F(SaveOpenTest, ALoadRunsAutoOpenWhichHandsTheDocumentsToTheServer) {
  Book().Sheets().front()->SetName("Report");
  ASSERT_EQ(Run("save \"" + BookPath() + "\"\n"), 0) << err_.str();
  State().calls.clear();
  ASSERT_EQ(Run("load \"" + Copy("copy.zvw") + "\"\n"), 0) << err_.str();
  EXPECT_THAT(State().calls, ::testing::IsSupersetOf(
                                 {"PurgeWorkbookConnections(copy.zvw)", "AppendXML(BSTR:<Cube/>|)",
                                  "ExecuteXML(copy.zvw,none)", "AppendXML(BSTR:<Report/>|)",
                                  "ExecuteXML(copy.zvw,Report)"}));
}

// A workbook as big as saves write, its report's document of 9 MB in chains of 500 pieces of 255
// characters (a module each, as the server writes them), opens within the work bound its size
// gives it: each chain's array counts what it copies as it is handed to AppendXML.
TEST_F(SaveOpenTest, AWorkbookOfLongChainsAsASaveWritesThemOpens) {
  constexpr int kChains = 72;
  const std::string home = win::HomeFolder(), piece(255, 'x');
  State().module_files.clear();
  State().module_texts = {kCubeModule,
                          "Sub OpenReport0()\r\n Run \"Chain0\"\r\n"
                          " Run \"ExecuteXML\", ThisWorkbook.Name, 1\r\nEnd Sub\r\n"};
  for (int chain = 0; chain < kChains; ++chain) {
    std::string text = "Sub Chain" + std::to_string(chain) + "()\r\n Dim strXML(500) As String\r\n";
    for (int i = 0; i < 500; ++i)
      text += " strXML(" + std::to_string(i) + ") = \"" + piece + "\"\r\n";
    text += " Run \"AppendXML\", strXML\r\n";
    if (chain + 1 < kChains) text += " Run \"Chain" + std::to_string(chain + 1) + "\"\r\n";
    State().module_texts.push_back(text + "End Sub\r\n");
  }
  State().module_texts.push_back(kMainModule);
  for (std::size_t i = 0; i < State().module_texts.size(); ++i)
    State().module_files.push_back(home + "/ZVXLTmp" + std::to_string(i + 1));
  Book().Sheets().front()->SetName("Report");
  ASSERT_EQ(Run("save \"" + BookPath() + "\"\n"), 0) << err_.str();
  State().calls.clear();
  ASSERT_EQ(Run("load \"" + Copy("copy.zvw") + "\"\n"), 0) << err_.str();
  EXPECT_THAT(State().calls, ::testing::Contains("ExecuteXML(copy.zvw,Report)"));
}

// Excel 95's macros hand the server arrays of VARIANTs.
class SaveOpenTest95 : public SaveOpenTest {
protected:
  SaveOpenTest95() : SaveOpenTest(excel::Version::kExcel95) {}
};

TEST_F(SaveOpenTest95, TheDocumentsGoAsArraysOfVariants) {
  ASSERT_EQ(Run("save \"" + BookPath() + "\"\n"), 0) << err_.str();
  ASSERT_EQ(Run("load \"" + Copy("copy95.zvw") + "\"\n"), 0) << err_.str();
  EXPECT_THAT(State().calls, ::testing::Contains("AppendXML(VARIANT:<Cube/>|)"));
}

// An error the modules' own handler takes is handled: its box is all the person sees, and the
// load is whole.
TEST_F(SaveOpenTest, AnErrorTheModulesHandleIsTheirsToTell) {
  State().module_texts[1] = "Sub OpenReport0()\r\n Shell \"rm -rf /\"\r\nEnd Sub\r\n";
  ASSERT_EQ(Run("save \"" + BookPath() + "\"\n"), 0) << err_.str();
  win::ClearAskedModals();
  EXPECT_EQ(Run("load \"" + Copy("handled.zvw") + "\"\n"), 0) << err_.str();
  EXPECT_EQ(err_.str(), "");
  ASSERT_EQ(win::AskedModals().size(), 1u);
  EXPECT_EQ(win::AskedModals().front().text, "not installed");
}

TEST_F(SaveOpenTest, ALoadWhoseAutoOpenStopsUnhandledSaysSoAfterTheSpreadsheetsBox) {
  State().module_texts[1] = "Sub OpenReport0()\r\n Shell \"rm -rf /\"\r\nEnd Sub\r\n";
  State().module_texts[2] = "Sub Auto_Open()\r\n Run \"OpenCube0\"\r\n Run \"OpenReport0\"\r\nEnd Sub\r\n";
  ASSERT_EQ(Run("save \"" + BookPath() + "\"\n"), 0) << err_.str();
  win::ClearAskedModals();
  EXPECT_EQ(Run("load \"" + Copy("stops.zvw") + "\"\n"), 1);
  EXPECT_THAT(err_.str(), ::testing::HasSubstr("load: the workbook's Auto_Open stopped at Module2, "
                                               "line 2: Sub or Function not defined: Shell"));
  ASSERT_EQ(win::AskedModals().size(), 1u);
  EXPECT_EQ(win::AskedModals().front().caption, "Microsoft Excel");
  EXPECT_EQ(session_.ActiveWorkbook().Name(), "stops.zvw") << "the workbook is open";
}

// Another process saved over the workbook's file, or wrote to it, after this one saved it: a save
// asks before it replaces that work, and a No keeps it, by whatever path the file is named. A
// file nobody touched, or one that is gone, is saved without a question, as is a save to another
// file.
TEST_F(SaveOpenTest, ASaveOverAFileChangedOnDiskAsksFirst) {
  const auto saved_over = [](const std::string& path) {
    ASSERT_EQ(win::WriteFileAtomically(path, "someone else's work"), win::ERROR_SUCCESS);
  };
  const auto written_in_place = [](const std::string& path) {
    std::ofstream(path, std::ios::app) << "someone else's work";
  };
  const auto untouched = [](const std::string&) {};
  const auto deleted = [](const std::string& path) { std::filesystem::remove(path); };
  // The workbook's own file by other names: a hard link, a linked folder, a folder's "..".
  namespace fs = std::filesystem;
  const fs::path home = win::HomeFolder();
  const fs::path hard = home / "hard.zvw";
  const auto linked_and_written = [&](const std::string& path) {
    fs::remove(hard);
    fs::create_hard_link(path, hard);
    written_in_place(path);
  };
  fs::create_directories(home / "sub");
  fs::create_directories(home / "elsewhere");
  fs::create_directory_symlink(home, home / "linked");
  fs::create_directory_symlink(home / "sub", home / "elsewhere" / "into");
  const auto quoted = [](const fs::path& path) { return "\"" + path.string() + "\""; };
  const struct {
    const char* what;
    std::function<void(const std::string&)> change;
    std::string save;                    // after "save"; empty: the workbook's own file
    std::optional<std::int32_t> answer;  // none: nothing is asked
    bool replaced;
  } cases[] = {
      {"saved over, No", saved_over, "", win::IDNO, false},
      {"saved over, Yes", saved_over, "", win::IDYES, true},
      {"written in place", written_in_place, "", win::IDNO, false},
      {"named again", saved_over, "\"" + BookPath() + "\"", win::IDNO, false},
      {"through a linked folder", saved_over, quoted(home / "linked" / "book.zvw"), win::IDNO,
       false},
      {"through a linked folder's parent", saved_over,
       quoted(home / "elsewhere" / "into" / ".." / "book.zvw"), win::IDNO, false},
      {"a hard link written in place", linked_and_written, quoted(hard), win::IDNO, false},
      {"another file", saved_over, "\"" + win::HomeFolder() + "/other.zvw\"", {}, true},
      {"untouched", untouched, "", {}, true},
      {"deleted", deleted, "", {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(BookPath());  // the other process's work of the case before
    ASSERT_EQ(Run("enter A1 mine\nsave \"" + BookPath() + "\"\n"), 0) << err_.str();
    c.change(BookPath());
    win::ClearAskedModals();
    if (c.answer) win::QueueModalAnswer(*c.answer);
    err_.str("");
    EXPECT_EQ(Run(std::string("enter A2 \"") + c.what + "\"\nsave " + c.save + "\n"),
              c.replaced ? 0 : 1);
    ASSERT_EQ(win::AskedModals().size(), c.answer ? 1u : 0u);
    if (c.answer) {
      EXPECT_EQ(win::AskedModals().front().text,
                "'book.zvw' was changed on disk since it was opened or last saved here.\nDo you "
                "want to replace it?");
    }
    const std::string target = Book().Path() + "/" + Book().Name();
    std::ifstream file(target);
    const std::string text{std::istreambuf_iterator<char>(file), {}};
    EXPECT_EQ(text.find("someone else's work") == std::string::npos, c.replaced) << text;
    EXPECT_EQ(text.find(std::string("\t") + c.what + "\t") != std::string::npos, c.replaced)
        << text;
    if (!c.replaced) {
      EXPECT_THAT(err_.str(), ::testing::HasSubstr("was changed on disk since it was opened or "
                                                   "last saved; it was not replaced"));
      EXPECT_FALSE(Book().Saved());
    }
  }
}

// A file made after the workbook's file was deleted may be given its inode: it is another file
// all the same, and a save to it asks nothing and names no deleted file.
TEST_F(SaveOpenTest, AFileGivenTheDeletedFilesInodeIsAnotherFile) {
  namespace fs = std::filesystem;
  ASSERT_EQ(Run("enter A1 mine\nsave \"" + BookPath() + "\"\n"), 0) << err_.str();
  struct stat read {};
  ASSERT_EQ(::stat(BookPath().c_str(), &read), 0);
  fs::remove(BookPath());
  // The file system gives a freed inode again soon, not at once: new files until one has it.
  const fs::path other = fs::path(win::HomeFolder()) / "other.zvw";
  std::vector<fs::path> made;
  for (int i = 0; i < 1000 && !fs::exists(other); ++i) {
    const fs::path file = fs::path(win::HomeFolder()) / ("made" + std::to_string(i));
    std::ofstream(file) << "someone else's work";
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    if (info.st_ino == read.st_ino && info.st_dev == read.st_dev)
      fs::rename(file, other);
    else
      made.push_back(file);
  }
  for (const fs::path& file : made) fs::remove(file);
  if (!fs::exists(other)) GTEST_SKIP() << "no new file was given the deleted file's inode";
  win::ClearAskedModals();
  EXPECT_EQ(Run("enter A2 more\nsave \"" + other.string() + "\"\n"), 0) << err_.str();
  EXPECT_TRUE(win::AskedModals().empty());
  std::ifstream file(other);
  EXPECT_THAT(std::string(std::istreambuf_iterator<char>(file), {}),
              ::testing::HasSubstr("\tmore\t"));
}

// The save handler's boxes tell what the saved file lacks: they show once the file is written,
// and not at all when it cannot be, where the save's own message says why nothing was saved. A
// save whose reports the server could not write replaces nothing: the workbook would open without
// them.
TEST_F(SaveOpenTest, TheSaveHandlersBoxesShowOnlyOnceTheFileIsWritten) {
  const std::string folder = win::HomeFolder() + "/folder.zvw";
  std::filesystem::create_directory(folder);
  const std::string kept = win::HomeFolder() + "/kept.zvw";
  std::ofstream(kept) << "the workbook as it was";
  const struct {
    std::string path;
    bool server_fails;
    std::string error;  // empty: written
  } cases[] = {
      {BookPath(), false, ""},
      {folder, false,
       "save: The workbook could not be saved as " + folder +
           ": it is not a regular file (a link, a FIFO, a device or a folder).\n"},
      {kept, true,
       "save: " + kept + " was not saved: its reports could not be written as macro modules in " +
           win::HomeFolder() + "/modules: the disk is full\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    (c.server_fails ? State().save_failure : State().save_box) = "The reports could not be saved.";
    win::ClearAskedModals();
    err_.str("");
    const int status = Run("enter A1 mine\nsave \"" + c.path + "\"\n");
    const bool written = c.error.empty();
    ASSERT_EQ(win::AskedModals().size(), written ? 1u : 0u);
    if (written) {
      EXPECT_TRUE(std::filesystem::is_regular_file(c.path));
      EXPECT_EQ(win::AskedModals().front().text, "The reports could not be saved.");
    } else {
      EXPECT_EQ(status, 1);
      EXPECT_THAT(err_.str(), ::testing::EndsWith(c.error));
      EXPECT_FALSE(Book().Saved());
    }
    State().save_failure.clear();
    State().save_box.clear();
  }
  std::ifstream file(kept);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "the workbook as it was");
}

// A workbook loaded knows the file it was read from; a save that replaced a changed file knows
// its own file from then on.
TEST_F(SaveOpenTest, ALoadedWorkbookAsksOnceItsFileWasSavedOver) {
  ASSERT_EQ(Run("save \"" + BookPath() + "\"\n"), 0) << err_.str();
  const std::string copy = Copy("loaded.zvw");
  ASSERT_EQ(Run("load \"" + copy + "\"\nenter A1 mine\n"), 0) << err_.str();
  ASSERT_EQ(win::WriteFileAtomically(copy, "someone else's work"), win::ERROR_SUCCESS);
  win::ClearAskedModals();
  EXPECT_EQ(Run("save\n"), 1);
  win::QueueModalAnswer(win::IDYES);
  EXPECT_EQ(Run("save\n"), 0) << err_.str();
  EXPECT_EQ(Run("enter A2 more\nsave\n"), 0) << err_.str();
  EXPECT_EQ(win::AskedModals().size(), 2u);
}

}  // namespace
}  // namespace addin_test
