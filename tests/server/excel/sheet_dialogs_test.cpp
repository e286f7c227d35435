// The sheet's rank and subset commands through their dialogs, answered as a person answers them,
// on a worksheet of the spreadsheet stand-in over the sales cube.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "dialogs/person.h"
#include "nodes/labels/rank_definition.h"
#include "nodes/sets/find_set_definition.h"
#include "nodes/support/fact_sums.h"
#include "nodes/support/sheet_fixture.h"
#include "nodes/support/sheet_scenarios.h"
#include "server/support/writer_fixture.h"
#include "ui/window_api.h"

namespace {

using dialogs_test::Person;
using dialogs_test::Visible;
using ::testing::ElementsAre;

class SheetDialogs : public server_test::WriterTest {
protected:
  SheetDialogs() {
    Start(excel::Version::kExcel97);
    sheet_ = MakeWriter();
  }
  ZVDSCategory* Category(std::uint32_t id) { return cube_->GetCategoryNodeFromID(id); }
  void Layout(const std::vector<std::uint32_t>& rows, std::uint32_t column) {
    nodes_test::ScenarioSheet on(*sheet_, cube_.get());
    on.InsertLevel(CSheetManager::kRowAxis, -1, rows);
    on.InsertLevel(CSheetManager::kColumnAxis, -1, {column});
    ASSERT_EQ(sheet_->UpDate(cube_.get(), nullptr, false), 0);
  }
  // The titles of the sheet's subsets with their members.
  std::vector<std::string> Subsets() {
    std::vector<std::string> shown;
    for (const auto& subset : sheet_->GetSetDefinitions()) {
      std::string line = subset->GetTitle() + ":";
      subset->EvaluateSet(cube_.get());
      for (const auto& member : subset->GetSet()) line += " " + member.title;
      shown.push_back(line);
    }
    return shown;
  }

  std::unique_ptr<CExcelSheet> sheet_;
};

// Top 3, sorted descending: the three items that sold most in January 2023, by the SQL sums of
// their revenue in cents, with their ordinals, the third first.
TEST_F(SheetDialogs, RankTopThreeDescendingThroughTheDialog) {
  const std::vector<std::uint32_t> items = {210, 211, 212, 213, 214, 215, 216, 217, 218, 219};
  Layout(items, nodes_test::kJanuary2023);
  const ui::HWND parent = ui::CreateWindowEx({0, "Static", "", 0, {}, ui::kNoWindow, 0});
  Person person({
      [parent](ui::HWND window) { EXPECT_EQ(ui::GetOwner(window), parent); },
      "[Rank] expect \"By column:\" \"Jan 2023\"",
      "click \"Top (e.g. 1, 2, 3)\"",
      "type 1101 3",
      "select \"Sort ordinals:\" Descending",
      "ok",
  });
  ui::InputSourceScope scope(person);
  ASSERT_EQ(sheet_->Rank(parent, 2, 1, cube_.get()), 0);
  EXPECT_TRUE(person.Done());

  nodes_test::FactSums sums;
  std::vector<std::pair<double, std::string>> by_sum;
  for (const std::uint32_t item : items)
    by_sum.emplace_back(sums.Sum("revenue_cents", nodes_test::kJanuary2023, item,
                                 nodes_test::kWorld, nodes_test::kChannels),
                        Category(item)->GetTitle());
  std::ranges::stable_sort(by_sum, std::greater<>{}, [](const auto& entry) { return entry.first; });
  std::vector<std::vector<std::string>> expected;
  for (std::size_t i = 0; i < by_sum.size(); ++i) {
    const auto ordinal = 1 + std::ranges::count_if(by_sum, [&](const auto& other) {
                           return other.first > by_sum[i].first;
                         });
    if (ordinal <= 3)
      expected.push_back({by_sum[i].second, nodes_test::ShownNumber(by_sum[i].first / 100),
                          std::to_string(ordinal)});
  }
  std::ranges::stable_sort(expected, std::greater<>{},
                           [](const auto& row) { return std::stoi(row[2]); });

  EXPECT_EQ(Shown(1, 3), "Rank(Jan 2023)");
  std::vector<std::vector<std::string>> shown;
  for (std::int32_t row = 2; !Shown(row, 1).empty(); ++row)
    shown.push_back({Shown(row, 1), Shown(row, 2), Shown(row, 3)});
  EXPECT_EQ(shown, expected);
}

// The rank dialog counts the ranked rows with the rows' own suppression setting, which the engine
// passes before the columns'.
TEST_F(SheetDialogs, RankableRowsAreCountedWithTheRowsSuppression) {
  Layout({210, 211, 212, 213}, nodes_test::kJanuary2023);
  CLabelRoot* rows = sheet_->GetRootNode(CSheetManager::kRowAxis);
  rows->GetChildLabels().front()->Suppress(true);
  const auto handle = [](CLabelNode* label) {
    return static_cast<std::int32_t>(label->GetHandle());
  };
  const std::int32_t column =
      handle(sheet_->GetRootNode(CSheetManager::kColumnAxis)->GetChildLabels().front());
  for (const auto& [suppress_rows, count] : {std::pair{true, "3"}, std::pair{false, "4"}}) {
    Person person({std::string("expect 1100 ") + count, "cancel"});
    ui::InputSourceScope scope(person);
    RankDefinitionRef definition(new CRankDefinition());
    std::int32_t chosen = 0;
    EXPECT_EQ(sheet_->ShowRankDialog(definition.Get(), chosen, column,
                                     handle(rows->GetChildLabels().back()), 0, suppress_rows,
                                     !suppress_rows, false, false, ui::kNoWindow),
              CRankDefinition::kRankCancelled);
    EXPECT_TRUE(person.Done());
  }
}

// Creating a parentage subset saves one subset per press of "Save Subset", each under its own
// title; the command itself adds nothing more.
TEST_F(SheetDialogs, ParentageSubsetSavedTwice) {
  Person person({
      "[Parentage Subset] click \"Save Subset\"",
      "click \"Next two levels' children\"",
      "click \"Save Subset\"",
      "click Close",
  });
  ui::InputSourceScope scope(person);
  EXPECT_EQ(sheet_->CreateParentage(ui::kNoWindow, Category(nodes_test::kCamping)),
            CSetDefinition::SET_OK);
  EXPECT_TRUE(person.Done());
  EXPECT_THAT(Subsets(),
              ElementsAre("Next level children of (Camping): Tents Stoves",
                          "Next two levels' children of (Camping): Tents Stoves Ridge Tent 2P "
                          "Summit Tent 4P Trail Stove Camp Kettle (discontinued)"));
}

// A find subset: a search that finds nothing says so, another lists its categories and is saved;
// the find options' state is kept by the sheet for the next find.
TEST_F(SheetDialogs, FindSubsetSearchedAndSaved) {
  sheet_->SetOptionsState(true);
  Person person({
      "[Find in Cube] type \"Find what:\" \"zzz\"",
      "click \"Find all\"",
      [](ui::HWND window) { EXPECT_TRUE(Visible(window, "1023")); },
      "click \"Options >>\"",
      "type \"Find what:\" \"boot\"",
      "click \"Find all\"",
      "select 1241 \"Alpine Boot\"",
      "click \"Save Subset\"",
      "click Close",
  });
  ui::InputSourceScope scope(person);
  EXPECT_EQ(sheet_->CreateFind(ui::kNoWindow, cube_.get()), CSetDefinition::SET_OK);
  EXPECT_TRUE(person.Done());
  EXPECT_FALSE(sheet_->GetOptionsState());
  EXPECT_THAT(Subsets(),
              ElementsAre("Contains \"boot\" (Long name in All dimensions): Boots Alpine Boot"));
}

}  // namespace
