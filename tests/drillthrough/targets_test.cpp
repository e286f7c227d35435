/*
 * Runs the kinds of target against recorders for the report writer, the desktop client and the
 * server, and compares the calls, requests, messages and log text. Most tests go through the
 * driver: DrillTo sets the index that the chooser answers, and the chosen target finds its file,
 * checks its outside program and hands over the cell's context. Others build a CCubeTarget by hand
 * to reach its checks and link reading. DesktopClientTest sends filters to the client through its
 * wrapper, without the driver.
 */
#include <fstream>
#include <sstream>

#include "drillthrough/cube_target.h"
#include "drillthrough/drill_through.h"
#include "drillthrough/zvwin_application.h"
#include "dt_fixture.h"
#include "win/registry.h"

namespace {

using dt_test::kCost;
using dt_test::kRevenue;
using dt_test::kWorkbook;
using dt_test::WriteFile;

// The cell of the fixture, members 303 and 126, as context text; the measure is not part of it.
constexpr const char* kContext = "[REG].[NO] [TIME].[2024-04]";

// Files that are found are handed on as resolved paths, so expected paths are resolved too. It
// throws if the file does not exist, which is why linked-sales.mdc is compared by its plain path.
std::string Canonical(const std::filesystem::path& path) {
  return std::filesystem::canonical(path).string();
}

class TargetsTest : public dt_test::DrillFixture {
protected:
  // Drills from the cell and chooses the target at `choice` of "3 1 2 6".
  void DrillTo(int choice, std::uint32_t measure = kRevenue, std::uint16_t connection = 0) {
    server_.choice = choice;
    cell_[2] = measure;
    drill_.DrillThrough(connection ? connection : connection_, 1, measure, "Revenue", cell_.data(),
                        &preferences_, &server_, 1, 1, kWorkbook);
  }
  // Read in binary so that the \r\n line ends stay as written. A missing log gives an empty text,
  // so a test that reads one first turns off its deletion.
  std::string LogText(const CDrillTarget& target) {
    std::ifstream file(home_.path() / target.GetLogFileName(), std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
  }
  // Needs an earlier drill that chose a target for revenue, as the pointer is not checked; a drill
  // on cost does not change it.
  const CDrillTarget& Chosen() { return *drill_.FindDefaultTarget(1, kRevenue); }

  CDrillThroughPreferences preferences_;
  CDrillThrough drill_;
};

TEST_F(TargetsTest, AReportWriterReportOpensFilteredToTheCellAndLogsItsThreeLines) {
  InstallReportWriter();
  preferences_.SetDeleteLogFile(0);
  DrillTo(1);
  const std::string report = Canonical(book_ / "revenue-detail.tlr");
  EXPECT_EQ(report_writer_->calls,
            (std::vector<std::string>{"Visible 1", "Activate", "OpenDrillDownReport"}));
  EXPECT_EQ(report_writer_->requests,
            (std::vector<outside::DrillDownRequest>{{report, kContext, "Revenue by invoice"}}));
  EXPECT_TRUE(server_.errors.empty());
  const std::string log = LogText(Chosen());
  EXPECT_EQ(log.rfind("Log file creation - ", 0), 0u);
  EXPECT_NE(log.find("\r\n" + report + "\r\nRevenue by invoice\r\n" + kContext + "\r\n"),
            std::string::npos)
      << log;
}

TEST_F(TargetsTest, TheReportWriterFilterDoublesTheQuotesOfTheContext) {
  InstallReportWriter();
  preferences_.SetDeleteLogFile(0);
  // The quote sits in the cube's own code: N"O reaches the filter and the log as N""O.
  const std::uint16_t quoted = OpenChangedCube("UPDATE category SET code = 'N\"O' WHERE id = 303");
  DrillTo(1, kRevenue, quoted);
  const std::string filter = "[REG].[N\"\"O] [TIME].[2024-04]";
  ASSERT_EQ(report_writer_->requests.size(), 1u);
  EXPECT_EQ(report_writer_->requests[0].filter, filter);
  EXPECT_NE(LogText(Chosen()).find(filter), std::string::npos);
}

TEST_F(TargetsTest, TheReportWriterRunEndsWithItsMessage) {
  struct Case {
    const char* what;
    std::string program;
    std::string report_class;
    bool install;
    std::uint16_t error_code;
    std::string message;
  };
  const std::string missing = (home_.path() / "programs" / "gone.exe").string();
  // The class name needs its mark with some text ahead of it, so "Tavirel.Rep.3" and ".Report.3"
  // fail alike. Error 24616 has a fixed message, while error 5 shows the reported description.
  const Case cases[] = {
      {"not installed", "", "", false, 0,
       "Zorvane For Excel is unable to find the registry entry for Tavirel. Ensure that Tavirel "
       "is on your PC and that you have launched it at least once."},
      {"program missing", missing, "", true, 0,
       "Zorvane For Excel is unable to continue because the Tavirel executable described in the "
       "registry does not exist on this computer."},
      {"class without the mark", "", "Tavirel.Rep.3", true, 0,
       "Zorvane is unable to continue because there is an invalid registry key for Tavirel. "
       "Adjust the entry in the registry."},
      {"class beginning with the mark", "", ".Report.3", true, 0,
       "Zorvane is unable to continue because there is an invalid registry key for Tavirel. "
       "Adjust the entry in the registry."},
      {"its drill-through error", "", "", true, 24616, "Drill Through Error"},
      {"another error", "", "", true, 5,
       "Errors were reported during drill through:\n\nBad filter"},
  };
  for (const Case& c : cases) {
    // Comes first, as it replaces the record; the error set below must go into the record that the
    // new install holds.
    ForgetInstalls();
    server_.errors.clear();
    outside::ReportWriterSetup setup;
    setup.program = c.program;
    if (!c.report_class.empty()) setup.report_class = c.report_class;
    if (c.install) InstallReportWriter(setup);
    report_writer_->error_code = c.error_code;
    report_writer_->error_description = "Bad filter";
    DrillTo(1);
    EXPECT_EQ(server_.errors, std::vector<std::string>{c.message}) << c.what;
    EXPECT_TRUE(report_writer_->requests.empty()) << c.what;
    // The driver keeps the target as the default whatever its run answered.
    EXPECT_EQ(Chosen().GetType(), 1) << c.what;
  }
}

TEST_F(TargetsTest, TheReportWriterIsFoundUnderItsVersionProgIdAndAMissingReportEndsQuietly) {
  outside::ReportWriterSetup setup;
  setup.version_prog_id_only = true;
  InstallReportWriter(setup);
  DrillTo(1);
  EXPECT_EQ(report_writer_->requests.size(), 1u);
  EXPECT_TRUE(server_.errors.empty());

  // The next drill stops at the missing file: the count stays at one and no message appears.
  std::filesystem::remove(book_ / "revenue-detail.tlr");
  DrillTo(1);
  EXPECT_EQ(report_writer_->requests.size(), 1u);
  EXPECT_TRUE(server_.errors.empty());
}

TEST_F(TargetsTest, ADesktopReportIsHandedToTheServerAfterItsChecks) {
  InstallDesktopClient();
  DrillTo(2);
  EXPECT_EQ(server_.calls.back(),
            "OpenReportTarget " + Canonical(book_ / "europe-2024.zvr") + " 77");
  EXPECT_TRUE(server_.errors.empty());
  EXPECT_FALSE(std::filesystem::exists(home_.path() / Chosen().GetLogFileName()));

  // Without the local-server key the program file is not tested.
  ASSERT_EQ(win::RegDeleteKey(win::HKEY_LOCAL_MACHINE,
                              ("SOFTWARE\\Classes\\CLSID\\" +
                               outside::kDesktopClientClsid.ToString() + "\\LocalServer32")
                                  .c_str()),
            0);
  server_.calls.clear();
  DrillTo(2);
  // The two calls are the chooser and the hand-over, so the run got past the check without that
  // key.
  EXPECT_EQ(server_.calls.size(), 2u);
  EXPECT_TRUE(server_.errors.empty());
}

TEST_F(TargetsTest, ADesktopReportWithoutItsClientShowsWhatIsMissing) {
  const std::string not_registered =
      "Zorvane For Excel is unable to find the registry entry for Zorvane For Windows. Ensure "
      "that Zorvane For Windows is on your PC and that you have launched it at least once.";
  DrillTo(2);
  EXPECT_EQ(server_.errors, std::vector<std::string>{not_registered});

  server_.errors.clear();
  InstallDesktopClient({.program = (home_.path() / "programs" / "gone.exe").string()});
  DrillTo(2);
  EXPECT_EQ(server_.errors,
            std::vector<std::string>{
                "Zorvane For Excel is unable to continue because the Zorvane For Windows "
                "executable described in the registry does not exist on this computer."});
  EXPECT_EQ(server_.calls.back().rfind("ChooseTarget", 0), 0u);
}

TEST_F(TargetsTest, ACubeSheetIsReusedForTheSameMeasureOnly) {
  preferences_.SetDeleteLogFile(0);
  // The first drill opens the sheet; the second finds it by cube and measure and applies the
  // context to it.
  DrillTo(0);
  DrillTo(0);
  const std::string cube = Canonical(book_ / "sales-europe.cub");
  EXPECT_EQ(server_.calls,
            (std::vector<std::string>{"ChooseTarget 3 1 2 6", "OpenCubeTarget " + cube,
                                      "ChooseTarget 3 1 2 6",
                                      "ApplyDrillContext " + cube + " " + kContext + " Revenue"}));
  EXPECT_NE(LogText(Chosen()).find("\r\n" + cube + "\r\nEuropean online sales\r\n" + kContext),
            std::string::npos);
  // Cost lists its targets as 3 2 6, so choice 0 is the same cube, yet another measure gets a
  // sheet of its own.
  DrillTo(0, kCost);
  EXPECT_EQ(server_.calls.back(), "OpenCubeTarget " + cube);
  EXPECT_EQ(server_.sheets.size(), 2u);
  EXPECT_EQ(server_.sheets[1]->GetDrillThroughMeasure(), kCost);
  // A linked partition runs although no file of its name exists, named inside the first folder
  // it may come from.
  DrillTo(3);
  EXPECT_EQ(server_.calls.back(), "OpenCubeTarget " + (book_ / "linked-sales.mdc").string());
}

TEST_F(TargetsTest, ARemoteCubeIsCheckedInItsServersListWithoutAFileSearch) {
  const auto folder = home_.path() / "server";
  std::filesystem::create_directories(folder);
  std::filesystem::copy_file(std::string(ZVDS_SAMPLES_DIR) + "/sales.mdc", folder / "sales.mdc");
  std::ofstream(home_.path() / "zvds-servers.ini")
      << "[Sales server]\nFolder=" << folder.string() << "\n";
  struct Case {
    std::string name;
    bool valid;
    bool searched;
  };
  // A name with a server part is settled by that server's list: SALES.MDC matches sales.mdc
  // whatever the case, and other.mdc fails without a question. With that part empty, missing.mdc
  // is searched for and the user is asked.
  const Case cases[] = {
      {"ZVDSRemote;Sales server;SALES.MDC", true, false},
      {"ZVDSRemote;Sales server;other.mdc", false, false},
      {"ZVDSRemote;;sales.mdc", false, true},
  };
  for (const Case& c : cases) {
    server_.calls.clear();
    // The literals are split because a hex escape takes in every hex digit after it: \x1C followed
    // by 1 or by the C of Cube would be read as a longer number. The closing \x1C is needed for
    // the property to count.
    CCubeTarget target(
        "3\x1C"
        "1\x1Cmissing.mdc\x1C\x1C"
        "Cube=" +
            c.name + "\x1C",
        connection_, &server_, &preferences_);
    EXPECT_EQ(target.Validate(1, kWorkbook), c.valid) << c.name;
    EXPECT_EQ(!server_.calls.empty(), c.searched) << c.name;
  }
}

TEST_F(TargetsTest, ARemoteNameIsTheConnectionEvenWhenItNamesNoServer) {
  // Without a server part the target is searched for as its file, yet the cube is known by its
  // name, as the server opens it: the second drill finds the sheet the first one opened.
  const std::string name = "ZVDSRemote;;sales-europe.cub";
  CCubeTarget target(
      "3\x1C"
      "1\x1Csales-europe.cub\x1C\x1C"
      "Cube=" +
          name + "\x1C",
      connection_, &server_, &preferences_);
  target.Execute(cell_.data(), kWorkbook, 1);
  target.Execute(cell_.data(), kWorkbook, 1);
  // The label after the context is empty, hence the closing space: the driver, which passes the
  // label on, is not used here.
  EXPECT_EQ(server_.calls,
            (std::vector<std::string>{"OpenCubeTarget " + name,
                                      "ApplyDrillContext " + name + " " + kContext + " "}));
}

TEST_F(TargetsTest, TheLinkIsReadWholeWhenLongerThanItsBuffers) {
  const std::uint16_t long_link = OpenChangedCube(
      "UPDATE drill_target SET open_text = printf('%.4090c', 'o'), info = printf('%.300c', 'i') "
      "WHERE position = 1");
  CCubeTarget target(
      "3\x1C"
      "1\x1Csales-europe.cub",
      long_link, &server_, nullptr);
  ASSERT_EQ(target.SetLinkInfo(cell_.data()), 0);
  // The open text of 4090 characters comes back as the first extra and the info of 300 as the
  // second, neither of them cut off.
  EXPECT_EQ(target.GetLinkInfo()->GetFirstExtra(), std::string(4090, 'o'));
  EXPECT_EQ(target.GetLinkInfo()->GetSecondExtra(), std::string(300, 'i'));
  EXPECT_EQ(target.GetLinkInfo()->GetDrillContext(), kContext);
}

class DesktopClientTest : public dt_test::DrillFixture {
protected:
  // The base SetUp makes the program file that the install names, and the client must be
  // registered before CreateDispatch can reach it.
  void SetUp() override {
    DrillFixture::SetUp();
    InstallDesktopClient();
    // A report is known by its name and dimensions; flat.zvr has none, and a name that is not
    // listed does not open.
    desktop_client_->reports["a.zvr"] = {"Regions", "Time", "MEASURES"};
    desktop_client_->reports["flat.zvr"] = {};
    ASSERT_TRUE(application_.CreateDispatch());
  }
  CZVWinApplication application_;
};

TEST_F(DesktopClientTest, OpenAndFilterReportChangesTheNamedDimensionsOnly) {
  desktop_client_->refused_categories = {"Atlantis"};
  // Each line is a dimension and its categories, split by tabs. Regions goes to the top before
  // each category, and the refused Atlantis does not end the run. Blank lines are skipped, Planets
  // is looked up but is not in the report, "2000." loses its dot, "lost" after a leading tab is
  // read as a dimension, and a bare Time changes nothing. The measure comes last, as a category of
  // MEASURES.
  EXPECT_TRUE(application_.OpenAndFilterReport(
      "a.zvr", "Regions\tEurope\tAtlantis\n\n\t\t\nPlanets\tMars\nTime\t2000.\n\tlost\nTime",
      "Revenue"));
  EXPECT_EQ(desktop_client_->calls,
            (std::vector<std::string>{
                "Open a.zvr", "DimensionLine", "Item Regions", "ChangeToTop Regions",
                "Change Regions Europe", "ChangeToTop Regions", "Change Regions Atlantis",
                "Item Planets", "Item Time", "ChangeToTop Time", "Change Time 2000", "Item lost",
                "Item Time", "Item MEASURES", "ChangeToTop MEASURES", "Change MEASURES Revenue",
                "Visible 1", "Activate"}));
}

TEST_F(DesktopClientTest, OpenAndFilterReportAnswersWhetherAReportOpened) {
  // An empty name fails before the client is called, so the recorded calls begin with the unknown
  // report.
  EXPECT_FALSE(application_.OpenAndFilterReport("", "", ""));
  EXPECT_FALSE(application_.OpenAndFilterReport("unknown.zvr", "Time\t2024", "Revenue"));
  // True means that the report opened, even if the filter found no dimension to change.
  EXPECT_TRUE(application_.OpenAndFilterReport("flat.zvr", "Time\t2024", ""));
  EXPECT_EQ(desktop_client_->calls,
            (std::vector<std::string>{"Open unknown.zvr", "Open flat.zvr", "DimensionLine",
                                      "Visible 1", "Activate"}));
  // A copy can use the client as well; an object without a dispatch fails until one is assigned to
  // it.
  CZVWinApplication copy(application_);
  CZVWinApplication none;
  EXPECT_FALSE(none.OpenAndFilterReport("a.zvr", "", ""));
  none = copy;
  EXPECT_TRUE(none.OpenAndFilterReport("a.zvr", "", ""));
}

}  // namespace
