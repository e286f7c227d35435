#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nodes/support/test_cube.h"
#include "win/modal_testing.h"
#include "zvds/zvds_testing.h"

namespace {

using namespace nodes_test;

std::vector<std::string> Titles(const NodeArray& nodes) {
  std::vector<std::string> titles;
  for (const BaseTypeNode* node : nodes) titles.push_back(node->GetTitle());
  return titles;
}

std::vector<std::uint32_t> Ids(const std::vector<ZVDSCategory*>& nodes) {
  std::vector<std::uint32_t> ids;
  for (const ZVDSCategory* node : nodes) ids.push_back(node ? node->GetCategoryID() : 0);
  return ids;
}

class CategoryTree : public SalesCubeTest {
protected:
  ZVDSCategory* Root(const char* dimension_code) {
    for (BaseTypeNode* node : Children(*cube_)) {
      auto* root = static_cast<ZVDSCategory*>(node);
      if (root->GetDimCode() == dimension_code) return root;
    }
    return nullptr;
  }
  static NodeArray Children(BaseTypeNode& node) {
    NodeArray children;
    node.CountChildren(BaseTypeNode::kAnyType, &children);
    return children;
  }

};

TEST_F(CategoryTree, ChildrenAreFetchedOnFirstAskInTheServersOrder) {
  ZVDSCategory* regions = Root("REG");
  // The placeholder alone, until a walk asks.
  EXPECT_EQ(regions->BaseTypeNode::CountChildren(), 1);
  EXPECT_EQ(regions->HasChildOfType(BaseTypeNode::kDummy, false), true);
  EXPECT_EQ(Titles(Children(*regions)), (std::vector<std::string>{"Europe", "North America"}));
  EXPECT_FALSE(regions->HasChildOfType(BaseTypeNode::kDummy, false));
  auto* europe = static_cast<ZVDSCategory*>(Children(*regions)[0]);
  EXPECT_EQ(europe->GetCatCode(), "EU");
  EXPECT_EQ(europe->GetDimCode(), "REG");  // taken from the dimension root
  EXPECT_EQ(europe->GetLevelCode(), "AREA");
  EXPECT_EQ(europe->GetLevelLabel(), "Region");
  // Loaded already: nothing more is fetched.
  EXPECT_EQ(regions->ExpandAllChildren(), 0);
  EXPECT_EQ(regions->BaseTypeNode::CountChildren(), 2);
}

TEST_F(CategoryTree, AFailedFetchLeavesNoChildAndIsNotRepeated) {
  ZVDSCategory* regions = Root("REG");
  zvds::testing::FailNextCall(ZVDS_E_NO_MEMORY, "no room");
  EXPECT_EQ(regions->ExpandAllChildren(), ZVDS_E_NO_MEMORY);
  ASSERT_EQ(win::AskedModals().size(), 1u);
  EXPECT_EQ(win::AskedModals()[0].text, "no room");
  EXPECT_EQ(regions->BaseTypeNode::CountChildren(), 0);
  EXPECT_EQ(regions->ExpandAllChildren(), kStatusNoChildNodes);
  EXPECT_EQ(win::AskedModals().size(), 1u);
}

TEST_F(CategoryTree, LookupsByIdAndCode) {
  // Norway lies below Europe, which is not fetched: only the fetching lookups find it.
  EXPECT_EQ(cube_->QuickGetNodeFromID(303), nullptr);
  EXPECT_EQ(cube_->QuickGetNodeFromCode("REG", "NO"), nullptr);
  ZVDSCategory* norway = cube_->GetCategoryNodeFromID(303);
  ASSERT_NE(norway, nullptr);
  EXPECT_EQ(norway->GetTitle(), "Norway");
  EXPECT_EQ(cube_->QuickGetNodeFromID(303), norway);
  EXPECT_EQ(cube_->GetCategoryNodeFromCode("REG", "NO"), norway);
  EXPECT_EQ(cube_->QuickGetNodeFromCode("REG", "NO"), norway);
  EXPECT_EQ(cube_->GetCategoryNodeFromCode("REG", "no"), nullptr);  // codes are exact
  EXPECT_EQ(cube_->GetCategoryNodeFromID(999999), nullptr);
  EXPECT_EQ(cube_->GetCategoryNodeFromCode("NONE", "NO"), nullptr);

  EXPECT_EQ(cube_->GetCategoryFromLevelCode("TIME", "QTR")->GetCatCode(), "2023Q1");
  EXPECT_EQ(cube_->GetCategoryFromLevelLabel("PROD", "Product")->GetCatCode(), "T2");
  EXPECT_EQ(cube_->GetCategoryFromLevelCode("TIME", "NOLEVEL"), nullptr);
  EXPECT_TRUE(Root("REG")->HasChild(303, true));
  EXPECT_FALSE(Root("REG")->HasChild(303, false));
}

// A category two paths reach (January 2023: its quarter, and the step parent "All months") has a
// node on each. The first ask by ID answers the node a search meets first, whatever order they
// loaded in; asks for children look at every node.
TEST_F(CategoryTree, ACategoryReachedByTwoPathsIsFoundWhereASearchMeetsItFirst) {
  ZVDSCategory* months = cube_->GetCategoryNodeFromID(135);
  ASSERT_NE(months, nullptr);
  ASSERT_EQ(months->ExpandAllChildren(), 0);  // January below "All months" loads first
  ZVDSCategory* quarter = cube_->GetCategoryNodeFromID(103);
  ASSERT_NE(quarter, nullptr);
  ASSERT_EQ(quarter->ExpandAllChildren(), 0);
  ZVDSCategory* january = cube_->QuickGetNodeFromID(111);
  ASSERT_NE(january, nullptr);
  EXPECT_EQ(january->GetParent(), quarter);  // "All months" follows 2023 below the root
  EXPECT_TRUE(quarter->HasChild(111, false));
  EXPECT_TRUE(months->HasChild(111, false));
  EXPECT_TRUE(Root("TIME")->HasChild(111, true));
  EXPECT_FALSE(Root("TIME")->HasChild(111, false));
  EXPECT_FALSE(cube_->GetCategoryNodeFromID(102)->HasChild(111, true));
}

// The bold drill-up cue asks of each row label whether the next is its child: for a category with
// no step parent its record answers, and the label's children are not fetched for it.
TEST_F(CategoryTree, AskingForAChildWithoutStepParentsFetchesNothing) {
  ZVDSCategory* norway = cube_->GetCategoryNodeFromID(303);
  ASSERT_NE(norway, nullptr);
  ZVDSCategory* regions = Root("REG");
  NodeArray areas = Children(*regions);
  auto* america = static_cast<ZVDSCategory*>(areas.back());
  ASSERT_TRUE(america->HasChildOfType(BaseTypeNode::kDummy, false));
  EXPECT_FALSE(cube_->IsChildOf(303, america->GetCategoryID()));
  EXPECT_TRUE(cube_->IsChildOf(america->GetCategoryID(), regions->GetCategoryID()));
  EXPECT_TRUE(america->HasChildOfType(BaseTypeNode::kDummy, false));  // still not fetched
}

TEST_F(CategoryTree, MeasuresAndDrillPaths) {
  ZVDSCategory* measures = Root("MEAS");
  EXPECT_TRUE(measures->IsMeasure(false));
  EXPECT_FALSE(measures->IsMeasure(true));
  EXPECT_FALSE(Root("REG")->IsMeasure(false));
  ZVDSCategory* margin = cube_->GetCategoryNodeFromID(504);
  EXPECT_TRUE(margin->IsMeasure(true));
  EXPECT_TRUE(margin->IsCalculated());
  EXPECT_EQ(margin->GetDimensionRoot(), measures);

  // "All months" is an alternate drill path: its months drill back to it, it stays out of the
  // leaves of Time, and a month on the main path drills to the dimension root.
  ZVDSCategory* time = Root("TIME");
  ZVDSCategory* all_months = cube_->GetCategoryNodeFromCode("TIME", "MONTHS");
  ASSERT_NE(all_months, nullptr);
  EXPECT_TRUE(all_months->IsNonRollup());
  auto* month_on_alternate = static_cast<ZVDSCategory*>(Children(*all_months)[0]);
  EXPECT_EQ(month_on_alternate->GetDrillPath(), all_months);
  ZVDSCategory* quarter = cube_->GetCategoryNodeFromID(103);
  EXPECT_EQ(static_cast<ZVDSCategory*>(Children(*quarter)[0])->GetDrillPath(), time);
  NodeArray leaves;
  EXPECT_EQ(time->GetLeaves(BaseTypeNode::kCategory, leaves), 24);
  EXPECT_EQ(leaves.front()->GetTitle(), "Jan 2023");
}

TEST_F(CategoryTree, DescendantsAndLevels) {
  ZVDSCategory* products = Root("PROD");
  NodeArray nodes;
  products->GetDescendants(nodes, ZVDSCategory::kChildrenLevel, true);
  EXPECT_EQ(Titles(nodes),
            (std::vector<std::string>{"All products", "Camping", "Hiking", "Winter"}));
  nodes.clear();
  products->GetDescendants(nodes, 22, false);  // the product types
  EXPECT_EQ(nodes.size(), 5u);
  nodes.clear();
  products->GetDescendants(nodes, ZVDSCategory::kLeavesLevel, false);
  EXPECT_EQ(nodes.size(), 10u);
  nodes.clear();
  ZVDSCategory* snowshoes = cube_->GetCategoryNodeFromID(218);
  snowshoes->GetDescendants(nodes, ZVDSCategory::kLeavesLevel, false);
  EXPECT_EQ(nodes, NodeArray{snowshoes});
  // A category on the level asked for is the first on its path, listed once.
  ZVDSCategory* europe = cube_->GetCategoryNodeFromID(301);
  for (const bool include_self : {false, true}) {
    nodes.clear();
    europe->GetDescendants(nodes, europe->GetLevelID(), include_self);
    EXPECT_EQ(nodes, NodeArray{europe}) << include_self;
  }

  nodes.clear();
  EXPECT_EQ(Root("TIME")->GetLevels(nodes), 0);
  EXPECT_EQ(Titles(nodes), (std::vector<std::string>{"2023", "Q1 2023", "Jan 2023"}));
}

TEST_F(CategoryTree, TextsOfACategory) {
  ZVDSCategory* regions = Root("REG");
  std::string text = "kept";
  EXPECT_EQ(regions->GetText(ZVDS_TEXT_LABEL, text, true), 0);
  EXPECT_EQ(text, "kept");
  regions->GetText(ZVDS_TEXT_LABEL, text, false);
  EXPECT_EQ(text, "World");
  regions->GetText(ZVDS_TEXT_CODE, text, false);
  EXPECT_EQ(text, "WORLD");
  regions->GetText(ZVDS_TEXT_CODE, text, true);
  EXPECT_EQ(text, "REG");
  EXPECT_EQ(regions->GetConnection(), cube_->GetConnection());
}

TEST_F(CategoryTree, ParentsOfACategory) {
  std::vector<std::uint32_t> ids;
  ASSERT_EQ(cube_->GetParentIDs(111, ids), 0);  // Jan 2023: its quarter, then "All months"
  EXPECT_EQ(ids, (std::vector<std::uint32_t>{103, 135}));
  EXPECT_TRUE(cube_->IsChildOf(111, 103));   // through the parent list
  EXPECT_FALSE(cube_->IsChildOf(111, 101));
  cube_->GetCategoryNodeFromID(303);
  EXPECT_TRUE(cube_->IsChildOf(303, 301));   // through the loaded children
  EXPECT_FALSE(cube_->IsChildOf(305, 301));
  // A label's category that the file no longer has is nobody's child, and nobody is told: the
  // question is asked for each label drawn.
  win::ClearAskedModals();
  EXPECT_FALSE(cube_->IsChildOf(999, 103));
  EXPECT_TRUE(win::AskedModals().empty());

  std::vector<ZVDSCategory*> parents;
  ZVDSCategory* january = cube_->GetCategoryNodeFromID(111);
  ASSERT_EQ(cube_->GetParentNodes(january, true, parents, 8), 0);
  EXPECT_EQ(Ids(parents), (std::vector<std::uint32_t>{103, 101, 100}));
  // A buffer shorter than the answer holds what fits, and no more.
  ASSERT_EQ(cube_->GetParentNodes(january, true, parents, 2), 0);
  EXPECT_EQ(Ids(parents), (std::vector<std::uint32_t>{103, 101}));
  ASSERT_EQ(cube_->GetParentNodes(january, false, parents, 8), 0);
  EXPECT_EQ(Ids(parents), (std::vector<std::uint32_t>{103, 135}));  // primary, then step parent
}

TEST(CategoryLevels, ManyLevelsAreAskedForAgain) {
  DataServerSession session;
  TestCube cube(SamplePath("wide.mdc"));
  std::uint16_t connection = 0;
  ASSERT_EQ(cube.Open(session.handle(), connection, "", ""), 0);
  ZVDSCategory* chain_root = cube.GetCategoryNodeFromCode("D1", "ALL1");
  ASSERT_NE(chain_root, nullptr);
  NodeArray levels;
  EXPECT_EQ(chain_root->GetLevels(levels), 0);
  ASSERT_EQ(levels.size(), 12u);
  EXPECT_EQ(levels.back()->GetTitle(), "Chain 12");
}

}  // namespace
