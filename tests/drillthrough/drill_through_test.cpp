/*
 * Drills from cells of the sample cube and compares the calls that reach the test server and the
 * target remembered as default. A drill reads the cell's target list, lets the server choose, runs
 * the choice and stores it under the sheet key and measure. A drill to the default runs that
 * stored target, or falls back to the chooser if there is none. One driver lives through each
 * test, so later drills build on earlier ones.
 */
#include "drillthrough/drill_through.h"

#include "dt_fixture.h"
#include "win/wait_cursor.h"

namespace {

using dt_test::kCost;
using dt_test::kRevenue;
using dt_test::kWorkbook;

class DrillThroughTest : public dt_test::DrillFixture {
protected:
  // A connection of 0 and a null server stand for the fixture's own, so a drill without a server
  // has to call the driver directly. The measure goes into slot 2 of the context, just ahead of
  // the closing zero.
  void Drill(std::intptr_t key, std::uint32_t measure, int force_choice = 1,
             CDrillThroughSvr* server = nullptr, std::uint16_t connection = 0) {
    cell_[2] = measure;
    drill_.DrillThrough(connection ? connection : connection_, key, measure, "Revenue",
                        cell_.data(), &preferences_, server ? server : &server_, force_choice, 1,
                        kWorkbook);
  }
  void DrillToDefault(std::intptr_t key, std::uint32_t measure) {
    cell_[2] = measure;
    drill_.DrillThroughToDefault(connection_, key, measure, "Revenue", cell_.data(), &preferences_,
                                 &server_, 1, 1, kWorkbook);
  }
  // 0 means that no default is stored for the pair.
  std::uint16_t DefaultType(std::intptr_t key, std::uint32_t measure) {
    CDrillTarget* target = drill_.FindDefaultTarget(key, measure);
    return target ? target->GetType() : 0;
  }

  CDrillThroughPreferences preferences_;
  CDrillThrough drill_;
};

TEST_F(DrillThroughTest, TheChooserOffersTheKindsThatRunAndTheChosenCubeOpensInAMarkedSheet) {
  Drill(1, kRevenue);
  const std::string cube = (book_ / "sales-europe.cub").string();
  EXPECT_EQ(server_.calls,
            (std::vector<std::string>{"ChooseTarget 3 1 2 6", "OpenCubeTarget " + cube}));
  ASSERT_EQ(server_.sheets.size(), 1u);
  EXPECT_TRUE(server_.sheets[0]->OpenedByDrillThrough());
  EXPECT_EQ(server_.sheets[0]->GetDrillThroughMeasure(), kRevenue);
  CDrillTarget* chosen = drill_.FindDefaultTarget(1, kRevenue);
  ASSERT_NE(chosen, nullptr);
  EXPECT_EQ(chosen->GetMeasureLabel(), "Revenue");
  EXPECT_EQ(chosen->GetLinkInfo()->GetDrillContext(), "[REG].[NO] [TIME].[2024-04]");
  EXPECT_EQ(win::WaitCursor::Depth(), 0);
  // The log was deleted, as the default preferences say.
  EXPECT_FALSE(std::filesystem::exists(home_.path() / chosen->GetLogFileName()));
}

TEST_F(DrillThroughTest, ACancelledChooserKeepsTheDefaultThatWasThere) {
  // With nothing stored, the drill to the default asks as well, which is why the chooser shows
  // twice.
  server_.choice = -1;
  Drill(1, kRevenue);
  EXPECT_EQ(DefaultType(1, kRevenue), 0);
  DrillToDefault(1, kRevenue);
  EXPECT_EQ(server_.calls,
            (std::vector<std::string>{"ChooseTarget 3 1 2 6", "ChooseTarget 3 1 2 6"}));

  server_.choice = 3;
  Drill(1, kRevenue);
  server_.choice = -1;
  Drill(1, kRevenue);
  server_.calls.clear();
  DrillToDefault(1, kRevenue);
  // The linked cube's sheet, which the first run opened, gets the context again.
  const std::string linked = (book_ / "linked-sales.mdc").string();
  EXPECT_EQ(server_.calls, (std::vector<std::string>{"ApplyDrillContext " + linked +
                                                     " [REG].[NO] [TIME].[2024-04] Revenue"}));
}

TEST_F(DrillThroughTest, DefaultsAreKeptPerSheetAndMeasureAndTheLastChoiceWins) {
  // The cost cell lists no revenue report: its targets are 3, 2 and 6.
  struct Pick {
    std::intptr_t key;
    std::uint32_t measure;
    int choice;
    std::uint16_t type;
  };
  // The choice is an index into the cell's own list, so kind 6 is choice 3 in 3 1 2 6 for revenue
  // but choice 2 in 3 2 6 for cost.
  const Pick picks[] = {
      {1, kRevenue, 0, 3}, {1, kCost, 2, 6}, {2, kRevenue, 3, 6}, {2, kCost, 0, 3}};
  for (const Pick& pick : picks) {
    server_.choice = pick.choice;
    Drill(pick.key, pick.measure);
  }
  // Checked after the last drill, so a pick that overwrote another pair's default would show.
  for (const Pick& pick : picks) EXPECT_EQ(DefaultType(pick.key, pick.measure), pick.type);

  server_.choice = 3;
  Drill(1, kRevenue);
  EXPECT_EQ(DefaultType(1, kRevenue), 6);
  server_.calls.clear();
  DrillToDefault(2, kCost);
  EXPECT_EQ(server_.calls.size(), 1u);
  EXPECT_EQ(server_.calls[0].rfind("ApplyDrillContext ", 0), 0u) << server_.calls[0];
}

TEST_F(DrillThroughTest, WithoutAServerOrWithOneTargetAndNoForcedChoiceTheFirstTargetRuns) {
  // Even with a forced choice there is nobody to ask, so the first target, of kind 3, becomes the
  // default.
  drill_.DrillThrough(connection_, 3, kRevenue, "Revenue", cell_.data(), &preferences_, nullptr, 1,
                      1, kWorkbook);
  EXPECT_EQ(DefaultType(3, kRevenue), 3);

  const std::uint16_t one = OpenChangedCube(
      "DELETE FROM drill_target_category; DELETE FROM drill_target WHERE position <> 4");
  // Not forced, a single target runs unasked; forced, the next drill shows a chooser of one. Its
  // sheet key differs, yet the cube sheet already open for this measure is reused.
  Drill(4, kRevenue, 0, &server_, one);
  Drill(5, kRevenue, 1, &server_, one);
  const std::string linked = (book_ / "linked-sales.mdc").string();
  EXPECT_EQ(server_.calls, (std::vector<std::string>{
                               "OpenCubeTarget " + linked, "ChooseTarget 6",
                               "ApplyDrillContext " + linked +
                                   " [REG].[NO] [TIME].[2024-04] Revenue"}));
}

TEST_F(DrillThroughTest, ALongDrillListIsReadWholeAndACellWithoutKnownKindsShowsNothing) {
  // Four descriptions of 901 characters push the list past 3600; the closing position digit shows
  // that the chosen description arrived whole.
  const std::uint16_t long_list =
      OpenChangedCube("UPDATE drill_target SET description = printf('%.900c', 'd') || position");
  server_.choice = 3;
  Drill(1, kRevenue, 1, &server_, long_list);
  CDrillTarget* chosen = drill_.FindDefaultTarget(1, kRevenue);
  ASSERT_NE(chosen, nullptr);
  EXPECT_EQ(chosen->GetDescription(), std::string(900, 'd') + "4");
  EXPECT_EQ(chosen->GetName(), "linked sales");
}

TEST_F(DrillThroughTest, ACellWhoseTargetsAreAllOfSkippedKindsEndsQuietly) {
  const std::uint16_t macros = OpenChangedCube(
      "DELETE FROM drill_target_category; DELETE FROM drill_target WHERE type <> 4");
  // Kind 4 yields no target, so the chooser is not shown and no default is stored.
  Drill(1, kRevenue, 1, &server_, macros);
  EXPECT_TRUE(server_.calls.empty());
  EXPECT_EQ(DefaultType(1, kRevenue), 0);
}

}  // namespace
