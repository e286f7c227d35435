// Publishing a report sheet through the publishing utility: what the server hands the utility,
// what the sheet keeps of the person's answers, and what lands in the portal.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <utility>

#include "excel/excel_testing.h"
#include "outside/publishing_utility_testing.h"
#include "report_fixture.h"
#include "server/excel/server_sheet.h"
#include "support/scoped_home.h"
#include "ui/modal_loop.h"
#include "ui/user_input.h"
#include "ui/window_api.h"
#include "ui/wnd.h"
#include "win/home.h"
#include "win/modal_testing.h"

namespace xlserver_test {
namespace {

using outside::testing::PublishCalls;

// Runs the body on the utility's dialog, then presses the button.
class WhileOpen : public ui::InputSource {
public:
  WhileOpen(std::function<void(ui::HWND)> body, int button)
      : body_(std::move(body)), button_(button) {}
  bool Step(const ui::ModalRun& run) override {
    if (!body_) return false;
    std::exchange(body_, nullptr)(run.window);
    return ui::PressButton(run.window, button_);
  }

private:
  std::function<void(ui::HWND)> body_;
  int button_;
};

class Publishing : public ReportFixture {
protected:
  Publishing() {
    std::ofstream(win::HomeFolder() + "/zvds-servers.ini")
        << "[Sample server]\nFolder="
        << std::filesystem::path(SamplePath("sales.mdc")).parent_path().string() << "\n";
    outside::testing::ClearPublishCalls();
  }

  // The first worksheet laid out as a report of the cube.
  CServerSheet* AttachTo(const std::string& cube_name) {
    ole::BStr name(cube_name);
    CallLong("InitCube", {name, Book()});
    EXPECT_NE(CallLong("Open", {ole::Variant::ByRef(&name), Book(), 1}), 0);
    EXPECT_EQ(CallLong("AttachSheet", {name, Sheet(), ole::Variant::Bool(true)}), 0);
    CWorkbookCube* cube = server_->FindCube(name.Text(), Book().Get());
    return cube ? static_cast<CServerSheet*>(cube->FindSheet(Sheet().Get())) : nullptr;
  }

  std::int32_t Publish(
      std::function<void(ui::HWND)> body = [](ui::HWND) {}, int button = ui::IDOK) {
    WhileOpen open(std::move(body), button);
    ui::InputSourceScope scope(open);
    return CallLong("PublishToMarqen", {Sheet()});
  }

  // Whether the portal holds a file of the news item, listed or not.
  static bool Stored(const std::string& news_item) {
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(outside::PortalFolder(), error), end;
         !error && it != end; it.increment(error))
      if (it->path().stem() == news_item) return true;
    return false;
  }

  zvtest::ScopedHome portal_home_;  // a portal of this test's own

  static std::string ReadAll(const std::string& path) {
    std::ifstream file(path);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  }
};

const std::string kRemoteSales = "ZVDSRemote;Sample server;sales.mdc";

TEST_F(Publishing, ARemoteReportIsStoredInThePortalAsTheSheetsReport) {
  CServerSheet* sheet = AttachTo(kRemoteSales);
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->GetDeployment(), nullptr);
  EXPECT_EQ(Publish([](ui::HWND dialog) {
              ui::SetWindowText(ui::GetDlgItem(dialog, 1001), "Q1 sales");
              ui::CWnd::FromHandle(dialog)->CheckDlgButton(1004, 1);
            }),
            0);

  ASSERT_EQ(PublishCalls().size(), 1u);
  const auto& call = PublishCalls()[0];
  EXPECT_EQ(call.parent, kExcelWindow);
  EXPECT_EQ(call.server, "Sample server");
  EXPECT_EQ(call.cube, "sales.mdc");
  EXPECT_EQ(call.flag, 1);
  EXPECT_EQ(call.currency_mode, 2);  // the sample cube has several currencies
  EXPECT_EQ(call.dimension_codes.size(), call.dimension_titles.size());
  EXPECT_THAT(call.dimension_titles, ::testing::Contains("Measures"));
  EXPECT_EQ(call.deployment, outside::ZVCDeployment{});  // a sheet without one gets an empty one
  EXPECT_EQ(call.outcome, "published Sample server/sales.mdc/Q1 sales.xml");

  // The sheet keeps what the person answered, and the portal holds its report.
  ASSERT_NE(sheet->GetDeployment(), nullptr);
  EXPECT_EQ(sheet->GetDeployment()->suppression, 1u);
  EXPECT_EQ(sheet->GetNewsItemId(), "Q1 sales");
  const std::string report = win::HomeFolder() + "/r.zvx";
  ASSERT_EQ(CallLong("WriteZVX", {Sheet(), ole::BStr(report)}), 0);
  EXPECT_EQ(ReadAll(outside::PortalFolder() + "/Sample server/sales.mdc/Q1 sales.xml"),
            ReadAll(report));
  EXPECT_EQ(outside::ListPortal(),
            (std::vector<std::string>{"Sample server/sales.mdc/Q1 sales.xml"}));
  struct stat info {};
  ASSERT_EQ(::stat((outside::PortalFolder() + "/Sample server").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(Publishing, ACubeWithoutCurrenciesIsPublishedWithMode3) {
  ASSERT_NE(AttachTo("ZVDSRemote;Sample server;staff.mdc"), nullptr);
  Publish();
  ASSERT_EQ(PublishCalls().size(), 1u);
  EXPECT_EQ(PublishCalls()[0].currency_mode, 3);
}

TEST_F(Publishing, CancelPublishesNothingAndAGivenRecordIsMarkedByItsFilters) {
  CServerSheet* sheet = AttachTo(kRemoteSales);
  ASSERT_NE(sheet, nullptr);
  auto record = std::make_unique<CDeployment>();
  record->filters = {"Region"};
  record->currency = 1;
  sheet->SetDeployment(std::move(record));
  EXPECT_EQ(Publish([](ui::HWND) {}, ui::IDCANCEL), 1);
  ASSERT_EQ(PublishCalls().size(), 1u);
  EXPECT_EQ(PublishCalls()[0].outcome, "cancelled");
  EXPECT_EQ(PublishCalls()[0].deployment.has_filters, 1u);
  EXPECT_EQ(PublishCalls()[0].deployment.currency, 1u);
  EXPECT_TRUE(outside::ListPortal().empty());
  EXPECT_EQ(sheet->GetDeployment()->filters, std::vector<std::string>{"Region"});
}

// A news item is stored only under a name the portal lists; any other is refused with a message
// and nothing is stored.
TEST_F(Publishing, ANewsItemIsStoredOnlyUnderANameThePortalLists) {
  ASSERT_NE(AttachTo(kRemoteSales), nullptr);
  const struct {
    const char* news_item;
    const char* message;  // null: stored and listed
  } cases[] = {
      {".hidden", "A news item's name cannot begin with \".\": \".hidden\"."},
      {"..", "The server, cube or news item cannot be stored in the portal: \"..\"."},
      {"a/b", "The server, cube or news item cannot be stored in the portal: \"a/b\"."},
      {"Q1.sales", nullptr},
  };
  for (const auto& c : cases) {
    win::ClearAskedModals();
    const std::int32_t answer = Publish(
        [&](ui::HWND dialog) { ui::SetWindowText(ui::GetDlgItem(dialog, 1001), c.news_item); });
    EXPECT_EQ(answer, c.message ? 1 : 0) << c.news_item;
    const std::vector<std::string> listed = outside::ListPortal();
    if (c.message) {
      EXPECT_THAT(AskedTexts(), ::testing::ElementsAre(c.message));
      EXPECT_FALSE(Stored(c.news_item)) << c.news_item;
    } else {
      EXPECT_THAT(AskedTexts(), ::testing::IsEmpty());
      EXPECT_EQ(listed, std::vector<std::string>{"Sample server/sales.mdc/" +
                                                 std::string(c.news_item) + ".xml"});
    }
  }
}

TEST_F(Publishing, ALocalCubeIsRefusedWithAMessage) {
  ASSERT_EQ(CallLong("AttachSheet", {name_, Sheet(), ole::Variant::Bool(true)}), 0);
  win::ClearAskedModals();
  EXPECT_EQ(CallLong("PublishToMarqen", {Sheet()}), 1);
  EXPECT_TRUE(PublishCalls().empty());
  EXPECT_THAT(AskedTexts(), ::testing::ElementsAre("This option is not available for local cubes"));
}

// Other requests may run while the utility's dialog is open; one that lets the worksheet's sheet
// go leaves the utility nothing to publish, and nothing of the freed sheet is touched.
TEST_F(Publishing, ASheetFreedDuringTheDialogIsNotTouched) {
  ASSERT_NE(AttachTo(kRemoteSales), nullptr);
  CWorkbookCube* cube = server_->FindCube(kRemoteSales, Book().Get());
  excel::Worksheet* attached = book_->Sheets().front().Get();
  EXPECT_EQ(Publish([&](ui::HWND) {
              book_->AddSheet();
              excel::inject::DeleteWorksheet(*attached);
              cube->PurgeSheets();
            }),
            1);
  ASSERT_EQ(PublishCalls().size(), 1u);
  EXPECT_EQ(PublishCalls()[0].outcome, "no document");
  EXPECT_TRUE(outside::ListPortal().empty());
}

}  // namespace
}  // namespace xlserver_test
