// The sheet engine's scenarios once more, each written by a real writer of every version onto
// the spreadsheet stand-in, as values pasted by the data pump and as query formulas evaluated by
// the worksheet functions: the worksheet shows what the grid sheet shows.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "nodes/support/grid_sheet.h"
#include "nodes/support/sheet_scenarios.h"
#include "server/support/writer_fixture.h"

namespace {

using namespace server_test;
using nodes_test::GridSheet;
using nodes_test::ScenarioSheet;

using Params = std::tuple<excel::Version, bool, std::string>;

class WriterScenario : public WriterTest, public ::testing::WithParamInterface<Params> {};

TEST_P(WriterScenario, WorksheetShowsWhatTheGridSheetShows) {
  const auto& [version, queries, name] = GetParam();
  Start(version);
  auto writer = MakeWriter();
  GridSheet grid(cube_.get());
  writer->SetQueriesProperty(queries);
  grid.SetProperties(writer->GetProperties());
  ScenarioSheet on_writer(*writer, cube_.get());
  ScenarioSheet on_grid(grid, cube_.get());

  const auto& steps = nodes_test::Scenario(name).steps;
  for (std::size_t step = 0; step < steps.size(); ++step) {
    steps[step](on_writer);
    steps[step](on_grid);
    ASSERT_EQ(grid.UpDate(cube_.get(), nullptr, false), 0) << step;
    ASSERT_EQ(writer->UpDate(cube_.get(), nullptr, false), 0) << step;
    EXPECT_EQ(Print(), WithoutTrailingEmptyLines(grid.Print())) << "step " << step;
  }
  // The spreadsheet is given back as it was found.
  EXPECT_TRUE(app_->ScreenUpdating());
  EXPECT_EQ(app_->Calculation(), excel::xlCalculationAutomatic);
  EXPECT_EQ(app_->StatusBarText(), "");
  EXPECT_FALSE(Sheet().ProtectContents());
}

std::vector<std::string> ScenarioNames() {
  std::vector<std::string> names;
  for (const auto& scenario : nodes_test::SheetScenarios()) names.push_back(scenario.name);
  return names;
}

INSTANTIATE_TEST_SUITE_P(
    AllVersions, WriterScenario,
    ::testing::Combine(::testing::Values(excel::Version::kExcel95, excel::Version::kExcel97,
                                         excel::Version::kExcel2000),
                       ::testing::Bool(), ::testing::ValuesIn(ScenarioNames())),
    [](const ::testing::TestParamInfo<Params>& info) {
      return "Excel" + std::to_string(static_cast<int>(std::get<0>(info.param))) +
             (std::get<1>(info.param) ? "Queries" : "Values") + std::get<2>(info.param);
    });

}  // namespace
