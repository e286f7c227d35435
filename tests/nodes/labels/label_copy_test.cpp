/*
 * Checks how labels are copied, inserted and removed in an axis tree, mostly by comparing the
 * whole printed tree, so a misplaced or leftover label shows up anywhere. In the print,
 * indentation is depth, the first letter is the kind (L label, D dummy, s set label, R rank) and a
 * trailing c marks a common label. Child looks labels up by their current position, so the same
 * index can mean another label after an insertion or removal.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "nodes/labels/label_node.h"
#include "nodes/labels/rank_node.h"
#include "nodes/support/label_tree.h"

namespace {

using namespace nodes_test;

using LabelCopy = LabelTest;

// The index is not checked, so the child must exist.
CLabelNode* Child(CLabelNode& label, std::size_t index) { return label.GetChildLabels()[index]; }

TEST_F(LabelCopy, MakingOneLabelCopiesTheDataAndSuppressionAsEachFormSays) {
  auto root = MakeAxis(*cube_);
  CLabelNode* source = AddLabel(*root, Category("REG", "EU"), true);
  source->Suppress(true);
  struct Case {
    const char* form;
    CLabelNode* copy;
    BaseTypeNode::Type kind;
    bool suppressed;
  };
  // Suppression follows the form, not just the kind: a dummy from MakeNode keeps it, while one
  // from InsertDummyNode loses it. Every form copies the category ID and the XCode from the source
  // passed last.
  const Case cases[] = {
      {"MakeNode", source->MakeNode(root.get(), false, source), BaseTypeNode::kLabel, true},
      {"MakeNode kind", source->MakeNode(root.get(), BaseTypeNode::kDummy, false, source),
       BaseTypeNode::kDummy, true},
      {"InsertNode", root->InsertNode(source, source), BaseTypeNode::kLabel, true},
      {"InsertNode kind", root->InsertNode(source, BaseTypeNode::kSetLabel, source),
       BaseTypeNode::kSetLabel, false},
      {"InsertDummyNode", root->InsertDummyNode(source, false, source), BaseTypeNode::kDummy,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    EXPECT_EQ(c.copy->GetType(), c.kind);
    EXPECT_EQ(c.copy->IsSuppressed(), c.suppressed);
    EXPECT_EQ(c.copy->GetStoredCatID(), 301u);
    EXPECT_EQ(c.copy->GetXCode(), source->GetXCode());
    EXPECT_EQ(c.copy->GetTempNodeIndex(), -1);
  }
  // Entry 4 is the InsertDummyNode case: the source is common, but the false passed in decides.
  EXPECT_FALSE(cases[4].copy->IsCommon());
  // Without a parent no tree holds the copy, so the test owns it. Without a source there is no
  // XCode to copy.
  std::unique_ptr<CLabelNode> free_copy(source->MakeNode(nullptr, false, nullptr));
  EXPECT_EQ(free_copy->GetParent(), nullptr);
  EXPECT_TRUE(free_copy->GetXCode().empty());
}

TEST_F(LabelCopy, ALabelFromANodeThatIsNoCategoryIsNotMade) {
  auto root = RegionsWithCountries(*cube_);
  CLabelNode not_a_category;
  // A label node or a null in place of the category yields null, and the tree printed below shows
  // that nothing was inserted.
  EXPECT_EQ(root->InsertNode(true, BaseTypeNode::kLabel, &not_a_category, false, nullptr), nullptr);
  EXPECT_EQ(root->InsertNode(true, BaseTypeNode::kLabel, nullptr, false, nullptr), nullptr);
  CLabelNode* made =
      root->InsertNode(true, BaseTypeNode::kLabel, Category("MEAS", "MPCT"), true, nullptr);
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(made->IsPercentile());
  EXPECT_EQ(PrintLabels(*root), R"(L MPCT c
L EU
  L NO
  L AT
L NA
  L CA
  L US
)");
}

TEST_F(LabelCopy, CopiedChildrenKeepTheSourcesOrderWhereverTheyGo) {
  auto root = RegionsWithCountries(*cube_);
  CLabelNode* europe = Child(*root, 0);
  CLabelNode* america = Child(*root, 1);
  europe->CopyTree(america, Child(*europe, 0));  // after a child
  // Source and target are the same label, so the copy must cover only the children present at the
  // start: CA, US becomes CA, US, CA, US.
  america->CopyTree(america, nullptr);           // appended
  CLabelNode* dummy = AddLabel(*root, Category("REG", "WORLD"));
  // The label called dummy is an ordinary WORLD label. It receives four children because america
  // was doubled just before.
  dummy->CopyTree(america, europe);  // after a label that is not a child
  EXPECT_EQ(PrintLabels(*root), R"(L EU
  L NO
  L CA
  L US
  L AT
L NA
  L CA
  L US
  L CA
  L US
L WORLD
  L CA
  L US
  L CA
  L US
)");
}

TEST_F(LabelCopy, CopyingWithAKindLeavesDummiesSubsetsAndRanksTheirOwn) {
  auto root = RegionsWithCountries(*cube_);
  CLabelNode* europe = Child(*root, 0);
  europe->InsertDummyNode(europe, false, nullptr);
  auto* rank = new CRankNode();
  rank->SetTitle("Top");
  europe->InsertChildNode(rank);
  CLabelNode* target = AddLabel(*root, Category("REG", "WORLD"));
  // The kind asked for applies to plain labels: NO and AT become set labels, while the dummy and
  // the rank keep their own kind.
  target->CopyTree(europe, BaseTypeNode::kSetLabel, nullptr);
  CLabelNode* as_labels = AddLabel(*root, Category("REG", "WORLD"));
  // This form turns the rank into a label too, keeping its title; the dummy still stays a dummy.
  as_labels->CopyTreeAsLabels(europe, BaseTypeNode::kLabel, nullptr);
  EXPECT_EQ(PrintLabels(*target) + "--\n" + PrintLabels(*as_labels), R"(s NO
s AT
D EU
R Top
--
L NO
L AT
D EU
L Top
)");
  EXPECT_EQ(dynamic_cast<CRankNode*>(Child(*as_labels, 3)), nullptr) << "a plain label";
}

// Beside a label three levels deep, on level 0, a one-level label gets two levels of dummies.
TEST_F(LabelCopy, AddedSubTreeReachesTheDepthOfItsSiblings) {
  auto root = RegionsWithCountries(*cube_);
  CLabelNode* europe = Child(*root, 0);
  AddLabel(*Child(*europe, 0), Category("CHAN", "RET"), true);
  AddLabel(*Child(*europe, 1), Category("CHAN", "RET"), true);
  // The first flag makes a label common. The second and third make it hidden and in rank, so
  // false, true, false further down prints as hx.
  CLabelNode world(false, false, true, Category("REG", "WORLD"), BaseTypeNode::kLabel, nullptr,
                   false, nullptr, nullptr);
  // Removes NA, leaving EU as the only sibling whose depth counts.
  root->RemoveChild(1, true);
  // The last argument puts the new label before europe when true and after it when false.
  CLabelNode* added = root->AddSubTree(&world, europe, false, true);
  EXPECT_EQ(added, Child(*root, 0));
  // Hidden and out-of-rank labels reach the depth too.
  CLabelNode hidden(false, true, false, Category("REG", "WORLD"), BaseTypeNode::kLabel, nullptr,
                    false, nullptr, nullptr);
  root->AddSubTree(&hidden, europe, false, false);
  EXPECT_EQ(PrintLabels(*root), R"(L WORLD
  D WORLD
    D WORLD
L EU
  L NO
    L RET c
  L AT
    L RET c
L WORLD hx
  D WORLD hx
    D WORLD hx
)");
}

TEST_F(LabelCopy, AddedSubTreeCarriesTheSiblingsChildrenWhenAsked) {
  auto root = RegionsByChannel(*cube_);
  CLabelNode world(true, false, true, Category("REG", "WORLD"), BaseTypeNode::kLabel, nullptr,
                   false, nullptr, nullptr);
  // With the third argument true, WORLD gets the RET and WEB children its sibling has, rather than
  // dummies.
  root->AddSubTree(&world, Child(*root, 0), true, false);
  EXPECT_EQ(PrintLabels(*root), R"(L EU
  L RET c
  L WEB c
L WORLD c
  L RET c
  L WEB c
L NA
  L RET c
  L WEB c
)");
}

TEST_F(LabelCopy, InsertedSubTreeRepeatsTheFormerChildrenBelowEveryNewLeaf) {
  auto root = RegionsWithCountries(*cube_);
  CLabelNode* europe = Child(*root, 0);
  auto* rank = new CRankNode();
  rank->SetTitle("Top");
  europe->InsertChildNode(rank);
  // The serial is taken now because the call below destroys the rank, after which its pointer must
  // not be used.
  const std::uint64_t serial = rank->GetSerial();
  CLabelNode retail(true, false, true, Category("CHAN", "RET"), BaseTypeNode::kLabel, nullptr,
                    false, nullptr, nullptr);
  CLabelNode web(true, false, true, Category("CHAN", "WEB"), BaseTypeNode::kLabel, nullptr, false,
                 nullptr, nullptr);
  AddLabel(web, Category("MEAS", "REV"));
  // The null entry is skipped. RET is itself a leaf and takes NO, AT and the rank directly,
  // whereas WEB already holds REV, so they go below REV.
  europe->InsertSubTree({&retail, nullptr, &web});
  EXPECT_EQ(CRankNode::FromSerial(serial), nullptr) << "the former children are destroyed";
  EXPECT_EQ(PrintLabels(*europe), R"(L RET c
  L NO
  L AT
  R Top
L WEB c
  L REV
    L NO
    L AT
    R Top
)");
  // An empty list offers no leaf to repeat the children under, so the label ends up with none.
  Child(*root, 1)->InsertSubTree({});
  EXPECT_EQ(Child(*root, 1)->CountChildren(), 0);
}

TEST_F(LabelCopy, RemovedChildWaitsUnderTheScratchLabelAndItsChildrenStay) {
  auto root = RegionsWithCountries(*cube_);
  CLabelNode* europe = Child(*root, 0);
  CLabelNode scratch;
  // NO is a grandchild of the root, and only direct children are removed.
  root->RemoveChildFromTree(Child(*europe, 0), &scratch);  // not a child: nothing happens
  // NO and AT take the place of EU in the root, ahead of NA, and EU still shows both below it
  // under the scratch label.
  root->RemoveChildFromTree(europe, &scratch);
  EXPECT_EQ(PrintLabels(*root), R"(L NO
L AT
L NA
  L CA
  L US
)");
  EXPECT_EQ(PrintLabels(scratch), R"(L EU
  L NO
  L AT
)");
  // The label itself moves, not a copy, so the pointer stays usable while scratch lives.
  EXPECT_EQ(europe->GetParent(), &scratch);
}

}  // namespace
