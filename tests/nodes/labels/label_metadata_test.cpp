// Label trees written into a report's metadata tree and rebuilt from it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "nodes/labels/label_node.h"
#include "nodes/sets/set_node.h"
#include "nodes/support/label_tree.h"
#include "nodes/support/meta_labels.h"
#include "nodes/support/subsets.h"
#include "xmltr/meta/meta_category_nodes.h"

namespace {

using namespace nodes_test;

class LabelMetadata : public LabelTest {
protected:
  // Marks the branches as the label manager does before a save.
  static void MarkBranches(CLabelRoot& root) {
    const std::vector<CLabelNode*> children = root.GetChildLabels();
    for (std::size_t i = 0; i < children.size(); ++i) {
      children[i]->SetAsFirstSerialisationBranch(i == 0 || children[i]->IsCommon(), 0,
                                                 static_cast<std::int32_t>(i));
    }
  }
  std::string Written(CLabelRoot& root) {
    MarkBranches(root);
    CMetaNode axis;
    EXPECT_EQ(root >> &axis, 0);
    return PrintMeta(axis);
  }
};

// A common level is written once, below the first branch; a local level is written where it is.
TEST_F(LabelMetadata, CommonLevelsAreWrittenBelowTheFirstBranchOnly) {
  auto root = RegionsByChannel(*cube_);
  AddLabel(*AddLabel(*root, *cube_, "REG", "WORLD"), *cube_, "REG", "EU");
  EXPECT_EQ(Written(*root), "L EU\n  L RET c\n  L WEB c\nL NA\nL WORLD\n  L EU\n");
}

TEST_F(LabelMetadata, LabelFieldsAndTheDimensionPosition) {
  auto root = MakeAxis(*cube_);
  CLabelNode* norway = AddFlagged(*root, Category("REG", "NO"), "hs");
  MarkBranches(*root);
  CMetaNode axis;
  *root >> &axis;
  const auto* written = dynamic_cast<CMetaLabelNode*>(axis.m_pFirstChild);
  ASSERT_NE(written, nullptr);
  EXPECT_EQ(written->Type(), kMetaLabel);
  EXPECT_EQ(written->m_nCatID, norway->GetCatID());
  EXPECT_EQ(written->m_strDimCode, "REG");
  EXPECT_EQ(written->m_strDimIdx, "2");
  EXPECT_TRUE(written->m_bHidden);
  EXPECT_TRUE(written->m_bSuppressed);
}

// A subset's members go below its location node, which carries the name.
TEST_F(LabelMetadata, SubsetInstancesAreWrittenAsLocations) {
  auto root = MakeAxis(*cube_);
  CLabelNode* europe = AddLabel(*root, *cube_, "REG", "EU");
  const auto lines = EvaluatedSubset(*cube_, "Lines", "PROD", {"CAMP", "HIKE", "TENT"});
  CSetNode* node = lines->GetSetNodePtr(cube_.get(), europe, true, nullptr, false);
  node->GetChildLabels()[1]->SetHidden(true);
  EXPECT_EQ(Written(*root), "L EU\n  S Lines c\n    s CAMP c\n      s TENT c\n    s HIKE ch\n");
}

TEST_F(LabelMetadata, ReadingRebuildsAndBindsLabels) {
  CMetaNode axis;
  CMetaLabelNode* europe = AddMetaLabel(axis, kMetaLabel, "REG", "EU");
  AddMetaLabel(*europe, kMetaLabel, "REG", "NO", true)->m_bHidden = true;
  AddMetaLabel(*europe, kMetaDummyLabel, "REG", "EU");
  // A node that is no label is skipped with everything below it.
  AddMetaLabel(*axis.AddChild(kMetaLevel), kMetaLabel, "REG", "NA");
  AddMetaLabel(axis, kMetaLabel, "REG", "GONE");
  for (const char* code : {"CAMP", "HIKE"}) {
    AddMetaLabel<CMetaSetLabelNode>(axis, kMetaSetLabel, "PROD", code)->m_strSetName = "A";
  }
  AddMetaLabel<CMetaSetLabelNode>(axis, kMetaSetLabel, "PROD", "WINT")->m_strSetName = "B";

  auto root = MakeAxis(*cube_);
  EXPECT_EQ(*root << &axis, 0);
  EXPECT_EQ(PrintLabels(*root),
            "L EU\n  L NO ch\n  D EU\nL GONE\nS A\n  s CAMP\n  s HIKE\nS B\n  s WINT\n");
  const std::vector<CLabelNode*> labels = root->GetChildLabels();
  EXPECT_EQ(labels[0]->GetTitle(), "Europe");
  EXPECT_EQ(labels[0]->GetCatID(), Category("REG", "EU")->GetCategoryID());
  EXPECT_EQ(labels[1]->GetTitle(), "n/a");
  EXPECT_EQ(labels[1]->GetStoredCatID(), 0u);
  EXPECT_EQ(labels[2]->GetChildLabels()[1]->GetTitle(), "Hiking");
}

// Labels the cube lost have category ID 0; written again, each keeps an ID of its own, so that a
// report, which keys its categories by ID, reads each back under its own code.
TEST_F(LabelMetadata, LostLabelsAreWrittenUnderIDsOfTheirOwn) {
  CMetaNode read;
  for (const char* code : {"GONE1", "GONE2", "EU"}) AddMetaLabel(read, kMetaLabel, "REG", code);
  auto root = MakeAxis(*cube_);
  ASSERT_EQ(*root << &read, 0);
  MarkBranches(*root);
  CMetaNode written;
  ASSERT_EQ(*root >> &written, 0);
  std::vector<std::uint32_t> ids;
  for (CMetaNode* node = written.m_pFirstChild; node; node = node->m_pNext)
    ids.push_back(dynamic_cast<CMetaLabelNode*>(node)->m_nCatID);
  ASSERT_EQ(ids.size(), 3u);
  EXPECT_NE(ids[0], 0u);
  EXPECT_NE(ids[1], 0u);
  EXPECT_NE(ids[0], ids[1]);
  EXPECT_EQ(ids[2], Category("REG", "EU")->GetCategoryID());
}

// Below a member, a member of the same subset continues it; another subset starts anew.
TEST_F(LabelMetadata, MembersOfTheSameSubsetNestBelowEachOther) {
  CMetaNode axis;
  auto* camp = AddMetaLabel<CMetaSetLabelNode>(axis, kMetaSetLabel, "PROD", "CAMP");
  camp->m_strSetName = "A";
  AddMetaLabel<CMetaSetLabelNode>(*camp, kMetaSetLabel, "PROD", "TENT")->m_strSetName = "A";
  // The report reader's mark of a member that starts a subset at its place.
  auto* starts = AddMetaLabel<CMetaSetLabelNode>(*camp, kMetaSetLabel, "CHAN", "RET");
  starts->m_strSetName = "A";
  starts->ModifyType(0x10);
  AddMetaLabel<CMetaSetLabelNode>(*camp, kMetaSetLabel, "CHAN", "WEB")->m_strSetName = "B";
  auto root = MakeAxis(*cube_);
  *root << &axis;
  EXPECT_EQ(PrintLabels(*root),
            "S A\n  s CAMP\n    s TENT\n    S A\n      s RET\n"
            "    S B\n      s WEB\n");
}

TEST_F(LabelMetadata, WithoutAnOpenCubeLabelsStayUnbound) {
  TestCube closed(SamplePath("sales.mdc"));
  CMetaNode axis;
  AddMetaLabel(axis, kMetaLabel, "REG", "EU");
  auto root = MakeAxis(closed);
  *root << &axis;
  const CLabelNode* europe = root->GetChildLabels()[0];
  EXPECT_EQ(europe->GetStoredCatID(), 0u);
  EXPECT_EQ(europe->GetTitle(), "");
  EXPECT_EQ(europe->GetCatCode(false), "EU");
}

}  // namespace
