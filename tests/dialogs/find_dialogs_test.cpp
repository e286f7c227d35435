// The find dialogs on the sales cube, driven as a person drives them: searching and saving find
// subsets of a sheet, editing one, and the find restrictions of an advanced subset.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "../server/support/test_settings.h"
#include "dialogs/advanced_find.h"
#include "dialogs/find_subset.h"
#include "dialogs/person.h"
#include "dialogs/report_tab.h"
#include "nodes/sets/adv_set_definition.h"
#include "nodes/sets/find_set_definition.h"
#include "nodes/sets/query_byte_array.h"
#include "nodes/support/grid_sheet.h"
#include "nodes/support/sheet_fixture.h"
#include "ui/property_sheet.h"
#include "ui/window_table.h"
#include "win/modal_testing.h"

namespace {

using dialogs_test::Enabled;
using dialogs_test::Person;
using dialogs_test::Visible;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class FindDialogs : public nodes_test::SalesCubeTest {
protected:
  ZVDSCategory* Products() { return cube_->GetCategoryNodeFromID(nodes_test::kProducts); }
  std::vector<CFindSetDefinition*> SheetFinds() {
    std::vector<CFindSetDefinition*> finds;
    for (const auto& subset : sheet_.GetSetDefinitions())
      if (auto* find = dynamic_cast<CFindSetDefinition*>(subset.get())) finds.push_back(find);
    return finds;
  }

  TestSettings settings_;
  nodes_test::GridSheet sheet_{cube_.get()};
};

// Searching lists the categories found with their hierarchy paths; each save stores the search
// as a new find subset of the sheet, and the dialog stays open until closed.
TEST_F(FindDialogs, SearchListsWhatItFoundAndSavesItAsASubset) {
  CFindSetDefinition search;
  Person person({
      "[Find in Cube] type \"Find what:\" \"tent\"",
      "select \"Dimension(s):\" \"All products\"",
      "click \"Find all\"",
      [](ui::HWND window) {
        EXPECT_TRUE(Visible(window, "1241"));
        EXPECT_FALSE(Visible(window, "1023"));
        EXPECT_FALSE(Visible(window, "Match the case"));  // the options make way for the list
        EXPECT_FALSE(Enabled(window, "1231"));
      },
      "select 1241 \"Ridge Tent 2P\"",
      "select 1241 \"Tents\"",
      "click \"Save Subset\"",
      [](ui::HWND window) { EXPECT_FALSE(Enabled(window, "Save Subset")); },
      "click Close",
  });
  ui::InputSourceScope scope(person);
  DFindSubset dialog(&settings_, &sheet_, cube_.get(), &search, {}, nullptr, true);
  EXPECT_EQ(dialog.DoModal(), ui::IDCANCEL);
  EXPECT_TRUE(person.Done());
  EXPECT_FALSE(dialog.GetLastOptionsState());

  const std::vector<CFindSetDefinition*> finds = SheetFinds();
  ASSERT_EQ(finds.size(), 1u);
  EXPECT_EQ(finds[0]->GetTitle(), "Contains \"tent\" (Long name in All products)");
  EXPECT_EQ(finds[0]->GetFindString(), "tent");
  EXPECT_EQ(finds[0]->GetFlags(), find_flag::kContains | find_flag::kLongNames);
  EXPECT_THAT(finds[0]->GetSearchDimensions(), ElementsAre(Products()));
  ASSERT_EQ(finds[0]->EvaluateSet(cube_.get()), CSetDefinition::SET_OK);
  std::vector<std::string> members;
  for (const auto& member : finds[0]->GetSet()) members.push_back(member.title);
  EXPECT_THAT(members, ElementsAre("Tents", "Ridge Tent 2P", "Summit Tent 4P"));
}

// A search that finds nothing says so where the list would be; asking for the options again
// clears found results only when the person agrees.
TEST_F(FindDialogs, NothingFoundIsSaidAndResultsAreClearedOnlyWhenAgreed) {
  CFindSetDefinition search;
  Person person({
      "type \"Find what:\" \"zzz\"",
      "click \"Find all\"",
      [](ui::HWND window) {
        EXPECT_TRUE(Visible(window, "1023"));
        EXPECT_FALSE(Visible(window, "1241"));
        EXPECT_EQ(ui::GetWindowText(ui::FindDriverControl(window, "1023")),
                  "No individual category was found");
      },
      // Nothing listed: the options come back without a question.
      "click \"Options >>\"",
      [](ui::HWND window) { EXPECT_TRUE(Visible(window, "Match the case")); },
      "type \"Find what:\" \"Boot\"",
      "click \"Find all\"",
      "click \"Options >>\"",
      "[Zorvane for Excel] cancel",
      [](ui::HWND window) {
        EXPECT_TRUE(Visible(window, "1241"));
        EXPECT_FALSE(Visible(window, "Match the case"));
      },
      "click \"Options >>\"",
      "[Zorvane for Excel] ok",
      [](ui::HWND window) {
        EXPECT_FALSE(Visible(window, "1241"));
        EXPECT_TRUE(Visible(window, "Match the case"));
        EXPECT_TRUE(Visible(window, "Dimension(s):"));
        EXPECT_EQ(ui::GetWindowText(ui::FindDriverControl(window, "1210")), "Hide &Options");
      },
      "cancel",
  });
  ui::InputSourceScope scope(person);
  DFindSubset dialog(&settings_, &sheet_, cube_.get(), &search, {}, nullptr, true);
  EXPECT_EQ(dialog.DoModal(), ui::IDCANCEL);
  EXPECT_TRUE(person.Done());
  EXPECT_TRUE(dialog.GetLastOptionsState());
  EXPECT_THAT(SheetFinds(), IsEmpty());
}

// Opened with the options hidden, the window ends above them; showing them grows it back.
TEST_F(FindDialogs, OptionsHiddenShrinkTheWindowAndShowingThemGrowsItBack) {
  CFindSetDefinition search;
  ui::RECT hidden, shown;
  Person person({
      [&](ui::HWND window) {
        hidden = ui::GetClientRect(window);
        EXPECT_FALSE(Visible(window, "Match the case"));
      },
      "click \"Options >>\"",
      [&](ui::HWND window) { shown = ui::GetClientRect(window); },
      "cancel",
  });
  ui::InputSourceScope scope(person);
  DFindSubset dialog(&settings_, &sheet_, cube_.get(), &search, {}, nullptr, false);
  dialog.DoModal();
  EXPECT_TRUE(person.Done());
  EXPECT_LT(hidden.Height(), shown.Height());
}

// Editing a find subset shows its search: whole category together with wildcards loads as whole
// category alone, with the patterns disabled; OK rewrites the subset from the fields.
TEST_F(FindDialogs, EditingShowsTheSubsetsSearchAndOkRewritesIt) {
  const std::uint32_t whole = find_flag::kBeginsWith | find_flag::kEndsWith;
  CFindSetDefinition edited(whole | find_flag::kWildCards | find_flag::kMatchCase, {Products()},
                            "Tent*", "old", nullptr);
  CFindSetDefinition other(find_flag::kContains, {Products()}, "Pack", "pack", nullptr);
  Person person({
      "expect \"Find what:\" \"Tent*\"",
      "expect \"Match the case\" on",
      "expect \"Match the whole category\" on",
      "expect \"Use wildcards\" off",
      "expect \"Dimension(s):\" \"All products\"",
      [](ui::HWND window) {
        EXPECT_FALSE(Enabled(window, "1209"));
        EXPECT_EQ(ui::GetWindowText(ui::FindDriverControl(window, "1227")),
                  "Match case, whole category");
        // Only the subset's own text is offered.
        EXPECT_EQ(ui::FindState<ui::ListState>(ui::FindDriverControl(window, "1207"))->items.size(),
                  1u);
      },
      "check \"Match the case\" off",
      "select \"Name:\" \"Short name\"",
      "click OK",
  });
  ui::InputSourceScope scope(person);
  DFindSubset dialog(&settings_, &sheet_, cube_.get(), &edited, {&edited, &other}, nullptr, true);
  EXPECT_EQ(dialog.DoModal(), ui::IDOK);
  EXPECT_TRUE(person.Done());
  EXPECT_EQ(edited.GetFlags(), whole);
  EXPECT_EQ(edited.GetUserAlias(), "whole category \"Tent*\" (Short name in All products)");
  EXPECT_EQ(edited.GetFindString(), "Tent*");
}

// A find subset that an advanced subset uses keeps its dimension.
TEST_F(FindDialogs, AFindSubsetUsedByAnAdvancedSubsetKeepsItsDimension) {
  CAdvSetDefinition advanced(&sheet_.GetSetDefinitions());
  CFindSetDefinition used(find_flag::kContains, {Products()}, "Tent", "tent", &advanced);
  Person person(
      {[](ui::HWND window) { EXPECT_FALSE(Enabled(window, "Dimension(s):")); }, "cancel"});
  ui::InputSourceScope scope(person);
  DFindSubset dialog(&settings_, &sheet_, cube_.get(), &used, {&used}, nullptr, true);
  EXPECT_EQ(dialog.DoModal(), ui::IDCANCEL);
  EXPECT_TRUE(person.Done());
}

// The advanced subset's dialog takes each find restriction added, on the subset's own dimension;
// editing one rewrites it.
TEST_F(FindDialogs, AdvancedFindAddsRestrictionsOnTheSubsetsDimensionAndEditsThem) {
  struct Owner : CFindRestrictionOwner {
    CSetDefinition::SET_STATUS SaveSubset(CAdvSetDefinition* definition) override {
      saved.push_back(definition ? definition->GetAllFindRestrictions().size() : 0);
      return CSetDefinition::SET_OK;
    }
    std::vector<std::size_t> saved;
  } owner;
  CAdvSetDefinition advanced(&sheet_.GetSetDefinitions());
  advanced.SetRootCat(Products());
  {
    Person person({
        [](ui::HWND window) {
          EXPECT_FALSE(Enabled(window, "Dimension(s):"));
          EXPECT_EQ(ui::GetWindowText(ui::FindDriverControl(window, "1231")), "Sa&ve Subset");
        },
        "expect \"Dimension(s):\" \"All products\"",
        "type \"Find what:\" \"Boot\"",
        "click 1231",
        "type \"Find what:\" \"Pack\"",
        "click 1231",
        "click Close",
    });
    ui::InputSourceScope scope(person);
    DAdvancedFind dialog(&settings_, &owner, cube_.get(), &advanced, nullptr, true, -1);
    EXPECT_EQ(dialog.DoModal(), ui::IDCANCEL);
    EXPECT_TRUE(person.Done());
  }
  EXPECT_THAT(owner.saved, ElementsAre(1u, 2u));
  ASSERT_EQ(advanced.GetAllFindRestrictions().size(), 2u);
  EXPECT_EQ(advanced.GetAllFindRestrictions()[1]->GetFindString(), "Pack");

  Person person({"expect \"Find what:\" \"Pack\"", "type \"Find what:\" \"Trek\"", "ok"});
  ui::InputSourceScope scope(person);
  DAdvancedFind dialog(&settings_, &owner, cube_.get(), &advanced, nullptr, true, 1);
  EXPECT_EQ(dialog.DoModal(), ui::IDOK);
  EXPECT_TRUE(person.Done());
  ASSERT_EQ(advanced.GetAllFindRestrictions().size(), 2u);
  EXPECT_EQ(advanced.GetAllFindRestrictions()[1]->GetFindString(), "Trek");
  EXPECT_EQ(advanced.GetAllFindRestrictions()[1]->GetUserAlias(),
            "Contains \"Trek\" (Long name in All products)");
  EXPECT_THAT(owner.saved, ElementsAre(1u, 2u));
}

// The report page's checks add the flags of the labels searched to those given, and take none
// away.
TEST(ReportTab, EachCheckAddsTheFlagOfItsLabels) {
  struct Case {
    const char* rows;
    const char* columns;
    std::uint32_t flags;
  };
  TestSettings settings;
  for (const Case& c : {Case{"off", "off", 0x01}, Case{"on", "off", 0x41}, Case{"off", "on", 0x81},
                        Case{"on", "on", 0xC1}}) {
    DReportTab page(&settings, nullptr);
    std::uint32_t flags = 0x01;
    Person person({
        "[Find] page Report",
        std::string("check \"All row labels\" ") + c.rows,
        std::string("check \"All column labels\" ") + c.columns,
        [&](ui::HWND) { page.GetFlags(&flags); },
        "ok",
    });
    ui::InputSourceScope scope(person);
    ui::CPropertySheet sheet("Find");
    sheet.AddPage(&page);
    sheet.DoModal();
    EXPECT_TRUE(person.Done());
    EXPECT_EQ(flags, c.flags) << c.rows << " " << c.columns;
  }
}

}  // namespace
