/*
 * Checks how leaf positions map to labels on an axis and how inserting levels and categories
 * reshapes the tree. Positions are counted over leaves, and flags such as hidden or out of rank
 * decide which leaves count. The insertion tests make free labels, pass raw pointers to them and
 * expect copies in the tree, so one label can appear under several parents. Dummies fill the
 * branches that would otherwise end too early. A randomised test at the end mixes the insertions
 * and checks after every step that the branches are still equally deep.
 */
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "nodes/labels/label_node.h"
#include "nodes/labels/rank_node.h"
#include "nodes/support/label_tree.h"

namespace {

using namespace nodes_test;

// The index is not checked, so it must be in range. Nested calls read from the inside out, with
// the innermost picking the top level.
CLabelNode* Child(CLabelNode& label, std::size_t index) { return label.GetChildLabels()[index]; }

std::string Codes(const NodeArray& nodes) {
  std::string codes;
  for (BaseTypeNode* node : nodes) {
    // The cast is unchecked, so the array may hold label nodes only.
    codes += (codes.empty() ? "" : " ") + static_cast<CLabelNode*>(node)->GetCatCode(false);
  }
  return codes;
}

class LabelPositions : public LabelTest {
protected:
  // Regions with countries, a common level of channels below each country.
  std::unique_ptr<CLabelRoot> ThreeLevels() {
    auto root = RegionsWithCountries(*cube_);
    for (CLabelNode* region : root->GetChildLabels()) {
      for (CLabelNode* country : region->GetChildLabels()) {
        AddLabels(*country, *cube_, "CHAN", {"RET", "WEB"}, true);
      }
    }
    return root;
  }
  // A free label for the category, as the label manager makes them to insert.
  std::unique_ptr<CLabelNode> Free(std::string_view dimension, std::string_view code,
                                   bool common) {
    // With a null parent the smart pointer stays the only owner. The insertions put copies into
    // the tree, so the same label can be used again.
    return std::make_unique<CLabelNode>(common, false, true, Category(dimension, code),
                                        BaseTypeNode::kLabel, nullptr, false, nullptr, nullptr);
  }
};

// An axis of one level: Norway, Austria (hidden), Canada, United States (out of rank).
TEST_F(LabelPositions, PositionsCountOnlyVisibleLeavesInRank) {
  auto root = MakeAxis(*cube_);
  AddFlagged(*root, Category("REG", "NO"), "");
  AddFlagged(*root, Category("REG", "AT"), "h");
  AddFlagged(*root, Category("REG", "CA"), "");
  AddFlagged(*root, Category("REG", "US"), "x");
  const auto at = [&](std::int32_t index) {
    // Level 0 holds the leaves here. Canada is at position 1 because hidden Austria takes no
    // position, and position 2 finds nothing because the United States are out of rank.
    CLabelNode* label = root->GetNode(0, index, false, -1, -1, false);
    return label ? label->GetCatCode(false) : "-";
  };
  EXPECT_EQ(at(0), "NO");
  EXPECT_EQ(at(1), "CA");
  EXPECT_EQ(at(2), "-");
  EXPECT_EQ(root->CountLeaves(false, false), 2);
  EXPECT_EQ(root->CountLeaves(false, true), 3);
  NodeArray leaves;
  // GetLeaves appends: the first call adds all four leaves and the second adds the two that are
  // visible and in rank, so the array ends with six.
  EXPECT_EQ(root->GetLeaves(leaves, false, true, true), 4);
  EXPECT_EQ(root->GetLeaves(leaves, false, false, false), 2);
  EXPECT_EQ(Codes(leaves), "NO AT CA US NO CA");
}

// A count with a limit is exact below the limit and reaches it otherwise, across branches and
// past hidden leaves (eight leaves, two of them hidden).
TEST_F(LabelPositions, ACountUpToALimitIsExactBelowItAndReachesItOtherwise) {
  auto root = ThreeLevels();
  Child(*Child(*Child(*root, 0), 1), 0)->SetHidden(true);
  Child(*Child(*Child(*root, 1), 0), 1)->SetHidden(true);
  ASSERT_EQ(root->CountLeaves(false, false), 6);
  for (const std::int32_t limit : {0, 1, 2, 3, 5, 6}) {
    // The count may pass the limit but not the true total of six, so for limit 6 it has to be
    // exact.
    const std::int32_t counted = root->CountLeavesUpTo(false, false, limit);
    EXPECT_GE(counted, limit);
    EXPECT_LE(counted, 6);
  }
  for (const std::int32_t limit : {7, 100}) EXPECT_EQ(root->CountLeavesUpTo(false, false, limit), 6);
}

TEST_F(LabelPositions, ALabelIsFoundAnywhereInItsSpanAndExactlyAtItsFirstLeaf) {
  auto root = ThreeLevels();  // leaves 0-3 under Europe, 4-7 under North America
  struct Case {
    std::int32_t level, index;
    bool exact;
    const char* found;
  };
  // Each country spans two leaves and each region four. North America starts at leaf 4, so an
  // exact search at 5 fails while a loose one succeeds. Level -1 gives the root, whose extended
  // title is empty.
  const Case cases[] = {
      {0, 4, true, "North America"},       {0, 5, true, "-"},
      {0, 5, false, "North America"},      {1, 1, false, "Europe.Norway"},
      {2, 7, true, "North America.United States.Online"},
      {2, 8, false, "-"},                  {-1, 7, false, ""},
  };
  for (const Case& c : cases) {
    CLabelNode* label = root->GetNode(c.level, c.index, false, -1, -1, c.exact);
    EXPECT_EQ(label ? label->GetExtendedCatTitle() : "-", c.found)
        << c.level << " " << c.index << " " << c.exact;
  }
}

TEST_F(LabelPositions, SuppressionSkipsALabelWhoseChildrenAreAllSuppressed) {
  auto root = RegionsByChannel(*cube_);
  Child(*root, 0)->SuppressAll(true);
  // SuppressAll marks the label too. Clearing that flag again leaves just the children suppressed,
  // which is the state under test.
  Child(*root, 0)->Suppress(false);
  EXPECT_TRUE(Child(*root, 0)->AllKidsSuppressed());
  EXPECT_EQ(root->GetNode(0, 0, true, -1, -1, false), Child(*root, 1));
  EXPECT_EQ(root->GetNode(0, 0, false, -1, -1, false), Child(*root, 0));
  EXPECT_EQ(root->CountLeaves(true, false), 2);
}

TEST_F(LabelPositions, LevelsFollowTheFirstBranch) {
  auto root = RegionsWithCountries(*cube_);
  AddLabel(*Child(*Child(*root, 0), 0), Category("CHAN", "RET"));
  Child(*root, 1)->RemoveAllChildren();
  // The depth is read down the first children: Europe, Norway, Retail. North America, now without
  // children, counts itself as one level, and an empty root has none.
  EXPECT_EQ(root->GetNumLevels(), 3);
  EXPECT_EQ(Child(*root, 1)->GetNumLevels(), 1);
  EXPECT_EQ(MakeAxis(*cube_)->GetNumLevels(), 0);
}

TEST_F(LabelPositions, FlagQuestionsOverChildren) {
  auto root = MakeAxis(*cube_);
  CLabelNode* europe = AddFlagged(*root, Category("REG", "EU"), "");
  AddFlagged(*europe, Category("REG", "NO"), "hx");
  AddFlagged(*europe, Category("REG", "AT"), "s");
  CLabelNode* america = AddFlagged(*root, Category("REG", "NA"), "x");
  AddFlagged(*america, Category("REG", "CA"), "h");
  // Norway carries no s but does not spoil the answer, since it is hidden and out of rank; Austria
  // decides.
  EXPECT_TRUE(europe->AllKidsSuppressed());
  EXPECT_FALSE(europe->AllKidsHidden());
  EXPECT_TRUE(america->AllKidsHidden());
  EXPECT_FALSE(america->AllKidsNotInRankRange());
  EXPECT_FALSE(root->AllKidsNotInRankRange());
  EXPECT_TRUE(Child(*europe, 0)->AllKidsNotInRankRange());
  EXPECT_TRUE(root->AnyHidden());
  EXPECT_FALSE(Child(*europe, 1)->AnyHidden());
  EXPECT_FALSE(Child(*root, 0)->IsLeafRanked(nullptr, false));
  // Out of rank, North America passes nothing on unless all ranks count.
  EXPECT_EQ(root->CountLeaves(false, false), 1);
  EXPECT_EQ(root->CountLeaves(false, true), 1);

  NodeArray nodes;
  root->GetChildren(nodes, false, false, true);
  EXPECT_EQ(Codes(nodes), "EU NA");
  nodes.clear();
  root->GetChildren(nodes, true, true, true);
  EXPECT_EQ(Codes(nodes), "EU NO AT NA CA");
  EXPECT_EQ(Child(*europe, 0)->GetNextSibling(false), Child(*europe, 1));
  // With true, suppressed Austria is passed over and no sibling is left. Being out of rank does
  // not rule out North America below.
  EXPECT_EQ(Child(*europe, 0)->GetNextSibling(true), nullptr);
  EXPECT_EQ(europe->GetNextSibling(true), america);
  EXPECT_EQ(america->GetNextSibling(false), nullptr);
}

TEST_F(LabelPositions, RankLeavesAreRankNodesOrDummiesBelowThemOnTheDeepestLevel) {
  auto root = RegionsWithCountries(*cube_);
  auto* top = new CRankNode();
  Child(*root, 0)->InsertChildNode(top);  // on the deepest level
  auto* bottom = new CRankNode();
  root->InsertChildNode(bottom);  // on level 0, a dummy below it
  CLabelNode* dummy = bottom->InsertDummyNode(bottom, false, nullptr);
  CRankNode* found = nullptr;
  // With true as second argument the node must end its branch: the dummy does and stands for
  // bottom, but bottom has a child and does not. A failed question sets the result pointer to
  // null.
  EXPECT_TRUE(dummy->IsLeafRanked(&found, true));
  EXPECT_EQ(found, bottom);
  EXPECT_FALSE(bottom->IsLeafRanked(&found, true));
  EXPECT_EQ(found, nullptr);
  EXPECT_TRUE(bottom->IsLeafRanked(&found, false));

  NodeArray ranks;
  // The list holds bottom itself, not the dummy below it. A last argument of -1 takes both rank
  // nodes, and 1 takes only the second.
  EXPECT_EQ(root->GetRankLeaves(false, true, &ranks, false, -1), 2);
  EXPECT_EQ(ranks, (NodeArray{top, bottom}));
  ranks.clear();
  EXPECT_EQ(root->GetRankLeaves(false, true, &ranks, false, 1), 1);
  EXPECT_EQ(ranks, NodeArray{bottom});
  EXPECT_EQ(root->CountRankLeaves(false, true), 2);
}

TEST_F(LabelPositions, RelativesAndTemporaryIndices) {
  auto root = RegionsWithCountries(*cube_);
  CLabelNode* europe = Child(*root, 0);
  CLabelNode* dummy = europe->InsertDummyNode(europe, false, nullptr);
  CLabelNode* below = dummy->InsertDummyNode(dummy, false, nullptr);
  CLabelNode* first = nullptr;
  EXPECT_EQ(below->FindAncestor(&first), europe);
  EXPECT_EQ(first, Child(*europe, 0));
  EXPECT_TRUE(Child(*europe, 0)->CompareParentID(below));
  EXPECT_FALSE(Child(*europe, 0)->CompareParentID(Child(*Child(*root, 1), 0)));
  EXPECT_FALSE(europe->CompareParentID(root.get()));
  EXPECT_TRUE(root->CompareParentID(root.get()));

  std::int32_t counter = 0;
  root->UpdateTempIndex(counter);
  // Numbers run depth first from 1 at the root: Europe 2, Norway 3, Austria 4, the dummy 5, the
  // one below it 6, then North America and its countries up to 9.
  EXPECT_EQ(counter, 9);
  EXPECT_EQ(root->GetTempNodeIndex(), 1);
  EXPECT_EQ(root->GetChildByTempIndex(6), below);
  EXPECT_EQ(root->GetChildByTempIndex(10), nullptr);
}

TEST_F(LabelPositions, CommonNodesAreEveryInstanceOfACommonTarget) {
  auto root = RegionsByChannel(*cube_);
  AddFlagged(*Child(*root, 1), Category("CHAN", "WEB"), "hc");
  AddLabel(*Child(*Child(*root, 1), 1), Category("MEAS", "REV"));
  CLabelNode* web = Child(*Child(*root, 1), 1);
  NodeArray nodes{root.get()};
  // The child index narrows the search to the same place under each parent, here child 1 under
  // both regions. Child 2 exists only under North America, which gives the single WEB further
  // down. Each call replaces the array's contents.
  root->GetCommonNodes(1, 1, web, nodes, false, false, false, false);
  EXPECT_EQ(Codes(nodes), "WEB WEB");
  root->GetCommonNodes(1, 1, web, nodes, false, true, true, false);
  EXPECT_EQ(Codes(nodes), "WEB WEB REV");
  root->GetCommonNodes(1, 2, web, nodes, false, true, false, false);
  EXPECT_EQ(Codes(nodes), "WEB");
  // A local target lists its own children only, and only when asked for them.
  root->GetCommonNodes(0, 1, Child(*root, 1), nodes, false, false, false, false);
  EXPECT_TRUE(nodes.empty());
  root->GetCommonNodes(0, 1, Child(*root, 1), nodes, false, false, true, false);
  EXPECT_EQ(Codes(nodes), "RET WEB REV");
}

TEST_F(LabelPositions, LocalLevelUnderOneLabelGivesTheOthersDummiesOfTheirOwn) {
  auto root = MakeAxis(*cube_);
  AddLabels(*root, *cube_, "REG", {"NO", "AT", "CA"});
  auto retail = Free("CHAN", "RET", false);
  auto web = Free("CHAN", "WEB", false);
  CLabelNode scratch;
  // The new level goes below Austria only. Norway and Canada get a dummy repeating their own
  // category, which brings them to the same depth of two.
  root->InsertLevelAt(-1, 0, 1, Child(*root, 1), true, {retail.get(), web.get()}, false,
                      &scratch);
  EXPECT_EQ(PrintLabels(*root), R"(L NO
  D NO
L AT
  L RET
  L WEB
L CA
  D CA
)");
  EXPECT_EQ(Child(*Child(*root, 2), 0)->GetTitle(), "Canada");
  EXPECT_EQ(Child(*Child(*root, 2), 0)->GetStoredCatID(), 305u);
  EXPECT_EQ(SquareDepth(*root), 2);
}

// The dummy below the second Online stands for a label one level up: it keeps its place.
TEST_F(LabelPositions, LocalLevelAtARealLabelGivesDummiesOfItsCategoryDummiesToo) {
  auto root = MakeAxis(*cube_);
  AddLabel(*AddLabel(*root, Category("CHAN", "WEB")), Category("CHAN", "WEB"));
  CLabelNode* web = AddLabel(*root, Category("CHAN", "WEB"));
  web->InsertDummyNode(web, false, nullptr);
  auto retail = Free("CHAN", "RET", false);
  CLabelNode scratch;
  // Both nodes on the second level carry WEB, so the code alone must not decide where Retail goes.
  // The dummy gets another dummy below it instead.
  root->InsertLevelAt(-1, 1, 0, Child(*Child(*root, 0), 0), true, {retail.get()}, false,
                      &scratch);
  EXPECT_EQ(PrintLabels(*root), R"(L WEB
  L WEB
    L RET
L WEB
  D WEB
    D WEB
)");
}

TEST_F(LabelPositions, ADummyLevelBelowAHiddenLabelKeepsItsChildren) {
  auto root = MakeAxis(*cube_);
  AddLabels(*AddFlagged(*root, Category("REG", "EU"), "h"), *cube_, "REG", {"NO", "AT"});
  AddLabels(*AddLabel(*root, Category("REG", "NA")), *cube_, "REG", {"CA"});
  auto retail = Free("CHAN", "RET", false);
  CLabelNode scratch;
  // Europe's dummy goes between it and its countries, so they move down and are not lost. The
  // dummy takes over the hidden flag.
  root->InsertLevelAt(-1, 0, 1, Child(*root, 1), true, {retail.get()}, false, &scratch);
  EXPECT_EQ(PrintLabels(*root), R"(L EU h
  D EU h
    L NO
    L AT
L NA
  L RET
    L CA
)");
}

TEST_F(LabelPositions, CommonLevelGoesUnderEveryLabelAboveItsFormerChildren) {
  auto root = RegionsWithCountries(*cube_);
  auto retail = Free("CHAN", "RET", true);
  auto web = Free("CHAN", "WEB", true);
  CLabelNode scratch;
  // Each new label gets its own copy of the former children, so the four country leaves become 2 x
  // 2 x 2 = 8.
  root->InsertLevelAt(-1, 0, 0, Child(*root, 0), false, {retail.get(), web.get()}, false,
                      &scratch);
  EXPECT_EQ(PrintLabels(*root), R"(L EU
  L RET c
    L NO
    L AT
  L WEB c
    L NO
    L AT
L NA
  L RET c
    L CA
    L US
  L WEB c
    L CA
    L US
)");
  root->InsertLevelAt(-1, 0, 0, Child(*root, 0), false, {}, false, &scratch);
  EXPECT_EQ(SquareDepth(*root), 3) << "no labels, no change";
}

TEST_F(LabelPositions, LocalLevelAtADummyTakesTheDummysPlace) {
  auto root = RegionsWithCountries(*cube_);
  CLabelNode* america = Child(*root, 1);
  america->RemoveAllChildren();
  CLabelNode* dummy = america->InsertDummyNode(america, false, nullptr);
  auto retail = Free("CHAN", "RET", false);
  CLabelNode scratch;
  // The replaced dummy moves into scratch and is not deleted at once, so a pointer to it stays
  // usable while scratch lives.
  root->InsertLevelAt(-1, 1, 0, dummy, true, {retail.get()}, false, &scratch);
  EXPECT_EQ(PrintLabels(*root), R"(L EU
  L NO
  L AT
L NA
  L RET
)");
  EXPECT_EQ(PrintLabels(scratch), "D NA\n");
}

TEST_F(LabelPositions, InsertedCategoriesFollowTheTargetInOrderUnderEveryParent) {
  auto root = RegionsByChannel(*cube_);
  auto wholesale = Free("CHAN", "WHS", true);
  auto all = Free("CHAN", "CHAN", true);
  // Putting each label directly after the target in turn would reverse them, but WHS has to come
  // first. The target lies under North America, yet as a common label it brings copies under
  // Europe as well.
  root->InsertCategoryAt(-1, 1, 0, Child(*Child(*root, 1), 0), {wholesale.get(), all.get()},
                         false);
  const char* expected = R"(L EU
  L RET c
  L WHS c
  L CHAN c
  L WEB c
L NA
  L RET c
  L WHS c
  L CHAN c
  L WEB c
)";
  EXPECT_EQ(PrintLabels(*root), expected);
}

TEST_F(LabelPositions, LocalCategoriesGoOnlyUnderParentsOfTheTargetsParentsCategory) {
  auto root = ThreeLevels();
  auto us = Free("REG", "US", false);
  // The last argument true puts the label before the target. The new country receives the common
  // channels of its neighbours, so it is no shallower than they are.
  root->InsertCategoryAt(-1, 1, 0, Child(*Child(*root, 0), 0), {us.get()}, true);
  EXPECT_EQ(PrintLabels(*Child(*root, 0)), R"(L US
  L RET c
  L WEB c
L NO
  L RET c
  L WEB c
L AT
  L RET c
  L WEB c
)");
  EXPECT_EQ(Child(*root, 1)->GetChildLabels().size(), 2u);
}

TEST_F(LabelPositions, CategoryBeforeADummyFollowsItOnceMadeReal) {
  auto root = RegionsWithCountries(*cube_);
  CLabelNode* america = Child(*root, 1);
  america->RemoveAllChildren();
  CLabelNode* dummy = america->InsertDummyNode(america, false, nullptr);
  auto canada = Free("REG", "CA", false);
  // The dummy target is made a real NA label with North America's X code, and the new label goes
  // after it even though before was asked for.
  root->InsertCategoryAt(-1, 1, 0, dummy, {canada.get()}, true);
  EXPECT_EQ(PrintLabels(*america), R"(L NA
L CA
)");
  EXPECT_EQ(Child(*america, 0)->GetXCode(), america->GetXCode());
}

TEST_F(LabelPositions, ShallowLabelsArePaddedToTheDepthOfInsertedLabels) {
  auto root = RegionsWithCountries(*cube_);
  auto world = Free("REG", "WORLD", false);
  AddLabel(*world, Category("CHAN", "RET"));
  root->InsertCategoryAt(-1, 0, 1, Child(*root, 1), {world.get()}, false);
  EXPECT_EQ(PrintLabels(*root), R"(L EU
  L NO
  L AT
L NA
  L CA
  L US
L WORLD
  L RET
)");
  // Two levels inserted on level 1 make three, so branches that end there get a dummy, including
  // Retail under the earlier WORLD. The same free label serves both insertions.
  root->InsertCategoryAt(-1, 1, 0, Child(*Child(*root, 0), 0), {world.get()}, false);
  EXPECT_EQ(PrintLabels(*root), R"(L EU
  L NO
    D NO
  L WORLD
    L RET
  L AT
    D AT
L NA
  L CA
    D CA
  L US
    D US
L WORLD
  L RET
    D RET
)");
  EXPECT_EQ(SquareDepth(*root), 3);
}

TEST_F(LabelPositions, DeeperInsertedLabelsDeepenTheOthersAtTheirLeaves) {
  auto root = RegionsWithCountries(*cube_);
  auto world = Free("REG", "WORLD", false);
  AddLabel(*AddLabel(*world, Category("REG", "EU")), Category("REG", "NO"));
  root->InsertCategoryAt(-1, 0, 0, Child(*root, 0), {world.get()}, false);
  EXPECT_EQ(PrintLabels(*root), R"(L EU
  L NO
    D NO
  L AT
    D AT
L WORLD
  L EU
    L NO
L NA
  L CA
    D CA
  L US
    D US
)");
}

TEST_F(LabelPositions, RankCopiesGoBesideTheTargetButNeverBesideARankNode) {
  auto root = RegionsByChannel(*cube_);
  CLabelNode rank(false, false, true, "", "", 0, "Top", BaseTypeNode::kRankNode, nullptr, false,
                  nullptr, nullptr, false);
  root->InsertCategoryAt(-1, 1, 0, Child(*Child(*root, 0), 0), {&rank}, &rank);
  const std::string ranked = PrintLabels(*root);
  EXPECT_EQ(ranked, R"(L EU
  L RET c
  R Top
  L WEB c
L NA
  L RET c
  R Top
  L WEB c
)");
  // The target is now the rank node that the first call put after Retail, so nothing may change
  // under either region.
  root->InsertCategoryAt(-1, 1, 1, Child(*Child(*root, 0), 1), {&rank}, &rank);
  EXPECT_EQ(PrintLabels(*root), ranked);
}

// Levels and categories inserted, local and common, before and after, at positions chosen as the
// label manager resolves them, in any order: every branch stays equally deep.
TEST_F(LabelPositions, InsertionsInAnyOrderKeepTheAxisSquare) {
  // Built by a lambda called at once, because a vector of unique pointers cannot be filled from an
  // initialiser list. The labels are reused in every sequence.
  const std::vector<std::unique_ptr<CLabelNode>> pool = [&] {
    std::vector<std::unique_ptr<CLabelNode>> labels;
    for (const char* code : {"RET", "WEB", "WHS"}) labels.push_back(Free("CHAN", code, false));
    for (const char* code : {"REV", "COST"}) labels.push_back(Free("MEAS", code, false));
    return labels;
  }();
  // The fixed seed repeats the same run with the same standard library.
  std::mt19937 random(12);
  const auto pick = [&random](std::size_t count) {
    // A count of 0 would wrap around in count - 1, so callers must pass at least 1.
    return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
  };
  for (int sequence = 0; sequence < 300; ++sequence) {
    auto root = RegionsWithCountries(*cube_);
    // A common level of two labels doubles the leaves, so eight of them would turn 4 leaves into
    // 1024. The limit is tested before a step, so one step may still pass it.
    for (int step = 0; step < 8 && root->CountLeaves(false, true) < 300; ++step) {
      const auto level = static_cast<std::int32_t>(pick(root->GetNumLevels()));
      const auto index = static_cast<std::int32_t>(pick(root->CountLeaves(false, false)));
      CLabelNode* target = root->GetNode(level, index, false, -1, -1, false);
      ASSERT_NE(target, nullptr);
      const std::int32_t child_index = target->GetParent()->GetChildIndex(target);
      const bool level_insert = pick(2) == 0;
      const bool flag = pick(2) == 0;  // local, or before
      NodeArray labels;
      for (std::size_t i = 0, n = 1 + pick(2); i < n; ++i) {
        CLabelNode* label = pool[pick(pool.size())].get();
        // As the label manager makes them.
        label->MakeCommon(level_insert ? !flag : target->IsCommon());
        labels.push_back(label);
      }
      const std::string before = PrintLabels(*root);
      // Holds a dummy target that the insertion takes out of the tree, so that the failure message
      // can still print the target.
      CLabelNode scratch;
      if (level_insert) {
        root->InsertLevelAt(-1, level, child_index, target, flag, labels, false, &scratch);
      } else {
        root->InsertCategoryAt(-1, level, child_index, target, labels, flag);
      }
      ASSERT_GE(SquareDepth(*root), 1)
          << (level_insert ? "level " : "category ") << flag << " at " << level << " " << index
          << " " << LabelLine(*target) << "\n" << before << "--\n" << PrintLabels(*root);
    }
  }
}

}  // namespace
