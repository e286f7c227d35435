// Drill, hide and delete on small axes of the sales sample, each command checked against the whole
// printed tree afterwards (and what it parked under the scratch label).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "nodes/labels/label_node.h"
#include "nodes/labels/rank_node.h"
#include "nodes/support/label_tree.h"
#include "nodes/support/test_cube.h"

namespace {

using namespace nodes_test;

using Fixture = std::unique_ptr<CLabelRoot> (*)(ZVDSCube&);
// Child indices from the root down to a label.
using Path = std::vector<int>;

// The position level of the label at the end of the path.
std::int32_t LevelOf(const Path& path) { return static_cast<std::int32_t>(path.size()) - 1; }

// The label reached from `root` by child indices.
CLabelNode* At(CLabelNode& root, const Path& path) {
  CLabelNode* label = &root;
  for (int index : path) {
    BaseTypeNode* child = nullptr;
    if (label->GetChild(index, child) != kStatusOk) return nullptr;
    label = static_cast<CLabelNode*>(child);
  }
  return label;
}

NodeArray ChildCategories(ZVDSCube& cube, const char* dimension, const char* code) {
  NodeArray children;
  FindCategory(cube, dimension, code)->CountChildren(BaseTypeNode::kAnyType, &children);
  return children;
}

NodeArray LeafCategories(ZVDSCube& cube, const char* dimension, const char* code) {
  NodeArray leaves;
  FindCategory(cube, dimension, code)->GetLeaves(BaseTypeNode::kCategory, leaves);
  return leaves;
}

// One level: the top category of a dimension followed by the given categories.
std::unique_ptr<CLabelRoot> Level(ZVDSCube& cube, const char* dimension,
                                  std::initializer_list<std::string_view> codes) {
  auto root = MakeAxis(cube);
  AddLabels(*root, cube, dimension, codes);
  return root;
}

std::unique_ptr<CLabelRoot> TimeLevel(ZVDSCube& cube) { return Level(cube, "TIME", {"TIME"}); }
std::unique_ptr<CLabelRoot> ProductLevel(ZVDSCube& cube) {
  return Level(cube, "PROD", {"PROD", "CAMP"});
}
// WORLD drilled down in place, then North America in turn.
std::unique_ptr<CLabelRoot> WorldDrilled(ZVDSCube& cube) {
  return Level(cube, "REG", {"WORLD", "EU", "NA", "CA"});
}
// All products drilled down, then Winter and Snow gear in turn.
std::unique_ptr<CLabelRoot> ProductsDrilledToSnowGear(ZVDSCube& cube) {
  return Level(cube, "PROD", {"PROD", "CAMP", "HIKE", "WINT", "SNOW", "SS", "AX"});
}
// EU drilled down in place, then a region and a country that are not its descendants.
std::unique_ptr<CLabelRoot> EuropeDrilled(ZVDSCube& cube) {
  return Level(cube, "REG", {"EU", "NO", "NA", "CA"});
}

// Two regions with two product lines under each, common or local.
std::unique_ptr<CLabelRoot> RegionsByLine(ZVDSCube& cube, bool common) {
  auto root = MakeAxis(cube);
  for (std::string_view region : {"EU", "NA"}) {
    AddLabels(*AddLabel(*root, cube, "REG", region), cube, "PROD", {"CAMP", "HIKE"}, common);
  }
  return root;
}
std::unique_ptr<CLabelRoot> RegionsByCommonLine(ZVDSCube& cube) {
  return RegionsByLine(cube, true);
}
std::unique_ptr<CLabelRoot> RegionsByLocalLine(ZVDSCube& cube) {
  return RegionsByLine(cube, false);
}

// Three levels: one country under each region, a common level of channels below.
//   L EU / L NO / L RET c, L WEB c;  L NA / L CA / L RET c, L WEB c
std::unique_ptr<CLabelRoot> CountriesByChannel(ZVDSCube& cube) {
  auto root = MakeAxis(cube);
  for (auto [region, country] : {std::pair{"EU", "NO"}, std::pair{"NA", "CA"}}) {
    CLabelNode* label = AddLabel(*AddLabel(*root, cube, "REG", region), cube, "REG", country);
    AddLabels(*label, cube, "CHAN", {"RET", "WEB"}, true);
  }
  return root;
}

// A region whose branch was padded with a dummy, beside one that has a level below it.
//   L EU / L NO;  L NA / D NA
std::unique_ptr<CLabelRoot> PaddedRegion(ZVDSCube& cube) {
  auto root = MakeAxis(cube);
  AddLabel(*AddLabel(*root, cube, "REG", "EU"), cube, "REG", "NO");
  CLabelNode* america = AddLabel(*root, cube, "REG", "NA");
  new CLabelNode(*america, BaseTypeNode::kDummy, america);
  return root;
}

// Both regions above their one country through a dummy that keeps the axis's depth.
std::unique_ptr<CLabelRoot> PaddedRegions(ZVDSCube& cube) {
  auto root = MakeAxis(cube);
  for (const auto& [region, country] : {std::pair{"EU", "NO"}, {"NA", "CA"}}) {
    CLabelNode* label = AddLabel(*root, cube, "REG", region);
    AddLabel(*new CLabelNode(*label, BaseTypeNode::kDummy, label), cube, "REG", country);
  }
  return root;
}

struct EditCase {
  const char* name;
  Fixture fixture;
  std::function<void(CLabelRoot&, CLabelNode& scratch, ZVDSCube&)> command;
  const char* after;
  const char* parked = "";
};

// Cases print as their names in the test listing.
void PrintTo(const EditCase& edit, std::ostream* out) { *out << edit.name; }

class LabelEdit : public CubeTest, public ::testing::WithParamInterface<EditCase> {
protected:
  void SetUp() override { cube_ = OpenSample("sales.mdc"); }
  std::unique_ptr<TestCube> cube_;
};

TEST_P(LabelEdit, LeavesTheAxisAsPrinted) {
  const EditCase& edit = GetParam();
  auto root = edit.fixture(*cube_);
  CLabelNode scratch;
  edit.command(*root, scratch, *cube_);
  EXPECT_EQ(PrintLabels(*root), edit.after);
  EXPECT_EQ(PrintLabels(scratch), edit.parked);
}

void DrillDown(CLabelRoot& root, const Path& path, const NodeArray& categories) {
  CLabelNode* target = At(root, path);
  root.DrillDown(-1, LevelOf(path), path.back(), target, categories);
}

void DrillUp(CLabelRoot& root, const Path& path, ZVDSCube& cube, const char* dimension) {
  CLabelNode* target = At(root, path);
  root.DrillUp(-1, LevelOf(path), path.back(), target,
               FindCategory(cube, dimension, target->GetCatCode(false)));
}

void Hide(CLabelRoot& root, const Path& path, bool hidden) {
  root.SetHiddenSel(-1, LevelOf(path), path.back(), At(root, path), hidden);
}

void DeleteCategory(CLabelRoot& root, CLabelNode& scratch, const Path& path) {
  root.DeleteCategoryAt(-1, LevelOf(path), path.back(), At(root, path), nullptr, &scratch);
}

const EditCase kDrills[] = {
    {"DownBesideItselfWithCopiesOfACommonLevel", RegionsByChannel,
     [](CLabelRoot& root, CLabelNode&, ZVDSCube& cube) {
       DrillDown(root, {0}, ChildCategories(cube, "REG", "EU"));
     },
     "L EU\n  L RET c\n  L WEB c\n"
     "L NO\n  L RET c\n  L WEB c\n"
     "L AT\n  L RET c\n  L WEB c\n"
     "L NA\n  L RET c\n  L WEB c\n"},
    {"DownBesideItselfWithDummiesBelowALocalLevel", RegionsWithCountries,
     [](CLabelRoot& root, CLabelNode&, ZVDSCube& cube) {
       DrillDown(root, {0}, ChildCategories(cube, "REG", "EU"));
     },
     "L EU\n  L NO\n  L AT\nL NO\n  D NO\nL AT\n  D AT\nL NA\n  L CA\n  L US\n"},
    {"DownLeavesAnAlternateDrillPathOut", TimeLevel,
     [](CLabelRoot& root, CLabelNode&, ZVDSCube& cube) {
       DrillDown(root, {0}, ChildCategories(cube, "TIME", "TIME"));
     },
     "L TIME\nL 2023\nL 2024\n"},
    {"DownTakesAlternatePathsWhenThereIsNothingElse", TimeLevel,
     [](CLabelRoot& root, CLabelNode&, ZVDSCube& cube) {
       DrillDown(root, {0}, {FindCategory(cube, "TIME", "MONTHS")});
     },
     "L TIME\nL MONTHS\n"},
    {"DownACommonLabelUnderEveryParent", RegionsByCommonLine,
     [](CLabelRoot& root, CLabelNode&, ZVDSCube& cube) {
       DrillDown(root, {0, 0}, ChildCategories(cube, "PROD", "CAMP"));
     },
     "L EU\n  L CAMP c\n  L TENT c\n  L STOVE c\n  L HIKE c\n"
     "L NA\n  L CAMP c\n  L TENT c\n  L STOVE c\n  L HIKE c\n"},
    {"DownALocalLabelUnderItsOwnParentOnly", RegionsByLocalLine,
     [](CLabelRoot& root, CLabelNode&, ZVDSCube& cube) {
       DrillDown(root, {0, 0}, ChildCategories(cube, "PROD", "CAMP"));
     },
     "L EU\n  L CAMP\n  L TENT\n  L STOVE\n  L HIKE\nL NA\n  L CAMP\n  L HIKE\n"},
    {"DownADummyMakesItRealFirst", PaddedRegion,
     [](CLabelRoot& root, CLabelNode&, ZVDSCube& cube) {
       DrillDown(root, {1, 0}, ChildCategories(cube, "REG", "NA"));
     },
     "L EU\n  L NO\nL NA\n  L NA\n  L CA\n  L US\n"},
    {"ToLeafAddsTheLeafCategories", ProductLevel,
     [](CLabelRoot& root, CLabelNode&, ZVDSCube& cube) {
       root.DrillToLeaf(-1, 0, 1, At(root, {1}), LeafCategories(cube, "PROD", "CAMP"));
     },
     "L PROD\nL CAMP\nL T2\nL T4\nL S1\nL K1\n"},
    // What earlier drills show stays: each leaf comes once, after its shown ancestors.
    {"ToLeafKeepsEachLeafOnceAfterItsShownAncestors", WorldDrilled,
     [](CLabelRoot& root, CLabelNode&, ZVDSCube& cube) {
       root.DrillToLeaf(-1, 0, 0, At(root, {0}), LeafCategories(cube, "REG", "WORLD"));
     },
     "L WORLD\nL EU\nL NO\nL AT\nL NA\nL CA\nL US\n"},
    {"ToLeafAfterTwoDrillsShowsEveryProductOnce", ProductsDrilledToSnowGear,
     [](CLabelRoot& root, CLabelNode&, ZVDSCube& cube) {
       root.DrillToLeaf(-1, 0, 0, At(root, {0}), LeafCategories(cube, "PROD", "PROD"));
     },
     "L PROD\nL CAMP\nL T2\nL T4\nL S1\nL K1\nL HIKE\nL B1\nL B2\nL P20\nL P60\n"
     "L WINT\nL SNOW\nL SS\nL AX\n"},
    // The new labels are placed in one pass: those after the drilled label keep their places,
    // each new leaf carries its copies of the common level below, and a leaf follows the shown
    // ancestor it belongs to wherever an earlier step put that one.
    {"ToLeafBeforeOtherLabelsWithCopiesOfACommonLevel", RegionsByChannel,
     [](CLabelRoot& root, CLabelNode&, ZVDSCube& cube) {
       root.DrillToLeaf(-1, 0, 0, At(root, {0}), LeafCategories(cube, "REG", "EU"));
     },
     "L EU\n  L RET c\n  L WEB c\n"
     "L NO\n  L RET c\n  L WEB c\n"
     "L AT\n  L RET c\n  L WEB c\n"
     "L NA\n  L RET c\n  L WEB c\n"},
    {"ToLeafFollowsShownAncestorsInTheirOwnOrder",
     [](ZVDSCube& cube) { return Level(cube, "REG", {"WORLD", "NA", "CA", "EU"}); },
     [](CLabelRoot& root, CLabelNode&, ZVDSCube& cube) {
       root.DrillToLeaf(-1, 0, 0, At(root, {0}), LeafCategories(cube, "REG", "WORLD"));
     },
     "L WORLD\nL NA\nL CA\nL US\nL EU\nL NO\nL AT\n"},
    {"ToLeafNeverTakesAlternatePaths", TimeLevel,
     [](CLabelRoot& root, CLabelNode&, ZVDSCube& cube) {
       root.DrillToLeaf(-1, 0, 0, At(root, {0}), {FindCategory(cube, "TIME", "MONTHS")});
     },
     "L TIME\n"},
    {"UpRemovesTheChildrenThatFollowUpToTheFirstOther", EuropeDrilled,
     [](CLabelRoot& root, CLabelNode&, ZVDSCube& cube) { DrillUp(root, {0}, cube, "REG"); },
     "L EU\nL NA\nL CA\n"},
    {"UpRemovesTheGrandchildrenOfAChildDrilledInTurn", WorldDrilled,
     [](CLabelRoot& root, CLabelNode&, ZVDSCube& cube) { DrillUp(root, {0}, cube, "REG"); },
     "L WORLD\n"},
    {"UpStopsAtARankNode", WorldDrilled,
     [](CLabelRoot& root, CLabelNode&, ZVDSCube& cube) {
       root.InsertChild(new CRankNode(), false, At(root, {1}));
       DrillUp(root, {0}, cube, "REG");
     },
     "L WORLD\nR \nL NA\nL CA\n"},
    {"UpOfALabelRepeatingItsParentMakesItADummyAgain", PaddedRegion,
     [](CLabelRoot& root, CLabelNode&, ZVDSCube& cube) {
       DrillDown(root, {1, 0}, ChildCategories(cube, "REG", "NA"));
       DrillUp(root, {1, 0}, cube, "REG");
     },
     "L EU\n  L NO\nL NA\n  D NA\n"},
};
INSTANTIATE_TEST_SUITE_P(Drill, LabelEdit, ::testing::ValuesIn(kDrills),
                         [](const auto& info) { return std::string(info.param.name); });

// A dimension where two paths reach some categories: Root has Alpha (a1, a2) and Beta (b1, and a1
// as a step child); a1 has x1 and x2, and x2 is a step child of Alpha as well.
class StepParentDrill : public CubeTest {
protected:
  StepParentDrill() {
    const auto path = std::filesystem::path(std::getenv("ZVXL_HOME")) / "step-parents.mdc";
    std::filesystem::copy_file(SamplePath("one-dimension.mdc"), path,
                               std::filesystem::copy_options::overwrite_existing);
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, R"(
        DELETE FROM measure; DELETE FROM category; DELETE FROM level; DELETE FROM dimension;
        DROP TABLE fact;
        INSERT INTO dimension (id, position, code, label, measures, fact_column)
          VALUES (1, 1, 'D', 'Dim', 0, 'd'), (2, 2, 'MEAS', 'Measures', 1, NULL);
        INSERT INTO level (id, dimension_id, depth, code, label) VALUES (10, 1, 0, 'ALL', 'All'),
          (11, 1, 1, 'G', 'G'), (12, 1, 2, 'L', 'L'), (13, 1, 3, 'X', 'X'),
          (20, 2, 0, 'MEAS', 'Measures'), (21, 2, 1, 'M', 'M');
        INSERT INTO category (id, dimension_id, parent_id, position, level_id, code, label) VALUES
          (100, 1, NULL, 0, 10, 'R', 'Root'), (101, 1, 100, 1, 11, 'A', 'Alpha'),
          (102, 1, 100, 2, 11, 'B', 'Beta'), (111, 1, 101, 1, 12, 'a1', 'a-one'),
          (112, 1, 101, 2, 12, 'a2', 'a-two'), (121, 1, 102, 1, 12, 'b1', 'b-one'),
          (131, 1, 111, 1, 13, 'x1', 'x-one'), (132, 1, 111, 2, 13, 'x2', 'x-two'),
          (50, 2, NULL, 0, 20, 'MEAS', 'Measures'), (51, 2, 50, 1, 21, 'V', 'Value');
        INSERT INTO step_parent (category_id, parent_id, position) VALUES (111, 102, 1),
          (132, 101, 5);
        INSERT INTO measure (category_id, value_kind, format, fact_column) VALUES (51, 3, '', 'v');
        CREATE TABLE fact (d INTEGER, v REAL);)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);
    cube_ = Open(path.string());
  }
  std::unique_ptr<TestCube> cube_;
};

// Drill Down to Lowest Level on Root beside what earlier drills show: each leaf once, after the
// shown labels of the path it is first reached by, never below a label of its category that
// stands on another path.
TEST_F(StepParentDrill, ToLeafPlacesEachLeafOnceAfterTheShownLabelsOfItsPath) {
  const struct {
    const char* shown;
    std::initializer_list<std::string_view> codes;
    const char* after;
  } cases[] = {
      {"nothing", {"R"}, "L R\nL x1\nL x2\nL a2\nL b1\n"},
      {"Beta drilled, a1 through its step parent",
       {"R", "A", "B", "b1", "a1"},
       "L R\nL A\nL x1\nL x2\nL a2\nL B\nL b1\nL a1\n"},
      {"Alpha drilled, x2 through its step parent",
       {"R", "A", "a1", "a2", "x2", "B"},
       "L R\nL A\nL a1\nL x1\nL a2\nL x2\nL B\nL b1\n"},
      {"a1 drilled below Beta",
       {"R", "B", "a1", "x1", "x2"},
       "L R\nL a2\nL B\nL b1\nL a1\nL x1\nL x2\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    auto root = Level(*cube_, "D", c.codes);
    root->DrillToLeaf(-1, 0, 0, At(*root, {0}), LeafCategories(*cube_, "D", "R"));
    EXPECT_EQ(PrintLabels(*root), c.after);
  }
}

// Alpha is ragged: a1 holds x1 and x2, a2 is a leaf beside it. Drilled down after Drill Down to
// Lowest Level, a label shows each category once under its parent, before what that one holds.
// Before, the children went above the leaves shown: a2 (and x2, a step child of Alpha as well)
// showed twice, and a sum of the rows counted them twice.
TEST_F(StepParentDrill, DownAfterToLeafShowsEachCategoryOnceUnderItsParent) {
  const struct {
    const char* code;
    const char* after;
  } cases[] = {
      {"A", "L A\nL a1\nL x1\nL x2\nL a2\n"},
      {"R", "L R\nL A\nL x1\nL x2\nL a2\nL B\nL b1\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    auto root = Level(*cube_, "D", {c.code});
    root->DrillToLeaf(-1, 0, 0, At(*root, {0}), LeafCategories(*cube_, "D", c.code));
    root->DrillDown(-1, 0, 0, At(*root, {0}), ChildCategories(*cube_, "D", c.code));
    EXPECT_EQ(PrintLabels(*root), c.after);
  }
}

const EditCase kHides[] = {
    {"ACommonLabelUnderEveryParent", RegionsByChannel,
     [](CLabelRoot& root, CLabelNode&, ZVDSCube&) {
       Hide(root, {0, 0}, true);
     },
     "L EU\n  L RET ch\n  L WEB c\nL NA\n  L RET ch\n  L WEB c\n"},
    {"ALabelWithItsDescendants", CountriesByChannel,
     [](CLabelRoot& root, CLabelNode&, ZVDSCube&) { Hide(root, {1}, true); },
     "L EU\n  L NO\n    L RET c\n    L WEB c\nL NA h\n  L CA h\n    L RET ch\n    L WEB ch\n"},
    {"ShowingShowsTheAncestorsAndDescendants", CountriesByChannel,
     [](CLabelRoot& root, CLabelNode&, ZVDSCube&) {
       At(root, {1})->SetHiddenAll(true);
       Hide(root, {1, 0}, false);
     },
     "L EU\n  L NO\n    L RET c\n    L WEB c\nL NA\n  L CA\n    L RET c\n    L WEB c\n"},
    {"ShowingOneLabelLeavesItsSiblingsHidden", RegionsWithCountries,
     [](CLabelRoot& root, CLabelNode&, ZVDSCube&) {
       At(root, {0})->SetHiddenAll(true);
       Hide(root, {0, 1}, false);
     },
     "L EU\n  L NO h\n  L AT\nL NA\n  L CA\n  L US\n"},
    {"UnselectedCommonLabels", RegionsByChannel,
     [](CLabelRoot& root, CLabelNode&, ZVDSCube&) {
       root.SetHiddenUnSel(-1, 1, 0, At(root, {0, 0}));
     },
     "L EU\n  L RET c\n  L WEB ch\nL NA\n  L RET c\n  L WEB ch\n"},
    {"UnselectedLocalLabelsOtherCategoriesAtTheIndexToo", RegionsWithCountries,
     [](CLabelRoot& root, CLabelNode&, ZVDSCube&) {
       root.SetHiddenUnSel(-1, 1, 0, At(root, {0, 0}));
     },
     "L EU\n  L NO\n  L AT h\nL NA\n  L CA h\n  L US h\n"},
    {"UnselectedNeverShows", RegionsByChannel,
     [](CLabelRoot& root, CLabelNode&, ZVDSCube&) {
       At(root, {1, 0})->SetHidden(true);
       root.SetHiddenUnSel(-1, 1, 0, At(root, {0, 0}));
     },
     "L EU\n  L RET c\n  L WEB ch\nL NA\n  L RET ch\n  L WEB ch\n"},
    {"AWholeLevel", CountriesByChannel,
     [](CLabelRoot& root, CLabelNode&, ZVDSCube&) { root.HideLevelAt(-1, 1, true); },
     "L EU\n  L NO h\n    L RET ch\n    L WEB ch\nL NA\n  L CA h\n    L RET ch\n    L WEB ch\n"},
};
INSTANTIATE_TEST_SUITE_P(Hide, LabelEdit, ::testing::ValuesIn(kHides),
                         [](const auto& info) { return std::string(info.param.name); });

const EditCase kDeletes[] = {
    {"ALevelLiftsWhatWasBelowIt", RegionsWithCountries,
     [](CLabelRoot& root, CLabelNode& scratch, ZVDSCube&) {
       root.DeleteLevelAt(-1, 0, At(root, {0}), &scratch);
     },
     "L NO\nL AT\nL CA\nL US\n", "L EU\n  L NO\n  L AT\nL NA\n  L CA\n  L US\n"},
    {"TheDeepestLevel", RegionsWithCountries,
     [](CLabelRoot& root, CLabelNode& scratch, ZVDSCube&) {
       root.DeleteLevelAt(-1, 1, At(root, {0, 0}), &scratch);
     },
     "L EU\nL NA\n", "L NO\nL AT\nL CA\nL US\n"},
    {"ALevelAboveACommonLevelKeepsOneCopyOfIt", RegionsByChannel,
     [](CLabelRoot& root, CLabelNode& scratch, ZVDSCube&) {
       root.DeleteLevelAt(-1, 0, At(root, {0}), &scratch);
     },
     "L RET c\nL WEB c\n"},
    {"AMiddleLevelAboveACommonLevel", CountriesByChannel,
     [](CLabelRoot& root, CLabelNode& scratch, ZVDSCube&) {
       root.DeleteLevelAt(-1, 1, At(root, {0, 0}), &scratch);
     },
     "L EU\n  L RET c\n  L WEB c\nL NA\n  L RET c\n  L WEB c\n"},
    {"ALevelDropsTheBranchOfALabelWithADummyBesideOthers", PaddedRegion,
     [](CLabelRoot& root, CLabelNode& scratch, ZVDSCube&) {
       root.DeleteLevelAt(-1, 0, At(root, {0}), &scratch);
     },
     "L NO\n", "L EU\n  L NO\nL NA\n  D NA\n"},
    // The labels before it are parked first: the last is an only child then, and keeps its branch.
    {"ALevelKeepsTheBranchOfTheLastLabelWithADummy", PaddedRegions,
     [](CLabelRoot& root, CLabelNode& scratch, ZVDSCube&) {
       root.DeleteLevelAt(-1, 0, At(root, {0}), &scratch);
     },
     "D \n  L CA\n", "L EU\n  D EU\n    L NO\nL NA\n  D NA\n    L CA\n"},
    {"ACommonCategoryUnderEveryParent", RegionsByChannel,
     [](CLabelRoot& root, CLabelNode& scratch, ZVDSCube&) {
       DeleteCategory(root, scratch, {0, 0});
     },
     "L EU\n  L WEB c\nL NA\n  L WEB c\n", "L RET c\nL RET c\n"},
    {"ALocalCategoryUnderItsOwnParentOnly", RegionsByLocalLine,
     [](CLabelRoot& root, CLabelNode& scratch, ZVDSCube&) {
       DeleteCategory(root, scratch, {0, 0});
     },
     "L EU\n  L HIKE\nL NA\n  L CAMP\n  L HIKE\n", "L CAMP\n"},
    {"AnOnlyChildLeavesACommonDummyHoldingItsChildren", CountriesByChannel,
     [](CLabelRoot& root, CLabelNode& scratch, ZVDSCube&) {
       DeleteCategory(root, scratch, {0, 0});
     },
     "L EU\n  D EU c\n    L RET c\n    L WEB c\nL NA\n  L CA\n    L RET c\n    L WEB c\n",
     "L NO\n"},
    {"ALabelLiftsItsLocalChildrenWithDummiesBelow", RegionsWithCountries,
     [](CLabelRoot& root, CLabelNode& scratch, ZVDSCube&) { DeleteCategory(root, scratch, {0}); },
     "L NO\n  D NO\nL AT\n  D AT\nL NA\n  L CA\n  L US\n", "L EU\n  L NO\n  L AT\n"},
};
INSTANTIATE_TEST_SUITE_P(Delete, LabelEdit, ::testing::ValuesIn(kDeletes),
                         [](const auto& info) { return std::string(info.param.name); });

// Drilling down and then up at the same place gives the axis back.
struct RoundTrip {
  const char* name;
  Fixture fixture;
  Path path;
  const char* dimension;
};

void PrintTo(const RoundTrip& trip, std::ostream* out) { *out << trip.name; }

class DrillRoundTrip : public CubeTest, public ::testing::WithParamInterface<RoundTrip> {};

TEST_P(DrillRoundTrip, GivesTheAxisBack) {
  auto cube = OpenSample("sales.mdc");
  const RoundTrip& trip = GetParam();
  auto root = trip.fixture(*cube);
  const std::string before = PrintLabels(*root);
  const std::string code = At(*root, trip.path)->GetCatCode(false);
  DrillDown(*root, trip.path, ChildCategories(*cube, trip.dimension, code.c_str()));
  ASSERT_NE(PrintLabels(*root), before);
  DrillUp(*root, trip.path, *cube, trip.dimension);
  EXPECT_EQ(PrintLabels(*root), before);
}

const RoundTrip kRoundTrips[] = {
    {"CommonLevelBelow", RegionsByChannel, {1}, "REG"},
    {"LocalLevelBelow", RegionsWithCountries, {0}, "REG"},
    {"CommonLabel", RegionsByCommonLine, {1, 1}, "PROD"},
    {"LocalLabel", RegionsByLocalLine, {0, 1}, "PROD"},
    {"Dummy", PaddedRegion, {1, 0}, "REG"},
};
INSTANTIATE_TEST_SUITE_P(Labels, DrillRoundTrip, ::testing::ValuesIn(kRoundTrips),
                         [](const auto& info) { return std::string(info.param.name); });

using LabelExpand = CubeTest;

TEST_F(LabelExpand, PutsTheCategorysRollupChildrenAfterTheLabel) {
  auto cube = OpenSample("sales.mdc");
  auto root = TimeLevel(*cube);
  AddLabels(*At(*root, {0}), *cube, "REG", {"EU"}, true);
  EXPECT_EQ(At(*root, {0})->ExpandChildren(), kStatusOk);
  EXPECT_EQ(PrintLabels(*root), "L TIME\n  L EU c\nL 2023\n  L EU c\nL 2024\n  L EU c\n");
  // A root has no place for siblings.
  EXPECT_EQ(root->ExpandChildren(), kStatusOk);
  EXPECT_EQ(root->CountChildren(), 3);
}

// Any sequence of drills, hides and deletes keeps an axis well formed.
class LabelEditSequences : public CubeTest {
protected:
  // Parents agree with their children, every leaf lies on the deepest level and a hidden label
  // has no visible descendant. The faults found, one a line.
  static std::string Faults(CLabelNode& label, std::int32_t level, std::int32_t depth) {
    std::string faults;
    const std::vector<CLabelNode*> children = label.GetChildLabels();
    if (children.empty() && level != depth) faults += "leaf above the deepest level\n";
    for (CLabelNode* child : children) {
      if (child->GetParent() != &label) faults += "parent lost\n";
      if (label.IsHidden() && !child->IsHidden()) faults += "visible below hidden\n";
      faults += Faults(*child, level + 1, depth);
    }
    return faults;
  }

  // The visible leaves, counted and listed alike, each found at its own position.
  static void ExpectPositionsAgree(CLabelRoot& root) {
    NodeArray leaves;
    const std::int32_t count = root.GetLeaves(leaves, false, false, false);
    ASSERT_EQ(count, root.CountLeaves(false, false));
    for (std::int32_t index = 0; index < count; ++index) {
      ASSERT_EQ(root.GetNode(root.GetNumLevels() - 1, index, false, -1, -1, false),
                leaves[static_cast<std::size_t>(index)])
          << "leaf " << index;
    }
  }

  // One random command on a random label; its description.
  std::string RunCommand(CLabelRoot& root, CLabelNode& scratch, std::mt19937& random) {
    NodeArray labels;
    root.GetChildren(labels, true, true, false);
    if (labels.empty()) return "nothing";
    auto* label = static_cast<CLabelNode*>(labels[random() % labels.size()]);
    const std::int32_t level = label->GetLevel() - 1;
    const std::int32_t index = label->GetParent()->GetChildIndex(label);
    ZVDSCategory* category = cube_->GetCategoryNodeFromID(label->GetCatID());
    const std::string at = " " + label->GetCatCode(false) + " at " + std::to_string(level) + "/" +
                           std::to_string(index);
    NodeArray categories;
    switch (random() % 8) {
      case 0:
        if (!category || labels.size() > 200) return "no drill";
        category->CountChildren(BaseTypeNode::kAnyType, &categories);
        root.DrillDown(-1, level, index, label, categories);
        return "drill down" + at;
      case 1:
        if (!category) return "no drill";
        root.DrillUp(-1, level, index, label, category);
        return "drill up" + at;
      case 2:
        if (!category || labels.size() > 200) return "no drill";
        category->GetLeaves(BaseTypeNode::kCategory, categories);
        root.DrillToLeaf(-1, level, index, label, categories);
        return "to leaf" + at;
      case 3:
      case 4:
        root.SetHiddenSel(-1, level, index, label, random() % 2 == 0);
        return "hide or show" + at;
      case 5:
        root.SetHiddenUnSel(-1, level, index, label);
        return "hide others" + at;
      case 6:
        if (root.GetNumLevels() < 2) return "no level delete";
        root.DeleteLevelAt(-1, level, label, &scratch);
        return "delete level" + at;
      default:
        root.DeleteCategoryAt(-1, level, index, label, nullptr, &scratch);
        return "delete" + at;
    }
  }

  std::unique_ptr<TestCube> cube_ = OpenSample("sales.mdc");
};

// A governing rank beside the first leaf of the axis.
void AddGoverningRank(CLabelRoot& root, CRankDefinition* definition) {
  CLabelNode* leaf = &root;
  while (!leaf->GetChildLabels().empty()) leaf = leaf->GetChildLabels().front();
  auto* rank = new CRankNode(BaseTypeNode::kRankNode, leaf, leaf->GetParent(), definition);
  rank->SetGoverningRank(true);
  root.SetRootGoverningRank(rank);
}

TEST_F(LabelEditSequences, KeepTheAxisWellFormed) {
  std::mt19937 random(12);
  const RankDefinitionRef definition(new CRankDefinition);
  const Fixture fixtures[] = {CountriesByChannel, RegionsByLocalLine, RegionsByCommonLine};
  for (int sequence = 0; sequence < 2000; ++sequence) {
    auto root = fixtures[sequence % 3](*cube_);
    AddGoverningRank(*root, definition.Get());
    std::string commands;
    for (int step = 0; step < 8; ++step) {
      {
        CLabelNode scratch;
        commands += RunCommand(*root, scratch, random) + "\n";
      }
      SCOPED_TRACE(commands);
      ASSERT_EQ(Faults(*root, 0, root->GetNumLevels()), "") << PrintLabels(*root);
      ASSERT_NO_FATAL_FAILURE(ExpectPositionsAgree(*root)) << PrintLabels(*root);
      // The root never points at a rank node that has left the axis.
      CRankNode* governing = root->GetRootGoverningRank();
      ASSERT_TRUE(!governing || root->Validate(governing) != 0) << PrintLabels(*root);
    }
  }
}

}  // namespace
