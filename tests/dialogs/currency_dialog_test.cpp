// The display currencies of the sample cube's measures, chosen as a person chooses them.
#include "dialogs/currency_dialog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "../server/support/test_settings.h"
#include "nodes/support/test_cube.h"
#include "nodes/support/test_sheet.h"
#include "support/while_open.h"
#include "ui/controls/list_view.h"
#include "ui/script_driver.h"
#include "ui/window_api.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr std::uint32_t kRevenue = 501, kCost = 502, kMargin = 504;
constexpr std::uint32_t kEuro = 600, kUsDollar = 601, kCanadianDollar = 603;

class CurrencyDialog : public nodes_test::CubeTest {
protected:
  CurrencyDialog() : cube_(OpenSample("sales.mdc")) {}

  // Runs the dialog on the script; answers its result. Every step but those the test expects to
  // fail must be taken.
  int Run(const std::string& script, const std::vector<std::string>& failures = {}) {
    ui::ScriptDriver driver(script);
    ui::InputSourceScope scope(driver);
    DCurrency dialog(&settings_, cube_.get(), &sheet_, nullptr);
    const int result = dialog.DoModal();
    EXPECT_EQ(driver.Failures(), failures);
    return result;
  }

  std::uint32_t Shown(std::uint32_t measure) {
    std::uint32_t currency = 0;
    EXPECT_EQ(cube_->GetDisplayCurrency(measure, currency), 0);
    return currency;
  }

  TestSettings settings_;
  nodes_test::TestSheet sheet_{"Sheet1"};
  std::unique_ptr<nodes_test::TestCube> cube_;
};

// Revenue shows the cube's default (its display currency is 0), Margin its own, US dollars.
TEST_F(CurrencyDialog, TheSelectedMeasuresShowTheirCommonCurrencyOrNone) {
  EXPECT_EQ(Run(R"([Currency Conversion] expect 1203 "Revenue"
expect 1202 "Euro"
select 1203 "Margin"
expect 1203 "Revenue | Margin"
expect 1202 ""
select 1203 "Revenue" off
expect 1202 "US dollar"
cancel)"),
            ui::IDCANCEL);
}

// The dialog reads the row a click chose, never the one chosen before it.
TEST_F(CurrencyDialog, ApplyIsOfferedOnlyForACurrencyAMeasureDoesNotShowAndStaysAfterCancel) {
  WhileOpen body([](ui::HWND window) {
    const ui::HWND list = ui::GetDlgItem(window, DCurrency::kCurrencyList);
    const ui::HWND apply = ui::GetDlgItem(window, DCurrency::kApply);
    EXPECT_FALSE(ui::IsWindowEnabled(apply));
    ui::ClickListViewItem(list, 1);  // US dollar
    EXPECT_TRUE(ui::IsWindowEnabled(apply));
    ui::ClickListViewItem(list, 0);  // Euro, as Revenue shows it
    EXPECT_FALSE(ui::IsWindowEnabled(apply));
    ui::ClickListViewItem(list, 1);
    ui::PressButton(window, DCurrency::kApply);
    EXPECT_FALSE(ui::IsWindowEnabled(apply));
  });
  ui::InputSourceScope scope(body);
  DCurrency dialog(&settings_, cube_.get(), &sheet_, nullptr);
  EXPECT_EQ(dialog.DoModal(), ui::IDCANCEL);
  EXPECT_EQ(Shown(kRevenue), kUsDollar);
  EXPECT_EQ(Shown(kCost), 0u);
  EXPECT_THAT(sheet_.calls, ElementsAre("UpDate"));
}

TEST_F(CurrencyDialog, OkConvertsEverySelectedMeasureAndUpdatesTheSheetOnce) {
  EXPECT_EQ(Run(R"(select 1203 "Revenue" off
select 1203 "Cost"
select 1203 "Margin"
select 1202 "Canadian dollar"
ok)"),
            ui::IDOK);
  EXPECT_EQ(Shown(kRevenue), 0u);
  EXPECT_EQ(Shown(kCost), kCanadianDollar);
  EXPECT_EQ(Shown(kMargin), kCanadianDollar);
  EXPECT_THAT(sheet_.calls, ElementsAre("UpDate"));
}

TEST_F(CurrencyDialog, DefaultChoosesTheCubesDefaultCurrency) {
  EXPECT_EQ(Run(R"(select 1203 "Revenue" off
select 1203 "Margin"
expect 1202 "US dollar"
click Default
expect 1202 "Euro"
click Apply
cancel)"),
            ui::IDCANCEL);
  EXPECT_EQ(Shown(kMargin), kEuro);
}

// Selecting the measure the dialog opens with keeps it selected; with every measure left out,
// OK and Apply, which would convert nothing, cannot be pressed until a measure is chosen again.
// A step that fails leaves the dialog to be cancelled.
TEST_F(CurrencyDialog, WithoutASelectedMeasureNeitherOkNorApplyCanBePressed) {
  const struct {
    std::string script;
    std::vector<std::string> failures;
    int result;
  } cases[] = {
      {"select 1203 \"Revenue\"\nexpect 1203 \"Revenue\"\nselect 1202 \"US dollar\"\n"
       "select 1203 \"Revenue\" off\nexpect 1203 \"\"\nclick Apply",
       {"line 6: click Apply: control \"Apply\" is disabled"},
       ui::IDCANCEL},
      {"select 1203 \"Revenue\" off\nok", {"line 2: ok: button 1 cannot be pressed"}, ui::IDCANCEL},
      {"select 1203 \"Revenue\" off\nselect 1203 \"Revenue\" on\nselect 1202 \"US dollar\"\nok",
       {},
       ui::IDOK},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(Run(c.script, c.failures), c.result);
  }
  EXPECT_EQ(Shown(kRevenue), kUsDollar);
  EXPECT_THAT(sheet_.calls, ElementsAre("UpDate"));
}

// A refused conversion skips the sheet's update and leaves the measure as it was.
TEST_F(CurrencyDialog, ARefusedConversionChangesNothing) {
  WhileOpen body([](ui::HWND window) {
    ui::ClickListViewItem(ui::GetDlgItem(window, DCurrency::kCurrencyList), 1);
    zvds::testing::FailNextCall(ZVDS_E_NOT_FOUND, "refused");
    ui::PressButton(window, DCurrency::kApply);
  });
  ui::InputSourceScope scope(body);
  DCurrency dialog(&settings_, cube_.get(), &sheet_, nullptr);
  dialog.DoModal();
  EXPECT_EQ(Shown(kRevenue), 0u);
  EXPECT_THAT(sheet_.calls, IsEmpty());
}

TEST_F(CurrencyDialog, ACubeWithoutCurrenciesLeavesOnlyCancel) {
  auto cube = OpenSample("checks.mdc");
  WhileOpen body([](ui::HWND window) {
    for (int id : {int{ui::IDOK}, int{DCurrency::kApply}, int{DCurrency::kMeasuresList},
                   int{DCurrency::kCurrencyList}}) {
      SCOPED_TRACE(id);
      EXPECT_FALSE(ui::IsWindowEnabled(ui::GetDlgItem(window, id)));
    }
    EXPECT_TRUE(ui::IsWindowEnabled(ui::GetDlgItem(window, ui::IDCANCEL)));
  });
  ui::InputSourceScope scope(body);
  DCurrency dialog(&settings_, cube.get(), nullptr, nullptr);
  EXPECT_EQ(dialog.DoModal(), ui::IDCANCEL);
}

}  // namespace
