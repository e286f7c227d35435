// Editing a crosstab on the sales cube from worksheet cells: each command is followed by the
// printed grid sheet (labels, or values checked against SQL sums), and a long run of random
// commands never leaves the crosstab inconsistent with the cube.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <tuple>

#include "nodes/sets/set_node.h"
#include "nodes/support/fact_sums.h"
#include "nodes/support/sheet_fixture.h"
#include "nodes/support/subsets.h"

namespace {

using namespace nodes_test;

// The default layout: Time, 2023, 2024 down the rows; All products and its lines across.
constexpr const char* kDefaultLabels =
    " | All products | Camping | Hiking | Winter\n"
    "Time | # | # | # | #\n"
    "2023 | # | # | # | #\n"
    "2024 | # | # | # | #\n";

class SheetEditing : public SheetTest {
protected:
  void SetUp() override {
    ASSERT_EQ(sheet_.Init(cube_.get(), true), 0);
    ASSERT_EQ(Update(), 0);
    ASSERT_EQ(Labels(), kDefaultLabels);
  }

  // Every data cell shows the revenue of its categories as SQL sums it; a cell whose labels name
  // unrelated categories of one dimension shows no value.
  void ExpectConsistent(const std::string& step) {
    if (Root(kColumnAxis)->GetNumLevels() == 0 || Root(kRowAxis)->GetNumLevels() == 0) return;
    NodeArray columns, rows;
    Root(kColumnAxis)->GetLeaves(columns, sheet_.GetSuppressColumns(), false, false);
    Root(kRowAxis)->GetLeaves(rows, sheet_.GetSuppressRows(), false, false);
    ASSERT_EQ(sheet_.GetxNumColumns(), static_cast<std::int32_t>(columns.size())) << step;
    ASSERT_EQ(sheet_.GetyNumRows(), static_cast<std::int32_t>(rows.size())) << step;
    std::int32_t x_row = 0, x_column = 0, y_row = 0, y_column = 0;
    sheet_.GetXStart(x_row, x_column);
    sheet_.GetYStart(y_row, y_column);
    for (std::size_t r = 0; r < rows.size(); ++r) {
      for (std::size_t c = 0; c < columns.size(); ++c) {
        std::map<std::string, std::uint32_t> tuple;
        bool meets = AddPath(columns[c], tuple) && AddPath(rows[r], tuple);
        const GridCell* cell = sheet_.Cell(y_row + static_cast<std::int32_t>(r),
                                           x_column + static_cast<std::int32_t>(c));
        ASSERT_NE(cell, nullptr) << step;
        const double sum = meets ? Sum(tuple) : 0;
        if (cell->is_number) {
          EXPECT_TRUE(meets) << step << " cell " << r << "," << c;
          EXPECT_NEAR(cell->number, sum, 1e-6) << step << " cell " << r << "," << c;
        } else {
          EXPECT_EQ(sum, 0) << step << " cell " << r << "," << c << " shows " << cell->text;
        }
      }
    }
  }

  // Puts the categories of a leaf's path into the tuple, one per dimension: of two related ones
  // the descendant; false when two are unrelated. The alternate path "All months" holds every
  // month, as Time does.
  bool AddPath(BaseTypeNode* leaf, std::map<std::string, std::uint32_t>& tuple) {
    for (auto* label = static_cast<CLabelNode*>(leaf); label && label->GetParent();
         label = label->GetParentLabel()) {
      if (label->IsOfType(BaseTypeNode::kDummy | BaseTypeNode::kSetNode)) continue;
      const std::uint32_t id = label->GetCatID() == kAllMonths ? kTime : label->GetCatID();
      ZVDSCategory* category = cube_->GetCategoryNodeFromID(id);
      if (!category) return false;
      auto [entry, added] = tuple.try_emplace(category->GetDimCode(), id);
      if (added || entry->second == id || IsBelow(entry->second, id)) continue;
      if (!IsBelow(id, entry->second)) return false;
      entry->second = id;
    }
    return true;
  }
  bool IsBelow(std::uint32_t id, std::uint32_t ancestor) {
    for (BaseTypeNode* node = cube_->GetCategoryNodeFromID(id); node; node = node->GetParent()) {
      if (node->GetType() == BaseTypeNode::kCategory &&
          static_cast<ZVDSCategory*>(node)->GetCategoryID() == ancestor) {
        return true;
      }
    }
    return false;
  }
  double Sum(const std::map<std::string, std::uint32_t>& tuple) {
    const auto id = [&](const char* dimension, std::uint32_t all) {
      const auto found = tuple.find(dimension);
      return found == tuple.end() ? all : found->second;
    };
    const auto key = std::make_tuple(id("TIME", kTime), id("PROD", kProducts), id("REG", kWorld),
                                     id("CHAN", kChannels));
    auto [entry, added] = sums_cache_.try_emplace(key, 0);
    if (added) {
      entry->second = sums_.Sum("revenue_cents", std::get<0>(key), std::get<1>(key),
                                std::get<2>(key), std::get<3>(key)) /
                      100;
    }
    return entry->second;
  }

  FactSums sums_;
  std::map<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t>, double>
      sums_cache_;
};

TEST_F(SheetEditing, DrillingALabelTwiceDrillsItDownAndUp) {
  EXPECT_TRUE(sheet_.CanDrillDown(1, 3, cube_.get()));  // (row, column)
  EXPECT_FALSE(sheet_.CanDrillUp(3, 1, cube_.get()));   // (column, row)
  ASSERT_EQ(sheet_.Drill(3, 1, cube_.get()), 0);
  EXPECT_EQ(Labels(),
            " | All products | Camping | Tents | Stoves | Hiking | Winter\n"
            "Time | # | # | # | # | # | #\n"
            "2023 | # | # | # | # | # | #\n"
            "2024 | # | # | # | # | # | #\n");
  EXPECT_TRUE(sheet_.dirty);
  ExpectConsistent("drilled down");
  EXPECT_TRUE(sheet_.CanDrillUp(3, 1, cube_.get()));
  EXPECT_FALSE(sheet_.CanDrillUp(1, 3, cube_.get()));  // 2023 is not drilled down
  ASSERT_EQ(sheet_.Drill(3, 1, cube_.get()), 0);
  EXPECT_EQ(Labels(), kDefaultLabels);
}

TEST_F(SheetEditing, DrillingUpTakesTheDrilledGrandchildrenToo) {
  // 2023 drilled below Time, then Time drilled up and down again; the same with Camping below
  // All products.
  const struct {
    int axis;
    std::int32_t child_column, child_row, column, row;
  } cases[] = {{kRowAxis, 1, 3, 1, 2}, {kColumnAxis, 3, 1, 2, 1}};
  for (const auto& c : cases) {
    ASSERT_EQ(sheet_.Drill(c.child_column, c.child_row, cube_.get()), 0);
    ASSERT_EQ(sheet_.Drill(c.column, c.row, cube_.get()), 0);
    EXPECT_EQ(sheet_.AxisLeafCount(c.axis, false), 1) << c.axis << Labels();
    ASSERT_EQ(sheet_.Drill(c.column, c.row, cube_.get()), 0);
    EXPECT_EQ(Labels(), kDefaultLabels) << c.axis;
  }
}

TEST_F(SheetEditing, DrillingADataCellDrillsBothItsLabels) {
  ASSERT_EQ(sheet_.Drill(3, 3, cube_.get()), 0);  // Camping in 2023
  EXPECT_EQ(sheet_.Shown(1, 4), "Tents");
  EXPECT_EQ(sheet_.Shown(4, 1), "Q1 2023");
  EXPECT_EQ(sheet_.Shown(8, 1), "2024");
  ExpectConsistent("data cell drilled");
  EXPECT_TRUE(sheet_.CanDrillUp(3, 3, cube_.get()));

  // Labels whose categories the cube lacks cannot be drilled: nothing is updated.
  for (const int axis : {kRowAxis, kColumnAxis}) {
    Root(axis)->RemoveAllChildren();
    new CLabelNode(false, false, true, "REG", "GONE", 77777, "n/a", BaseTypeNode::kLabel,
                   Root(axis), false, nullptr, nullptr, false);
  }
  ASSERT_EQ(Update(), 0);
  sheet_.dirty = false;
  const std::size_t calls = sheet_.log.size();
  EXPECT_EQ(sheet_.DrillData(2, 2, cube_.get()), 3);
  EXPECT_EQ(sheet_.Drill(2, 2, cube_.get()), 0);
  EXPECT_FALSE(sheet_.dirty);
  EXPECT_EQ(sheet_.log.size(), calls);
}

TEST_F(SheetEditing, CommandsOutsideTheCrosstab) {
  const std::size_t calls = sheet_.log.size();
  EXPECT_EQ(sheet_.Drill(9, 9, cube_.get()), 0);
  EXPECT_EQ(sheet_.DeleteLevel(9, 9, cube_.get()), 3);
  EXPECT_EQ(sheet_.log.size(), calls);
  EXPECT_FALSE(sheet_.dirty);
  EXPECT_FALSE(sheet_.CanDelete(1, 1));
  EXPECT_FALSE(sheet_.CanDrillDown(9, 9, cube_.get()));
  EXPECT_FALSE(sheet_.CanDrop(9, 9, 1));
  // Drilling to the leaves and hiding still mark the sheet changed and update it.
  EXPECT_EQ(sheet_.DrillToLeaf(9, 9, cube_.get()), 0);
  EXPECT_TRUE(sheet_.dirty);
  EXPECT_GT(sheet_.log.size(), calls);
  EXPECT_EQ(sheet_.HideSelection(9, 9, cube_.get()), 0);
  EXPECT_EQ(Labels(), kDefaultLabels);
}

TEST_F(SheetEditing, DrillToLeafAndDeleteLevel) {
  ASSERT_EQ(sheet_.DrillToLeaf(1, 5, cube_.get()), 0);  // Winter, (row, column)
  EXPECT_EQ(Labels().substr(0, Labels().find('\n')),
            " | All products | Camping | Hiking | Winter | Snowshoes | Ice Axe");
  ExpectConsistent("to leaf");

  AddLevel(kRowAxis, {kEurope, kNorthAmerica});
  ASSERT_EQ(Update(), 0);
  EXPECT_TRUE(sheet_.CanDelete(3, 4));
  ASSERT_EQ(sheet_.DeleteLevel(2, 3, cube_.get()), 0);  // North America under Time
  EXPECT_EQ(sheet_.GetyNumColumns(), 1);
  // A data cell deletes the deepest level of both axes; the column axis keeps its only one.
  AddLevel(kRowAxis, {kEurope});
  AddLevel(kColumnAxis, {kNorway});
  ASSERT_EQ(Update(), 0);
  ASSERT_EQ(sheet_.DeleteLevel(4, 4, cube_.get()), 0);
  EXPECT_EQ(Root(kRowAxis)->GetNumLevels(), 1);
  EXPECT_EQ(Root(kColumnAxis)->GetNumLevels(), 1);
  ExpectConsistent("levels deleted");
}

// Dropping Norway on Camping's column label (column 3, row 1), 2023's row label (column 1, row
// 3) or the data cell of both (3, 3), in each way.
TEST_F(SheetEditing, DropKinds) {
  const struct {
    std::int32_t kind, column, row;
    const char* labels;
  } cases[] = {
      {1, 3, 1,
       " | All products | Camping | Norway | Hiking | Winter\n"
       "Time | # | # | # | # | #\n2023 | # | # | # | # | #\n2024 | # | # | # | # | #\n"},
      {8, 3, 1,
       " | All products | Norway | Camping | Hiking | Winter\n"
       "Time | # | # | # | # | #\n2023 | # | # | # | # | #\n2024 | # | # | # | # | #\n"},
      {64, 3, 1,
       " | All products | Camping | Hiking | Winter\n | Norway | Norway | Norway | Norway\n"
       "Time | # | # | # | #\n2023 | # | # | # | #\n2024 | # | # | # | #\n"},
      {128, 3, 1,
       " | All products | Camping | Hiking | Winter\n |  | Norway\n"
       "Time | # | # | # | #\n2023 | # | # | # | #\n2024 | # | # | # | #\n"},
      {4, 3, 1, kDefaultLabels},
      {1, 1, 3,
       " |  | All products | Camping | Hiking | Winter\n"
       "Time | Norway | # | # | # | #\n2023 | Norway | # | # | # | #\n"
       "2024 | Norway | # | # | # | #\n"},
      {2, 1, 3,
       " |  | All products | Camping | Hiking | Winter\n"
       "Time |  | # | # | # | #\n2023 | Norway | # | # | # | #\n2024 |  | # | # | # | #\n"},
      {32, 1, 3,
       " | All products | Camping | Hiking | Winter\n"
       "Time | # | # | # | #\nNorway | # | # | # | #\n2023 | # | # | # | #\n"
       "2024 | # | # | # | #\n"},
      {64, 1, 3,
       " | All products | Camping | Hiking | Winter\n"
       "Time | # | # | # | #\n2023 | # | # | # | #\nNorway | # | # | # | #\n"
       "2024 | # | # | # | #\n"},
      {16, 3, 3, kDefaultLabels},
  };
  for (const auto& drop : cases) {
    Root(kRowAxis)->RemoveAllChildren();
    Root(kColumnAxis)->RemoveAllChildren();
    ASSERT_EQ(sheet_.Init(cube_.get(), true), 0);
    ASSERT_EQ(Update(), 0);
    sheet_.dirty = false;
    EXPECT_EQ(sheet_.DropOnto(drop.kind, drop.column, drop.row, Categories({kNorway})), 0);
    EXPECT_EQ(Labels(), drop.labels) << drop.kind << " at " << drop.column << "," << drop.row;
    EXPECT_TRUE(sheet_.dirty);
    ExpectConsistent("drop " + std::to_string(drop.kind));
  }
  EXPECT_EQ(sheet_.DropOnto(1, 3, 1, {}), 0);
  EXPECT_EQ(sheet_.DropOnto(1, 3, 1, {nullptr}), 3);
}

TEST_F(SheetEditing, NoLevelIsDroppedBelowADummyOrAboveALevelOfDummies) {
  ASSERT_EQ(sheet_.DropOnto(128, 3, 1, Categories({kNorway})), 0);  // Norway below Camping only
  struct {
    std::int32_t column, row, kind;
    bool allowed;
  } cases[] = {
      {4, 1, 64, false},   // Hiking has a dummy child
      {4, 1, 128, false},  //
      {4, 1, 1, true},     // beside it
      {4, 2, 16, false},   // the dummy below Hiking
      {3, 2, 32, true},    // Norway
      {3, 2, 64, true},    //
      {1, 3, 1, true},     // a row label
      {1, 3, 4, true},     //
      {3, 3, 4, false},    // a data cell
      {9, 9, 1, false},    // outside
  };
  for (const auto& test : cases) {
    EXPECT_EQ(sheet_.CanDrop(test.column, test.row, test.kind), test.allowed)
        << test.column << "," << test.row << " kind " << test.kind;
  }
}

TEST_F(SheetEditing, HidingAndShowing) {
  EXPECT_FALSE(sheet_.CanUnhide());
  ASSERT_EQ(sheet_.HideSelection(3, 3, cube_.get()), 0);  // Camping and 2023
  EXPECT_EQ(Labels(), " | All products | Hiking | Winter\nTime | # | # | #\n2024 | # | # | #\n");
  ExpectConsistent("hidden");
  EXPECT_TRUE(sheet_.CanUnhide());
  sheet_.UnHide(cube_.get());
  EXPECT_EQ(Labels(), kDefaultLabels);

  ASSERT_EQ(sheet_.HideUnSelection(4, 1, cube_.get()), 0);  // all but Hiking
  EXPECT_EQ(Labels(), " | Hiking\nTime | #\n2023 | #\n2024 | #\n");
  sheet_.UnHide(cube_.get());

  ASSERT_EQ(sheet_.HideSelectionRange({2, 1, 3, 1}, cube_.get()), 0);
  EXPECT_EQ(Labels(), " | Hiking | Winter\nTime | # | #\n2023 | # | #\n2024 | # | #\n");
  ExpectConsistent("range hidden");
}

TEST_F(SheetEditing, HidingAllButOneRowLeavesItsCommonLabelsAndAncestors) {
  Root(kRowAxis)->RemoveAllChildren();
  AddLevel(kRowAxis, {k2023, k2024});
  AddLevel(kRowAxis, {kEurope, kNorthAmerica});
  ASSERT_EQ(Update(), 0);
  ASSERT_EQ(sheet_.HideUnSelectionRange({2, 4, 2, 4}, cube_.get()), 0);  // Europe in 2024
  EXPECT_EQ(Labels(),
            " |  | All products | Camping | Hiking | Winter\n"
            "2023 | Europe | # | # | # | #\n"
            "2024 | Europe | # | # | # | #\n");
  ExpectConsistent("one row left");

  CSheetManager::LevelNodes columns, rows;
  ASSERT_EQ(sheet_.GetSelectedNodes({2, 3, 2, 3}, cube_.get(), columns, rows, true), 0);
  // Europe in 2024, then both instances of the common label.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_TRUE(columns.empty());
  EXPECT_EQ(rows[0].label->GetParentLabel()->GetTitle(), "2024");
  EXPECT_EQ(rows[1].label->GetParentLabel()->GetTitle(), "2023");
  EXPECT_EQ(rows[2].label, rows[0].label);
  EXPECT_EQ(rows[1].level, 1);
}

TEST_F(SheetEditing, DeletingARangeDeletesTheDeeperLabelsFirst) {
  Root(kRowAxis)->RemoveAllChildren();
  AddLevel(kRowAxis, {k2023, k2024});
  AddLevel(kRowAxis, {kEurope, kNorthAmerica});
  ASSERT_EQ(Update(), 0);
  // 2024 and, beside it, Europe (common: under 2023 as well).
  ASSERT_EQ(sheet_.DeleteCategoryRange({1, 4, 2, 4}, cube_.get()), 0);
  EXPECT_EQ(Labels(),
            " |  | All products | Camping | Hiking | Winter\n"
            "2023 | North America | # | # | # | #\n");
  ExpectConsistent("range deleted");
  // Data cells delete their column and row labels; the row label named by every cell once.
  ASSERT_EQ(sheet_.DeleteCategoryRange({3, 2, 5, 2}, cube_.get()), 0);
  EXPECT_EQ(Labels(), " | Winter\n2023 | #\n");
  ExpectConsistent("data cells deleted");
}

// Regions across the columns with the subset of two product lines below each.
class SubsetEditing : public SheetEditing {
protected:
  void SetUp() override {
    SheetEditing::SetUp();
    Root(kColumnAxis)->RemoveAllChildren();
    AddLevel(kColumnAxis, {kEurope, kNorthAmerica});
    ASSERT_EQ(Update(), 0);
    ASSERT_EQ(sheet_.DropOnto(64, 2, 1, lines_.get(), cube_.get()), 0);
    ASSERT_EQ(Labels(), kWithLines);
  }

  static constexpr const char* kWithLines =
      " | Europe |  | North America\n"
      " | Camping | Hiking | Camping | Hiking\n"
      "Time | # | # | # | #\n2023 | # | # | # | #\n2024 | # | # | # | #\n";
  std::unique_ptr<CSetDefinition> lines_ =
      EvaluatedSubset(*cube_, "Lines", "PROD", {"CAMP", "HIKE"});
};

TEST_F(SubsetEditing, MembersAreKnownAndDropsAreChecked) {
  ExpectConsistent("subset dropped");
  EXPECT_TRUE(sheet_.CanDeleteSubset(2, 2));   // (row, column): Camping under Europe
  EXPECT_TRUE(sheet_.CanDeleteSubset(3, 3));   // a data cell below a member
  EXPECT_FALSE(sheet_.CanDeleteSubset(1, 2));  // Europe
  EXPECT_FALSE(sheet_.CanDeleteSubset(3, 1));  // Time, and no member above its cells' row label
  EXPECT_TRUE(sheet_.RangeContainsSubsets({2, 1, 2, 2}));
  EXPECT_FALSE(sheet_.RangeContainsSubsets({1, 1, 2, 1}));
  EXPECT_TRUE(sheet_.ContainsSubset(Root(kColumnAxis)));
  EXPECT_FALSE(sheet_.ContainsSubset(Root(kRowAxis)));
  EXPECT_FALSE(sheet_.AxisContainsSingleSubset(Root(kColumnAxis)));
  EXPECT_EQ(sheet_.DropOnto(4, 2, 1, lines_.get(), cube_.get()), 3);
  EXPECT_EQ(sheet_.DropOnto(64, 2, 1, nullptr, cube_.get()), 3);
  EXPECT_EQ(Labels(), kWithLines);

  Root(kRowAxis)->RemoveAllChildren();
  ASSERT_EQ(sheet_.InsertSetAtLevel(-1, 0, false, false, lines_.get(), Root(kRowAxis), false), 0);
  EXPECT_TRUE(sheet_.AxisContainsSingleSubset(Root(kRowAxis)));
}

TEST_F(SubsetEditing, DeletingARangeOfMembersBreaksTheSubsetOnlyWhenAllowed) {
  sheet_.break_answer = false;
  EXPECT_EQ(sheet_.DeleteCategoryRange({2, 2, 2, 2}, cube_.get()), 3);
  EXPECT_EQ(Labels(), kWithLines);
  sheet_.break_answer = true;
  ASSERT_EQ(sheet_.DeleteCategoryRange({2, 2, 2, 2}, cube_.get()), 0);
  // Broken into plain labels on the whole level, Camping is deleted as a common label.
  EXPECT_EQ(Labels(),
            " | Europe | North America\n | Hiking | Hiking\n"
            "Time | # | #\n2023 | # | #\n2024 | # | #\n");
  EXPECT_FALSE(sheet_.ContainsSubset(Root(kColumnAxis)));
  ExpectConsistent("broken and deleted");
}

TEST_F(SubsetEditing, DeleteSubsetAtACell) {
  sheet_.dirty = false;
  sheet_.break_answer = true;
  EXPECT_EQ(sheet_.DeleteSubset(3, 3, cube_.get()), 0);  // a data cell below Hiking in Europe
  EXPECT_EQ(Labels(), " | Europe | North America\nTime | # | #\n2023 | # | #\n2024 | # | #\n");
  EXPECT_FALSE(sheet_.dirty);
  ExpectConsistent("subset deleted");
}

TEST_F(SheetEditing, ClipToCrossTab) {
  // The crosstab is columns 1 to 5, rows 1 to 4.
  const struct {
    CellRect range;
    std::optional<CellRect> clipped;
  } cases[] = {
      {{1, 1, 256, 65536}, CellRect{1, 1, 5, 4}},
      {{3, 2, 3, 2}, CellRect{3, 2, 3, 2}},
      {{9, 9, 2, 3}, CellRect{2, 3, 5, 4}},  // normalised first
      {{6, 1, 9, 4}, std::nullopt},          // wholly right of it
      {{1, 5, 5, 9}, std::nullopt},          // below it
  };
  for (const auto& test : cases) EXPECT_EQ(sheet_.ClipToCrossTabRect(test.range), test.clipped);
}

// Thousands of commands of every kind on random cells and ranges: after each, every value the
// grid shows is the cube's, and nothing the sanitizers watch goes wrong.
TEST_F(SheetEditing, RandomCommandsKeepTheCrosstabConsistent) {
  const std::uint32_t dropped[] = {
      kTime,    k2023,   k2024,         kQ1Of2023,  kJanuary2023, kProducts, kCamping,      kHiking,
      kTents,   kStoves, kSnowGear,     kSnowshoes, kWorld,       kEurope,   kNorthAmerica, kNorway,
      kAustria, kCanada, kUnitedStates, kChannels,  401,          402};
  const std::int32_t kinds[] = {1, 2, 4, 8, 16, 32, 64, 128};
  const auto lines = EvaluatedSubset(*cube_, "Lines", "PROD", {"CAMP", "HIKE", "WINT"});
  std::mt19937 random(20261214);
  const auto pick = [&random](std::int32_t below) {
    return static_cast<std::int32_t>(random() % static_cast<std::uint32_t>(below));
  };
  const auto cell = [&](std::int32_t& column, std::int32_t& row) {
    column = 1 + pick(sheet_.GetCrosstabCols() + 1);
    row = 1 + pick(sheet_.GetCrosstabRows() + 1);
  };
  for (int step = 0; step < 3000; ++step) {
    std::int32_t column = 0, row = 0, column2 = 0, row2 = 0;
    cell(column, row);
    cell(column2, row2);
    const CellRect range{column, row, column2, row2};
    const int command = pick(15);
    switch (command) {
      case 0: sheet_.Drill(column, row, cube_.get()); break;
      case 1: sheet_.DrillToLeaf(row, column, cube_.get()); break;
      case 2: sheet_.DeleteLevel(column, row, cube_.get()); break;
      case 3: sheet_.HideSelection(column, row, cube_.get()); break;
      case 4: sheet_.HideUnSelection(column, row, cube_.get()); break;
      case 5: sheet_.UnHide(cube_.get()); break;
      case 6:
      case 7: {
        NodeArray nodes = Categories({dropped[pick(std::size(dropped))]});
        if (pick(2)) nodes.push_back(Category(dropped[pick(std::size(dropped))]));
        sheet_.DropOnto(kinds[pick(std::size(kinds))], column, row, nodes);
        break;
      }
      case 8: sheet_.DeleteCategoryRange(range, cube_.get()); break;
      case 9: sheet_.HideSelectionRange(range, cube_.get()); break;
      case 10: sheet_.HideUnSelectionRange(range, cube_.get()); break;
      case 12:
        sheet_.break_answer = pick(2);
        sheet_.DropOnto(kinds[pick(std::size(kinds))], column, row, lines.get(), cube_.get());
        break;
      case 13:
        sheet_.break_answer = pick(2);
        sheet_.DeleteSubset(column, row, cube_.get());
        break;
      case 11:
        sheet_.SetSuppressRows(pick(2));
        sheet_.SetSuppressColumns(pick(2));
        ASSERT_EQ(Update(), 0);
        break;
      default: {
        // The questions change nothing.
        sheet_.CanDelete(row, column);
        sheet_.CanDrillDown(row, column, cube_.get());
        sheet_.CanDrillUp(column, row, cube_.get());
        sheet_.CanDrop(column, row, kinds[pick(std::size(kinds))]);
        std::string context, labels, currency;
        sheet_.ExplainDataOnly(column, row, cube_.get(), context, labels, currency);
        std::vector<std::uint32_t> ids;
        std::uint32_t measure = 0;
        std::string code;
        sheet_.GetCellContext(column, row, cube_.get(), ids, measure, code);
        EXPECT_EQ(ids.back(), 0u);
      }
    }
    const std::string step_name =
        "step " + std::to_string(step) + " command " + std::to_string(command);
    ASSERT_TRUE(sheet_.messages.empty()) << step_name << ": " << sheet_.messages[0].first;
    ExpectConsistent(step_name);
    if (HasFailure()) return;
    // A crosstab grown large or emptied starts again from the default layout.
    const bool empty =
        Root(kColumnAxis)->GetNumLevels() == 0 || Root(kRowAxis)->GetNumLevels() == 0;
    if (empty || sheet_.GetxNumColumns() * sheet_.GetyNumRows() > 400 ||
        Root(kColumnAxis)->GetNumLevels() + Root(kRowAxis)->GetNumLevels() > 5) {
      Root(kColumnAxis)->RemoveAllChildren();
      Root(kRowAxis)->RemoveAllChildren();
      ASSERT_EQ(sheet_.Init(cube_.get(), true), 0);
      ASSERT_EQ(Update(), 0);
    }
  }
}

}  // namespace
