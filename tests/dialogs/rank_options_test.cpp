// The rank dialog over a crosstab of the sales cube: what it opens with, the count edits, editing
// an existing rank, the sort order, and choosing the label to rank by.
#include "dialogs/rank_options.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "../server/support/test_settings.h"
#include "dialogs/person.h"
#include "nodes/labels/rank_definition.h"
#include "nodes/labels/rank_node.h"
#include "nodes/support/sheet_fixture.h"

namespace {

using dialogs_test::Enabled;
using dialogs_test::Person;
using nodes_test::kColumnAxis;
using nodes_test::kRowAxis;

constexpr std::uint32_t kJanuary2023 = nodes_test::kJanuary2023, kDecember2024 = 134;

class RankOptions : public nodes_test::SheetTest {
protected:
  // Eight items down, two months across, the first of them twice.
  RankOptions() {
    Layout({210, 211, 212, 213, 214, 215, 216, 217}, {kJanuary2023, kDecember2024, kJanuary2023});
    settings_.show_all_ordinals = false;
  }
  CLabelNode* Column(std::size_t index) { return Root(kColumnAxis)->GetChildLabels().at(index); }
  CLabelNode* Row(std::size_t index) { return Root(kRowAxis)->GetChildLabels().at(index); }
  // Runs the dialog ranking the rows by `column`; answers its end.
  int Run(CRankDefinition* definition, CLabelNode* column, std::vector<Person::Action> actions,
          std::int32_t* rank_by = nullptr, bool row_subsets = false) {
    Person person(std::move(actions));
    ui::InputSourceScope scope(person);
    DRankOptions dialog(&settings_, definition, column ? column->GetHandle() : 0,
                        Row(0)->GetHandle(), 0, false, false, false, row_subsets, nullptr);
    const int answer = dialog.DoModal();
    EXPECT_TRUE(person.Done());
    if (rank_by) *rank_by = dialog.GetRankByCategoryPtr();
    return answer;
  }

  TestSettings settings_;
};

TEST_F(RankOptions, OpensOnTheOrdinalsThePreferencesAskFor) {
  struct Case {
    std::int32_t ordinals;
    bool show_all;
    const char* radio;
    const char* count;    // in both count edits
    const char* enabled;  // the count edit enabled, or none
  };
  const Case cases[] = {
      {25, false, "Top (e.g. 1, 2, 3)", "8", "1101"},
      {-3, false, "Bottom (e.g. 4, 5, 6)", "3", "1104"},
      {3, true, "All (e.g. 1, 2, 3, 4, 5, 6)", "3", nullptr},
      // A stored 0 stands for all ordinals.
      {0, false, "All (e.g. 1, 2, 3, 4, 5, 6)", "8", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ordinals);
    settings_.ordinals_to_show = c.ordinals;
    settings_.show_all_ordinals = c.show_all;
    RankDefinitionRef definition(new CRankDefinition());
    Run(definition.Get(), Column(0),
        {std::string("expect \"") + c.radio + "\" on", std::string("expect 1101 ") + c.count,
         std::string("expect 1104 ") + c.count, "expect 1100 8",
         "expect \"By column:\" \"Jan 2023\"",
         [&c](ui::HWND window) {
           EXPECT_EQ(Enabled(window, "1101"), c.enabled && std::string(c.enabled) == "1101");
           EXPECT_EQ(Enabled(window, "1104"), c.enabled && std::string(c.enabled) == "1104");
         },
         "cancel"});
  }
}

// A count edit keeps a number from 1 to the number of rankable labels; an emptied edit stores all
// ordinals. Without a rankable label the edits are left alone rather than rewritten for ever.
TEST_F(RankOptions, CountEditsKeepToTheRankableLabels) {
  RankDefinitionRef definition(new CRankDefinition());
  std::int32_t rank_by = 0;
  EXPECT_EQ(Run(definition.Get(), Column(1),
                {"type 1101 0", "expect 1101 1", "type 1101 50", "expect 1101 8", "type 1101 5",
                 "click \"Bottom (e.g. 4, 5, 6)\"", "type 1104 2",
                 "select \"Sort ordinals:\" Descending", "click Highest", "ok"},
                &rank_by),
            ui::IDOK);
  EXPECT_EQ(definition->GetShowOrdinalsValue(), -2);
  EXPECT_EQ(definition->GetSortOrder(), 2);
  EXPECT_TRUE(definition->HighestIsOne());
  EXPECT_EQ(definition->GetAxis(), 0);
  EXPECT_EQ(definition->GetTitle(), "Rank(Dec 2024)");
  EXPECT_EQ(rank_by, static_cast<std::int32_t>(Column(1)->GetHandle()));

  EXPECT_EQ(Run(definition.Get(), Column(0), {"paste 1101 \"\"", "expect 1101 \"\"", "ok"}),
            ui::IDOK);
  EXPECT_EQ(definition->GetShowOrdinalsValue(), 0);

  // No row to rank: the dialog opens and takes typing without rewriting the edit.
  Person person({"expect 1100 0", "type 1101 5", "expect 1101 5", "cancel"});
  ui::InputSourceScope scope(person);
  DRankOptions empty(&settings_, definition.Get(), Column(0)->GetHandle(), 0, 0, false, false,
                     false, false, nullptr);
  EXPECT_EQ(empty.DoModal(), ui::IDCANCEL);
  EXPECT_TRUE(person.Done());
}

// Opened on a rank label, the dialog shows that rank's settings; its axis and label stay, and
// only the settings the dialog shows are stored.
TEST_F(RankOptions, AnExistingRankShowsAndKeepsItsOwnSettings) {
  sheet_.rank_settings = [](CRankDefinition& definition) {
    definition.SetTitle("By month");
    definition.SetSortOrder(1);
  };
  ASSERT_EQ(sheet_.Rank(0, 2, 1, cube_.get()), 0);
  CLabelNode* rank = Column(1);
  ASSERT_EQ(rank->GetType(), BaseTypeNode::kRankNode);
  struct Case {
    std::int32_t ordinals;
    const char* radio;
    const char* shown;  // the enabled count edit and its text
  };
  for (const Case c :
       {Case{0, "All (e.g. 1, 2, 3, 4, 5, 6)", nullptr}, Case{3, "Top (e.g. 1, 2, 3)", "1101 3"},
        Case{-2, "Bottom (e.g. 4, 5, 6)", "1104 2"}}) {
    SCOPED_TRACE(c.ordinals);
    RankDefinitionRef definition(
        new CRankDefinition(*static_cast<CRankNode*>(rank)->GetRankDataPtr()));
    definition->SetShowOrdinalsValue(c.ordinals);
    definition->SetAutoReRank(false);
    std::vector<Person::Action> actions = {
        std::string("expect \"") + c.radio + "\" on", "expect \"Automatically re-rank\" off",
        "expect \"Sort ordinals:\" Ascending", [](ui::HWND window) {
          for (const char* control : {"...", "Row(s)", "Column(s)"})
            EXPECT_FALSE(Enabled(window, control)) << control;
        }};
    if (c.shown) actions.push_back(std::string("expect ") + c.shown);
    actions.push_back("ok");
    EXPECT_EQ(Run(definition.Get(), rank, actions), ui::IDOK);
    EXPECT_EQ(definition->GetShowOrdinalsValue(), c.ordinals);
    EXPECT_EQ(definition->GetTitle(), "By month");
  }

  // A rank whose settings cannot be read has nothing to accept.
  CRankNode unreadable;
  EXPECT_EQ(Run(nullptr, &unreadable, {"ok"}), ui::IDCANCEL);
}

// The sort order only applies to a ranked axis of one level without subsets; otherwise it is
// None and cannot be chosen.
TEST_F(RankOptions, NestedOrSubsetAxesRankWithoutSorting) {
  settings_.sort_ordinals_order = 2;
  RankDefinitionRef definition(new CRankDefinition());
  EXPECT_EQ(Run(definition.Get(), Column(0),
                {[](ui::HWND window) { EXPECT_FALSE(Enabled(window, "Sort ordinals:")); },
                 "expect \"Sort ordinals:\" None", "ok"},
                nullptr, true),
            ui::IDOK);
  EXPECT_EQ(definition->GetSortOrder(), 0);

  AddLevel(kRowAxis, {nodes_test::kNorway, nodes_test::kCanada});
  EXPECT_EQ(Run(definition.Get(), Column(0), {"expect \"Sort ordinals:\" None", "ok"}), ui::IDOK);
  EXPECT_EQ(definition->GetSortOrder(), 0);
}

// The chooser lists the labels by their titles and starts on the rank-by label itself, also when
// another label shows the same title; cancelling it keeps the choice.
TEST_F(RankOptions, TheChooserPicksTheLabelNotTheFirstOfItsTitle) {
  CLabelNode* second = Column(2);
  ASSERT_EQ(second->GetTitle(), Column(0)->GetTitle());

  RankDefinitionRef definition(new CRankDefinition());
  std::int32_t rank_by = 0;
  EXPECT_EQ(Run(definition.Get(), second,
                {"click ...", "[Column] expect \"Select a column:\" \"Jan 2023\"",
                 "select \"Select a column:\" \"Dec 2024\"", "cancel", "expect 1095 \"Jan 2023\"",
                 "click ...", "ok", "ok"},
                &rank_by),
            ui::IDOK);
  EXPECT_EQ(rank_by, static_cast<std::int32_t>(second->GetHandle()));

  EXPECT_EQ(Run(definition.Get(), second,
                {"click ...", "select \"Select a column:\" \"Dec 2024\"", "ok",
                 "expect 1095 \"Dec 2024\"", "ok"},
                &rank_by),
            ui::IDOK);
  EXPECT_EQ(rank_by, static_cast<std::int32_t>(Column(1)->GetHandle()));
  EXPECT_EQ(definition->GetTitle(), "Rank(Dec 2024)");

  // Without a label to rank by there is nothing to accept, and nothing is written.
  RankDefinitionRef untouched(new CRankDefinition());
  EXPECT_EQ(Run(untouched.Get(), nullptr, {"ok"}), ui::IDCANCEL);
  EXPECT_EQ(untouched->GetTitle(), "");
}

}  // namespace
