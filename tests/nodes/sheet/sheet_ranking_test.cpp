// Ranking: the ordinal rules on lists of values, then ranks laid out on the sales cube whose
// ordinals, order and top or bottom N are checked against an independent ordering of SQL sums.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <random>

#include "nodes/labels/rank_node.h"
#include "nodes/sheet/undo_sheet.h"
#include "nodes/support/fact_sums.h"
#include "nodes/support/grid_sheet.h"
#include "nodes/support/label_tree.h"
#include "nodes/support/sheet_fixture.h"
#include "nodes/support/subsets.h"
#include "nodes/support/test_cube.h"

namespace {

using namespace nodes_test;

constexpr std::uint32_t kJan2023 = 111, kDec2024 = 134, kIceAxe = 219;

// A definition held the way every holder holds one.
RankDefinitionRef Definition(std::int16_t sort_order, bool highest_is_one, std::int32_t shown) {
  RankDefinitionRef definition(new CRankDefinition());
  definition->SetSortOrder(sort_order);
  definition->SetOrdinalOneHighest(highest_is_one);
  definition->SetShowOrdinalsValue(shown);
  return definition;
}

CResult Value(double value) {
  CResult result;
  result.status = CELL_VALUE;
  result.value = value;
  return result;
}

CResult Status(std::uint8_t status) {
  CResult result;
  result.status = status;
  return result;
}

// Labels under one axis root, one per result, and the rank list over them.
class RankListTest : public ::testing::Test {
protected:
  // Labels made anew for each list.
  RankList Make(const std::vector<CResult>& results) {
    root_.RemoveAllChildren();
    RankList list;
    for (const CResult& result : results) {
      auto* label = new CLabelNode(false, false, true, "D", "C" + std::to_string(list.size()), 0,
                                   "L" + std::to_string(list.size()), BaseTypeNode::kLabel, &root_,
                                   false, nullptr, nullptr, false);
      list.push_back({result, -1, label});
    }
    return list;
  }
  // The ordinals by label, in the labels' order on the axis.
  static std::vector<std::int32_t> ByLabel(const RankList& list) {
    std::vector<std::int32_t> ordinals(list.size());
    for (const RANKELEMENT& element : list)
      ordinals[element.label->GetParent()->GetChildIndex(element.label)] = element.ordinal;
    return ordinals;
  }
  // The values in list order.
  static std::vector<double> Order(const RankList& list) {
    std::vector<double> values;
    for (const RANKELEMENT& element : list) values.push_back(element.result.value);
    return values;
  }

  CLabelRoot root_{nullptr, false, false, "", "", 0, "", false, nullptr, false, nullptr};
};

TEST_F(RankListTest, OrdinalsShareTiesAndSkipThem) {
  // The labels hold 20, 30, 10 and 20.
  struct Case {
    std::int16_t sort_order;
    bool highest_is_one;
    std::vector<std::int32_t> ordinals;
    std::vector<double> order;
  };
  const Case cases[] = {
      {1, true, {2, 1, 4, 2}, {30, 20, 20, 10}},
      {0, true, {2, 1, 4, 2}, {30, 20, 20, 10}},
      {1, false, {2, 4, 1, 2}, {10, 20, 20, 30}},
      // Descending keeps the ordinals and turns the order round.
      {2, true, {2, 1, 4, 2}, {10, 20, 20, 30}},
      {2, false, {2, 4, 1, 2}, {30, 20, 20, 10}},
  };
  for (const Case& c : cases) {
    RankList list = Make({Value(20), Value(30), Value(10), Value(20)});
    CSheetManager::AssignOrdinals(list, *Definition(c.sort_order, c.highest_is_one, 0), false);
    EXPECT_EQ(ByLabel(list), c.ordinals) << c.sort_order << c.highest_is_one;
    EXPECT_EQ(Order(list), c.order) << c.sort_order << c.highest_is_one;
  }
}

TEST_F(RankListTest, NoValueCountsAsZeroAndErrorsComeLast) {
  struct Case {
    std::int16_t sort_order;
    bool highest_is_one;
    std::vector<std::int32_t> ordinals;
  };
  // The labels hold: an error, -5, no value, 3, missing, NaN.
  const Case cases[] = {
      {1, true, {4, 3, 2, 1, 4, 4}},
      {1, false, {4, 1, 2, 3, 4, 4}},
      // With sort order 2 a missing cell has ordinal 0.
      {2, true, {4, 3, 2, 1, 0, 4}},
  };
  for (const Case& c : cases) {
    RankList list =
        Make({Status(CELL_DIV_BY_ZERO), Value(-5), Status(CELL_NO_VALUE), Value(3),
              Status(CELL_NOT_AVAILABLE), Value(std::numeric_limits<double>::quiet_NaN())});
    CSheetManager::AssignOrdinals(list, *Definition(c.sort_order, c.highest_is_one, 0), false);
    EXPECT_EQ(ByLabel(list), c.ordinals) << c.sort_order << c.highest_is_one;
  }
}

// Whatever order the list comes in, every label gets the same ordinal: one more than the number of
// labels with a better value. An inconsistent comparator fails this (and the sanitizer build).
TEST_F(RankListTest, OrdinalsDoNotDependOnTheListsOrder) {
  std::mt19937 random(14);
  const CResult pool[] = {Value(1),
                          Value(2),
                          Value(2),
                          Value(0),
                          Status(CELL_NO_VALUE),
                          Status(CELL_NOT_AVAILABLE),
                          Status(CELL_OVERFLOW),
                          Value(-1),
                          Value(std::numeric_limits<double>::quiet_NaN())};
  std::vector<CResult> results;
  for (int i = 0; i < 300; ++i) results.push_back(pool[random() % std::size(pool)]);
  RankList list = Make(results);
  auto better = [](const CResult& a, const CResult& b) {
    auto number = [](const CResult& r) {
      return r.status == CELL_NO_VALUE || (r.status == CELL_VALUE && !std::isnan(r.value));
    };
    if (!number(a)) return false;
    return !number(b) ||
           (a.status == CELL_VALUE ? a.value : 0) > (b.status == CELL_VALUE ? b.value : 0);
  };
  std::vector<std::int32_t> expected;
  for (const CResult& a : results)
    expected.push_back(1 + static_cast<std::int32_t>(std::ranges::count_if(
                               results, [&](const CResult& b) { return better(b, a); })));
  for (int round = 0; round < 5; ++round) {
    std::ranges::shuffle(list, random);
    CSheetManager::AssignOrdinals(list, *Definition(1, true, 0), false);
    EXPECT_EQ(ByLabel(list), expected);
    EXPECT_TRUE(CSheetManager::ListIsSorted(list, true));
  }
}

TEST_F(RankListTest, HiddenLabelsTakeNoOrdinalAndNoPlace) {
  RankList list = Make({Value(30), Value(20), Value(20), Value(10)});
  list[0].label->SetHidden(true);
  CSheetManager::AssignOrdinals(list, *Definition(1, true, 1), false);
  EXPECT_EQ(ByLabel(list), (std::vector<std::int32_t>{-1, 1, 1, 3}));
  CSheetManager::SetInRankFlags(*Definition(1, true, 1), list, false);
  std::vector<bool> in_rank;
  for (CLabelNode* label : root_.GetChildLabels()) in_rank.push_back(label->IsInRankRange());
  EXPECT_EQ(in_rank, (std::vector<bool>{false, true, true, false}));
}

TEST_F(RankListTest, TopAndBottomAdmitTheTiesOfTheLastPlace) {
  struct Case {
    std::int32_t shown;
    std::int16_t sort_order;
    std::vector<bool> in_rank;
  };
  // The labels hold 30, 20, 20, 10: ordinals 1, 2, 2, 4.
  const Case cases[] = {
      {0, 1, {true, true, true, true}},     {2, 1, {true, true, true, false}},
      {1, 1, {true, false, false, false}},  {-1, 1, {false, false, false, true}},
      {-2, 0, {false, true, true, true}},   {2, 2, {true, true, true, false}},
      {-1, 2, {false, false, false, true}}, {9, 1, {true, true, true, true}},
  };
  for (const Case& c : cases) {
    RankList list = Make({Value(30), Value(20), Value(20), Value(10)});
    const RankDefinitionRef definition = Definition(c.sort_order, true, c.shown);
    CSheetManager::AssignOrdinals(list, *definition, false);
    CSheetManager::SetInRankFlags(*definition, list, false);
    std::vector<bool> in_rank;
    for (CLabelNode* label : root_.GetChildLabels()) in_rank.push_back(label->IsInRankRange());
    EXPECT_EQ(in_rank, c.in_rank) << c.shown << " " << c.sort_order;
  }
}

TEST(RankIdentifier, ReplacesTheLastSegment) {
  const std::pair<std::string, std::string> cases[] = {{"Year.Sales", "Year.Rank(Sales)"},
                                                       {"Sales", "Rank(Sales)"},
                                                       {"", ""},
                                                       {"A.B.", "A.B.Rank()"}};
  for (auto [text, expected] : cases) {
    CSheetManager::AddRankIdentifierToCatString(text);
    EXPECT_EQ(text, expected);
  }
}

// Ranks on the sales cube.
class SheetRanking : public SheetTest {
protected:
  // The layout, written once.
  void Layout(const std::vector<std::uint32_t>& rows, const std::vector<std::uint32_t>& columns) {
    SheetTest::Layout(rows, columns);
    ASSERT_EQ(Update(), 0);
  }
  std::string PrintLabelsOf(int axis) { return PrintLabels(*Root(axis)); }
  double Sum(std::uint32_t time, std::uint32_t product, std::uint32_t region) {
    return sums_.Sum("revenue_cents", time, product, region, kChannels);
  }
  // Each row's title with what its cell in `column` shows, in the sheet's row order.
  std::vector<std::pair<std::string, std::string>> Column(std::int32_t column) {
    std::vector<std::pair<std::string, std::string>> shown;
    for (std::int32_t row = 2; sheet_.Cell(row, 1); ++row)
      shown.emplace_back(sheet_.Shown(row, 1), sheet_.Shown(row, column));
    return shown;
  }
  // Competition ordinals of the sums, largest first, worked out apart from the engine.
  static std::vector<std::string> Ordinals(const std::vector<double>& sums) {
    std::vector<std::string> ordinals;
    for (const double sum : sums)
      ordinals.push_back(std::to_string(
          1 + std::ranges::count_if(sums, [sum](double other) { return other > sum; })));
    return ordinals;
  }

  FactSums sums_;
};

// Every item ranked by its revenue in January 2023 (the stove shown twice ties with itself) and in
// December 2024, when nothing sold and all tie. The sheet's ordinals are those of the SQL sums.
TEST_F(SheetRanking, RankColumnsGiveTheOrdinalsOfTheSums) {
  std::vector<std::uint32_t> items;
  for (std::uint32_t id = 210; id <= 219; ++id) items.push_back(id);
  items.push_back(212);
  Layout(items, {kJan2023, kDec2024});
  // The first rank beside January 2023 (column 2), the second beside December 2024 (now column 4).
  sheet_.rank_settings = [](CRankDefinition& definition) { definition.SetTitle("By month"); };
  ASSERT_EQ(sheet_.Rank(0, 2, 1, cube_.get()), 0);
  ASSERT_EQ(sheet_.Rank(0, 4, 1, cube_.get()), 0);
  ASSERT_EQ(sheet_.Shown(1, 3), "By month");
  ASSERT_EQ(sheet_.Shown(1, 5), "By month");
  for (const auto& [month, column] : {std::pair{kJan2023, 3}, std::pair{kDec2024, 5}}) {
    std::vector<double> sums;
    for (const std::uint32_t item : items) sums.push_back(Sum(month, item, kWorld));
    const std::vector<std::string> expected = Ordinals(sums);
    for (std::size_t i = 0; i < items.size(); ++i)
      EXPECT_EQ(sheet_.Shown(2 + static_cast<std::int32_t>(i), column), expected[i])
          << month << " " << i;
  }
  EXPECT_EQ(sheet_.Shown(2, 5), "1");
  EXPECT_EQ(sheet_.Shown(12, 5), "1");
  EXPECT_EQ(sheet_.Shown(12, 3), sheet_.Shown(4, 3));
  // The same in query mode, as formula texts.
  const std::string values = sheet_.Print();
  sheet_.SetQueriesProperty(true);
  ASSERT_EQ(Update(), 0);
  EXPECT_EQ(sheet_.Print(), values);
}

// A governing rank that sorts ascending and keeps the top 2 orders the countries by their sums and
// leaves the others out; bottom 1 keeps the least.
TEST_F(SheetRanking, GoverningRankSortsAndKeepsTopN) {
  // Laid out from the least sold to the most.
  const std::uint32_t countries[] = {kUnitedStates, kCanada, kAustria, kNorway};
  Layout({kUnitedStates, kCanada, kAustria, kNorway}, {kIceAxe});
  std::vector<std::pair<double, std::string>> sums;
  for (std::size_t i = 0; i < 4; ++i)
    sums.emplace_back(Sum(100, kIceAxe, countries[i]), sheet_.Shown(2 + static_cast<int>(i), 1));
  std::ranges::sort(sums, std::greater<>());

  sheet_.rank_settings = [](CRankDefinition& definition) {
    definition.SetSortOrder(1);
    definition.SetShowOrdinalsValue(2);
  };
  ASSERT_EQ(sheet_.Rank(0, 2, 1, cube_.get()), 0);
  EXPECT_EQ(Column(3), (std::vector<std::pair<std::string, std::string>>{{sums[0].second, "1"},
                                                                         {sums[1].second, "2"}}));
  EXPECT_EQ(sheet_.GetyNumRows(), 2);

  // All four in order once the limit is lifted.
  sheet_.rank_settings = [](CRankDefinition& definition) { definition.SetShowOrdinalsValue(0); };
  ASSERT_EQ(sheet_.Rank(0, 3, 1, cube_.get()), 0);
  ASSERT_EQ(Column(3).size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(Column(3)[i].first, sums[i].second);

  // The same rank asked again from its own label: bottom 1, largest ordinal first.
  sheet_.rank_settings = [](CRankDefinition& definition) {
    definition.SetSortOrder(2);
    definition.SetShowOrdinalsValue(-1);
  };
  ASSERT_EQ(sheet_.Rank(0, 3, 1, cube_.get()), 0);
  EXPECT_EQ(Column(3), (std::vector<std::pair<std::string, std::string>>{{sums[3].second, "4"}}));
}

// A single-level axis mixing a subset and plain labels: sorted by a governing rank, a subset whose
// members stay together moves as one; one the new order separates is broken into plain labels
// only when the user agrees.
TEST_F(SheetRanking, SortingKeepsSubsetsTogetherOrBreaksThemWhenAllowed) {
  // Revenue in 2024: Hiking 388300, Camping 279000, Winter 167925.
  const auto together = EvaluatedSubset(*cube_, "Lines", "PROD", {"CAMP", "HIKE"});
  Layout({kWinter}, {k2024});
  ASSERT_EQ(sheet_.DropOnto(64, 1, 2, together.get(), cube_.get()), 0);
  sheet_.rank_settings = [](CRankDefinition& definition) { definition.SetSortOrder(1); };
  ASSERT_EQ(sheet_.Rank(0, 2, 1, cube_.get()), 0);
  EXPECT_EQ(Column(3), (std::vector<std::pair<std::string, std::string>>{
                           {"Hiking", "1"}, {"Camping", "2"}, {"Winter", "3"}}));
  EXPECT_TRUE(sheet_.ContainsSubset(Root(kRowAxis)));

  const auto apart = EvaluatedSubset(*cube_, "Apart", "PROD", {"HIKE", "WINT"});
  for (const bool agree : {false, true}) {
    SCOPED_TRACE(agree);
    Root(kRowAxis)->RemoveAllChildren();
    Root(kColumnAxis)->RemoveAllChildren();
    Layout({kCamping}, {k2024});
    ASSERT_EQ(sheet_.DropOnto(64, 1, 2, apart.get(), cube_.get()), 0);
    sheet_.break_answer = agree;
    ASSERT_EQ(sheet_.Rank(0, 2, 1, cube_.get()), 0);
    std::vector<std::string> rows;
    for (const auto& [title, ordinal] : Column(3)) rows.push_back(title + " " + ordinal);
    const std::vector<std::string> sorted = {"Hiking 1", "Camping 2", "Winter 3"};
    const std::vector<std::string> kept = {"Camping 2", "Hiking 1", "Winter 3"};
    EXPECT_EQ(rows, agree ? sorted : kept);
    EXPECT_EQ(sheet_.ContainsSubset(Root(kRowAxis)), !agree);
  }
}

// Two ranks over an axis whose subset the governing rank's order breaks: the rank after it asks
// for the plain labels made in the members' places, which the break left in the list it passes
// on, and both rank columns give the same ordinals.
TEST_F(SheetRanking, ARankAfterABreakRanksThePlainLabels) {
  const auto apart = EvaluatedSubset(*cube_, "Apart", "PROD", {"HIKE", "WINT"});
  Layout({kCamping}, {k2024});
  sheet_.rank_settings = [](CRankDefinition& definition) { definition.SetSortOrder(1); };
  ASSERT_EQ(sheet_.Rank(0, 2, 1, cube_.get()), 0);
  ASSERT_EQ(sheet_.Rank(0, 2, 1, cube_.get()), 0);
  sheet_.break_answer = true;
  ASSERT_EQ(sheet_.DropOnto(64, 1, 2, apart.get(), cube_.get()), 0);
  EXPECT_FALSE(sheet_.ContainsSubset(Root(kRowAxis)));
  std::vector<std::string> rows;
  for (std::int32_t row = 2; sheet_.Cell(row, 1); ++row)
    rows.push_back(sheet_.Shown(row, 1) + " " + sheet_.Shown(row, 3) + " " + sheet_.Shown(row, 4));
  EXPECT_EQ(rows, (std::vector<std::string>{"Hiking 1 1", "Camping 2 2", "Winter 3 3"}));
}

// A governing rank that does not re-rank keeps the flags and ordinals of its last pass; top N is
// worked out again from the ordinals the labels keep.
TEST_F(SheetRanking, WithoutReRankTheKeptOrdinalsDecide) {
  Layout({kNorway, kAustria, kCanada, kUnitedStates}, {kIceAxe});
  sheet_.rank_settings = [](CRankDefinition& definition) {
    definition.SetAutoReRank(false);
    definition.SetShowOrdinalsValue(1);
  };
  ASSERT_EQ(sheet_.Rank(0, 2, 1, cube_.get()), 0);
  const auto top = Column(3);
  ASSERT_EQ(top.size(), 1u);
  EXPECT_EQ(top[0].second, "1");
  ASSERT_EQ(Update(), 0);
  EXPECT_EQ(Column(3), top);

  CLabelManager::ResetInRankFlags(Root(kRowAxis));
  ASSERT_EQ(Update(), 0);
  EXPECT_EQ(Column(3).size(), 4u);
  sheet_.UpdateInRankFlags();
  ASSERT_EQ(Update(), 0);
  EXPECT_EQ(Column(3), top);
}

// One rank governs an axis, the one its labels are ordered by, whatever is hidden: a rank asked
// again takes over from a hidden governing rank, and a copy of the sheet (an undo step) keeps a
// hidden governing rank governing rather than flagging a second one.
TEST_F(SheetRanking, OneRankGovernsAnAxisThroughHidesAndCopies) {
  // The categories the governing ranks of the columns rank by, hidden ones included, and that of
  // the axis's governing rank last.
  const auto governing = [this] {
    NodeArray ranks;
    Root(kColumnAxis)->GetRankLeaves(false, true, &ranks, true, -1);
    std::vector<std::uint32_t> ids;
    for (BaseTypeNode* node : ranks)
      if (auto* rank = static_cast<CRankNode*>(node); rank->IsGoverningRank())
        ids.push_back(rank->GetCatID());
    const CRankNode* axis = Root(kColumnAxis)->GetRootGoverningRank();
    ids.push_back(axis ? axis->GetCatID() : 0);
    return ids;
  };
  const auto ordered_by = [this](std::int32_t column) {
    std::vector<std::string> ordinals;
    for (const auto& [title, ordinal] : Column(column)) ordinals.push_back(ordinal);
    return ordinals;
  };
  const std::vector<std::string> in_order = {"1", "2", "3", "4"};
  Layout({kNorway, kAustria, kCanada, kUnitedStates}, {kIceAxe, kSnowshoes});
  sheet_.rank_settings = [](CRankDefinition& definition) { definition.SetSortOrder(1); };
  // A rank by Ice Axe (column 3), then one by Snowshoes (column 5), which governs and is hidden.
  ASSERT_EQ(sheet_.Rank(0, 2, 1, cube_.get()), 0);
  ASSERT_EQ(sheet_.Rank(0, 4, 1, cube_.get()), 0);
  ASSERT_EQ(governing(), (std::vector<std::uint32_t>{kSnowshoes, kSnowshoes}));
  ASSERT_EQ(sheet_.HideSelection(5, 1, cube_.get()), 0);
  ASSERT_EQ(sheet_.GetxNumColumns(), 3);
  CUndoSheet step(cube_.get());
  step.CSheetManager::operator=(sheet_);

  ASSERT_EQ(sheet_.Rank(0, 3, 1, cube_.get()), 0);
  EXPECT_EQ(governing(), (std::vector<std::uint32_t>{kIceAxe, kIceAxe}));
  EXPECT_EQ(ordered_by(3), in_order);

  // The step undone: the hidden rank governs again, alone, and shown it orders the rows.
  sheet_.CSheetManager::operator=(step);
  ASSERT_EQ(Update(), 0);
  EXPECT_EQ(governing(), (std::vector<std::uint32_t>{kSnowshoes, kSnowshoes}));
  sheet_.UnHide(cube_.get());
  ASSERT_EQ(Update(), 0);
  EXPECT_EQ(governing(), (std::vector<std::uint32_t>{kSnowshoes, kSnowshoes}));
  EXPECT_EQ(ordered_by(5), in_order);
}

// A hide ranks with the cells the update before it asked, unless the filter changed since: then
// the ordinals are the new filter's, among the labels left.
TEST_F(SheetRanking, AHideAfterAFilterChangeRanksByTheNewFilter) {
  const std::uint32_t countries[] = {kNorway, kAustria, kCanada, kUnitedStates};
  Layout({kNorway, kAustria, kCanada, kUnitedStates}, {kIceAxe});
  std::map<std::string, double> sums_2023;
  for (std::int32_t i = 0; i < 4; ++i)
    sums_2023[sheet_.Shown(2 + i, 1)] = Sum(k2023, kIceAxe, countries[i]);
  sheet_.rank_settings = [](CRankDefinition& definition) { definition.SetSortOrder(1); };
  ASSERT_EQ(sheet_.Rank(0, 2, 1, cube_.get()), 0);
  std::vector<std::pair<std::string, std::string>> expected;
  for (const auto& [title, ordinal] : Column(3))
    if (ordinal != "1") expected.emplace_back(title, "");
  std::ranges::sort(expected, [&](const auto& a, const auto& b) {
    return sums_2023[a.first] > sums_2023[b.first];
  });
  for (std::size_t i = 0; i < expected.size(); ++i) expected[i].second = std::to_string(i + 1);

  // The filter set to 2023 without an update, then the first row (the best of all years) hidden.
  ASSERT_EQ(sheet_.SetInQueryContext(cube_->GetCategoryNodeFromID(k2023), cube_.get()), 0);
  ASSERT_EQ(sheet_.HideSelection(1, 2, cube_.get()), 0);
  EXPECT_EQ(Column(3), expected);
  // The same hidden again from the kept cells: nothing changes.
  ASSERT_EQ(sheet_.HideSelection(1, 4, cube_.get()), 0);
  expected.pop_back();
  EXPECT_EQ(Column(3), expected);
}

// On an axis of two levels a sorting rank gives ordinals but leaves the labels where they are.
TEST_F(SheetRanking, TwoLevelAxisKeepsItsOrder) {
  Layout({kEurope, kNorthAmerica}, {kIceAxe});
  ASSERT_EQ(sheet_.InsertLevelAt(0, 0, false, false, Categories({kAustria, kCanada}),
                                 Root(kRowAxis), false),
            0);
  ASSERT_EQ(Update(), 0);
  sheet_.rank_settings = [](CRankDefinition& definition) { definition.SetSortOrder(1); };
  ASSERT_EQ(sheet_.Rank(0, 3, 1, cube_.get()), 0);
  for (std::int32_t row = 2; row <= 5; ++row) EXPECT_NE(sheet_.Shown(row, 4), "n/a") << row;
  EXPECT_EQ(PrintLabelsOf(kRowAxis), "L EU c\n  L AT c\n  L CA c\nL NA c\n  L AT c\n  L CA c\n");
}

// No snowshoes are sold in the United States: with suppressed rows its row is left out and the
// other three are ranked among themselves, the rank column lined up with them.
TEST_F(SheetRanking, SuppressedAndHiddenLeavesTakeNoOrdinal) {
  Layout({kNorway, kAustria, kCanada, kUnitedStates}, {kSnowshoes});
  sheet_.SetSuppressRows(true);
  ASSERT_EQ(sheet_.Rank(0, 2, 1, cube_.get()), 0);
  const std::vector<double> sums = {Sum(100, kSnowshoes, kNorway), Sum(100, kSnowshoes, kAustria),
                                    Sum(100, kSnowshoes, kCanada)};
  const std::vector<std::string> ordinals = Ordinals(sums);
  EXPECT_EQ(Column(3),
            (std::vector<std::pair<std::string, std::string>>{
                {"Norway", ordinals[0]}, {"\xD6sterreich", ordinals[1]}, {"Canada", ordinals[2]}}));

  // Norway hidden: the two left are ranked 1 and 2 between them.
  Root(kRowAxis)->GetChildLabels()[0]->SetHidden(true);
  ASSERT_EQ(Update(), 0);
  const std::vector<std::string> two = Ordinals({sums[1], sums[2]});
  EXPECT_EQ(Column(3), (std::vector<std::pair<std::string, std::string>>{{"\xD6sterreich", two[0]},
                                                                         {"Canada", two[1]}}));

  // A sorting rank reorders the labels it ranks; the hidden one is kept and comes back.
  sheet_.rank_settings = [](CRankDefinition& definition) { definition.SetSortOrder(1); };
  ASSERT_EQ(sheet_.Rank(0, 3, 1, cube_.get()), 0);
  Root(kRowAxis)->SetHiddenAll(false);
  ASSERT_EQ(Update(), 0);
  EXPECT_EQ(Column(3), (std::vector<std::pair<std::string, std::string>>{
                           {"\xD6sterreich", "1"}, {"Canada", "2"}, {"Norway", "3"}}));
}

// A rank whose values cannot be asked for says "error" on every row, as values and as formula
// texts, where its cells, all errors or all missing, tied and ranked every row 1: under a filter
// that names a category the cube lost, and by a label whose category the cube lost (its former
// ID now another's).
TEST_F(SheetRanking, ARankThatCannotBeAskedSaysError) {
  Layout({kNorway, kAustria, kCanada}, {kIceAxe});
  ASSERT_EQ(sheet_.Rank(0, 2, 1, cube_.get()), 0);
  const auto ranked = Column(3);
  auto errors = ranked;
  for (auto& [label, shown] : errors) shown = "error";

  CQueryContext& filter = *sheet_.GetPointerToQueryContext();
  ASSERT_EQ(filter.Set(Item("CHAN", "GONE"), cube_.get()), 0);
  for (const bool queries : {false, true}) {
    sheet_.SetQueriesProperty(queries);
    ASSERT_EQ(Update(), 0);
    EXPECT_EQ(Column(3), errors) << queries;
  }
  sheet_.SetQueriesProperty(false);
  ASSERT_EQ(filter.Set(Item("CHAN", "CHAN"), cube_.get()), 0);
  ASSERT_EQ(Update(), 0);
  EXPECT_EQ(Column(3), ranked);

  new CLabelNode(false, false, true, "PROD", "GONE", kSnowshoes, "Gone", BaseTypeNode::kLabel,
                 Root(kColumnAxis), false, nullptr, nullptr, false);
  sheet_.SetCrossTabParams();
  ASSERT_EQ(Update(), 0);
  ASSERT_EQ(sheet_.Rank(0, 4, 1, cube_.get()), 0);
  ASSERT_EQ(sheet_.UpdateFromCube(cube_.get()), 0);
  ASSERT_EQ(Update(), 0);
  EXPECT_EQ(sheet_.Shown(1, 4), "n/a");
  EXPECT_EQ(sheet_.Shown(1, 5), "Rank(n/a)");
  EXPECT_EQ(Column(5), errors);
  EXPECT_EQ(Column(3), ranked);
}

TEST_F(SheetRanking, CancelledOrUnshownDialogChangesNothing) {
  Layout({kNorway, kAustria}, {kIceAxe});
  const std::string before = sheet_.Print();
  for (const auto answer : {CRankDefinition::kRankCancelled, CRankDefinition::kRankNotShown}) {
    sheet_.rank_answer = answer;
    EXPECT_EQ(sheet_.Rank(0, 2, 1, cube_.get()), 0);
    EXPECT_EQ(sheet_.Print(), before);
    EXPECT_EQ(Root(kColumnAxis)->CountChildren(), 1);
  }
  // The dialog was given the cell's labels by handle, never by address.
  ASSERT_EQ(sheet_.rank_dialogs.size(), 2u);
  EXPECT_EQ(CLabelNode::FromHandle(sheet_.rank_dialogs[0].column_label),
            Root(kColumnAxis)->GetChildLabels()[0]);
  EXPECT_EQ(sheet_.rank_dialogs[0].axis, 0);
}

TEST_F(SheetRanking, ChosenLabelMustBeALiveLabelOfTheSheet) {
  Layout({kNorway, kAustria}, {kIceAxe});
  GridSheet other(cube_.get());
  ASSERT_EQ(
      other.InsertLevelAt(-1, 0, false, false, Categories({kIceAxe}), other.GetRootNode(1), false),
      0);
  sheet_.rank_choice = other.GetRootNode(1)->GetChildLabels()[0]->GetHandle();
  EXPECT_EQ(sheet_.Rank(0, 2, 1, cube_.get()), 3);
  std::int32_t gone = 0;
  {
    CLabelNode label;
    gone = label.GetHandle();
  }
  sheet_.rank_choice = gone;
  EXPECT_EQ(sheet_.Rank(0, 2, 1, cube_.get()), 3);
  EXPECT_EQ(Root(kColumnAxis)->CountChildren(), 1);
  // An empty sheet offers nothing to rank.
  GridSheet empty(cube_.get());
  EXPECT_EQ(empty.Rank(0, 1, 1, cube_.get()), 3);
}

TEST(UndoSheet, RankDialogIsNotShown) {
  CUndoSheet sheet;
  std::int32_t chosen = 7;
  RankDefinitionRef definition(new CRankDefinition());
  EXPECT_EQ(sheet.ShowRankDialog(definition.Get(), chosen, 0, 0, 0, false, false, false, false, 0),
            CRankDefinition::kRankNotShown);
  EXPECT_EQ(chosen, 7);
}

}  // namespace
