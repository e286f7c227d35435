// The explanation of a cell, shown for an open cube of the samples.
#include "dialogs/explain_dialog.h"

#include <gtest/gtest.h>

#include "../server/support/test_settings.h"
#include "nodes/support/test_cube.h"
#include "support/while_open.h"
#include "ui/window_api.h"

namespace {

// Copies of the three texts, which outlive the window they were read from; they stay empty if the
// body never runs.
struct Shown {
  std::string filter, cell, currency;
};

class ExplainDialog : public nodes_test::CubeTest {
protected:
  // Runs the dialog over the cube and reads its fields while it is open. The result is filled
  // through a reference during DoModal and returned after it.
  Shown Explain(ZVDSCube& cube, const std::string& currency) {
    Shown shown;
    WhileOpen body([&](ui::HWND window) {
      EXPECT_EQ(ui::GetWindowText(window), "Explain");
      shown = {ui::GetWindowText(ui::GetDlgItem(window, DExplain::kFilterText)),
               ui::GetWindowText(ui::GetDlgItem(window, DExplain::kCellText)),
               ui::GetWindowText(ui::GetDlgItem(window, DExplain::kCurrencyLine))};
    });
    ui::InputSourceScope scope(body);
    DExplain dialog(&settings_, "2023 . Camping", "Revenue", currency, &cube, nullptr);
    EXPECT_EQ(dialog.DoModal(), ui::IDCANCEL);
    return shown;
  }

  TestSettings settings_;
};

TEST_F(ExplainDialog, ShowsTheFilterTheCellAndTheCurrencyOfAnOpenCube) {
  auto cube = OpenSample("sales.mdc");
  const Shown shown = Explain(*cube, "USD");
  EXPECT_EQ(shown.filter, "2023 . Camping");
  EXPECT_EQ(shown.cell, "Revenue");
  // The code passed in, "USD", is shown between its country and its symbol, parted by tabs.
  EXPECT_EQ(shown.currency, "United States\t\"USD\"\t($)");
}

TEST_F(ExplainDialog, ACurrencyWithoutCountryOrSymbolLeavesItsLineEmpty) {
  // Set before the cube is opened, so the symbol is refused whenever it is read.
  zvds::testing::RefuseText(600, ZVDS_TEXT_SYMBOL, ZVDS_E_NOT_FOUND);
  auto cube = OpenSample("sales.mdc");
  const Shown shown = Explain(*cube, "EUR");
  EXPECT_EQ(shown.cell, "Revenue");
  // The line is empty as a whole: not even the code "EUR" remains.
  EXPECT_EQ(shown.currency, "");
}

TEST_F(ExplainDialog, AClosedCubeShowsThreeEmptyFields) {
  // Built from the path but not opened, unlike the cubes OpenSample returns.
  nodes_test::TestCube cube(nodes_test::SamplePath("sales.mdc"));
  const Shown shown = Explain(cube, "USD");
  // The joined text is empty only if each field is. The dialog itself still opens, since Explain
  // checks its title.
  EXPECT_EQ(shown.filter + shown.cell + shown.currency, "");
}

}  // namespace
