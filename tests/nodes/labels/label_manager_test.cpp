/*
 * Tests layout edits on the two axes of a cube, rows as root 0 and columns as root 1. Edits are
 * addressed by level and leaf position, and their results are read back from the roots, mostly as
 * leaf titles. One fixture lays both axes out with Init; a second builds on it, adding a rank to
 * the columns and an ordinal to each row leaf, so that a shared, reference-counted definition can
 * be followed through copying, reading and removal. The last test applies random edits and checks
 * the structure of both trees after every step.
 */
#include "nodes/labels/label_manager.h"
#include "nodes/labels/rank_node.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "nodes/support/label_tree.h"
#include "nodes/support/test_cube.h"

namespace {

using namespace nodes_test;

// The manager's layout operations, opened up for the tests; subsets are never broken.
class TestLabels : public CLabelManager {
public:
  using CLabelManager::CLabelManager;
  void CheckSetDefinitions() override {}
  bool SetBreakWarning() override { return false; }

  using CLabelManager::DeleteLevelAt;
  using CLabelManager::InsertRankLabelAt;
  using CLabelManager::DeleteCategoryAt;
  using CLabelManager::DrillLabels;
  using CLabelManager::InsertCategoryAt;
  using CLabelManager::InsertLevelAt;
  using CLabelManager::MakeSquare;
  using CLabelManager::SetHiddenSel;
  using CLabelManager::SetHiddenUnSel;
  using CLabelManager::ToLeaf;
};

// The titles of the leaves an axis shows, in order.
std::vector<std::string> Leaves(CLabelNode* root) {
  NodeArray leaves;
  // With every flag false, hidden leaves are left out; callers that need them as well pass true
  // for the last two.
  root->GetLeaves(leaves, false, false, false);
  std::vector<std::string> titles;
  for (BaseTypeNode* leaf : leaves) titles.push_back(leaf->GetTitle());
  return titles;
}

// What every edit must keep: every node below the root a label whose parent lists it, every
// branch as deep as the axis, and positions that find exactly the leaves the axis counts.
void ExpectWellFormed(CLabelRoot* root, const std::string& step) {
  // The trace puts the edit history into each failure message. A failed ASSERT leaves only this
  // function, so a caller that must stop has to test for failure itself.
  SCOPED_TRACE(step);
  NodeArray all;
  root->GetNodesOfType(BaseTypeNode::kLabel, all);
  root->GetNodesOfType(BaseTypeNode::kDummy, all);
  for (BaseTypeNode* node : all) {
    ASSERT_NE(dynamic_cast<CLabelNode*>(node), nullptr);
    if (node != root) {
      ASSERT_GE(node->GetParent()->GetChildIndex(node), 0);
    }
  }
  NodeArray every_leaf;
  root->GetLeaves(every_leaf, false, true, true);
  const std::int32_t depth = root->GetNumLevels();
  for (BaseTypeNode* leaf : every_leaf) {
    if (leaf != root) {
      // GetLevel counts from 1 below the root, GetNode from 0: on a two-level axis a leaf reports
      // 2 and is fetched with level 1.
      ASSERT_EQ(leaf->GetLevel(), depth) << leaf->GetTitle();
    }
  }
  NodeArray shown;
  const std::int32_t count = root->GetLeaves(shown, false, false, false);
  ASSERT_EQ(count, root->CountLeaves(false, false));
  // An axis without levels has no level depth - 1 to look up.
  if (depth == 0) return;
  for (std::int32_t index = 0; index < count; ++index) {
    ASSERT_EQ(root->GetNode(depth - 1, index, false, -1, -1, false), shown[index]) << index;
    for (std::int32_t level = 0; level < depth - 1; ++level) {
      // The index is a leaf position on the upper levels too: with two labels under each of three,
      // index 3 on level 0 gives the second of the three, which stands above leaves 2 and 3.
      CLabelNode* above = root->GetNode(level, index, false, -1, -1, false);
      ASSERT_NE(above, nullptr) << level << " " << index;
      ASSERT_TRUE(above->HasChild(shown[index], true));
    }
  }
  ASSERT_EQ(root->GetNode(depth - 1, count, false, -1, -1, false), nullptr);
}

class LabelManager : public SalesCubeTest {
protected:
  // The base SetUp is not called, so cube_ has to exist once the base is constructed; Init returns
  // 3 for a null cube, and the test would stop here.
  void SetUp() override { ASSERT_EQ(labels_.Init(cube_.get()), 0); }

  TestLabels labels_{cube_.get()};

  ZVDSCategory* Category(std::uint32_t id) { return cube_->GetCategoryNodeFromID(id); }
};

TEST_F(LabelManager, InitShowsEachDimensionExpandedOneLevel) {
  // The top category is a leaf beside its children, not a heading above them, so a dimension
  // expanded once still takes up a single level.
  EXPECT_EQ(Leaves(labels_.GetRootNode(1)),
            (std::vector<std::string>{"All products", "Camping", "Hiking", "Winter"}));
  EXPECT_EQ(Leaves(labels_.GetRootNode(0)), (std::vector<std::string>{"Time", "2023", "2024"}));
  EXPECT_TRUE(labels_.GetRootNode(1)->IsXAxis());
  EXPECT_FALSE(labels_.GetRootNode(0)->IsXAxis());

  TestLabels empty(cube_.get());
  EXPECT_EQ(empty.Init(nullptr), 3);
  TestCube closed("closed.mdc");
  EXPECT_EQ(empty.Init(&closed), 3);
  EXPECT_EQ(empty.GetRootNode(1)->CountChildren(), 0);
}

TEST_F(LabelManager, DrillingTwiceGivesTheAxisBack) {
  CLabelRoot* columns = labels_.GetRootNode(1);
  ASSERT_EQ(labels_.DrillLabels(0, 1, cube_.get(), columns, false), 0);  // Camping
  EXPECT_EQ(Leaves(columns), (std::vector<std::string>{"All products", "Camping", "Tents",
                                                       "Stoves", "Hiking", "Winter"}));
  ASSERT_EQ(labels_.DrillLabels(0, 1, cube_.get(), columns, false), 0);
  EXPECT_EQ(Leaves(columns), (std::vector<std::string>{"All products", "Camping", "Hiking",
                                                       "Winter"}));
  // A category without children changes nothing.
  ASSERT_EQ(labels_.DrillLabels(0, 1, cube_.get(), columns, false), 0);
  ASSERT_EQ(labels_.DrillLabels(0, 2, cube_.get(), columns, false), 0);  // Tents
  ASSERT_EQ(labels_.DrillLabels(0, 3, cube_.get(), columns, false), 0);  // Ridge Tent 2P
  // Four leaves, two more from Camping and two from Tents. The drill on Ridge Tent 2P returns 0
  // but adds none.
  EXPECT_EQ(Leaves(columns).size(), 8u);
}

TEST_F(LabelManager, TransposingTwiceGivesTheAxesBack) {
  CLabelRoot* columns = labels_.GetRootNode(1);
  CLabelRoot* rows = labels_.GetRootNode(0);
  labels_.TransposeLabels(cube_.get());
  // The root objects themselves change places, so a root pointer taken earlier stays usable but
  // now belongs to the other axis.
  EXPECT_EQ(labels_.GetRootNode(1), rows);
  EXPECT_TRUE(rows->IsXAxis());
  labels_.TransposeLabels(cube_.get());
  EXPECT_EQ(labels_.GetRootNode(1), columns);
  EXPECT_TRUE(columns->IsXAxis());
  EXPECT_FALSE(rows->IsXAxis());
}

TEST_F(LabelManager, CopiesCompareEqualAndStandAlone) {
  CLabelRoot* columns = labels_.GetRootNode(1);
  labels_.DrillLabels(0, 1, cube_.get(), columns, false);
  TestLabels copy(cube_.get());
  copy = labels_;
  EXPECT_TRUE(copy == labels_);
  // Camping is already expanded in the copy, so this drill collapses it: the copy goes down to
  // four leaves while the original keeps six.
  copy.DrillLabels(0, 1, cube_.get(), copy.GetRootNode(1), false);
  EXPECT_FALSE(copy == labels_);
  EXPECT_EQ(Leaves(columns).size(), 6u);

  TestLabels taker(cube_.get());
  taker.TakeLabels(&copy);
  EXPECT_EQ(Leaves(taker.GetRootNode(1)).size(), 4u);
  EXPECT_EQ(copy.GetRootNode(1)->CountChildren(), 0);
}

TEST_F(LabelManager, InsertingALevelBelowEveryLabel) {
  CLabelRoot* rows = labels_.GetRootNode(0);
  ASSERT_EQ(labels_.InsertLevelAt(0, 0, false, false, {Category(301), Category(302)}, rows,
                                  false),
            0);
  EXPECT_EQ(rows->GetNumLevels(), 2);
  EXPECT_EQ(Leaves(rows).size(), 6u);  // Europe and North America under each of three
  ExpectWellFormed(rows, "common level");
  EXPECT_EQ(labels_.InsertLevelAt(5, 0, false, false, {Category(301)}, rows, false), 3);
}

// A rank beside the column label Camping, with an ordinal on every row label.
class RankedLabels : public LabelManager {
protected:
  void SetUp() override {
    LabelManager::SetUp();
    definition_->SetTitle("Rank(Camping)");
    CLabelNode* camping = labels_.GetRootNode(1)->GetNode(0, 1, false, -1, -1, false);
    ASSERT_EQ(labels_.InsertRankLabelAt(camping, false, definition_.Get()), 0);
    NodeArray ranks;
    ASSERT_EQ(labels_.GetRankNodes(ranks, labels_.GetRootNode(1), -1), 1);
    rank_ = static_cast<CRankNode*>(ranks[0]);
    NodeArray rows;
    labels_.GetRootNode(0)->GetLeaves(rows, false, true, true);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      // The rows get 1, 2 and 3 in order, each stored under the rank node itself, so a lookup has
      // to pass that same node and not merely an equal one.
      static_cast<CLabelNode*>(rows[i])->AddRankData(static_cast<std::int32_t>(i + 1), rank_);
    }
  }

  static std::vector<std::int32_t> Ordinals(CLabelNode* axis, const CRankNode* rank) {
    NodeArray leaves;
    axis->GetLeaves(leaves, false, true, true);
    std::vector<std::int32_t> ordinals;
    for (BaseTypeNode* leaf : leaves) {
      std::int32_t ordinal = 0;
      static_cast<CLabelNode*>(leaf)->LookUpRankOrdinal(rank, ordinal);
      ordinals.push_back(ordinal);
    }
    return ordinals;
  }

  // This reference belongs to the fixture and keeps the definition alive after its rank nodes are
  // gone; the counts expected of this object include it.
  RankDefinitionRef definition_{new CRankDefinition};
  // Points into the column axis of labels_, so it must not be used after an edit that removes the
  // rank.
  CRankNode* rank_ = nullptr;
};

TEST_F(RankedLabels, ARankStandsAfterItsLabelAndSharesTheDefinition) {
  EXPECT_EQ(Leaves(labels_.GetRootNode(1)),
            (std::vector<std::string>{"All products", "Camping", "Rank(Camping)", "Hiking",
                                      "Winter"}));
  EXPECT_EQ(rank_->GetCatID(), 201u);  // it ranks by Camping
  EXPECT_EQ(rank_->GetRankDataPtr(), definition_.Get());
  EXPECT_EQ(definition_->GetRefCount(), 2);  // ours and the rank node's
  EXPECT_EQ(Ordinals(labels_.GetRootNode(0), rank_), (std::vector<std::int32_t>{1, 2, 3}));
}

TEST_F(RankedLabels, RanksOnBothAxesKeepSharingOneCopy) {
  CLabelNode* year = labels_.GetRootNode(0)->GetNode(0, 1, false, -1, -1, false);
  ASSERT_EQ(labels_.InsertRankLabelAt(year, false, definition_.Get()), 0);
  TestLabels copy(cube_.get());
  copy = labels_;
  NodeArray columns, rows;
  ASSERT_EQ(copy.GetRankNodes(columns, copy.GetRootNode(1), -1), 1);
  ASSERT_EQ(copy.GetRankNodes(rows, copy.GetRootNode(0), -1), 1);
  CRankDefinition* copied = static_cast<CRankNode*>(columns[0])->GetRankDataPtr();
  EXPECT_NE(copied, definition_.Get());
  // One copied definition serves both axes, hence a count of 2 without any reference from the
  // fixture. Copying each axis on its own would give two definitions with a count of 1 each.
  EXPECT_EQ(static_cast<CRankNode*>(rows[0])->GetRankDataPtr(), copied);
  EXPECT_EQ(copied->GetRefCount(), 2);
}

TEST_F(RankedLabels, ACopyOwnsItsRanksAndTheOrdinalsFollowThem) {
  TestLabels copy(cube_.get());
  copy = labels_;
  NodeArray ranks;
  ASSERT_EQ(copy.GetRankNodes(ranks, copy.GetRootNode(1), -1), 1);
  auto* copied = static_cast<CRankNode*>(ranks[0]);
  ASSERT_NE(copied->GetRankDataPtr(), definition_.Get());
  EXPECT_TRUE(*copied->GetRankDataPtr() == *definition_);
  EXPECT_EQ(copied->GetRankDataPtr()->GetRefCount(), 1);
  EXPECT_EQ(definition_->GetRefCount(), 2);
  EXPECT_EQ(Ordinals(copy.GetRootNode(0), copied), (std::vector<std::int32_t>{1, 2, 3}));
  // The copied leaves are keyed by the copied rank node; asking with the original one finds
  // nothing and gives 0.
  EXPECT_EQ(Ordinals(copy.GetRootNode(0), rank_), (std::vector<std::int32_t>{0, 0, 0}));
}

TEST_F(RankedLabels, OrdinalsTravelThroughASaveAndReadOverTheSameLeaves) {
  labels_.AssignOppositeAxesToRankNodes();
  EXPECT_EQ(definition_->GetXMLLabel(), "T1");
  EXPECT_EQ(rank_->GetOppositeAxis(), labels_.GetRootNode(0));
  // A hidden row leaf still has its ordinal written; reading puts each back where it was.
  labels_.GetRootNode(0)->GetNode(0, 1, false, -1, -1, false)->SetHidden(true);
  // One entry for each row leaf in order, the hidden one included. Were that leaf skipped, 8 would
  // land on the last row and the ordinals would no longer match their leaves.
  rank_->GetTempOrdinalList() = {{7, "", ""}, {8, "", ""}, {9, "", ""}};
  rank_->SetGoverningRank(true);
  labels_.SetRankOrdinalMap();
  EXPECT_EQ(Ordinals(labels_.GetRootNode(0), rank_), (std::vector<std::int32_t>{7, 8, 9}));
  EXPECT_EQ(labels_.GetRootNode(1)->GetRootGoverningRank(), rank_);
  EXPECT_EQ(CLabelManager::GetNumDistinctRanks(nullptr), 0);
}

TEST_F(RankedLabels, RanksAboveAnInsertedCommonLevelGo) {
  CLabelRoot* columns = labels_.GetRootNode(1);
  ASSERT_EQ(labels_.InsertLevelAt(0, 0, false, false, {Category(401)}, columns, false), 0);
  NodeArray ranks;
  EXPECT_EQ(labels_.GetRankNodes(ranks, columns, -1), 0);
  // Only the fixture's reference is left, which shows that the rank node has given up its own.
  EXPECT_EQ(definition_->GetRefCount(), 1);
}

// Any sequence of edits keeps both axes well formed.
TEST_F(LabelManager, RandomEditsKeepTheAxesWellFormed) {
  // The fixed seed gives the same draws on each run, so a failure can be repeated. Adding or
  // reordering draws changes the edits that follow.
  std::mt19937 random(20261214);
  // The edits a user makes on a crosstab that is laid out: drill, hide, unhide, delete, transpose.
  const char* const names[] = {"drill", "hide", "hide others", "unhide", "delete level",
                               "delete label", "to leaf", "transpose", "square"};
  for (int sequence = 0; sequence < 2000; ++sequence) {
    TestLabels labels(cube_.get());
    ASSERT_EQ(labels.Init(cube_.get()), 0);
    labels.InsertLevelAt(0, 0, false, false, {Category(301), Category(302)}, labels.GetRootNode(0),
                         false);
    labels.InsertLevelAt(0, 0, false, false, {Category(401), Category(402)}, labels.GetRootNode(1),
                         false);
    std::string history;
    for (int step = 0; step < 12; ++step) {
      const int axis = static_cast<int>(random() % 2);
      CLabelRoot* root = labels.GetRootNode(axis);
      // Hiding or deleting can leave an axis with no levels or no shown leaves; a minimum of 1
      // keeps the modulo below from dividing by zero.
      const std::int32_t levels = std::max(1, root->GetNumLevels());
      const std::int32_t leaves = std::max(1, root->CountLeaves(false, false));
      const auto level = static_cast<std::int32_t>(random() % static_cast<unsigned>(levels));
      const auto index = static_cast<std::int32_t>(random() % static_cast<unsigned>(leaves));
      // The command is an index into names and also the case label below, so both need the same
      // order and length.
      const int command = static_cast<int>(random() % std::size(names));
      const std::string before = "columns:\n" + PrintLabels(*labels.GetRootNode(1)) +
                                 "rows:\n" + PrintLabels(*labels.GetRootNode(0));
      history += std::string(names[command]) + " " + std::to_string(axis) + " " +
                 std::to_string(level) + " " + std::to_string(index) + "; ";
      switch (command) {
        case 0: labels.DrillLabels(level, index, cube_.get(), root, false); break;
        case 1: labels.SetHiddenSel(level, index, root, false); break;
        case 2: labels.SetHiddenUnSel(level, index, root, false); break;
        case 3: root->SetHiddenAll(false); break;
        case 4: labels.DeleteLevelAt(level, index, cube_.get(), root, false); break;
        case 5: {
          CLabelNode* label = root->GetNode(level, index, false, -1, -1, false);
          if (label && label->GetParent()) {
            CLabelNode collector;
            // DeleteCategoryAt takes the label's place among its siblings, not the leaf position
            // that was drawn, hence the lookup through the parent. The guard above covers a
            // position with no label and a node without a parent.
            labels.DeleteCategoryAt(level, label->GetParent()->GetChildIndex(label), label,
                                    root, &collector);
          }
          break;
        }
        case 6: labels.ToLeaf(level, index, cube_.get(), root, false); break;
        case 7: labels.TransposeLabels(cube_.get()); break;
        case 8: labels.MakeSquare(axis == 1); break;
      }
      // Both roots are fetched again because a transpose swaps them, after which root belongs to
      // the other axis.
      ExpectWellFormed(labels.GetRootNode(1), history);
      ExpectWellFormed(labels.GetRootNode(0), history);
      // Stopping at the first broken step keeps later edits from running on a damaged tree and
      // burying the useful message.
      if (HasFatalFailure() || HasNonfatalFailure()) {
        ADD_FAILURE() << "before the last step:\n" << before << "after it:\ncolumns:\n"
                      << PrintLabels(*labels.GetRootNode(1)) << "rows:\n"
                      << PrintLabels(*labels.GetRootNode(0));
        return;
      }
    }
  }
}

}  // namespace
