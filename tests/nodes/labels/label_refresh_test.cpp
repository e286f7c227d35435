// Refreshing labels from the sales sample, automatic category update, and the rank data labels
// keep for the rank nodes of the other axis.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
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

class LabelRefresh : public CubeTest {
protected:
  void SetUp() override { cube_ = OpenSample("sales.mdc"); }

  // A label whose codes the cube does not know, holding category ID `id`.
  CLabelNode* AddUnknown(CLabelNode& parent, std::uint32_t id) {
    return new CLabelNode(false, false, true, "REG", "GONE", id, "Gone", BaseTypeNode::kLabel,
                          &parent, false, nullptr, nullptr, false);
  }
  std::unique_ptr<CLabelRoot> Level(std::initializer_list<std::string_view> codes,
                                    const char* dimension = "PROD") {
    auto root = MakeAxis(*cube_);
    AddLabels(*root, *cube_, dimension, codes);
    return root;
  }

  std::unique_ptr<TestCube> cube_;
};

TEST_F(LabelRefresh, UpdateLabelsRereadsIDsAndTitlesAndMarksWhatIsGone) {
  auto root = RegionsWithCountries(*cube_);
  CLabelNode* europe = root->GetChildLabels()[0];
  europe->SetTitle("stale");
  europe->GetChildLabels()[1]->SetTitle("stale");
  // Its former ID now names another category, as a rebuilt file may have given it on.
  CLabelNode* gone = AddUnknown(*root, FindCategory(*cube_, "PROD", "HIKE")->GetCategoryID());
  AddLabel(*gone, *cube_, "REG", "CA")->SetTitle("stale");

  EXPECT_EQ(root->UpdateLabels(cube_.get()), kStatusOk);  // a root only passes the call on
  EXPECT_EQ(europe->GetTitle(), "Europe");
  EXPECT_EQ(europe->GetChildLabels()[1]->GetTitle(), "\xD6sterreich");  // Windows-1252
  EXPECT_EQ(gone->GetTitle(), "n/a");
  EXPECT_EQ(gone->GetStoredCatID(), 0u);
  EXPECT_EQ(gone->GetChildLabels()[0]->GetTitle(), "Canada");
  EXPECT_NE(gone->UpdateLabels(cube_.get()), kStatusOk);
}

TEST_F(LabelRefresh, UpdateLabelsFindsAMovedCategoryByItsCodes) {
  auto root = MakeAxis(*cube_);
  auto* label = new CLabelNode(false, false, true, "REG", "NO", 999, "old", BaseTypeNode::kLabel,
                               root.get(), false, nullptr, nullptr, false);
  EXPECT_EQ(label->UpdateLabels(cube_.get()), kStatusOk);
  EXPECT_EQ(label->GetStoredCatID(), FindCategory(*cube_, "REG", "NO")->GetCategoryID());
  EXPECT_EQ(label->GetTitle(), "Norway");
}

// AutoUpdateCats on a root: each level-0 label followed by nothing but its category's children
// gets the children it lacks.
struct CatsCase {
  const char* name;
  std::initializer_list<std::string_view> level;
  const char* after;
};

class AutoUpdateCats : public LabelRefresh, public ::testing::WithParamInterface<CatsCase> {};

TEST_P(AutoUpdateCats, AddsOnlyToLabelsDrilledDownInPlace) {
  auto root = Level(GetParam().level);
  // A common level below, which the new labels carry too.
  AddLabels(*root->GetChildLabels()[0], *cube_, "CHAN", {"RET"}, true);
  EXPECT_EQ(root->AutoUpdateCats(cube_.get()), kStatusOk);
  EXPECT_EQ(PrintLabels(*root), GetParam().after);
}

const CatsCase kCats[] = {
    {"NewChildrenFollowTheLast",
     {"PROD", "CAMP", "HIKE"},
     "L PROD\n  L RET c\nL CAMP\nL HIKE\nL WINT\n  L RET c\n"},
    {"AllChildrenThereAddsNothing",
     {"PROD", "CAMP", "HIKE", "WINT"},
     "L PROD\n  L RET c\nL CAMP\nL HIKE\nL WINT\n"},
    {"OneChildFollowingAddsNothing", {"PROD", "CAMP"}, "L PROD\n  L RET c\nL CAMP\n"},
    {"AnUnrelatedLabelAfterAddsNothing",
     {"PROD", "CAMP", "HIKE", "TENT"},
     "L PROD\n  L RET c\nL CAMP\nL HIKE\nL TENT\n"},
};
INSTANTIATE_TEST_SUITE_P(Labels, AutoUpdateCats, ::testing::ValuesIn(kCats),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LabelRefresh, AutoUpdateCatsStopsAtTheFirstMissingCategory) {
  auto root = MakeAxis(*cube_);
  AddUnknown(*root, 999);
  AddLabels(*root, *cube_, "PROD", {"PROD", "CAMP", "HIKE"});
  EXPECT_EQ(root->AutoUpdateCats(cube_.get()), kStatusFailure);
  EXPECT_EQ(PrintLabels(*root), "L GONE\nL PROD\nL CAMP\nL HIKE\n");
  // Asked on a label, the labels directly below it are refreshed as well.
  auto time = Level({"TIME"}, "TIME");
  CLabelNode* top = time->GetChildLabels()[0];
  AddLabels(*top, *cube_, "TIME", {"2023", "2023Q1", "2023Q2"});
  EXPECT_EQ(top->AutoUpdateCats(cube_.get()), kStatusOk);
  EXPECT_EQ(PrintLabels(*top), "L 2023\nL 2023Q1\nL 2023Q2\nL 2023Q3\nL 2023Q4\n");
}

TEST_F(LabelRefresh, SubsetChangesPassThroughPlainLabels) {
  auto root = RegionsWithCountries(*cube_);
  const std::string before = PrintLabels(*root);
  root->UpdateSets("Top", nullptr, cube_.get());
  root->DeleteSubset(nullptr, cube_.get(), true);
  EXPECT_EQ(PrintLabels(*root), before);
}

TEST(RankData, OneOrdinalPerRankNodeAddedReplacedAndRemoved) {
  CLabelNode label;
  CRankNode top;
  CRankNode bottom;
  std::int32_t ordinal = 42;
  EXPECT_FALSE(label.LookUpRankOrdinal(&top, ordinal));
  label.RemoveRankDataValue(&top);  // no map: nothing to do
  label.AddRankData(3, &top);
  label.AddRankData(5, &top);
  label.AddRankData(1, &bottom);
  ASSERT_TRUE(label.LookUpRankOrdinal(&top, ordinal));
  EXPECT_EQ(ordinal, 5);
  EXPECT_EQ(label.GetRankDataEntries().size(), 2u);
  label.RemoveRankDataValue(&top);
  label.RemoveRankDataValue(&bottom);
  ordinal = 42;
  EXPECT_FALSE(label.LookUpRankOrdinal(&top, ordinal));
  EXPECT_FALSE(label.LookUpRankOrdinal(&bottom, ordinal));
  EXPECT_EQ(ordinal, 42);
  EXPECT_TRUE(label.GetRankDataEntries().empty());
}

TEST(RankData, AnEntryOfARankNodeThatIsGoneNamesNoOtherNode) {
  CLabelNode label;
  auto gone = std::make_unique<CRankNode>();
  label.AddRankData(7, gone.get());
  gone.reset();
  // Made where the old node was, a new rank node must not read the old one's ordinal.
  auto next = std::make_unique<CRankNode>();
  std::int32_t ordinal = -1;
  EXPECT_FALSE(label.LookUpRankOrdinal(next.get(), ordinal));
  EXPECT_TRUE(label.GetRankDataEntries().empty());
  label.AddRankData(2, next.get());
  EXPECT_EQ(label.GetRankDataEntries(),
            (std::vector<std::pair<CRankNode*, std::int32_t>>{{next.get(), 2}}));
}

// The map keeps one entry in place and more in a block of the heap: its entries, in order, must
// come through every move between the two, and through copies and moves of the map.
TEST(RankData, EntriesKeepTheirOrderInPlaceAndOnTheHeap) {
  using Entries = std::vector<std::pair<std::uint64_t, std::int32_t>>;
  const auto entries = [](const RankDataMap& map) {
    Entries out;
    for (const auto& [serial, ordinal] : map) out.emplace_back(serial, ordinal);
    return out;
  };
  RankDataMap map;
  for (std::uint64_t serial = 1; serial <= 5; ++serial) map[serial] = static_cast<int>(serial * 10);
  map.emplace(3, 99);  // taken already
  EXPECT_EQ(entries(map), (Entries{{1, 10}, {2, 20}, {3, 30}, {4, 40}, {5, 50}}));
  RankDataMap copy = map;
  EXPECT_EQ(copy.erase(2) + copy.erase(4) + copy.erase(2), 2u);
  EXPECT_EQ(entries(copy), (Entries{{1, 10}, {3, 30}, {5, 50}}));
  EXPECT_EQ(entries(map), (Entries{{1, 10}, {2, 20}, {3, 30}, {4, 40}, {5, 50}}));
  copy.Rekey({{5, 7}});
  EXPECT_EQ(entries(copy), (Entries{{7, 50}}));
  copy[8] = 80;
  copy.erase(7);
  EXPECT_EQ(entries(copy), (Entries{{8, 80}}));
  map = copy;
  RankDataMap moved = std::move(copy);
  EXPECT_EQ(entries(moved), (Entries{{8, 80}}));
  EXPECT_EQ(entries(map), (Entries{{8, 80}}));
  moved[9] = 90;
  map = std::move(moved);
  EXPECT_EQ(entries(map), (Entries{{8, 80}, {9, 90}}));
  map.Rekey({});
  EXPECT_TRUE(map.empty());
  EXPECT_EQ(map.find(8), map.end());
}

TEST(RankData, SetRankDataMapTakesTheMap) {
  CRankNode rank;
  RankDataMap map;
  map[rank.GetSerial()] = 9;
  CLabelNode label;
  label.AddRankData(1, &rank);
  label.SetRankDataMap(std::move(map));
  std::int32_t ordinal = 0;
  ASSERT_TRUE(label.LookUpRankOrdinal(&rank, ordinal));
  EXPECT_EQ(ordinal, 9);
}

TEST(RankData, RekeyedOrdinalsFollowTheirPartnersInOrderAndTheRestGo) {
  CRankNode first, dropped, second, first_copy, second_copy;
  CLabelNode label;
  label.AddRankData(3, &first);
  label.AddRankData(5, &dropped);
  label.AddRankData(1, &second);
  label.RekeyRankData({{first.GetSerial(), first_copy.GetSerial()},
                       {second.GetSerial(), second_copy.GetSerial()}});
  EXPECT_EQ(label.GetRankDataEntries(),
            (std::vector<std::pair<CRankNode*, std::int32_t>>{{&first_copy, 3}, {&second_copy, 1}}));
  label.RekeyRankData({});
  EXPECT_TRUE(label.GetRankDataEntries().empty());
}

// Rank nodes beside labels of a one-level region axis: L EU, R, L NA, R.
class GoverningRank : public LabelRefresh {
protected:
  void SetUp() override {
    LabelRefresh::SetUp();
    definition_->SetTitle("Top");
    root_ = Level({"EU", "NA"}, "REG");
    for (CLabelNode* label : root_->GetChildLabels()) {
      ranks_.push_back(
          new CRankNode(BaseTypeNode::kRankNode, label, root_.get(), definition_.Get()));
    }
  }

  const RankDefinitionRef definition_{new CRankDefinition};
  std::unique_ptr<CLabelRoot> root_;
  std::vector<CRankNode*> ranks_;
};

TEST_F(GoverningRank, OnlyARankNodeGovernsAndTheFlagStaysWithoutOne) {
  EXPECT_EQ(root_->GetRootGoverningRank(), nullptr);
  root_->SetRootGoverningRank(root_->GetChildLabels()[0]);
  EXPECT_FALSE(root_->HasGoverningRankFlag());
  root_->SetRootGoverningRank(ranks_[1]);
  EXPECT_EQ(root_->GetRootGoverningRank(), ranks_[1]);
  root_->SetRootGoverningRank(nullptr);
  EXPECT_EQ(root_->GetRootGoverningRank(), nullptr);
  EXPECT_TRUE(root_->HasGoverningRankFlag());
  // The tree's own flags decide GetGoverningRank, depth first.
  EXPECT_EQ(root_->GetGoverningRank(), nullptr);
  ranks_[1]->SetGoverningRank(true);
  EXPECT_EQ(root_->GetGoverningRank(), ranks_[1]);
}

TEST_F(GoverningRank, UpdateSettlesOnTheFlaggedRankOrFlagsTheFirst) {
  EXPECT_FALSE(root_->UpdateRootGoverningRank());  // no flag: nothing governs
  EXPECT_EQ(root_->GetRootGoverningRank(), nullptr);

  root_->SetRootGoverningRank(ranks_[0]);
  root_->SetRootGoverningRank(nullptr);
  ranks_[1]->SetGoverningRank(true);
  EXPECT_FALSE(root_->UpdateRootGoverningRank());
  EXPECT_EQ(root_->GetRootGoverningRank(), ranks_[1]);
  EXPECT_FALSE(root_->UpdateRootGoverningRank());  // one governs already: it stays
  EXPECT_EQ(root_->GetRootGoverningRank(), ranks_[1]);

  ranks_[1]->SetGoverningRank(false);
  root_->SetRootGoverningRank(nullptr);
  EXPECT_FALSE(root_->UpdateRootGoverningRank());
  EXPECT_EQ(root_->GetRootGoverningRank(), ranks_[0]);
  EXPECT_TRUE(ranks_[0]->IsGoverningRank());
}

TEST_F(GoverningRank, AnAxisWithoutRankLeavesLosesTheFlag) {
  root_->SetRootGoverningRank(ranks_[0]);
  root_->SetRootGoverningRank(nullptr);
  for (CRankNode* rank : ranks_) root_->RemoveChild(root_->GetChildIndex(rank), true);
  EXPECT_TRUE(root_->UpdateRootGoverningRank());
  EXPECT_FALSE(root_->HasGoverningRankFlag());
}

// The rank below a deleted label is destroyed with the scratch label, where it cannot find the
// axis root any more: the root must have let it go when it was parked.
TEST_F(GoverningRank, NeverOutlivedByTheRootWhenDeletedBelowAParkedLabel) {
  auto root = RegionsByChannel(*cube_);
  CLabelNode* europe = root->GetChildLabels()[0];
  CLabelNode* retail = europe->GetChildLabels()[0];
  auto* rank = new CRankNode(BaseTypeNode::kRankNode, retail, europe, definition_.Get());
  rank->SetGoverningRank(true);
  root->SetRootGoverningRank(rank);
  {
    CLabelNode scratch;
    root->DeleteCategoryAt(-1, 0, 0, europe, nullptr, &scratch);
    EXPECT_EQ(PrintLabels(scratch), "L EU\n  L RET c\n  R Top c\n  L WEB c\n");
  }
  EXPECT_EQ(root->GetRootGoverningRank(), nullptr);
  EXPECT_TRUE(root->UpdateRootGoverningRank());
}

}  // namespace
