// The label manager's subset operations: inserting subsets, asking before an edit breaks one,
// breaking and deleting them, and marking the branches a save writes.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "nodes/labels/label_manager.h"
#include "nodes/sets/set_node.h"
#include "nodes/support/label_tree.h"
#include "nodes/support/subsets.h"

namespace {

using namespace nodes_test;

// The manager with a scripted answer to the break question, counting questions and checks.
class SubsetLabels : public CLabelManager {
public:
  using CLabelManager::CLabelManager;
  void CheckSetDefinitions() override { ++checks; }
  // A refusal counts as a question too, and the answer is read on each call, so one test can
  // refuse an edit and then allow the same one.
  bool SetBreakWarning() override {
    ++questions;
    return agree;
  }
  using CLabelManager::CanDeleteSubset;
  using CLabelManager::DeleteLevelAt;
  using CLabelManager::DeleteSubset;
  using CLabelManager::DrillLabels;
  using CLabelManager::InsertCategoryAt;
  using CLabelManager::InsertLevelAt;
  using CLabelManager::InsertSetAt;
  using CLabelManager::InsertSetAtLevel;

  bool agree = false;
  int questions = 0;
  int checks = 0;
};

class LabelManagerSets : public LabelTest {
protected:
  // The manager gets no Init call, so the rows start without labels and each test lays them out
  // itself. The base SetUp has to run first, because cube_ is dereferenced here.
  void SetUp() override {
    LabelTest::SetUp();
    labels_ = std::make_unique<SubsetLabels>(cube_.get());
    rows_ = labels_->GetRootNode(0);
    lines_ = EvaluatedSubset(*cube_, "Lines", "PROD", {"CAMP", "HIKE", "WINT"});
  }
  // Regions on the rows, the subset of product lines below each.
  void RegionsWithLines(bool local) {
    AddLabels(*rows_, *cube_, "REG", {"EU", "NA"});
    labels_->InsertSetAtLevel(0, 0, local, false, lines_.get(), rows_, false);
  }
  NodeArray Categories(std::initializer_list<const char*> codes) {
    NodeArray categories;
    for (const char* code : codes) categories.push_back(Category("CHAN", code));
    return categories;
  }

  std::unique_ptr<SubsetLabels> labels_;
  CLabelRoot* rows_ = nullptr;
  std::unique_ptr<CSetDefinition> lines_;
};

TEST_F(LabelManagerSets, InsertSetAtLevelPlacesTheEvaluatedSubset) {
  // Level -1 stands above the first level, so the subset becomes the top of the empty axis; level
  // 0, used further down, puts it under each region instead.
  EXPECT_EQ(labels_->InsertSetAtLevel(-1, 0, false, false, lines_.get(), rows_, false), 0);
  EXPECT_EQ(PrintLabels(*rows_), "S Lines c\n  s CAMP c\n  s HIKE c\n  s WINT c\n");

  auto labels = std::make_unique<SubsetLabels>(cube_.get());
  CLabelRoot* rows = labels->GetRootNode(0);
  AddLabels(*rows, *cube_, "REG", {"EU", "NA"});
  labels->InsertSetAtLevel(0, 0, false, false, lines_.get(), rows, false);
  // In the printed tree L is a label, S a subset and s one of its members; the c appears on nodes
  // inserted with the local argument false.
  EXPECT_EQ(PrintLabels(*rows),
            "L EU\n  S Lines c\n    s CAMP c\n    s HIKE c\n    s WINT c\n"
            "L NA\n  S Lines c\n    s CAMP c\n    s HIKE c\n    s WINT c\n");
}

TEST_F(LabelManagerSets, InsertSetAtPutsTheSubsetBesideALabel) {
  AddLabels(*rows_, *cube_, "REG", {"EU", "NA"});
  // Position 1 is where NA stands, and the subset goes in ahead of it. That makes five leaves (EU,
  // three members, NA), so position 9 in the second call is past the end and returns 3.
  EXPECT_EQ(labels_->InsertSetAt(0, 1, lines_.get(), rows_, false, true), 0);
  EXPECT_EQ(PrintLabels(*rows_), "L EU\nS Lines\n  s CAMP\n  s HIKE\n  s WINT\nL NA\n");
  EXPECT_EQ(labels_->InsertSetAt(0, 9, lines_.get(), rows_, false, true), 3);
}

// Labels beside the first or last member go beside the whole subset without a question; inside
// the subset the user is asked, and a refusal changes nothing.
TEST_F(LabelManagerSets, InsertingBesideAMemberBreaksOnlyInsideTheSubset) {
  labels_->InsertSetAtLevel(-1, 0, true, false, lines_.get(), rows_, false);
  const NodeArray boot{Category("PROD", "BOOT")};
  // Positions count members as leaves: 2 is WINT, the last one, and the new label goes in after
  // it, outside the subset. Position 1 is HIKE, so the same call there would land between two
  // members.
  EXPECT_EQ(labels_->InsertCategoryAt(0, 2, boot, rows_, false, false), 0);
  EXPECT_EQ(labels_->questions, 0);
  const std::string after_edge = PrintLabels(*rows_);
  EXPECT_EQ(after_edge, "S Lines\n  s CAMP\n  s HIKE\n  s WINT\nL BOOT\n");

  EXPECT_EQ(labels_->InsertCategoryAt(0, 1, boot, rows_, false, false), 3);
  EXPECT_EQ(labels_->questions, 1);
  EXPECT_EQ(PrintLabels(*rows_), after_edge);

  labels_->agree = true;
  EXPECT_EQ(labels_->InsertCategoryAt(0, 1, boot, rows_, false, false), 0);
  // Breaking turns the three members into plain labels in their old order, and the new BOOT
  // follows HIKE. The BOOT at the end is left from the edge insert.
  EXPECT_EQ(PrintLabels(*rows_), "L CAMP\nL HIKE\nL BOOT\nL WINT\nL BOOT\n");
  EXPECT_EQ(labels_->checks, 1);
}

TEST_F(LabelManagerSets, ALevelBelowTheDeepestMembersKeepsTheSubset) {
  labels_->InsertSetAtLevel(-1, 0, false, false, lines_.get(), rows_, false);
  EXPECT_EQ(labels_->InsertLevelAt(0, 0, false, false, Categories({"RET"}), rows_, false), 0);
  EXPECT_EQ(labels_->questions, 0);
  // The cut at 36 takes lines of 10, 11 and 12 characters, newlines included, plus the first three
  // of the HIKE line: enough to show RET below CAMP with the subset still in place.
  EXPECT_EQ(PrintLabels(*rows_).substr(0, 36), "S Lines c\n  s CAMP c\n    L RET c\n  s");

  // A local level would split the subset: asked, refused, nothing changes.
  const std::string before = PrintLabels(*rows_);
  // A refusal returns 0 here, whereas the refused InsertCategoryAt returns 3, so the return value
  // alone does not show that nothing was inserted.
  EXPECT_EQ(labels_->InsertLevelAt(0, 0, true, false, Categories({"WEB"}), rows_, false), 0);
  EXPECT_EQ(labels_->questions, 1);
  EXPECT_EQ(PrintLabels(*rows_), before);
  EXPECT_EQ(labels_->DrillLabels(0, 0, cube_.get(), rows_, false), 3);
  EXPECT_EQ(PrintLabels(*rows_), before);
}

TEST_F(LabelManagerSets, DeletingALevelOfSubsetsAsksOnceAndBreaksThemAll) {
  RegionsWithLines(true);
  const std::string before = PrintLabels(*rows_);
  EXPECT_EQ(labels_->DeleteLevelAt(1, 0, cube_.get(), rows_, false), 0);
  EXPECT_EQ(labels_->questions, 1);
  EXPECT_EQ(PrintLabels(*rows_), before);

  labels_->agree = true;
  EXPECT_EQ(labels_->DeleteLevelAt(1, 0, cube_.get(), rows_, false), 0);
  EXPECT_EQ(labels_->questions, 2);
  EXPECT_EQ(PrintLabels(*rows_), "L EU\nL NA\n");
}

TEST_F(LabelManagerSets, DeleteSubsetAtAPosition) {
  for (const char* region : {"EU", "NA"}) {
    lines_->GetSetNodePtr(cube_.get(), AddLabel(*rows_, *cube_, "REG", region), false, nullptr,
                          false);
  }
  AddLabel(*rows_->GetChildLabels()[1], *cube_, "REG", "US");
  labels_->agree = true;
  EXPECT_FALSE(labels_->CanDeleteSubset(0, 0, rows_, false));
  EXPECT_TRUE(labels_->CanDeleteSubset(1, 0, rows_, false));
  // Europe's only child: a dummy keeps the axis's depth.
  EXPECT_EQ(labels_->DeleteSubset(1, 0, cube_.get(), rows_, false), 0);
  EXPECT_EQ(PrintLabels(*rows_),
            "L EU\n  D EU\nL NA\n  S Lines\n    s CAMP\n    s HIKE\n    s WINT\n  L US\n");
  EXPECT_EQ(labels_->checks, 1);
  // Index 1 falls in the subset under NA. US remains there, so NA needs no dummy.
  EXPECT_EQ(labels_->DeleteSubset(1, 1, cube_.get(), rows_, false), 0);
  EXPECT_EQ(PrintLabels(*rows_), "L EU\n  D EU\nL NA\n  L US\n");
  EXPECT_EQ(labels_->DeleteSubset(0, 0, cube_.get(), rows_, false), 3);
  EXPECT_EQ(labels_->questions, 2);
}

TEST_F(LabelManagerSets, DeleteACommonSubsetEverywhere) {
  RegionsWithLines(false);
  labels_->InsertLevelAt(1, 0, false, false, Categories({"RET"}), rows_, false);
  labels_->agree = true;
  // Each region now has three leaves, one RET under each member, so position 4 is HIKE under NA.
  // The subset is common, so EU loses its copy too, and the three RET labels in each region come
  // down to one.
  EXPECT_EQ(labels_->DeleteSubset(1, 4, cube_.get(), rows_, false), 0);
  EXPECT_EQ(PrintLabels(*rows_), "L EU\n  L RET c\nL NA\n  L RET c\n");
}

TEST_F(LabelManagerSets, DeleteEveryInstanceOfADefinition) {
  RegionsWithLines(false);
  AddLabel(*rows_, *cube_, "REG", "WORLD");
  // This overload goes by definition rather than position and asks nothing: agree is still false,
  // yet both instances go.
  labels_->DeleteSubset(lines_.get(), rows_, cube_.get(), false);
  EXPECT_EQ(PrintLabels(*rows_), "L EU\nL NA\nL WORLD\n");
  EXPECT_EQ(labels_->questions, 0);
}

TEST_F(LabelManagerSets, FirstSerialisationBranches) {
  RegionsWithLines(false);
  labels_->AssignFirstSerialisationBranches();
  const std::vector<CLabelNode*> regions = rows_->GetChildLabels();
  EXPECT_TRUE(regions[0]->IsFirstSerialisationBranch());
  EXPECT_FALSE(regions[1]->IsFirstSerialisationBranch());
  EXPECT_TRUE(regions[0]->GetChildLabels()[0]->IsFirstSerialisationBranch());
  // Being first among its siblings is not enough: this label lies under NA, which is itself not on
  // the first branch.
  EXPECT_FALSE(regions[1]->GetChildLabels()[0]->IsFirstSerialisationBranch());
}

}  // namespace
