// Ranks in a saved report: a crosstab with ranks on the sales cube is written into metadata and
// read into a fresh sheet, which then shows the same ranks with their definitions, governing flags
// and ordinals.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "nodes/labels/rank_node.h"
#include "nodes/support/grid_sheet.h"
#include "nodes/support/label_tree.h"
#include "nodes/support/meta_labels.h"
#include "nodes/support/sheet_fixture.h"
#include "xmltr/meta/meta_category_nodes.h"
#include "xmltr/meta/meta_rank_nodes.h"

namespace {

using namespace nodes_test;

constexpr std::uint32_t kJan2023 = 111, kDec2024 = 134;

class RankMetadata : public SheetTest {
protected:
  // Both axes of `sheet` as a report stores them.
  static std::unique_ptr<CMetaNode> Save(CSheetManager& sheet) {
    sheet.AssignOppositeAxesToRankNodes();
    sheet.AssignFirstSerialisationBranches();
    auto report = std::make_unique<CMetaNode>();
    *sheet.GetRootNode(kColumnAxis) >> report->AddChild(kMetaXAxisCats);
    *sheet.GetRootNode(kRowAxis) >> report->AddChild(kMetaYAxisCats);
    return report;
  }
  // A fresh sheet rebuilt from what Save wrote.
  std::unique_ptr<GridSheet> Load(CMetaNode& report) {
    auto sheet = std::make_unique<GridSheet>(cube_.get());
    *sheet->GetRootNode(kColumnAxis) << report.GetChildOfType(kMetaXAxisCats, true);
    *sheet->GetRootNode(kRowAxis) << report.GetChildOfType(kMetaYAxisCats, true);
    sheet->SetRankOrdinalMap();
    return sheet;
  }
  static std::vector<CRankNode*> Ranks(CLabelNode* root) {
    NodeArray nodes;
    root->GetRankLeaves(false, true, &nodes, false, -1);
    std::vector<CRankNode*> ranks;
    for (BaseTypeNode* node : nodes) ranks.push_back(dynamic_cast<CRankNode*>(node));
    return ranks;
  }
  static const CMetaRankLabelNode* FirstRankLabel(const CMetaNode& node) {
    for (const CMetaNode* child = node.m_pFirstChild; child; child = child->m_pNext) {
      if (child->Type() == kMetaRankLabel) return static_cast<const CMetaRankLabelNode*>(child);
      if (const CMetaRankLabelNode* found = FirstRankLabel(*child)) return found;
    }
    return nullptr;
  }
};

// Items ranked by two months, the first rank governing (descending, top 3): the rebuilt sheet
// shows the same crosstab, its two rank columns share nothing, and the copies of the ranks keep
// the definitions' settings and the governing flag.
TEST_F(RankMetadata, RanksSurviveASavedReport) {
  Layout({210, 211, 212, 213, 214, 215}, {kJan2023, kDec2024});
  ASSERT_EQ(Update(), 0);
  sheet_.rank_settings = [](CRankDefinition& definition) {
    definition.SetTitle("Best");
    definition.SetSortOrder(2);
    definition.SetShowOrdinalsValue(3);
    definition.SetOrdinalOneHighest(false);
  };
  ASSERT_EQ(sheet_.Rank(0, 2, 1, cube_.get()), 0);
  sheet_.rank_settings = [](CRankDefinition& definition) {
    definition.SetTitle("Worst");
    definition.SetAutoReRank(false);
    definition.SetShowOrdinalsValue(-2);
  };
  ASSERT_EQ(sheet_.Rank(0, 4, 1, cube_.get()), 0);
  const std::string shown = sheet_.Print();

  const std::unique_ptr<CMetaNode> report = Save(sheet_);
  std::unique_ptr<GridSheet> loaded = Load(*report);
  ASSERT_EQ(loaded->UpDate(cube_.get(), nullptr, false), 0);
  EXPECT_EQ(loaded->Print(), shown);
  EXPECT_EQ(PrintLabels(*loaded->GetRootNode(kColumnAxis)),
            PrintLabels(*sheet_.GetRootNode(kColumnAxis)));

  const std::vector<CRankNode*> before = Ranks(sheet_.GetRootNode(kColumnAxis));
  const std::vector<CRankNode*> after = Ranks(loaded->GetRootNode(kColumnAxis));
  ASSERT_EQ(after.size(), before.size());
  NodeArray rank_nodes;
  loaded->GetRootNode(kColumnAxis)->GetRankLeaves(false, true, &rank_nodes, false, -1);
  EXPECT_EQ(CLabelManager::GetNumDistinctRanks(&rank_nodes), 2);
  for (std::size_t i = 0; i < after.size(); ++i) {
    ASSERT_NE(after[i]->GetRankDataPtr(), nullptr) << i;
    EXPECT_TRUE(*after[i] == *before[i]) << i;
    EXPECT_EQ(after[i]->IsGoverningRank(), before[i]->IsGoverningRank()) << i;
    EXPECT_EQ(after[i]->GetRankDataPtr()->GetQueryContext(),
              before[i]->GetRankDataPtr()->GetQueryContext())
        << i;
  }
  EXPECT_EQ(loaded->GetRootNode(kColumnAxis)->GetRootGoverningRank() != nullptr,
            sheet_.GetRootNode(kColumnAxis)->GetRootGoverningRank() != nullptr);

  // Saved again, the rebuilt sheet writes what the first one wrote.
  const std::unique_ptr<CMetaNode> again = Save(*loaded);
  EXPECT_EQ(PrintMeta(*again), PrintMeta(*report));
}

// Months ranked by Camping under All channels, with Camping repeated under Retail below a common
// channel level: the rank is copied beside Retail's Camping too, where its ordinals differ. A
// report is read back with every copy carrying the governing flag it was saved with; once the
// ordinals are mapped, the first governs alone and the months keep its order, not the last
// copy's.
TEST_F(RankMetadata, OfCopiesReadBackGoverningOnlyTheFirstGoverns) {
  Layout({kJan2023, kJan2023 + 1, kJan2023 + 2}, {400, 401});
  AddLevel(kColumnAxis, {201});
  ASSERT_EQ(Update(), 0);
  sheet_.rank_settings = [](CRankDefinition& definition) { definition.SetSortOrder(2); };
  ASSERT_EQ(sheet_.Rank(0, 1, 2, cube_.get()), 0);
  const std::string shown = sheet_.Print();
  const std::vector<CRankNode*> ranks = Ranks(sheet_.GetRootNode(kColumnAxis));
  ASSERT_EQ(ranks.size(), 2u) << shown;

  for (CRankNode* rank : ranks) rank->SetGoverningRank(true);
  sheet_.SetRankOrdinalMap();
  EXPECT_TRUE(ranks[0]->IsGoverningRank());
  EXPECT_FALSE(ranks[1]->IsGoverningRank());
  EXPECT_EQ(sheet_.GetRootNode(kColumnAxis)->GetRootGoverningRank(), ranks[0]);
  ASSERT_EQ(Update(), 0);
  EXPECT_EQ(sheet_.Print(), shown);
}

// What a rank label stores: the rank's settings, one category per slot of its context, one
// ordinal per leaf of the other axis (-1 for a leaf the rank gave none) and its sort state.
TEST_F(RankMetadata, ARankLabelStoresItsSettingsContextAndOrdinals) {
  Layout({210, 211, 212}, {kJan2023});
  ASSERT_EQ(Update(), 0);
  sheet_.rank_settings = [](CRankDefinition& definition) {
    definition.SetTitle("Bottom");
    definition.SetSortOrder(1);
    definition.SetShowOrdinalsValue(-2);
  };
  ASSERT_EQ(sheet_.Rank(0, 2, 1, cube_.get()), 0);
  const std::unique_ptr<CMetaNode> report = Save(sheet_);
  const CMetaRankLabelNode* label = FirstRankLabel(*report->GetChildOfType(kMetaXAxisCats, true));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->m_strExpression, "T1");
  const auto* info =
      static_cast<const CMetaRankInfoNode*>(label->GetChildOfType(kMetaRankInfo, true));
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->m_nSortOrder, 1);
  EXPECT_EQ(info->m_nTopBottom, 2);
  EXPECT_EQ(info->m_nCount, 2);
  EXPECT_TRUE(info->m_bGoverning);
  const CMetaNode* cache = info->GetChildOfType(kMetaRankCache, true);
  ASSERT_NE(cache, nullptr);
  int slots = 0;
  std::vector<std::int32_t> ordinals;
  for (const CMetaNode* child = cache->m_pFirstChild; child; child = child->m_pNext) {
    if (child->Type() == kMetaCategory) ++slots;
    if (child->Type() == kMetaRankOrdinal)
      ordinals.push_back(static_cast<const CMetaRankOrdinalNode*>(child)->m_nOrdinal);
  }
  EXPECT_EQ(slots, cube_->GetNumDimensions());
  EXPECT_EQ(ordinals.size(), 3u);
  const auto* controller =
      static_cast<const CMetaSortControllerNode*>(label->GetChildOfType(kMetaSortController, true));
  ASSERT_NE(controller, nullptr);
  EXPECT_EQ(controller->m_strCatID, "T1");
  EXPECT_TRUE(controller->m_bActive);
}

// A report saved with a rank by January 2023, read after the cube lost that month (the saved
// codes name no category now): the month reads as n/a and the rank as "Rank(n/a)", not under its
// saved title, and its ordinals say error rather than ranking every row 1 on missing cells.
TEST_F(RankMetadata, ARankByACategoryTheCubeLostIsReadAsLost) {
  Layout({210, 211, 212}, {kJan2023});
  ASSERT_EQ(Update(), 0);
  ASSERT_EQ(sheet_.Rank(0, 2, 1, cube_.get()), 0);
  const std::unique_ptr<CMetaNode> report = Save(sheet_);
  const std::function<void(CMetaNode&)> lose = [&lose](CMetaNode& node) {
    for (CMetaNode* child = node.m_pFirstChild; child; child = child->m_pNext) {
      auto* category = dynamic_cast<CMetaCatNode*>(child);
      if (category && category->m_strCatCode == "2023-01") category->m_strCatCode = "GONE";
      lose(*child);
    }
  };
  lose(*report);
  std::unique_ptr<GridSheet> loaded = Load(*report);
  ASSERT_EQ(loaded->UpDate(cube_.get(), nullptr, false), 0);
  EXPECT_EQ(loaded->Shown(1, 2), "n/a");
  EXPECT_EQ(loaded->Shown(1, 3), "Rank(n/a)");
  for (std::int32_t row = 2; row <= 4; ++row) EXPECT_EQ(loaded->Shown(row, 3), "error") << row;
}

// A rank label without its RankInfo, or whose RankInfo starts with something other than its
// cache, gives no rank.
TEST_F(RankMetadata, ARankLabelWithoutItsDefinitionIsRefused) {
  for (const std::uint64_t first_child : {std::uint64_t{0}, kMetaRankInfo}) {
    CMetaNode axis;
    auto* label = static_cast<CMetaRankLabelNode*>(axis.AddChild(kMetaRankLabel));
    label->m_strDimCode = "time";
    label->m_strCatCode = "2023";
    label->m_strExpression = "T1";
    if (first_child) label->AddChild(first_child)->AddChild(kMetaCategory);
    GridSheet sheet(cube_.get());
    *sheet.GetRootNode(kColumnAxis) << &axis;
    const std::vector<CRankNode*> ranks = Ranks(sheet.GetRootNode(kColumnAxis));
    ASSERT_EQ(ranks.size(), 1u);
    EXPECT_EQ(ranks[0]->GetRankDataPtr(), nullptr) << first_child;
  }
}

}  // namespace
