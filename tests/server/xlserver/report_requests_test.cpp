// Report files and report documents through the server's dispatch interface: worksheet names made
// from cube names, report files written and read back into new worksheets, the workbook cube a
// document names, and the XML buffer the add-in fills piece by piece.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "server/excel/workbook_cube.h"
#include "server/xlserver/report_fixture.h"
#include "ui/script_driver.h"
#include "win/last_error.h"
#include "win/modal.h"
#include "xmltr/meta/meta_report_nodes.h"
#include "xmltr/translator/xml_translator.h"

namespace {

using namespace xlserver_test;
using ole::BStr;
using ole::Variant;

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

TEST(SheetNameBase, CubeNamesGiveShortSheetNames) {
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\cubes\\Sales Data.mdc", "Sales Data"},
      {"/home/ann/cubes/Sales Data.mdc", "Sales Data"},
      {"Sales.CUB", "Sales"},
      {"ZVDSRemote;server;Finance/Budget", "Budget"},
      {"ZVDSRemote;Finance/Budget", "Budget"},
      {"ZVDSRemote;server;Q1: [draft]?", "Q1_ _draft__"},
  };
  for (const auto& [cube, base] : cases) EXPECT_EQ(XLServer::GetSheetNameBase(cube), base) << cube;
}

class ReportRequests : public ReportFixture {
protected:
  ReportRequests() {
    folder_ = std::filesystem::path(std::getenv("ZVXL_HOME")) / "reports";
    std::filesystem::create_directories(folder_);
  }

  std::string DefaultName(const std::string& cube) {
    BStr name("unchanged");
    EXPECT_EQ(CallLong("GetDefaultSheetName", {Book(), BStr(cube), Variant::ByRef(&name)}), 0);
    return name.Text();
  }
  void NameSheets(const std::vector<std::string>& names) {
    while (book_->Sheets().size() < names.size()) book_->AddSheet();
    for (std::size_t i = 0; i < names.size(); ++i) book_->Sheets()[i]->SetName(names[i]);
  }

  std::filesystem::path folder_;
};

// Names are numbered past every worksheet that has them in any case, and cut to 31 characters.
TEST_F(ReportRequests, DefaultSheetNamesAreNumberedAndFit) {
  NameSheets({"Sales Data"});
  EXPECT_EQ(DefaultName("/cubes/Sales Data.mdc"), "Sales Data (2)");
  NameSheets({"Sales Data", "SALES DATA (2)"});
  EXPECT_EQ(DefaultName("/cubes/Sales Data.mdc"), "Sales Data (3)");

  const std::string forty(40, 'x');
  NameSheets({"Sheet1"});
  EXPECT_EQ(DefaultName("/cubes/" + forty + ".mdc"), std::string(31, 'x'));
  NameSheets({std::string(31, 'x')});
  EXPECT_EQ(DefaultName("/cubes/" + forty + ".mdc"), std::string(27, 'x') + " (2)");
  std::vector<std::string> taken{std::string(31, 'x')};
  for (int i = 2; i <= 9; ++i)
    taken.push_back(std::string(27, 'x') + " (" + std::to_string(i) + ")");
  NameSheets(taken);
  EXPECT_EQ(DefaultName("/cubes/" + forty + ".mdc"), std::string(26, 'x') + " (10)");

  settings_.auto_sheet_naming = false;
  EXPECT_EQ(DefaultName("/cubes/Sales Data.mdc"), "unchanged");
}

// A report written to a file and read back lands on a new worksheet named after its title, which
// writes the same document again under its own title; writing over a file replaces it whole.
TEST_F(ReportRequests, AReportFileWrittenAndReadBackGivesTheSameReport) {
  ASSERT_EQ(CallLong("AttachSheet", {name_, Sheet(), Variant::Bool(true)}), 0);
  const std::filesystem::path path = folder_ / "r.zvx";
  std::ofstream(path) << std::string(100000, '#');
  EXPECT_EQ(CallLong("WriteZVX", {Sheet(), BStr(path.string())}), 0);
  const std::string written = ReadAll(path);
  ASSERT_NE(written.find("<TITLE>Sheet1</TITLE>"), std::string::npos);
  EXPECT_EQ(written.find('#'), std::string::npos);

  EXPECT_EQ(CallLong("ReadZVX", {Book(), Variant(), BStr(path.string())}), 1);
  ASSERT_EQ(book_->Sheets().size(), 2u);
  // A new worksheet goes before the active one.
  const ole::DispatchPtr added(book_->Sheets().front());
  EXPECT_EQ(book_->Sheets().front()->Name(), "Sheet1 (2)");
  EXPECT_EQ(CallLong("WriteZVX", {added, BStr(path.string())}), 0);
  std::string expected = written;
  expected.replace(expected.find("Sheet1"), 6, "Sheet1 (2)");
  EXPECT_EQ(ReadAll(path), expected);
}

// A file that could not be written leaves its status as the last error, for the caller to say
// why; any other failure leaves none, whatever an earlier call left.
TEST_F(ReportRequests, WriteZVXRefusesWhatNamesNoReportOrFile) {
  EXPECT_EQ(CallLong("WriteZVX", {ole::DispatchPtr(), BStr("x.zvx")}), 2);
  win::SetLastError(win::ERROR_DISK_FULL);
  EXPECT_EQ(CallLong("WriteZVX", {Sheet(), BStr((folder_ / "x.zvx").string())}), 1);
  EXPECT_EQ(win::GetLastError(), win::ERROR_SUCCESS);
  ASSERT_EQ(CallLong("AttachSheet", {name_, Sheet(), Variant::Bool(true)}), 0);
  win::SetLastError(win::ERROR_DISK_FULL);
  EXPECT_EQ(CallLong("WriteZVX", {Sheet(), 7}), 1);
  EXPECT_EQ(win::GetLastError(), win::ERROR_SUCCESS);
  EXPECT_EQ(CallLong("WriteZVX", {Sheet(), BStr((folder_ / "missing" / "x.zvx").string())}), 1);
  EXPECT_EQ(win::GetLastError(), win::ERROR_PATH_NOT_FOUND);
  EXPECT_FALSE(std::filesystem::exists(folder_ / "x.zvx"));
}

// A file that is not a regular file, or is reached through a link, is not read: the answer is 3
// and a message names the file and why it was not opened.
TEST_F(ReportRequests, ReadZVXReadsRegularFilesOnly) {
  ASSERT_EQ(CallLong("AttachSheet", {name_, Sheet(), Variant::Bool(true)}), 0);
  const std::filesystem::path path = folder_ / "r.zvx";
  ASSERT_EQ(CallLong("WriteZVX", {Sheet(), BStr(path.string())}), 0);
  std::filesystem::create_symlink(path, folder_ / "link.zvx");
  std::filesystem::create_symlink(folder_ / "gone.zvx", folder_ / "dangling.zvx");
  ASSERT_EQ(::mkfifo((folder_ / "fifo.zvx").c_str(), 0600), 0);
  const struct {
    std::filesystem::path file;
    std::string cause;
  } cases[] = {
      {folder_ / "link.zvx", "it is a symbolic link, which is not followed"},
      {folder_ / "dangling.zvx", "it is a symbolic link, which is not followed"},
      {folder_, "it is a folder, not a file"},
      {folder_ / "fifo.zvx", "it is not a regular file (a FIFO, a socket or a device)"},
      {"/dev/null", "it is not a regular file (a FIFO, a socket or a device)"},
      {folder_ / "none", "there is no such file"},
      {path / "r.zvx", "its folder does not exist"},
  };
  for (const auto& c : cases) {
    win::ClearAskedModals();
    EXPECT_EQ(CallLong("ReadZVX", {Book(), Variant(), BStr(c.file.string())}), 3);
    EXPECT_EQ(book_->Sheets().size(), 1u) << c.file;
    EXPECT_THAT(AskedTexts(), ::testing::ElementsAre("Unable to read the report file " +
                                                     c.file.string() +
                                                     ". Reason: The file could not be opened: " +
                                                     c.cause + "."));
  }
}

// Without a file name the person picks the report in the open dialog; a cancelled dialog reads
// nothing.
TEST_F(ReportRequests, ReadZVXWithoutAFileNameAsksForOne) {
  ASSERT_EQ(CallLong("AttachSheet", {name_, Sheet(), Variant::Bool(true)}), 0);
  ASSERT_EQ(CallLong("WriteZVX", {Sheet(), BStr((folder_ / "r.zvx").string())}), 0);
  {
    ui::ScriptDriver person("[Open] expect 1136 \"Zorvane Portable Reports (*.zvx)\"\ncancel\n");
    ui::InputSourceScope scope(person);
    EXPECT_EQ(CallLong("ReadZVX", {Book(), Variant(), Variant()}), 0);
    EXPECT_THAT(person.Failures(), ::testing::IsEmpty());
    EXPECT_EQ(book_->Sheets().size(), 1u);
  }
  ui::ScriptDriver person("[Open] type 1152 \"" + (folder_ / "r.zvx").string() + "\"\nok\n");
  ui::InputSourceScope scope(person);
  EXPECT_EQ(CallLong("ReadZVX", {Book(), Variant(), BStr("")}), 1);
  EXPECT_THAT(person.Failures(), ::testing::IsEmpty());
  EXPECT_EQ(book_->Sheets().size(), 2u);
}

// The connection a document names: a remote cube's text, a local folder joined with its file;
// a document of another connection kind names none.
TEST_F(ReportRequests, FindReportCubeTakesTheDocumentsConnection) {
  const struct {
    std::int32_t kind;
    const char* location;
    const char* cube;
    const char* connection;
  } cases[] = {{2, "server", "Budget", "ZVDSRemote;server;Budget"},
               {1, "/cubes/", "Sales.mdc", "/cubes/Sales.mdc"},
               {0, "/cubes/", "Sales.mdc", nullptr}};
  // Found, not opened: these cubes do not open by themselves.
  settings_.auto_load = false;
  for (const auto& c : cases) {
    CMetaReportNode report;
    report.m_nConnectionType = c.kind;
    report.m_strCubeLocation = c.location;
    report.m_strCubeName = c.cube;
    CWorkbookCube* cube = server_->FindReportCube(&report, Book(), "");
    if (!c.connection) {
      EXPECT_EQ(cube, nullptr);
      continue;
    }
    ASSERT_NE(cube, nullptr) << c.connection;
    EXPECT_EQ(cube->GetTitle(), c.connection);
  }
}

// Pieces of a document arrive in two arrays and are rebuilt once: here a cube-properties
// document that turns the cube's automatic open on. A single string is not an array and is
// ignored.
TEST_F(ReportRequests, AppendedPiecesAreJoinedAndExecutedOnce) {
  CWorkbookCube* cube = server_->FindCube(name_.Text(), Book().Get());
  ASSERT_NE(cube, nullptr);
  cube->SetAutoLoad(true);
  const std::string text = cube->GetCubePropertiesXML();
  cube->SetAutoLoad(false);
  CallLong("SetExcelVersion", {8});
  const std::size_t sixth = text.size() / 6 + 1;
  for (int half = 0; half < 2; ++half) {
    ole::SafeArray pieces(ole::VT_BSTR, {0, 3});
    for (int i = 0; i < 3; ++i) {
      const std::size_t at = static_cast<std::size_t>(half * 3 + i) * sixth;
      pieces.Put(i, BStr(at < text.size() ? text.substr(at, sixth) : std::string()));
    }
    Call("AppendXML", {Variant(std::move(pieces))});
  }
  Call("AppendXML", {BStr("ignored")});
  Call("ExecuteXML", {Book(), Variant()});
  EXPECT_TRUE(cube->GetAutoLoad());
}

}  // namespace
