#include "nodes/labels/rank_node.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A definition that says when it is destroyed.
class WatchedDefinition : public CRankDefinition {
public:
  explicit WatchedDefinition(int& destroyed) : destroyed_(destroyed) {}
  ~WatchedDefinition() override { ++destroyed_; }

private:
  int& destroyed_;
};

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

}  // namespace
