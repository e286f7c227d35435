// Subset instances on an axis: members placed level by level, the walks that pass through the
// subset node, rebuilding, deleting and breaking instances.
#include "nodes/sets/set_node.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "nodes/labels/rank_node.h"
#include "nodes/sets/set_definition.h"
#include "nodes/support/label_tree.h"
#include "nodes/support/subsets.h"

namespace {

using namespace nodes_test;

// Checks subset instances by building small label trees, running one axis operation on them and
// comparing the printed tree. Place evaluates a subset and hangs its instance under a label, and
// AddPayload then puts one label below each leaf of it, so the order is always members first,
// payload second. In the printed trees S is the subset node, s a member, L a plain label and D a
// dummy; a trailing c means common and h hidden. The subset node is printed as a level of
// indentation, though the axis does not count it as one.
class SetNodeTest : public LabelTest {
protected:
  // An instance of a subset of products with these members under `parent`.
  CSetNode* Place(CLabelNode& parent, const char* title,
                  std::initializer_list<std::string_view> codes, bool common = false) {
    // The definition is destroyed when Place returns, so the instance has to hold what it needs by
    // itself.
    const auto subset = EvaluatedSubset(*cube_, title, "PROD", codes);
    return subset->GetSetNodePtr(cube_.get(), &parent, common, nullptr, false);
  }
  // A label for the revenue measure under each leaf of `node`: the payload.
  static void AddPayload(CLabelNode& node, ZVDSCategory* category) {
    NodeArray leaves;
    // The leaves are collected before anything is added; otherwise the new labels could turn up as
    // leaves in the same walk.
    node.GetLeaves(leaves, false, true, true);
    for (BaseTypeNode* leaf : leaves) AddLabel(*static_cast<CLabelNode*>(leaf), category, true);
  }
  // The index is not checked here, so i must be below the number of children.
  static CLabelNode* Child(CLabelNode& label, std::size_t i) { return label.GetChildLabels()[i]; }
};

TEST_F(SetNodeTest, MembersArePlacedUnderTheirParentsLevelByLevel) {
  auto root = MakeAxis(*cube_);
  // CAMP and HIKE form the first level; TENT and STOVE then find CAMP, and BOOT finds HIKE, among
  // the members already placed.
  Place(*root, "Lines", {"CAMP", "HIKE", "TENT", "STOVE", "BOOT"});
  EXPECT_EQ(PrintLabels(*root),
            "S Lines\n  s CAMP\n    s TENT\n    s STOVE\n  s HIKE\n    s BOOT\n");

  // A member whose parent is not among the members goes under the subset node, and with it every
  // member still waiting.
  auto orphans = MakeAxis(*cube_);
  // BOOT belongs under HIKE, which is not listed, so it lands beside CAMP, and T2, still waiting
  // after it, follows to the same place.
  Place(*orphans, "Some", {"CAMP", "BOOT", "T2"});
  EXPECT_EQ(PrintLabels(*orphans), "S Some\n  s CAMP\n  s BOOT\n  s T2\n");

  auto empty = MakeAxis(*cube_);
  Place(*empty, "None", {});
  EXPECT_EQ(PrintLabels(*empty), "S None\n");
}

TEST_F(SetNodeTest, TheSubsetNodeTakesNoLevel) {
  auto root = MakeAxis(*cube_);
  CSetNode* node = Place(*root, "Lines", {"CAMP", "HIKE"});
  CLabelNode* camp = Child(*node, 0);
  CLabelNode* hike = Child(*node, 1);
  // GetNode counts levels from 0, while GetLevel and GetNodesAtLevel give the same members level
  // 1. Both counts skip the subset node, which itself reports level 0.
  EXPECT_EQ(root->GetNode(0, 0, false, -1, -1, false), camp);
  EXPECT_EQ(root->GetNode(0, 1, false, -1, -1, false), hike);
  EXPECT_EQ(camp->GetLevel(), 1);
  EXPECT_EQ(node->GetLevel(), 0);
  EXPECT_EQ(root->GetNumLevels(), 1);
  EXPECT_EQ(root->CountLeaves(false, false), 2);
  NodeArray level0;
  root->GetNodesAtLevel(level0, 1, -1);
  EXPECT_EQ(level0, (NodeArray{camp, hike}));
  EXPECT_EQ(node->CountLevelsInSet(), 1);
  EXPECT_EQ(static_cast<CSetLabel*>(camp)->GetSetNode(), node);
}

TEST_F(SetNodeTest, AnEmptyInstanceShowsOnlyAsItsParentsOnlyChild) {
  auto root = MakeAxis(*cube_);
  CLabelNode* europe = AddLabel(*root, *cube_, "REG", "EU");
  CSetNode* alone = Place(*europe, "None", {});
  // This 1 is the empty subset node itself. After NO is added the count is still 1, but then it
  // stands for NO.
  EXPECT_EQ(europe->CountLeaves(false, false), 1);
  EXPECT_EQ(root->GetNode(1, 0, false, -1, -1, false), alone);
  AddLabel(*europe, *cube_, "REG", "NO");
  EXPECT_EQ(europe->CountLeaves(false, false), 1);  // the empty instance takes no room
  EXPECT_EQ(alone->CountLeaves(false, false), 0);
  // Real labels below its dummies make it show.
  AddLabel(*AddFlagged(*alone, Category("REG", "EU"), "")->InsertDummyNode(alone, false, nullptr),
           Category("CHAN", "RET"));
  // With a dummy as its first child, the instance has to be judged by what lies deeper, here the
  // RET label.
  alone->GetChildLabels()[0]->ChangeToType(BaseTypeNode::kDummy);
  EXPECT_TRUE(alone->IsBranchVisible());
}

// Rebuilding keeps the members' hidden flags and rank data by category, gives new members the
// defaults, and repeats the payload below every member of the deepest level.
TEST_F(SetNodeTest, UpdateSetsRebuildsMembersAndKeepsTheirAttributesAndThePayload) {
  auto root = MakeAxis(*cube_);
  CLabelNode* europe = AddLabel(*root, *cube_, "REG", "EU");
  CSetNode* node = Place(*europe, "Lines", {"CAMP", "HIKE"});
  AddPayload(*node, Category("CHAN", "RET"));
  CRankNode rank;
  // The address of rank is the key under which ordinal 4 is stored and later looked up. CAMP gets
  // the rank and HIKE the hidden flag, so each attribute can be traced to its own category after
  // the rebuild.
  Child(*node, 0)->AddRankData(4, &rank);
  Child(*node, 1)->SetHidden(true);

  const auto changed = EvaluatedSubset(*cube_, "Lines", "PROD", {"CAMP", "HIKE", "WINT"});
  changed->SetUserAlias("Three lines");
  // The instance is found by the name Lines. The test goes on using node afterwards, so the subset
  // node must survive the rebuild, while members are fetched anew through Child because the old
  // labels may be gone.
  root->UpdateSets("Lines", changed.get(), cube_.get());
  EXPECT_EQ(PrintLabels(*root),
            "L EU\n  S Lines\n    s CAMP\n      L RET c\n    s HIKE h\n      L RET c\n"
            "    s WINT\n      L RET c\n");
  std::int32_t ordinal = 0;
  EXPECT_TRUE(Child(*node, 0)->LookUpRankOrdinal(&rank, ordinal));
  EXPECT_EQ(ordinal, 4);
  EXPECT_FALSE(Child(*node, 2)->LookUpRankOrdinal(&rank, ordinal));
  EXPECT_EQ(node->GetAlias(), "Three lines");

  // With two levels the payload moves down: RET leaves CAMP, now an inner member, and appears
  // below TENT and STOVE. HIKE and WINT are no longer members and vanish with their payload.
  const auto two_levels = EvaluatedSubset(*cube_, "Lines", "PROD", {"CAMP", "TENT", "STOVE"});
  root->UpdateSets("Lines", two_levels.get(), cube_.get());
  EXPECT_EQ(PrintLabels(*node), "s CAMP\n  s TENT\n    L RET c\n  s STOVE\n    L RET c\n");
  // The four levels are EU, CAMP, then TENT and STOVE, then RET.
  EXPECT_EQ(root->GetNumLevels(), 4);  // the subset node takes no level
}

TEST_F(SetNodeTest, DeleteSubsetKeepsThePayloadAtItsDepth) {
  auto root = MakeAxis(*cube_);
  CLabelNode* europe = AddLabel(*root, *cube_, "REG", "EU");
  AddLabel(*europe, *cube_, "REG", "NO");
  CSetNode* node = Place(*europe, "Channels", {"CAMP", "HIKE"});
  AddPayload(*node, Category("MEAS", "REV"));
  CLabelNode* america = AddLabel(*root, *cube_, "REG", "NA");
  CSetNode* deep = Place(*america, "Deep", {"CAMP", "TENT", "T2"});
  AddPayload(*deep, Category("MEAS", "REV"));
  // Both definitions are made without members, yet they match instances that have some: deleting
  // does not depend on the member lists agreeing.
  const auto channels = EvaluatedSubset(*cube_, "Channels", "PROD", {});
  const auto deep_subset = EvaluatedSubset(*cube_, "Deep", "PROD", {});

  // The copies of REV below CAMP and HIKE merge into one label beside NO. One level of members
  // leaves no dummy, whereas the chain CAMP, TENT, T2 of the other subset leaves two dummies that
  // hold REV down.
  root->DeleteSubset(channels.get(), cube_.get(), false);
  root->DeleteSubset(deep_subset.get(), cube_.get(), false);
  EXPECT_EQ(PrintLabels(*root), "L EU\n  L NO\n  L REV c\nL NA\n  D NA\n    D NA\n      L REV c\n");
}

TEST_F(SetNodeTest, DeleteSubsetBelowTheRootDropsThePayload) {
  auto root = MakeAxis(*cube_);
  CSetNode* node = Place(*root, "Lines", {"CAMP"});
  AddPayload(*node, Category("MEAS", "REV"));
  AddLabel(*root, *cube_, "PROD", "WINT");
  const auto lines = EvaluatedSubset(*cube_, "Lines", "PROD", {});
  // Here no label stands between the root and the instance, so REV goes with the members instead
  // of being kept as it is under a region. The sibling WINT is untouched.
  root->DeleteSubset(lines.get(), cube_.get(), false);
  EXPECT_EQ(PrintLabels(*root), "L WINT\n");
}

TEST_F(SetNodeTest, ConvertSubsetToLabelsPutsPlainLabelsInItsPlace) {
  auto root = MakeAxis(*cube_);
  CLabelNode* europe = AddLabel(*root, *cube_, "REG", "EU");
  AddLabel(*europe, *cube_, "PROD", "PROD");
  CSetNode* node = Place(*europe, "Lines", {"CAMP", "HIKE", "TENT"});
  AddLabel(*europe, *cube_, "PROD", "WINT");
  AddPayload(*node, Category("MEAS", "REV"));
  Child(*node, 1)->SetHidden(true);
  // The labels take the place of the instance between PROD and WINT. TENT stays nested under CAMP,
  // and HIKE stays hidden together with the REV below it.
  node->ConvertSubsetToLabels(europe);
  EXPECT_EQ(PrintLabels(*europe),
            "L PROD\nL CAMP\n  L TENT\n    L REV c\nL HIKE h\n  L REV ch\nL WINT\n");

  // An empty instance hands on what hangs below it, in its order.
  CSetNode* empty = Place(*europe, "None", {});
  // REV and COST hang directly on the subset node, since there are no members to carry them.
  AddLabels(*empty, *cube_, "MEAS", {"REV", "COST"});
  empty->ConvertSubsetToLabels(europe);
  // Only the tail from WINT on is compared, as the part before it was checked above. COST ending
  // the text also shows that no subset node is left behind.
  EXPECT_EQ(PrintLabels(*europe).substr(PrintLabels(*europe).find("L WINT")),
            "L WINT\nL REV\nL COST\n");
}

// Deleting the members' level leaves the common level below them once, under the subset node.
TEST_F(SetNodeTest, DeletingTheMembersLevelKeepsTheCommonLevelBelowOnce) {
  auto root = MakeAxis(*cube_);
  CLabelNode* europe = AddLabel(*root, *cube_, "REG", "EU");
  CSetNode* node = Place(*europe, "Lines", {"CAMP", "HIKE"});
  for (CLabelNode* member : node->GetChildLabels()) {
    AddLabels(*member, *cube_, "CHAN", {"RET", "WEB"}, true);
  }
  CLabelNode scratch;
  // Only CAMP is named, but HIKE goes too, since the whole level is deleted. The four labels RET,
  // WEB, RET, WEB shrink to one pair, because they are common to the level.
  root->DeleteLevelAt(-1, 1, Child(*node, 0), &scratch);
  EXPECT_EQ(PrintLabels(*root), "L EU\n  S Lines\n    L RET c\n    L WEB c\n");
}

TEST_F(SetNodeTest, CategoriesInsertedAtAMemberGoBesideTheWholeSubset) {
  for (const bool before : {false, true}) {
    auto root = MakeAxis(*cube_);
    CSetNode* node = Place(*root, "Lines", {"CAMP", "HIKE"});
    AddLabel(*root, *cube_, "PROD", "WINT");
    // The two labels are locals without a parent and are destroyed before root, so the axis must
    // not take ownership of them.
    CLabelNode tent(false, false, true, Category("PROD", "TENT"), BaseTypeNode::kLabel, nullptr,
                    false, nullptr, nullptr);
    CLabelNode boot(false, false, true, Category("PROD", "BOOT"), BaseTypeNode::kLabel, nullptr,
                    false, nullptr, nullptr);
    // The position given is HIKE, the second member, but the subset is not split: the new labels
    // go after or before the instance as a whole. TENT precedes BOOT either way, so inserting
    // before does not reverse the list.
    root->InsertCategoryAt(-1, 0, 1, Child(*node, 1), {&tent, &boot}, before);
    EXPECT_EQ(PrintLabels(*root), before ? "L TENT\nL BOOT\nS Lines\n  s CAMP\n  s HIKE\nL WINT\n"
                                         : "S Lines\n  s CAMP\n  s HIKE\nL TENT\nL BOOT\nL WINT\n");
  }
}

TEST_F(SetNodeTest, AMemberIsNotDrilled) {
  auto root = MakeAxis(*cube_);
  CSetNode* node = Place(*root, "Lines", {"CAMP", "HIKE"});
  const std::string before = PrintLabels(*root);
  NodeArray children;
  // The real children of CAMP are passed, so the drills have something to add and an unchanged
  // tree means they were refused, not that there was nothing to do.
  Category("PROD", "CAMP")->CountChildren(BaseTypeNode::kCategory, &children);
  root->DrillDown(-1, 0, 0, Child(*node, 0), children);
  root->DrillToLeaf(-1, 0, 0, Child(*node, 0), children);
  root->DrillUp(-1, 0, 0, Child(*node, 0), Category("PROD", "CAMP"));
  EXPECT_EQ(PrintLabels(*root), before);
}

}  // namespace
