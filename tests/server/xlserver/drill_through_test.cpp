// Drill-through from a report cell through the server, as the add-in asks for it: the engine
// lists the cell's targets, the chooser is answered, and the server opens the target, puts the
// drilled cell's context on it and finds it again for a later drill.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>

#include "drillthrough/drill_target.h"
#include "nodes/cube/zvds_category.h"
#include "ole/class_registry.h"
#include "outside/desktop_client.h"
#include "report_fixture.h"
#include "server/excel/server_sheet.h"
#include "support/shown_windows.h"
#include "ui/script_driver.h"
#include "xmltr/xml/xml_element.h"

namespace xlserver_test {
namespace {

using ole::BStr;
using ole::Variant;
using ::testing::IsEmpty;

constexpr std::uint32_t kCamping = 201, kNorway = 303, kRevenue = 501;
constexpr const char* kChooseSubCube = "select 1000 \"Zorvane Cubes/sales-europe.cub\"\nok\n";

// Runs a body on the first modal window, then leaves it to the sources below.
class Before : public ui::InputSource {
public:
  explicit Before(std::function<void()> body) : body_(std::move(body)) {}
  bool Step(const ui::ModalRun&) override {
    if (!done_) {
      done_ = true;
      body_();
    }
    return false;
  }

private:
  std::function<void()> body_;
  bool done_ = false;
};

class ReportTarget : public CDrillTarget {
public:
  explicit ReportTarget(std::string identifier) { identifier_ = std::move(identifier); }
  void Execute(const std::uint32_t*, std::intptr_t, int) override {}
  int Validate(int, std::intptr_t) override { return 1; }
};

class DrillThrough : public ReportFixture {
protected:
  DrillThrough() {
    // The targets' files are found in the samples' folder.
    settings_.use_new_report_loc = true;
    settings_.new_report_loc = std::filesystem::path(SamplePath("sales.mdc")).parent_path();
    EXPECT_EQ(CallLong("AttachSheet", {name_, Sheet(), Variant::Bool(true)}), 0);
  }

  // The report; a new worksheet goes before it.
  excel::Worksheet& Worksheet() { return *report_; }
  excel::Worksheet& Added() {
    for (const auto& sheet : book_->Sheets())
      if (sheet.Get() != report_.Get()) return *sheet;
    throw std::runtime_error("no worksheet was added");
  }
  void SelectCell(std::int32_t row, std::int32_t column) {
    app_->Activate(Worksheet());
    Worksheet().Select({excel::Rect{{row, column}, {row, column}}}, {row, column});
  }
  // Drills from the active cell with the chooser run by the script.
  std::int32_t Drill(const std::string& request, const std::string& script) {
    ui::ScriptDriver driver(script);
    ui::InputSourceScope scope(driver);
    const std::int32_t answer = CallLong(request, {Report(), BStr(""), BStr("")});
    EXPECT_THAT(driver.Failures(), IsEmpty());
    return answer;
  }
  CServerSheet* ServerSheet(excel::Worksheet& worksheet) {
    for (std::int32_t i = 0; i < server_->GetNumConnections(); ++i) {
      for (std::int32_t j = 0;; ++j) {
        const ole::DispatchPtr shown = server_->GetSheetDisp(i, j);
        if (!shown) break;
        if (shown.Get() == &worksheet)
          return dynamic_cast<CServerSheet*>(
              server_->FindCubeBySheet(shown.Get(), nullptr)->FindSheet(shown.Get()));
      }
    }
    return nullptr;
  }
  ole::DispatchPtr Report() const { return ole::DispatchPtr(report_); }

  ole::Ref<excel::Worksheet> report_ = book_->Sheets().front();
  static std::vector<std::uint32_t> ContextIds(CServerSheet* sheet) {
    std::vector<std::uint32_t> ids;
    for (ZVDSCategory* category : sheet->GetPointerToQueryContext()->GetCategories())
      ids.push_back(category ? category->GetCategoryID() : 0);
    return ids;
  }
};

TEST_F(DrillThrough, TheChosenSubCubeOpensFilteredAndADefaultDrillReusesIt) {
  SelectCell(3, 3);  // 2023, Camping
  EXPECT_EQ(Drill("DrillThrough", kChooseSubCube), 0);
  ASSERT_EQ(book_->Sheets().size(), 2u);
  excel::Worksheet& opened = Added();
  CServerSheet* sheet = ServerSheet(opened);
  ASSERT_NE(sheet, nullptr);
  EXPECT_TRUE(sheet->OpenedByDrillThrough());
  EXPECT_EQ(sheet->GetDrillThroughMeasure(), kRevenue);
  EXPECT_THAT(ContextIds(sheet), ::testing::Contains(kCamping));
  EXPECT_EQ(book_->ActiveSheet(), &opened);

  // Another cell of the measure goes to the target chosen before, on the same worksheet.
  SelectCell(3, 4);
  EXPECT_EQ(Drill("DrillThroughToDefault", ""), 0);
  EXPECT_EQ(book_->Sheets().size(), 2u);
  EXPECT_THAT(ContextIds(ServerSheet(opened)), ::testing::Contains(202u));  // Hiking
}

// Outside the crosstab the user is told why nothing was drilled, and the add-in gets 3.
TEST_F(DrillThrough, NothingIsDrilledOutsideTheCrosstabBeforeTheVersionOrOnACancelledConnect) {
  SelectCell(20, 20);
  EXPECT_EQ(Drill("DrillThrough", ""), 3);
  EXPECT_THAT(AskedTexts(), ::testing::ElementsAre(::testing::StartsWith(
                                "Cannot drill through. The cell is no data cell")));
  EXPECT_EQ(book_->Sheets().size(), 1u);
  win::ClearAskedModals();

  ExpectRaises(
      [&] {
        CallLong("DrillThrough", {ole::DispatchPtr(), BStr(""), BStr("")});
      },
      3, "Invalid sheet ID (pointer).");

  // A report worksheet of a workbook whose cube was not connected yet.
  CallLong("InitCube", {name_, OtherBook()});
  const ole::DispatchPtr closed(other_book_->Sheets().front());
  ASSERT_GE(CallLong("AttachSheet", {name_, closed, Variant::Bool(false)}), 0);
  win::QueueModalAnswer(win::IDCANCEL);
  EXPECT_EQ(CallLong("DrillThroughToDefault", {closed, BStr(""), BStr("")}), 0);
  EXPECT_EQ(AskedTexts().size(), 1u);  // the connection question only
  EXPECT_FALSE(server_->FindCube(name_.Text(), OtherBook().Get())->IsOpen());
  EXPECT_EQ(other_book_->Sheets().size(), 1u);
}

TEST_F(DrillThrough, ARequestBeforeTheVersionTouchesNothing) {
  ole::Ref<XLServer> fresh = ole::MakeRef<XLServer>();
  ole::DispatchDriver driver{ole::DispatchPtr(fresh)};
  ole::DISPID dispid = ole::DISPID_UNKNOWN;
  ASSERT_EQ(fresh->GetIDsOfNames("DrillThrough", dispid), ole::S_OK);
  EXPECT_EQ(driver
                .InvokeHelperV(dispid, ole::DISPATCH_METHOD, ole::VT_VARIANT,
                               {Sheet(), BStr(""), BStr("")})
                .AsI4(),
            0);
  EXPECT_THAT(AskedTexts(), IsEmpty());
}

TEST_F(DrillThrough, APurgeDuringTheChooserLeavesNothingDangling) {
  SelectCell(3, 3);
  ui::ScriptDriver driver(kChooseSubCube);
  ui::InputSourceScope scope(driver);
  Before purge([&] {
    book_->Close();
    CallLong("PurgeConnections", {});
  });
  ui::InputSourceScope first(purge);
  EXPECT_EQ(CallLong("DrillThrough", {Report(), BStr(""), BStr("")}), 0);
  EXPECT_EQ(server_->GetNumConnections(), 0);
}

TEST_F(DrillThrough, AFormulaContextIsDrilledWithoutTheActiveCell) {
  SelectCell(20, 20);
  const std::string context =
      ServerSheet(Worksheet())->GetPointerToQueryContext()->GetEncodedQueryContext();
  zvtest::ShownWindows shown;
  EXPECT_EQ(CallLong("DrillThrough", {Report(), BStr(context), BStr("")}), 0);
  // The chooser was shown for the formula's cell (and cancelled by nobody there).
  EXPECT_EQ(shown.names, std::vector<std::string>{"DDrillThrough"});
}

TEST_F(DrillThrough, ADrillContextReplacesItsDimensionsAndStillActivatesTheWorksheet) {
  CServerSheet* sheet = ServerSheet(Worksheet());
  ASSERT_NE(sheet, nullptr);
  book_->AddSheet();
  app_->Activate(*book_->Sheets().back());
  EXPECT_EQ(server_->ApplyDrillContext(sheet, "", ""), 3);
  EXPECT_EQ(book_->ActiveSheet(), &Worksheet());

  // Twelve items: the last two are past the first decoding's room.
  std::string context;
  for (int i = 0; i < 11; ++i) context += "[PROD].[CAMP] ";
  context += "[REG].[NO]";
  EXPECT_EQ(server_->ApplyDrillContext(sheet, context, ""), 0);
  EXPECT_THAT(ContextIds(sheet), ::testing::IsSupersetOf({kCamping, kNorway}));
  EXPECT_EQ(server_->ApplyDrillContext(sheet, "[NOPE].[X]", ""), 0);
  ExpectRaises([&] { server_->ApplyDrillContext(nullptr, context, ""); }, 3, "Invalid pointer.");
}

TEST_F(DrillThrough, ADrilledSheetIsFoundByCubeAndMeasure) {
  CServerSheet* sheet = ServerSheet(Worksheet());
  sheet->SetOpenedByDrillThrough(true);
  sheet->SetDrillThroughMeasure(kRevenue);
  XLServer::DrillSource source{Book(), Sheet()};
  const auto handed = reinterpret_cast<std::intptr_t>(&source);
  EXPECT_EQ(server_->FindDrillThroughSheet(name_.Text(), kRevenue, handed), sheet);
  EXPECT_EQ(server_->FindDrillThroughSheet(name_.Text(), 502, handed), nullptr);
  EXPECT_EQ(server_->FindDrillThroughSheet("other.mdc", kRevenue, handed), nullptr);
  ExpectRaises([&] { server_->FindDrillThroughSheet(name_.Text(), kRevenue, 0); }, 3,
               "Invalid pointer.");
}

TEST_F(DrillThrough, OnlyALowerCaseZvxIsAPortableReport) {
  XLServer::DrillSource source{Book(), Report()};
  const auto handed = reinterpret_cast<std::intptr_t>(&source);
  // Without the desktop client installed, a desktop report opens nothing.
  ReportTarget desktop("/nowhere/EUROPE.ZVX");
  EXPECT_EQ(server_->OpenReportTarget(&desktop, handed), 0);
  EXPECT_EQ(book_->Sheets().size(), 1u);
  // Read as a portable report, which is missing: said so, and no worksheet is left.
  ReportTarget portable("/nowhere/europe.zvx");
  server_->OpenReportTarget(&portable, handed);
  EXPECT_EQ(AskedTexts(), std::vector<std::string>{
                              "Unable to read the report file /nowhere/europe.zvx. Reason: The "
                              "file could not be opened: there is no such file."});
  EXPECT_EQ(book_->Sheets().size(), 1u);
  ExpectRaises([&] { server_->OpenReportTarget(nullptr, handed); }, 3, "Invalid pointer.");
}

// A portable report larger than a report may be, or one naming a cube that does not open, is
// said to be so and leaves no worksheet behind: the drilled worksheet stays in front.
TEST_F(DrillThrough, APortableReportThatIsNotReadLeavesNoWorksheet) {
  XLServer::DrillSource source{Book(), Report()};
  const auto handed = reinterpret_cast<std::intptr_t>(&source);
  const std::filesystem::path folder(std::getenv("ZVXL_HOME"));
  const std::filesystem::path good = folder / "good.zvx";
  ASSERT_EQ(CallLong("WriteZVX", {Report(), BStr(good.string())}), 0);
  std::ifstream written(good);
  const std::string text((std::istreambuf_iterator<char>(written)),
                         std::istreambuf_iterator<char>());
  std::ofstream(folder / "broken.mdc") << "not a cube";
  std::ofstream(folder / "broken-cube.zvx")
      << std::regex_replace(text, std::regex("Path=\"[^\"]*\" Cube=\"[^\"]*\""),
                            "Path=\"" + folder.string() + "/\" Cube=\"broken.mdc\"");
  std::ofstream(folder / "large.zvx") << text;
  std::filesystem::resize_file(folder / "large.zvx", kMaxXMLTextLength + 1);
  const struct {
    const char* file;
    const char* reason;
  } cases[] = {
      {"large.zvx", "The file is larger than a report may be."},
      {"broken-cube.zvx", "The cube the report names could not be opened."},
  };
  for (const auto& c : cases) {
    win::ClearAskedModals();
    ReportTarget target((folder / c.file).string());
    EXPECT_EQ(server_->OpenReportTarget(&target, handed), 0);
    ASSERT_FALSE(AskedTexts().empty()) << c.file;
    EXPECT_EQ(AskedTexts().back(), "Unable to read the report file " +
                                       (folder / c.file).string() + ". Reason: " + c.reason);
    EXPECT_EQ(book_->Sheets().size(), 1u) << c.file;
    EXPECT_EQ(app_->ActiveSheetObject(), report_.Get()) << c.file;
  }
}

// The desktop client opens its report filtered to the active cell, its dimensions by their
// roots' titles; a report it cannot open is said to be so.
TEST_F(DrillThrough, ADesktopReportIsFilteredToTheActiveCell) {
  auto client = std::make_shared<outside::DesktopClientRecord>();
  client->reports["/reports/europe.zvr"] = {"Time", "All products", "World", "All channels",
                                            "MEASURES"};
  std::uint32_t cookie = 0;
  ASSERT_EQ(outside::InstallDesktopClient({.program = SamplePath("sales.mdc")}, client, cookie), 0);
  XLServer::DrillSource source{Book(), Report()};
  const auto handed = reinterpret_cast<std::intptr_t>(&source);
  SelectCell(3, 3);  // 2023, Camping
  ReportTarget report("/reports/europe.zvr");
  EXPECT_EQ(server_->OpenReportTarget(&report, handed), 0);
  EXPECT_THAT(client->calls,
              ::testing::IsSupersetOf({"Open /reports/europe.zvr", "Change Time 2023",
                                       "Change All products Camping", "Change World World",
                                       "Change MEASURES REV", "Visible 1", "Activate"}));
  EXPECT_THAT(AskedTexts(), IsEmpty());

  ReportTarget gone("/reports/gone.zvr");
  EXPECT_EQ(server_->OpenReportTarget(&gone, handed), 0);
  EXPECT_EQ(AskedTexts(), std::vector<std::string>{"The report could not be opened."});
  EXPECT_EQ(book_->Sheets().size(), 1u);
  ole::CoRevokeClassObject(cookie);
}

TEST(LocateFile, TheFilterFollowsTheExtensionFromTheLastDotOfTheName) {
  const std::pair<const char*, const char*> cases[] = {
      {"report.zvx", "*.zvx,*.zvr|*.zvx;*.zvr||"},
      {"europe.zvr", "*.zvx,*.zvr|*.zvx;*.zvr||"},
      {"REPORT.ZVX", "*.ZVX|*.ZVX||"},
      {"sales.2024.zvx", "*.zvx,*.zvr|*.zvx;*.zvr||"},
      {"sales.cub", "*.cub|*.cub||"},
      {"revenuedetail", "*.*|*.*||"},
      {"revenuedetail.", "*.*|*.*||"},
      {"q1.2024/revenuedetail", "*.*|*.*||"},
      {"q1.2024\\revenuedetail", "*.*|*.*||"},
      {"q1.2024\\europe.zvr", "*.zvx,*.zvr|*.zvx;*.zvr||"},
  };
  for (const auto& [file, filter] : cases)
    EXPECT_EQ(XLServer::LocateFileFilter(file), filter) << file;
}

TEST_F(DrillThrough, ShowErrorShowsNothingForAnEmptyText) {
  server_->ShowError("");
  EXPECT_THAT(AskedTexts(), IsEmpty());
  server_->ShowError("The report could not be opened.");
  EXPECT_THAT(AskedTexts(), ::testing::ElementsAre("The report could not be opened."));
}

}  // namespace
}  // namespace xlserver_test
