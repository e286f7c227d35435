// Opening through the data server's open dialog (cubes and portable reports, converted by the
// report converter) and saving a report or its sub-cube under a name the save dialog asks for.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "nodes/cube/bes_stream.h"
#include "outside/report_converter_testing.h"
#include "server/xlserver/report_fixture.h"
#include "support/shown_windows.h"
#include "ui/script_driver.h"
#include "win/home_testing.h"
#include "win/last_error.h"
#include "win/modal.h"
#include "win/profile.h"
#include "zvds/param_block.h"
#include "zvds/zvds.h"
#include "zvrmdlg/zvrmdlg_testing.h"

namespace {

using namespace xlserver_test;
using ole::BStr;
using ole::Variant;

std::span<const std::uint8_t> Block(const std::uint8_t* bytes) {
  const std::size_t length = (std::size_t{bytes[0]} << 24) | (std::size_t{bytes[1]} << 16) |
                             (std::size_t{bytes[2]} << 8) | bytes[3];
  return {bytes, length};
}

// The request as the dialog library reads it: the groups, then the data server's file types.
std::vector<std::uint8_t> ExpectedRequest(bool server_group, bool reports, bool file_types) {
  BESStream request(9, 1);
  const auto cube_group = [&](const std::string& title) {
    request.WriteUserMark(2);
    request.WriteString(std::filesystem::current_path().string());
    request.WriteString("");
    request.WriteString(title);
  };
  if (server_group) {
    cube_group("Zorvane Enterprise Server");
  } else {
    if (reports) {
      request.WriteUserMark(0);
      request.WriteUserMark(3);
      request.WriteString("Choose a Report");
      request.WriteString("Zorvane Portable Reports (*.zvx)|*.zvx");
      request.WriteFlag(1);
      request.WriteUserMark(1);
    }
    cube_group("Zorvane Cubes (*.mdc)");
  }
  if (file_types) {
    const std::uint8_t* types = nullptr;
    EXPECT_EQ(zvdsGetFileTypes(0, &types), ZVDS_OK);
    request.Append(Block(types));
  }
  request.Close();
  return {request.GetData(), request.GetData() + request.GetLength()};
}

class OpenDialogRequests : public ServerFixture {};

TEST_F(OpenDialogRequests, TheRequestOffersTheGroupsOfTheInstall) {
  const struct {
    std::uint32_t install_type;
    bool reports;
    bool file_types;
  } cases[] = {{1, true, true}, {1, false, true}, {1, true, false}, {2, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.install_type << " " << c.reports << " " << c.file_types);
    zvds::testing::SetInstallType(c.install_type);
    server_ = ole::MakeRef<XLServer>();
    if (!c.file_types) zvds::testing::FailNextCall(ZVDS_E_NOT_FOUND, "no file types");
    EXPECT_EQ(server_->BuildOpenDialogRequest(c.reports),
              ExpectedRequest(c.install_type == 2, c.reports, c.file_types));
  }
}

// The location and flags of a good answer are taken; an answer that does not read chooses
// nothing and answers 3; a cancelled dialog's status is passed on. Every answer is given back.
TEST_F(OpenDialogRequests, AnswersAreReadByTheirRules) {
  const struct {
    bool first, second, expected_second;
  } flags[] = {{false, true, true}, {true, true, false}, {false, false, false}};
  for (const auto& f : flags) {
    zvrmdlg::testing::SetOpenDialogChoice("/cubes/sales.mdc", f.first, f.second);
    win::QueueModalAnswer(win::IDOK);
    std::string location;
    bool second = !f.expected_second;
    EXPECT_EQ(server_->ShowOpenDialog(location, true, second), 0);
    EXPECT_EQ(location, "/cubes/sales.mdc");
    EXPECT_EQ(second, f.expected_second);
    EXPECT_EQ(zvrmdlg::testing::LastOpenDialogRequest(), ExpectedRequest(false, true, true));
  }

  zvds::ParamBlockWriter other_type(12, 1);
  other_type.UserMark(0);
  zvds::ParamBlockWriter other_mark(11, 1);
  other_mark.UserMark(1);
  other_mark.String("/cubes/other.mdc");
  zvds::ParamBlockWriter cut_short(11, 1);
  cut_short.UserMark(0);
  cut_short.String("/cubes/other.mdc");
  for (std::vector<std::uint8_t> bad :
       {other_type.Close(), other_mark.Close(), cut_short.Close()}) {
    zvrmdlg::testing::SetOpenDialogRawAnswer(bad);
    win::QueueModalAnswer(win::IDOK);
    std::string location = "kept";
    bool second = true;
    EXPECT_EQ(server_->ShowOpenDialog(location, true, second), 3);
    EXPECT_EQ(location, "kept");
    EXPECT_TRUE(second);
  }
  win::QueueModalAnswer(win::IDCANCEL);
  std::string location;
  bool second = false;
  EXPECT_EQ(server_->ShowOpenDialog(location, true, second), ZVDS_E_CANCELLED);
  EXPECT_EQ(zvrmdlg::testing::LiveDialogAnswers(), 0u);
}

class PortableReports : public ReportFixture {
protected:
  PortableReports() {
    home_ = std::filesystem::path(std::getenv("ZVXL_HOME"));
    report_ = (home_ / "r.zvx").string();
    EXPECT_EQ(CallLong("AttachSheet", {name_, Sheet(), Variant::Bool(true)}), 0);
    EXPECT_EQ(CallLong("WriteZVX", {Sheet(), BStr(report_)}), 0);
  }
  ~PortableReports() override { outside::testing::SetConvertStatus(0); }

  // Open without a location, the person choosing `choice` in the open dialog.
  std::int32_t OpenChosen(const std::string& choice) {
    zvrmdlg::testing::SetOpenDialogChoice(choice, false, false);
    win::QueueModalAnswer(win::IDOK);
    BStr location("");
    return CallLong("Open", {Variant::ByRef(&location), Book(), 1});
  }
  // Files the conversions left in the home folder.
  std::vector<std::string> LeftOver() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(home_))
      if (entry.path().filename().string().starts_with("ZVX")) names.push_back(entry.path());
    return names;
  }

  std::filesystem::path home_;
  std::string report_;
};

// A report chosen in the open dialog is rebuilt on a new worksheet, converted or, when the
// converter leaves nothing, as the file stands; a failed authorisation builds nothing. The
// converter's target never outlives the request.
TEST_F(PortableReports, AChosenReportIsConvertedAndRebuilt) {
  const struct {
    std::int32_t converter_status;
    std::size_t sheets_added;
  } cases[] = {{0, 1}, {4, 1}, {5, 1}, {7, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.converter_status);
    outside::testing::SetConvertStatus(c.converter_status);
    const std::size_t before = book_->Sheets().size();
    EXPECT_EQ(OpenChosen(report_), 0);
    EXPECT_EQ(book_->Sheets().size(), before + c.sheets_added);
    const outside::CReportConverter used = outside::testing::LastConversion();
    EXPECT_EQ(used.m_strSourceFile, report_);
    EXPECT_EQ(used.m_strCubeLocation, name_.Text());
    EXPECT_EQ(used.m_nMode, 1);
    EXPECT_EQ(used.m_nConnection, cube_->GetConnection());
    EXPECT_THAT(LeftOver(), ::testing::IsEmpty());
  }
  EXPECT_NE(cube_->GetSheetAtIndex(3), nullptr) << "the first report and three rebuilt";
  EXPECT_EQ(cube_->GetSheetAtIndex(4), nullptr);
}

// The extension is compared exactly: a report named in capitals is taken for a cube.
TEST_F(PortableReports, OnlyALowerCaseExtensionIsAReport) {
  const std::string capitals = (home_ / "R.ZVX").string();
  std::filesystem::copy_file(report_, capitals);
  EXPECT_EQ(OpenChosen(capitals), 0);
  EXPECT_EQ(book_->Sheets().size(), 1u);
  EXPECT_NE(outside::testing::LastConversion().m_strSourceFile, capitals);
}

// The desktop product's report of the sample cube comes back as this server's report.
TEST_F(PortableReports, TheDesktopSampleReportIsConverted) {
  EXPECT_EQ(OpenChosen(SamplePath("sales-desktop.zvx")), 0);
  ASSERT_EQ(book_->Sheets().size(), 2u);
  EXPECT_NE(cube_->FindSheet(book_->Sheets()[1].Get()), nullptr);
  EXPECT_EQ(outside::testing::LastConversion().m_strSourceFile, SamplePath("sales-desktop.zvx"));
}

TEST_F(PortableReports, AChosenCubeOpensAndNamesItself) {
  zvrmdlg::testing::SetOpenDialogChoice(SamplePath("wide.mdc"), false, false);
  win::QueueModalAnswer(win::IDOK);
  BStr location("");
  EXPECT_NE(CallLong("Open", {Variant::ByRef(&location), Book(), 1}), 0);
  EXPECT_EQ(location.Text(), SamplePath("wide.mdc"));
  EXPECT_TRUE(server_->IsCubeOpen(SamplePath("wide.mdc")));
}

class SaveAsRequests : public PortableReports {
protected:
  // SaveAs with the person's answers to the save dialog; the failures of the script are checked.
  std::int32_t SaveAs(const std::string& script) {
    ui::ScriptDriver person(script);
    ui::InputSourceScope scope(person);
    const std::int32_t status = CallLong("SaveAs", {Sheet(), Book()});
    EXPECT_THAT(person.Failures(), ::testing::IsEmpty());
    return status;
  }
};

// The sub-cube's pair is offered for a local cube file and a cube whose server type saves ".cub"
// files; a cube whose extraction is not permitted is offered as a report only.
TEST_F(SaveAsRequests, TheFiltersFollowTheCube) {
  const std::filesystem::path folder = home_ / "cubes";
  std::filesystem::create_directories(folder);
  std::filesystem::copy_file(SamplePath("sales.mdc"), folder / "sales.mdc");
  ASSERT_TRUE(
      win::WritePrivateProfileString("Cubes-1", "Folder", folder.c_str(), "zvds-servers.ini"));
  const std::string services = (home_ / "services.mdc").string();
  std::filesystem::copy_file(SamplePath("sales.mdc"), services);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(services.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, "UPDATE cube SET server_type = 'ZVDSCub'", nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  const struct {
    std::string cube;
    const char* allow_save_as;
    std::string second_pair;  // empty: none
  } cases[] = {
      {SamplePath("sales.mdc"), "1", "Zorvane Cube (*.mdc)"},
      {services, "1", "Pivot Table Services Cube (*.cub) "},
      {"ZVDSRemote;Cubes-1;sales.mdc", "0", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cube + " " + c.allow_save_as);
    ASSERT_TRUE(win::WritePrivateProfileString("Cubes-1", "AllowSaveAs", c.allow_save_as,
                                               "zvds-servers.ini"));
    const ole::Ref<excel::Workbook> book = app_->AddWorkbook();
    const ole::DispatchPtr sheet(book->Sheets().front());
    BStr name(c.cube);
    CallLong("InitCube", {name, ole::DispatchPtr(book)});
    ASSERT_NE(CallLong("Open", {Variant::ByRef(&name), ole::DispatchPtr(book), 1}), 0);
    ASSERT_EQ(CallLong("AttachSheet", {name, sheet, Variant::Bool(true)}), 0);
    const std::string offered = c.second_pair.empty() ? "Zorvane Cube (*.mdc)" : c.second_pair;
    ui::ScriptDriver person(
        "[Save As] expect 1136 \"Zorvane Portable Report (*.zvx)\"\n"
        "select 1136 \"" +
        offered + "\"\ncancel\n");
    ui::InputSourceScope scope(person);
    EXPECT_EQ(CallLong("SaveAs", {sheet, ole::DispatchPtr(book)}), 0);
    EXPECT_EQ(person.Failures().empty(), !c.second_pair.empty())
        << testing::PrintToString(person.Failures());
  }
}

// A report goes to its file; a sub-cube to the name without "!", never over an open cube's file,
// however its path is spelt.
TEST_F(SaveAsRequests, ReportsAndSubCubesGoWhereTheyMay) {
  const std::string report = (home_ / "saved.zvx").string();
  EXPECT_EQ(SaveAs("[Save As] type 1152 \"" + report + "\"\nok\n"), 0);
  EXPECT_EQ(std::filesystem::file_size(report), std::filesystem::file_size(report_));

  EXPECT_EQ(SaveAs("[Save As] type 1152 \"" + (home_ / "sub!.mdc").string() + "\"\nok\n"), 0);
  EXPECT_TRUE(std::filesystem::is_regular_file(home_ / "sub.mdc"));
  EXPECT_FALSE(std::filesystem::exists(home_ / "sub!.mdc"));

  const std::filesystem::path cube = SamplePath("sales.mdc");
  for (const std::string& over : {cube.string(), (cube.parent_path() / "sales!.mdc").string(),
                                  (cube.parent_path() / "." / "sales.mdc").string()}) {
    SCOPED_TRACE(over);
    win::ClearAskedModals();
    EXPECT_EQ(SaveAs("[Save As] type 1152 \"" + over + "\"\nok\n" +
                     (std::filesystem::exists(over) ? "[Save As] yes\n" : "")),
              3);
    ASSERT_FALSE(AskedTexts().empty());
    EXPECT_THAT(AskedTexts().back(), ::testing::StartsWith("Unable to save file "));
    EXPECT_THAT(AskedTexts().back(), ::testing::EndsWith(".mdc. Reason: File Open"));
  }
}

// A name of no known type writes nothing and says so; the answer stays 0.
TEST_F(SaveAsRequests, ANameOfNoKnownTypeIsRefusedWithAMessage) {
  const std::filesystem::path text = home_ / "r3.txt";
  win::ClearAskedModals();
  EXPECT_EQ(SaveAs("[Save As] type 1152 \"" + text.string() + "\"\nok\n"), 0);
  EXPECT_FALSE(std::filesystem::exists(text));
  EXPECT_THAT(AskedTexts(), ::testing::ElementsAre("Unable to save file " + text.string() +
                                                   ". Reason: The file type is not known (use "
                                                   ".zvx, .mdc or .cub)"));
}

// A sub-cube that is not saved is told and answers the data server's status: one whose file
// cannot be written (a folder has its name, the disk is full) says why in its box and leaves the
// cause as the last error, as a report file does; one the cube permits no extraction of leaves
// none.
TEST_F(SaveAsRequests, ASubCubeNotSavedAnswersTheDataServersStatus) {
  const std::filesystem::path taken = home_ / "taken.mdc";
  std::filesystem::create_directory(taken);
  const struct {
    std::filesystem::path file;
    int faults;
    std::uint32_t cause;
    std::int32_t status;
    std::string box;
  } cases[] = {
      {taken, 0, win::ERROR_BAD_FILE_TYPE, ZVDS_E_WRITE_FAILED,
       "Cannot write " + taken.string() + ": it is a folder, not a file.\n" + taken.string()},
      {home_ / "full.mdc", 1, win::ERROR_DISK_FULL, ZVDS_E_WRITE_FAILED,
       "Cannot write " + (home_ / "full.mdc").string() + ": the disk is full.\n" +
           (home_ / "full.mdc").string()},
      {home_ / "full.zvx", 1, win::ERROR_DISK_FULL, 1, "Unable to save file "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    win::ClearAskedModals();
    win::testing::FailAtomicWrites(c.faults, c.cause);
    EXPECT_EQ(SaveAs("[Save As] type 1152 \"" + c.file.string() + "\"\nok\n" +
                     (std::filesystem::exists(c.file) ? "[Save As] yes\n" : "")),
              c.status);
    EXPECT_EQ(win::GetLastError(), c.cause);
    ASSERT_FALSE(AskedTexts().empty());
    EXPECT_THAT(AskedTexts().back(), ::testing::StartsWith(c.box));
  }
  EXPECT_TRUE(std::filesystem::is_directory(taken));
  EXPECT_FALSE(std::filesystem::exists(home_ / "full.mdc"));

  win::ClearAskedModals();
  cube_->SetExtractionPermission(false);
  const std::filesystem::path denied = home_ / "denied.mdc";
  EXPECT_EQ(SaveAs("[Save As] type 1152 \"" + denied.string() + "\"\nok\n"),
            ZVDS_E_ACCESS_DENIED);
  EXPECT_THAT(AskedTexts(), ::testing::ElementsAre(::testing::StartsWith(
                                "Extraction of a subcube from ")));
  EXPECT_EQ(win::GetLastError(), win::ERROR_SUCCESS);
  EXPECT_FALSE(std::filesystem::exists(denied));
}

// A file name that is no text is the empty name: nothing is written.
TEST_F(SaveAsRequests, WriteZVXWithANumberWritesNothing) {
  EXPECT_EQ(CallLong("WriteZVX", {Sheet(), Variant(std::int32_t{5})}), 1);
}

}  // namespace
