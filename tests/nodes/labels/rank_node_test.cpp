#include "nodes/labels/rank_node.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "nodes/support/label_tree.h"
#include "nodes/support/watched_definition.h"

namespace {

using namespace nodes_test;

// Inserting a rank beside a label: the maker holds the new definition, a free template node
// adopts it, the tree keeps copies of the template, and the template is destroyed. Whether the
// insert placed copies or none, the definition is destroyed exactly once, by the last holder.
TEST(RankNodeDefinition, InsertingARankNeverReleasesItsDefinitionTwice) {
  for (const int copies : {0, 1, 3}) {
    int destroyed = 0;
    CLabelNode parent;
    {
      const RankDefinitionRef made(new WatchedDefinition(destroyed));
      {
        CRankNode rank_template(made.Get());
        for (int i = 0; i < copies; ++i) rank_template.MakeNode(&parent, false, nullptr);
        EXPECT_EQ(made->GetRefCount(), 2 + copies) << copies;
      }
      // A failed insert leaves the maker's definition alive for it to use.
      EXPECT_EQ(made->GetRefCount(), 1 + copies) << copies;
      made->SetTitle("still mine");
    }
    EXPECT_EQ(destroyed, copies == 0 ? 1 : 0) << copies;
    parent.RemoveAllChildren();
    EXPECT_EQ(destroyed, 1) << copies;
  }
}

TEST(RankNodeDefinition, ANewDefinitionIsAdoptedAndTheFormerLetGo) {
  int destroyed = 0;
  auto rank = std::make_unique<CRankNode>(new WatchedDefinition(destroyed));
  auto* second = new WatchedDefinition(destroyed);
  rank->SetRankDataPtr(second);
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(rank->GetRankDataPtr(), second);
  EXPECT_EQ(second->GetRefCount(), 1);
  rank.reset();
  EXPECT_EQ(destroyed, 2);
}

TEST(RankNodeDefinition, ASerialOutlivesNoNode) {
  auto rank = std::make_unique<CRankNode>();
  const auto serial = rank->GetSerial();
  auto copy = std::unique_ptr<CLabelNode>(rank->MakeNode(nullptr, false, nullptr));
  EXPECT_EQ(CRankNode::FromSerial(serial), rank.get());
  auto* copied_rank = dynamic_cast<CRankNode*>(copy.get());
  ASSERT_NE(copied_rank, nullptr);
  EXPECT_NE(copied_rank->GetSerial(), serial);
  rank.reset();
  EXPECT_EQ(CRankNode::FromSerial(serial), nullptr);
}

// Ranks beside labels of the sales cube's row axis, each test with a definition of its own.
class RankNodeTest : public LabelTest {
protected:
  void SetUp() override {
    LabelTest::SetUp();
    definition_->SetTitle("Top (Sales)");
  }

  // The label of `code` among the children of `parent`.
  static CLabelNode* Child(BaseTypeNode& parent, std::string_view code) {
    NodeArray children;
    parent.CountChildren(BaseTypeNode::kAnyType, &children);
    for (BaseTypeNode* child : children) {
      auto* label = dynamic_cast<CLabelNode*>(child);
      if (label && label->GetCatCode(false) == code) return label;
    }
    return nullptr;
  }

  CRankNode* RankBeside(CLabelNode* label) {
    return new CRankNode(BaseTypeNode::kRankNode, label, label->GetParent(), definition_.Get());
  }

  RankDefinitionRef definition_{new CRankDefinition};
};

TEST_F(RankNodeTest, ARankCarriesTheCategoryOfItsLabelAndCopiesShareItsDefinition) {
  auto axis = RegionsWithCountries(*cube_);
  CLabelNode* europe = Child(*axis, "EU");
  europe->MakeCommon(true);
  CRankNode* rank = RankBeside(europe);
  rank->SetGoverningRank(true);
  rank->SetForceRank(true);
  auto other_axis = MakeAxis(*cube_, true);
  rank->SetOppositeAxis(other_axis.get());

  auto* copy = dynamic_cast<CRankNode*>(rank->MakeNode(Child(*axis, "NA"), false, nullptr));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(PrintLabels(*axis), R"(L EU c
  L NO
  L AT
R Top (Sales) c
L NA
  L CA
  L US
  R Top (Sales) c
)");
  for (const CRankNode* node : {rank, copy}) {
    EXPECT_EQ(node->GetCatID(), 301u);
    EXPECT_EQ(node->GetDimCode(false), "REG");
    EXPECT_EQ(node->GetXCode(), europe->GetXCode());
    EXPECT_EQ(node->GetRankDataPtr(), definition_.Get());
  }
  EXPECT_EQ(definition_->GetRefCount(), 3);
  EXPECT_TRUE(copy->IsGoverningRank());
  EXPECT_FALSE(copy->ForceRank());
  EXPECT_EQ(copy->GetOppositeAxis(), nullptr);
  EXPECT_TRUE(*copy == *rank);
}

// The label manager inserts a free rank as the template of a category insertion: every instance
// of a common label gets a rank beside it that ranks by that instance's category.
TEST_F(RankNodeTest, InsertedBesideACommonLabelARankFollowsEveryInstance) {
  auto axis = RegionsByChannel(*cube_);
  CLabelNode* retail = Child(*Child(*axis, "EU"), "RET");
  {
    CRankNode rank_template(definition_.Get());
    const NodeArray labels{&rank_template};
    EXPECT_EQ(axis->InsertCategoryAt(-1, 1, 0, retail, labels, &rank_template), 0);
  }
  EXPECT_EQ(PrintLabels(*axis), R"(L EU
  L RET c
  R Top (Sales) c
  L WEB c
L NA
  L RET c
  R Top (Sales) c
  L WEB c
)");
  for (CLabelNode* region : {Child(*axis, "EU"), Child(*axis, "NA")}) {
    auto* rank = dynamic_cast<CRankNode*>(Child(*region, "RET")->GetNextSibling(false));
    ASSERT_NE(rank, nullptr);
    EXPECT_EQ(rank->GetCatID(), retail->GetCatID());
  }
  EXPECT_EQ(definition_->GetRefCount(), 3);
}

// A level inserted below every label of level 0 gives the rank one more dummy level, so the axis
// stays square and the rank stays one leaf.
TEST_F(RankNodeTest, ALevelBelowARankDeepensItByDummies) {
  auto axis = RegionsWithCountries(*cube_);
  CLabelNode* europe = Child(*axis, "EU");
  CRankNode* rank = RankBeside(europe);
  rank->InsertDummyNode(rank, false, nullptr);
  CLabelNode channels;
  AddLabels(channels, *cube_, "CHAN", {"RET", "WEB"}, true);
  NodeArray level;
  channels.CountChildren(BaseTypeNode::kAnyType, &level);

  NodeArray regions;
  axis->CountChildren(BaseTypeNode::kAnyType, &regions);
  for (BaseTypeNode* region : regions) static_cast<CLabelNode*>(region)->InsertSubTree(level);
  EXPECT_EQ(SquareDepth(*axis), 3);
  EXPECT_EQ(rank->CountLeaves(false, true), 1);
  EXPECT_EQ(PrintLabels(*rank), R"(D EU
  D EU
)");
  rank->InsertSubTree({});
  EXPECT_EQ(SquareDepth(*rank), 2);
}

TEST_F(RankNodeTest, AGoverningRankNeverLeavesItsRootPointingAtIt) {
  auto axis = RegionsWithCountries(*cube_);
  CRankNode* rank = RankBeside(Child(*axis, "EU"));
  rank->SetGoverningRank(true);
  axis->SetRootGoverningRank(rank);
  ASSERT_EQ(axis->GetRootGoverningRank(), rank);

  // A governing copy governs its axis; a copy of a given kind does not take over.
  auto* copy = static_cast<CRankNode*>(rank->MakeNode(axis.get(), false, rank));
  EXPECT_EQ(axis->GetRootGoverningRank(), copy);
  auto* kept = new CRankNode(*rank, BaseTypeNode::kRankNode, axis.get(), false, nullptr);
  EXPECT_TRUE(kept->IsGoverningRank());
  EXPECT_EQ(axis->GetRootGoverningRank(), copy);

  axis->RemoveChild(axis->GetChildIndex(copy), true);
  EXPECT_EQ(axis->GetRootGoverningRank(), nullptr);
  EXPECT_TRUE(axis->HasGoverningRankFlag());

  // A node the root still names after it stopped governing clears it as well.
  axis->SetRootGoverningRank(rank);
  rank->SetGoverningRank(false);
  axis->RemoveChild(axis->GetChildIndex(rank), true);
  EXPECT_EQ(axis->GetRootGoverningRank(), nullptr);

  // Destroyed with its whole axis, a governing rank finds no root to clear (the sanitizer build
  // checks that nothing reads the root on the way).
  axis->SetRootGoverningRank(kept);
  axis.reset();
}

TEST_F(RankNodeTest, RefreshedARankReadsRankAndItsLabelsTitle) {
  std::string norway;
  ASSERT_EQ(cube_->EncodeQuery("REG", "NO", norway), 0);
  TestCube closed("closed.mdc");
  definition_->SetQueryContext(CQueryContext(norway, &closed));
  auto axis = RegionsWithCountries(*cube_);
  CRankNode* known = RankBeside(Child(*Child(*axis, "EU"), "NO"));
  // Its former ID names another category now: the rank is still a lost one.
  const std::uint32_t canada = FindCategory(*cube_, "REG", "CA")->GetCategoryID();
  auto* gone = new CRankNode(false, false, "REG", "XX", canada, "Rank(Gone)", axis.get());
  gone->SetRankDataPtr(definition_.Get());

  EXPECT_EQ(known->UpdateLabels(cube_.get()), 0);
  EXPECT_EQ(known->GetTitle(), "Rank(Norway)");
  ASSERT_NE(definition_->GetQueryContext()[2], nullptr);
  EXPECT_EQ(definition_->GetQueryContext()[2]->GetTitle(), "Norway");
  EXPECT_NE(gone->UpdateLabels(cube_.get()), 0);
  EXPECT_EQ(gone->GetTitle(), "Rank(n/a)");
  EXPECT_EQ(gone->GetStoredCatID(), 0u);
}

TEST_F(RankNodeTest, TheExtendedTitleNamesWhatTheRankRanks) {
  const std::pair<const char*, const char*> cases[] = {
      {"Rank(Norway)", "Norway"}, {"Top (Sales) by (Month)", "Sales"}, {"Top", "Top"}};
  auto axis = RegionsWithCountries(*cube_);
  CLabelNode* europe = Child(*axis, "EU");
  for (const auto& [title, inner] : cases) {
    definition_->SetTitle(title);
    EXPECT_EQ(RankBeside(europe)->GetExtendedCatTitle(), inner) << title;
    EXPECT_EQ(RankBeside(Child(*europe, "NO"))->GetExtendedCatTitle(),
              std::string("Europe.") + inner)
        << title;
  }
}

TEST_F(RankNodeTest, RanksAreEqualWhenTheirLabelsAndSettingsAre) {
  auto axis = RegionsWithCountries(*cube_);
  CLabelNode* europe = Child(*axis, "EU");
  CRankNode* rank = RankBeside(europe);
  auto* same = static_cast<CRankNode*>(rank->MakeNode(nullptr, false, nullptr));
  std::unique_ptr<CLabelNode> same_owned(same);
  same->SetRankDataPtr(new CRankDefinition(*definition_));
  EXPECT_TRUE(*same == *rank);

  same->GetRankDataPtr()->SetSortOrder(2);
  EXPECT_FALSE(*same == *rank);
  same->SetRankDataPtr(nullptr);
  EXPECT_FALSE(*same == *rank);

  // A label compares its rank children as ranks.
  auto other_axis = RegionsWithCountries(*cube_);
  CLabelNode* other_europe = Child(*other_axis, "EU");
  auto* other_rank = new CRankNode(BaseTypeNode::kRankNode, other_europe, other_axis.get(),
                                   new CRankDefinition(*definition_));
  EXPECT_TRUE(*other_axis == *axis);
  other_rank->GetRankDataPtr()->SetAutoReRank(false);
  EXPECT_FALSE(*other_axis == *axis);
}

}  // namespace
