// The options sheet driven as a person drives it: each page shows the stored preferences, and
// only OK writes them back, pages never opened included.
#include "dialogs/preferences.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

#include "../server/support/test_settings.h"
#include "dialogs/formatting_page.h"
#include "ui/driver_step.h"
#include "ui/script_driver.h"
#include "ui/user_input.h"
#include "ui/window_api.h"

namespace {

using ::testing::IsEmpty;

class Preferences : public ::testing::Test {
protected:
  // Runs the sheet on the script; answers DoModal's result. The script must be used up.
  int Run(const std::string& script) {
    ui::ScriptDriver driver(script);
    ui::InputSourceScope scope(driver);
    DPreferences preferences(&settings_, nullptr);
    const int result = preferences.DoModal(0);
    EXPECT_THAT(driver.Failures(), IsEmpty());
    return result;
  }

  TestSettings settings_;
};

TEST_F(Preferences, OkWritesTheChangesAndWhatUnopenedPagesWereMadeWith) {
  settings_.column_width = -1;
  settings_.new_report_loc = "/reports";
  settings_.ordinals_to_show = -7;
  settings_.show_all_ordinals = false;
  EXPECT_EQ(Run("[Zorvane for Excel Options] expect \"Generate queries\" off\n"
                "check \"Generate queries\" on\n"
                "check \"Warn before overwriting the worksheet\" off\n"
                "expect 1026 \"1\"\n"
                "paste 1026 \"4\"\n"
                "page Suppression\n"
                "check \"Zero values\" off\n"
                "ok\n"),
            1);
  EXPECT_TRUE(settings_.generate_queries);
  EXPECT_FALSE(settings_.alert_before_overwrite);
  EXPECT_EQ(settings_.max_undos, 4);
  EXPECT_FALSE(settings_.suppress_zeros);
  EXPECT_TRUE(settings_.suppress_missing_values);
  // Never opened: written back as they were.
  EXPECT_EQ(settings_.column_width, -1);
  EXPECT_EQ(settings_.new_report_loc, "/reports");
  EXPECT_EQ(settings_.ordinals_to_show, -7);
  EXPECT_FALSE(settings_.show_all_ordinals);
}

TEST_F(Preferences, CancelWritesNothingAfterPagesWereChanged) {
  EXPECT_EQ(Run("check \"Generate queries\" on\n"
                "page Rank\n"
                "click 1007\n"
                "page Formatting\n"
                "check \"Insert borders\" off\n"
                "cancel\n"),
            0);
  EXPECT_FALSE(settings_.generate_queries);
  EXPECT_TRUE(settings_.format_borders);
  EXPECT_TRUE(settings_.show_all_ordinals);
}

TEST_F(Preferences, TheUndoCountIsHeldFromZeroToTen) {
  const struct {
    const char* typed;
    std::int32_t stored;
  } cases[] = {{"25", 10}, {"-3", 0}, {"many", 0}, {"99999999999", 10}, {"7", 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    Run(std::string("paste 1026 \"") + c.typed + "\"\nok\n");
    EXPECT_EQ(settings_.max_undos, c.stored);
  }
}

// The width is shown in average characters and stored in twips through the same average, so a
// width accepted unchanged stays as it was, whatever the font's digits measure.
TEST(ColumnWidth, ConvertsBothWaysThroughOneAverageCharacterWidth) {
  for (double average : {6.0, 6.3, 7.9}) {
    SCOPED_TRACE(average);
    for (double twips : {720.0, 1800.0, 2345.0}) {
      EXPECT_NEAR(ColumnWidthInTwips(ColumnWidthInCharacters(twips, average), average), twips,
                  1e-9);
    }
  }
  // 1800 twips are an inch and a quarter: 120 pixels, 20 characters of 6 pixels.
  EXPECT_DOUBLE_EQ(ColumnWidthInCharacters(1800, 6.0), 20.0);
}

TEST_F(Preferences, TheFormattingPageShowsCharactersAndKeepsAnUnchangedWidth) {
  settings_.column_width = 1800;
  Run("page Formatting\nexpect 1026 \"20.0\"\nok\n");
  EXPECT_EQ(settings_.column_width, 1800);
  // Unset: 1000 twips are shown, and OK stores the width of the number shown.
  settings_.column_width = -1;
  Run("page Formatting\nexpect 1026 \"11.1\"\nok\n");
  EXPECT_EQ(settings_.column_width, 999);
  // A number not above 0 becomes 1.0.
  Run("page Formatting\npaste 1026 \"0\"\nexpect 1026 \"1.0\"\nok\n");
  EXPECT_EQ(settings_.column_width, 90);
}

// Runs the body once the sheet is open and shows the page, then presses OK.
class OnPage : public ui::InputSource {
public:
  OnPage(std::string page, std::function<void(ui::HWND sheet)> body)
      : page_(std::move(page)), body_(std::move(body)) {}
  bool Step(const ui::ModalRun& run) override {
    if (done_) return false;
    done_ = true;
    EXPECT_EQ(ui::RunDriverStep(run.window, {"page", page_}), "");
    body_(run.window);
    return ui::PressButton(run.window, ui::IDOK);
  }

private:
  std::string page_;
  std::function<void(ui::HWND)> body_;
  bool done_ = false;
};

TEST_F(Preferences, TheWidthsSpinStepsByHalfACharacterAndStopsAtOne) {
  settings_.column_width = 1800;
  OnPage steps("Formatting", [](ui::HWND sheet) {
    const ui::HWND spin = ui::FindDriverControl(sheet, "1028");
    const ui::HWND edit = ui::FindDriverControl(sheet, "1026");
    ui::StepSpinButton(spin, 1);
    EXPECT_EQ(ui::GetWindowText(edit), "20.5");
    ui::SetWindowText(edit, "1.2");
    ui::StepSpinButton(spin, -1);
    EXPECT_EQ(ui::GetWindowText(edit), "1.0");
    ui::StepSpinButton(spin, 1);
    EXPECT_EQ(ui::GetWindowText(edit), "1.5");
  });
  ui::InputSourceScope scope(steps);
  DPreferences preferences(&settings_, nullptr);
  EXPECT_EQ(preferences.DoModal(0), 1);
  EXPECT_EQ(settings_.column_width, 135);
}

TEST_F(Preferences, TheRankPageOpensOnTheStoredOrdinalsAndStoresTheChoice) {
  settings_.show_all_ordinals = false;
  settings_.ordinals_to_show = -5;
  Run("page Rank\nexpect 1008 on\nexpect 1010 \"5\"\nclick 1007\nok\n");
  EXPECT_EQ(settings_.ordinals_to_show, 5);
  EXPECT_FALSE(settings_.show_all_ordinals);

  settings_.ordinals_to_show = -5;
  Run("page Rank\nclick 1006\nok\n");
  EXPECT_EQ(settings_.ordinals_to_show, 5);
  EXPECT_TRUE(settings_.show_all_ordinals);

  // The lowest long has no size of its own: held at the highest.
  settings_.show_all_ordinals = false;
  settings_.ordinals_to_show = INT32_MIN;
  Run("ok\n");
  EXPECT_EQ(settings_.ordinals_to_show, -INT32_MAX);
}

// A count of 0 means all ordinals: the page opens on All, and neither leaving it nor OK asks for
// a count it does not use. Top with 0 keeps the page open until a count is given.
TEST_F(Preferences, AStoredCountOfZeroOpensOnAllAndTheRankPageCanBeLeft) {
  settings_.show_all_ordinals = false;
  settings_.ordinals_to_show = 0;
  Run("page Rank\nexpect 1006 on\nexpect 1010 \"0\"\npage General\npage Rank\nok\n");
  EXPECT_TRUE(settings_.show_all_ordinals);
  EXPECT_EQ(settings_.ordinals_to_show, 0);

  Run("page Rank\nclick 1007\nok\n"
      "ok\n"
      "[Zorvane for Excel Options] paste 1010 \"3\"\nok\n");
  EXPECT_EQ(settings_.ordinals_to_show, 3);
  EXPECT_FALSE(settings_.show_all_ordinals);
}

TEST_F(Preferences, TheSortOrderWithoutASelectionStoresNone) {
  settings_.sort_ordinals_order = 7;  // no order: shown as None
  Run("page Rank\nexpect 1017 \"None\"\nselect 1017 \"Descending\"\nok\n");
  EXPECT_EQ(settings_.sort_ordinals_order, 2);
  settings_.sort_ordinals_order = 5;
  Run("page Rank\nok\n");
  EXPECT_EQ(settings_.sort_ordinals_order, 0);
}

TEST_F(Preferences, TheReportLocationIsEnabledWithItsCheckAndKeptWhenOff) {
  settings_.use_new_report_loc = true;
  settings_.new_report_loc = "/reports";
  OnPage steps("Drill Through", [](ui::HWND sheet) {
    const ui::HWND label = ui::FindDriverControl(sheet, "1237");
    const ui::HWND edit = ui::FindDriverControl(sheet, "1236");
    EXPECT_TRUE(ui::IsWindowEnabled(edit));
    EXPECT_EQ(ui::RunDriverStep(sheet, {"check", "Replace the default report location", "off"}),
              "");
    EXPECT_FALSE(ui::IsWindowEnabled(label));
    EXPECT_FALSE(ui::IsWindowEnabled(edit));
    EXPECT_EQ(ui::GetWindowText(edit), "/reports");
  });
  ui::InputSourceScope scope(steps);
  DPreferences preferences(&settings_, nullptr);
  EXPECT_EQ(preferences.DoModal(0), 1);
  EXPECT_FALSE(settings_.use_new_report_loc);
  EXPECT_EQ(settings_.new_report_loc, "/reports");
}

}  // namespace
