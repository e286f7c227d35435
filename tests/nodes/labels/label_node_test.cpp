/*
 * Builds small label trees by hand or over the sample cube and checks what a label stores, what it
 * works out by climbing to its parents, and what copying carries over. Labels made with new are
 * appended to the parent given to the constructor, while labels without a parent are held by the
 * test itself. Dummies are the recurring special case: they repeat the codes of the label above
 * them and pass questions up to it. Expected trees are compared as printed text, so the first test
 * pins that format.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "nodes/labels/label_node.h"
#include "nodes/support/label_tree.h"

namespace {

using namespace nodes_test;

CLabelNode* AddTitled(CLabelNode& parent, const char* title, BaseTypeNode::Type kind) {
  // With empty codes the label prints its title, where labels made from categories print their
  // code.
  return new CLabelNode(false, false, true, "", "", 0, title, kind, &parent, false, nullptr,
                        nullptr, false);
}

// A dummy standing for `parent`, as the tree operations make them.
CLabelNode* AddDummy(CLabelNode& parent) {
  // GetCatID climbs past dummies, so a dummy made below another dummy still stores the ID of the
  // real label.
  return new CLabelNode(false, false, true, parent.GetDimCode(false), parent.GetCatCode(false),
                        parent.GetCatID(), parent.GetTitle(), BaseTypeNode::kDummy, &parent, false,
                        nullptr, nullptr, false);
}

TEST(LabelTreePrint, OneLinePerLabelIndentedByLevelWithKindAndFlags) {
  CLabelNode root;
  CLabelNode* europe = AddTitled(root, "Europe", BaseTypeNode::kLabel);
  AddTitled(*europe, "Retail", BaseTypeNode::kLabel)->MakeCommon(true);
  CLabelNode* dummy = AddTitled(root, "Europe", BaseTypeNode::kDummy);
  AddTitled(*dummy, "Top", BaseTypeNode::kRankNode)->Suppress(true);
  EXPECT_EQ(PrintLabels(root), R"(L Europe
  L Retail c
D Europe
  R Top s
)");
}

using LabelNode = LabelTest;

TEST_F(LabelNode, MadeFromACategoryCarriesItsCodesIdAndXCode) {
  auto root = MakeAxis(*cube_);
  CLabelNode* canada = AddLabel(*root, Category("REG", "CA"), true);
  EXPECT_EQ(canada->GetTitle(), "Canada");
  EXPECT_EQ(canada->GetDimCode(false), "REG");
  EXPECT_EQ(canada->GetCatCode(false), "CA");
  EXPECT_EQ(canada->GetCatID(), 305u);
  EXPECT_TRUE(canada->IsCommon());
  EXPECT_TRUE(canada->IsInRankRange());
  std::string item;
  // The expected X code is asked from the cube, so the test does not depend on how the cube
  // encodes it.
  ASSERT_EQ(cube_->EncodeQuery("REG", "CA", item), 0);
  EXPECT_EQ(canada->GetXCode(), item);
}

TEST_F(LabelNode, XCodeComesFromTheParentsCubeAndNeverForASubsetNode) {
  auto root = MakeAxis(*cube_);
  auto make = [&](BaseTypeNode* parent, BaseTypeNode::Type kind) {
    return new CLabelNode(false, false, true, "REG", "EU", 301, "Europe", kind, parent, false,
                          nullptr, nullptr, false);
  };
  EXPECT_FALSE(make(root.get(), BaseTypeNode::kLabel)->GetXCode().empty());
  EXPECT_TRUE(make(root.get(), BaseTypeNode::kSetNode)->GetXCode().empty());
  // No parent means that nothing else would delete the label, and that it has no way to reach a
  // cube.
  std::unique_ptr<CLabelNode> free_label(make(nullptr, BaseTypeNode::kLabel));
  EXPECT_TRUE(free_label->GetXCode().empty());
}

TEST_F(LabelNode, PercentileFromAMeasureFormatHoldingAPercentSign) {
  auto root = MakeAxis(*cube_);
  // MPCT has a percent sign in its format and REV has none. IsPercentile asks about the label's
  // own category, while HasPercentile also counts the labels above it, so Europe below MPCT
  // answers true to the second only.
  CLabelNode* margin_pct = AddLabel(*root, Category("MEAS", "MPCT"));
  CLabelNode* below = AddLabel(*margin_pct, Category("REG", "EU"));
  CLabelNode* revenue = AddLabel(*root, Category("MEAS", "REV"));
  CLabelNode* region = AddLabel(*root, Category("REG", "EU"));
  EXPECT_TRUE(margin_pct->IsPercentile());
  EXPECT_TRUE(below->HasPercentile());
  EXPECT_FALSE(below->IsPercentile());
  EXPECT_FALSE(revenue->IsPercentile());
  EXPECT_FALSE(region->HasPercentile());
}

TEST(LabelFields, QuotingDoublesDoubleQuotesForFormulaText) {
  // The category code holds two quotes in a row. Each is doubled by itself, giving four, so an
  // existing pair is not taken as already escaped.
  CLabelNode label(false, false, true, "D\"1", "C\"\"2", 7, "Say \"hi\"", BaseTypeNode::kLabel,
                   nullptr, false, nullptr, nullptr, false);
  EXPECT_EQ(label.GetDimCode(true), "D\"\"1");
  EXPECT_EQ(label.GetDimCode(false), "D\"1");
  EXPECT_EQ(label.GetCatCode(true), "C\"\"\"\"2");
  EXPECT_EQ(label.GetCatLabel(true), "Say \"\"hi\"\"");
  EXPECT_EQ(label.GetCatLabel(false), "Say \"hi\"");
}

// A dummy answers for the label it stands for; on its own it answers its stored ID.
TEST(LabelFields, DummiesAnswerTheCategoryOfTheLabelTheyStandFor) {
  CLabelNode root;
  auto* label = new CLabelNode(false, false, true, "REG", "EU", 301, "Europe", BaseTypeNode::kLabel,
                               &root, false, nullptr, nullptr, false);
  CLabelNode* dummy = AddDummy(*label);
  // The different ID 999 tells a stored ID from one found by climbing: this dummy passes through
  // the upper one and reaches 301, while lone has no parent and falls back on its own 999.
  auto* dummy_below = new CLabelNode(false, false, true, "REG", "EU", 999, "Europe",
                                     BaseTypeNode::kDummy, dummy, false, nullptr, nullptr, false);
  CLabelNode lone(false, false, true, "REG", "EU", 999, "Europe", BaseTypeNode::kDummy, nullptr,
                  false, nullptr, nullptr, false);
  EXPECT_EQ(dummy_below->GetCatID(), 301u);
  EXPECT_EQ(dummy_below->GetStoredCatID(), 999u);
  EXPECT_EQ(lone.GetCatID(), 999u);

  // The rank flag climbs from the lower dummy through the upper one and stops at the first real
  // label, so the root stays in rank.
  dummy_below->SetInRank(false);
  EXPECT_FALSE(dummy->IsInRankRange());
  EXPECT_FALSE(label->IsInRankRange());
  EXPECT_TRUE(root.IsInRankRange());

  // A real label answers for itself, so the change of kind stores the resolved 301 over the old
  // 999.
  dummy_below->ChangeToType(BaseTypeNode::kLabel);
  EXPECT_EQ(dummy_below->GetType(), BaseTypeNode::kLabel);
  EXPECT_EQ(dummy_below->GetStoredCatID(), 301u);
  EXPECT_EQ(dummy_below->GetParent(), dummy);
}

TEST_F(LabelNode, ComparisonLooksAtFlagsCodesAndChildrenButNotRankState) {
  auto a = RegionsWithCountries(*cube_);
  auto b = RegionsWithCountries(*cube_);
  EXPECT_TRUE(*a == *b);
  // Picks Canada, two levels down, so that a difference is noticed only if the comparison goes
  // through the children.
  const auto country = [](CLabelRoot& root) {
    return root.GetChildLabels()[1]->GetChildLabels()[0];
  };

  country(*b)->SetInRank(false);
  country(*b)->SetTempNodeIndex(12);
  EXPECT_TRUE(*a == *b) << "in-rank flag and index are not compared";
  country(*b)->Suppress(true);
  EXPECT_FALSE(*a == *b);
  country(*b)->Suppress(false);
  country(*b)->MakeCommon(true);
  EXPECT_FALSE(*a == *b);
  country(*b)->MakeCommon(false);
  AddLabel(*country(*b), Category("CHAN", "RET"));
  EXPECT_FALSE(*a == *b);
}

TEST_F(LabelNode, AssignmentCopiesTheLabelFieldsButNotItsPlace) {
  auto root = RegionsWithCountries(*cube_);
  CLabelNode* europe = root->GetChildLabels()[0];
  CLabelNode* america = root->GetChildLabels()[1];
  america->Suppress(true);
  america->SetTempNodeIndex(5);
  *europe = *america;
  EXPECT_EQ(PrintLabels(*root), R"(L NA s
  L NO
  L AT
L NA s
  L CA
  L US
)");
  EXPECT_EQ(europe->GetTitle(), "North America");
  EXPECT_EQ(europe->GetXCode(), america->GetXCode());
  EXPECT_EQ(europe->GetTempNodeIndex(), 5);
  EXPECT_EQ(europe->GetParent(), root.get());
}

TEST_F(LabelNode, CopyConstructionAppendsTheFieldsWithoutTheChildren) {
  auto root = RegionsWithCountries(*cube_);
  CLabelNode* europe = root->GetChildLabels()[0];
  europe->Suppress(true);
  // Both forms append at the end of the given parent's children, which makes this plain copy child
  // 2 of the root. The second form also changes the kind.
  new CLabelNode(*europe, root.get());
  new CLabelNode(*europe, BaseTypeNode::kDummy, root->GetChildLabels()[1]);
  EXPECT_EQ(PrintLabels(*root), R"(L EU s
  L NO
  L AT
L NA
  L CA
  L US
  D EU s
L EU s
)");
  EXPECT_EQ(root->GetChildLabels()[2]->GetXCode(), europe->GetXCode());
}

TEST_F(LabelNode, RootAssignmentKeepsItsAxisAndCopiesTheCube) {
  auto columns = MakeAxis(*cube_, true);
  // The source has no cube and the target has one, so a null cube afterwards shows that it was
  // overwritten and not left alone.
  CLabelRoot rows(nullptr, false, false, "", "", 0, "rows", false, nullptr, false, nullptr);
  *columns = rows;
  EXPECT_TRUE(columns->IsXAxis());
  EXPECT_EQ(columns->GetCube(), nullptr);
  EXPECT_EQ(columns->GetTitle(), "rows");
  EXPECT_EQ(columns->GetRootGoverningRank(), nullptr);
}

TEST_F(LabelNode, ClimbingQueriesAskTheRoot) {
  auto root = MakeAxis(*cube_, true);
  CLabelNode* region = AddLabel(*root, Category("REG", "NA"));
  CLabelNode* country = AddLabel(*region, Category("REG", "CA"));
  CLabelNode* dummy = AddDummy(*country);
  EXPECT_EQ(dummy->GetCube(), cube_.get());
  EXPECT_TRUE(dummy->IsXAxis());
  EXPECT_EQ(dummy->GetLabelRoot(), root.get());
  // The dummy adds no part to the title, or Canada would appear twice. The root adds none either.
  EXPECT_EQ(country->GetExtendedCatTitle(), "North America.Canada");
  EXPECT_EQ(dummy->GetExtendedCatTitle(), "North America.Canada");
  EXPECT_EQ(root->Validate(dummy), BaseTypeNode::kLabel);
  EXPECT_EQ(root->Validate(root.get()), BaseTypeNode::kLabel);

  // A tree whose top is a plain label has no axis root, and a label elsewhere is not valid.
  CLabelNode other;
  CLabelNode* stray = AddLabel(other, Category("REG", "EU"));
  EXPECT_EQ(stray->GetLabelRoot(), nullptr);
  EXPECT_EQ(stray->GetCube(), nullptr);
  EXPECT_FALSE(stray->IsXAxis());
  EXPECT_EQ(root->Validate(stray), 0);
}

TEST_F(LabelNode, MeasureAndCalculationFoundOnTheWayUp) {
  auto root = MakeAxis(*cube_);
  CLabelNode* margin = AddLabel(*root, Category("MEAS", "MARGIN"));
  CLabelNode* region = AddLabel(*margin, Category("REG", "EU"));
  CLabelNode* dummy = AddDummy(*region);
  CLabelNode* revenue = AddLabel(*root, Category("MEAS", "REV"));
  CLabelNode* plain = AddLabel(*root, Category("REG", "NA"));
  // From the dummy the search passes Europe and ends at MARGIN, ID 504. With no measure on the
  // path the answer is 0.
  EXPECT_EQ(dummy->GetMeasure(cube_.get()), 504u);
  EXPECT_EQ(revenue->GetMeasure(cube_.get()), 501u);
  EXPECT_EQ(plain->GetMeasure(cube_.get()), 0u);
  EXPECT_EQ(root->GetMeasure(cube_.get()), 0u);
  EXPECT_TRUE(dummy->IsLeafCalculated(cube_.get()));
  EXPECT_FALSE(revenue->IsLeafCalculated(cube_.get()));
}

TEST_F(LabelNode, ReportAttributesAndSuppressionOfChildren) {
  auto root = RegionsWithCountries(*cube_);
  CLabelNode* europe = root->GetChildLabels()[0];
  CLabelNode* america = root->GetChildLabels()[1];
  america->SetInRank(false);
  // Copies the out-of-rank flag to Europe but not to its children, so the countries print s alone
  // after SuppressAll. The null source further down leaves North America's x in place.
  europe->CopyReportAttributes(america);
  europe->SuppressAll(true);
  america->CopyReportAttributes(nullptr);
  EXPECT_EQ(PrintLabels(*root), R"(L EU sx
  L NO s
  L AT s
L NA x
  L CA
  L US
)");
}

}  // namespace
