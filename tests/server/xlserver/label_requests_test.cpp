// A report rebuilt node by node, as workbooks of an older save do: labels added under the axis
// roots and under each other by temporary index, and the cube's category-code map entry by entry.

#include <gtest/gtest.h>

#include "nodes/labels/label_node.h"
#include "nodes/sheet/sheet_manager.h"
#include "report_fixture.h"

namespace xlserver_test {
namespace {

using ole::BStr;
using ole::Variant;

// Bits combined into the flags argument of AddLabel. kColumns picks the axis, so a label sent
// without it goes to the rows.
constexpr std::int32_t kColumns = 0x01, kSuppressed = 0x10, kSetHeading = 0x20, kRank = 0x80;
constexpr const char* kNoCube = "Could not find a reference to the cube other.mdc.";

class LabelRequests : public ReportFixture {
protected:
  // Every test starts with the worksheet attached, because sheet_ is looked up from that
  // attachment and the label tests read their results through it.
  LabelRequests() {
    EXPECT_EQ(CallLong("AttachSheet", {name_, Sheet(), Variant::Bool(true)}), 0);
    sheet_ = cube_->FindSheet(Sheet().Get());
  }
  // The new label gets the temporary index `node`, and `parent` is the index of a label added
  // earlier, or 1 for the root of the axis the flags pick.
  std::int32_t AddLabel(std::int32_t parent, std::int32_t node, const char* dimension,
                        const char* category, std::int32_t flags) {
    return CallLong("AddLabel",
                    {name_, Book(), 0, parent, node, BStr(dimension), BStr(category), flags});
  }
  // Temporary indexes are looked up per axis; an index that no label of that axis has gives null.
  CLabelNode* Node(bool columns, std::int32_t index) {
    return sheet_->GetLabelNodeByTempIndex(columns, index);
  }

  CSheetManager* sheet_ = nullptr;
};

TEST_F(LabelRequests, LabelsGoUnderTheRootOrTheNodeOfTheirParentsIndex) {
  ASSERT_NE(sheet_, nullptr);
  ASSERT_EQ(AddLabel(1, 50, "PROD", "CAMP", kColumns | kSuppressed), 0);
  ASSERT_EQ(AddLabel(1, 51, "PROD", "HIKE", kColumns), 0);
  // Parent 50 is the index Camping was given two requests earlier, so the parent has to be added
  // before its child.
  ASSERT_EQ(AddLabel(50, 52, "PROD", "NONE", kColumns), 0);
  ASSERT_EQ(AddLabel(1, 60, "TIME", "2023", kSetHeading), 0);

  CLabelNode* root = sheet_->GetRootNode(1);
  CLabelNode* camping = Node(true, 50);
  ASSERT_NE(camping, nullptr);
  EXPECT_EQ(camping->GetParent(), root);
  EXPECT_EQ(Node(true, 51)->GetParent(), root);
  EXPECT_EQ(camping->GetTitle(), "Camping");
  EXPECT_TRUE(camping->IsSuppressed());
  EXPECT_FALSE(Node(true, 51)->IsSuppressed());
  // A category the cube does not know shows "n/a".
  EXPECT_EQ(Node(true, 52)->GetParent(), camping);
  EXPECT_EQ(Node(true, 52)->GetTitle(), "n/a");
  // Without the column bit the row axis is meant.
  EXPECT_EQ(Node(false, 60)->GetType(), BaseTypeNode::kSetNode);
  EXPECT_EQ(Node(false, 60)->GetParent(), sheet_->GetRootNode(0));
  EXPECT_TRUE(AskedTexts().empty());
}

TEST_F(LabelRequests, WhatFindsNoCubeSheetParentOrKindAnswers3) {
  // Parent and category are the ones that worked above, so the rank bit alone accounts for the 3.
  EXPECT_EQ(AddLabel(1, 70, "PROD", "CAMP", kRank), 3);
  EXPECT_EQ(AddLabel(-1, 70, "PROD", "CAMP", kColumns), 3);
  EXPECT_EQ(AddLabel(99, 70, "PROD", "CAMP", kColumns), 3);
  EXPECT_EQ(CallLong("AddLabel", {name_, Book(), 5, 1, 70, BStr("PROD"), BStr("CAMP"), 0}), 3);
  EXPECT_EQ(Node(true, 70), nullptr);
  EXPECT_TRUE(AskedTexts().empty());
  // An unknown cube also answers 3 but tells the user, while the refusals before it stay silent.
  EXPECT_EQ(
      CallLong("AddLabel", {BStr("other.mdc"), Book(), 0, 1, 70, BStr("PROD"), BStr("CAMP"), 0}),
      3);
  EXPECT_EQ(AskedTexts(), std::vector<std::string>{kNoCube});
}

TEST_F(LabelRequests, MapEntriesTakeTheCodesFirstThreeCharactersAndReplaceEarlierOnes) {
  // Four characters are cut to three, "abcd" to "abc"; the shorter "xy" below is kept whole.
  EXPECT_EQ(CallLong("AddMapEntry", {name_, Book(), BStr("key"), BStr("abcd")}), 0);
  EXPECT_STREQ(cube_->GetXCodeMap().at("key").Text(), "abc");
  EXPECT_EQ(CallLong("AddMapEntry", {name_, Book(), BStr("key"), BStr("xy")}), 0);
  EXPECT_STREQ(cube_->GetXCodeMap().at("key").Text(), "xy");
  // Here an unknown cube answers -1, not the 3 that AddLabel gives, with the same message.
  EXPECT_EQ(CallLong("AddMapEntry", {BStr("other.mdc"), Book(), BStr("k"), BStr("abc")}), -1);
  EXPECT_EQ(AskedTexts(), std::vector<std::string>{kNoCube});
  EXPECT_EQ(CallLong("InitialiseAttachSheet", {Sheet(), Variant::Bool(true)}), 1);
}

}  // namespace
}  // namespace xlserver_test
