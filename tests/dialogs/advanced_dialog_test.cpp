// The advanced subset dialog on the sales cube, driven as a person drives it: levels, parent
// categories, find subsets and value restrictions, the edit history, and the two ways it ends.
#include "dialogs/advanced_dialog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "../nodes/support/grid_sheet.h"
#include "../nodes/support/test_cube.h"
#include "../server/support/test_settings.h"
#include "dialogs/custom_list.h"
#include "nodes/sets/adv_set_definition.h"
#include "nodes/sets/find_set_definition.h"
#include "nodes/sets/value_set_definition.h"
#include "ui/message_queue.h"
#include "ui/modal_loop.h"
#include "ui/resources.h"
#include "ui/script_driver.h"
#include "ui/window_api.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Fixture on top of the sales cube: it supplies settings, a sheet that holds the saved subsets,
// and ways to build a definition and run the dialog on it with a script.
class AdvancedDialog : public nodes_test::SalesCubeTest {
protected:
  // Message boxes carry this name as their title, and the scripts address them by it in brackets,
  // so the two must match.
  AdvancedDialog() { win::SetApplicationName("Zorvane for Excel"); }

  // Runs the dialog on the definition with the script; answers the dialog's result.
  int Run(CAdvSetDefinition& definition, const std::string& script) {
    // The driver feeds the script to the modal loop, so its scope has to stay open until DoModal
    // returns. A script that runs out without closing the dialog leaves it to end with IDCANCEL.
    ui::ScriptDriver driver(script);
    ui::InputSourceScope scope(driver);
    DAdvanced dialog(&settings_, &sheet_, cube_.get(), &definition, nullptr);
    const int result = dialog.DoModal();
    // Any step that fails also fails the test, so tests that expect a failing step build the
    // dialog and driver themselves.
    EXPECT_THAT(driver.Failures(), IsEmpty());
    return result;
  }

  // Returns the cube's own node, so the tests can compare categories by pointer.
  ZVDSCategory* Category(const char* dimension, const char* code) {
    return cube_->GetCategoryNodeFromCode(dimension, code);
  }

  // A subset of the products on the product level, restricted to the camping line.
  std::unique_ptr<CAdvSetDefinition> CampingProducts() {
    // The definition is tied to the sheet's list but not saved in it, so a test can still expect
    // that list to be empty. The dialog opens on it for editing, with OK in place of Save Subset.
    auto definition = std::make_unique<CAdvSetDefinition>(&sheet_.GetSetDefinitions());
    definition->SetType(CSetDefinition::ADVANCED_SUBSET);
    definition->SetUserAlias("Camping gear");
    definition->SetRootCat(Category("PROD", "PROD"));
    definition->AddLevel(Category("PROD", "T2"));
    definition->Include(Category("PROD", "CAMP"));
    return definition;
  }

  TestSettings settings_;
  // Built from the cube of the base class, which is complete before the members of this class are
  // initialised.
  nodes_test::GridSheet sheet_{cube_.get()};
};

// In create mode Enter saves the subset and the dialog starts over with "Subset 1" on the Time
// dimension. The later cancel discards just that second subset, so the result is IDCANCEL with one
// subset saved.
TEST_F(AdvancedDialog, CreatesSubsetsOneAfterAnotherAndClosesCancelled) {
  CAdvSetDefinition definition(&sheet_.GetSetDefinitions());
  definition.SetUserAlias("First");
  const int result = Run(definition, R"([Advanced Subset] expect Name: "First"
expect Dimension: "Time"
expect "Drill-down path:" "Primary"
select Dimension: "All products"
expect "Drill-down path:" "Primary"
expect 1030 "Save Su&bset"
check 1137 "Product" on
select 1165 "All products/Camping"
click Include
expect 1142 ""
expand 1165 "All products/Hiking"
select 1165 "All products/Hiking/Boots"
click Include
type Name: "Tents and boots"
key Enter
expect Name: "Subset 1"
expect Dimension: "Time"
expect "Selected restrictions:" ""
cancel
)");
  EXPECT_EQ(result, ui::IDCANCEL);
  ASSERT_EQ(sheet_.GetSetDefinitions().size(), 1u);
  auto* saved = dynamic_cast<CAdvSetDefinition*>(sheet_.GetSetDefinitions().front().get());
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(saved->GetUserAlias(), "Tents and boots");
  EXPECT_EQ(saved->GetRootCatPtr(), Category("PROD", "PROD"));
  // Checking "Product" in the level list is what put category T2 here.
  EXPECT_THAT(saved->GetLevelCats(), ElementsAre(Category("PROD", "T2")));
  // Boots lies under Hiking, not under Camping, so neither category is an ancestor of the other
  // and both conditions stay.
  EXPECT_THAT(saved->GetIncludeCats(),
              ElementsAre(Category("PROD", "CAMP"), Category("PROD", "BOOT")));
}

// Choosing another drill-down path leaves no level selected, and cancelling saves nothing.
TEST_F(AdvancedDialog, AlternatePathsAreOfferedBesideThePrimaryOne) {
  CAdvSetDefinition definition(&sheet_.GetSetDefinitions());
  Run(definition, R"([Advanced Subset] expect Dimension: "Time"
select "Drill-down path:" "All months"
expect "Level(s):" ""
cancel
)");
  EXPECT_TRUE(sheet_.GetSetDefinitions().empty());
}

// Tents lies below Camping, so including it narrows the condition: TENT replaces CAMP rather than
// joining it.
TEST_F(AdvancedDialog, IncludingADescendantDropsTheAncestorsCondition) {
  auto definition = CampingProducts();
  Run(*definition, R"([Advanced Subset] expand 1165 "All products/Camping"
select 1165 "All products/Camping/Tents"
click Include
click OK
)");
  EXPECT_THAT(definition->GetIncludeCats(), ElementsAre(Category("PROD", "TENT")));
}

TEST_F(AdvancedDialog, EditingAnswersOkOnCancelWithoutWritingAndCancelOnEscape) {
  auto definition = CampingProducts();
  // A copy to compare with, since the dialog is given the definition itself and could write to it.
  const CAdvSetDefinition before(*definition);
  EXPECT_EQ(Run(*definition, R"([Advanced Subset] expect 1030 "OK"
expect 1147 "Cancel"
expect Name: "Camping gear"
expect Dimension: "All products"
select "Selected restrictions:" "Camping"
click Remove
click Cancel
)"),
            ui::IDOK);
  EXPECT_TRUE(*definition == before);
  // Camping can be selected again here because the run before removed it from the dialog's working
  // definition alone.
  EXPECT_EQ(Run(*definition,
                "[Advanced Subset] select \"Selected restrictions:\" \"Camping\"\n"
                "click Remove\nkey Esc\n"),
            ui::IDCANCEL);
  EXPECT_TRUE(*definition == before);
  // The same removal once more, now confirmed, and this time the caller's definition loses the
  // condition.
  EXPECT_EQ(Run(*definition,
                "[Advanced Subset] select \"Selected restrictions:\" \"Camping\"\n"
                "click Remove\nok\n"),
            ui::IDOK);
  EXPECT_TRUE(definition->GetIncludeCats().empty());
}

// Undo steps back exactly as many changes as were made: showing an earlier definition selects
// and checks by code, which notifies nothing, so it pushes nothing on the history.
TEST_F(AdvancedDialog, UndoStepsBackEveryChangeAndNoMore) {
  auto definition = CampingProducts();
  const CAdvSetDefinition before(*definition);
  // The script makes three changes: checking "Product type", including Hiking and switching to
  // World. The first Undo brings back the products, the second drops Hiking and the third unchecks
  // the level. Merely selecting a level or a category adds no step, or three clicks would not
  // reach the start.
  Run(*definition, R"([Advanced Subset] select 1137 "Product type"
check 1137 "Product type" on
select 1165 "All products/Hiking"
click Include
select Dimension: "World"
expect "Level(s):" ""
click Undo
expect Dimension: "All products"
click Undo
click Undo
expect Dimension: "All products"
expect Name: "Camping gear"
expect "Selected restrictions:" ""
ok
)");
  // OK writes the working definition back, so equality here shows that the undone state matches
  // the original in full.
  EXPECT_TRUE(*definition == before);
  EXPECT_EQ(definition->GetUserAlias(), "Camping gear");
}

// Each script ends on a control that has nothing to act on and so is disabled.
TEST_F(AdvancedDialog, ButtonsWithNothingToActOnAreDisabled) {
  // A script without its leading dialog name, and the one failure it must end in.
  struct Case {
    const char* script;
    const char* failure;
  };
  const Case cases[] = {
      {"click Undo", "line 1: [Advanced Subset] click Undo: control \"Undo\" is disabled"},
      {"check 1137 \"Product type\" on\nclick Undo\nclick Undo",
       "line 3: click Undo: control \"Undo\" is disabled"},
      {"select \"Selected restrictions:\" \"Camping\"\nclick Remove\nclick Remove",
       "line 3: click Remove: control \"Remove\" is disabled"},
      {"page Value\nclick 1161", "line 2: click 1161: control \"1161\" is disabled"},
      {"check 1137 \"Product\" off\npage Find\nclick New...",
       "line 3: click New...: control \"New...\" is disabled"},
      {"check 1137 \"Product\" off\nclick OK", "line 2: click OK: control \"OK\" is disabled"},
  };
  for (const Case& c : cases) {
    // A fresh definition for each case, so that a level unchecked or a restriction removed earlier
    // does not carry over.
    auto definition = CampingProducts();
    ui::ScriptDriver driver(std::string("[Advanced Subset] ") + c.script);
    ui::InputSourceScope scope(driver);
    DAdvanced dialog(&settings_, &sheet_, cube_.get(), definition.get(), nullptr);
    dialog.DoModal();
    // Exactly one failure is accepted, so the steps before the last one must have worked.
    EXPECT_THAT(driver.Failures(), ElementsAre(c.failure)) << c.script;
  }
}

// A subset includes or excludes parent categories, never both: expanding another category
// while one is marked offers only the kind it is marked with.
TEST_F(AdvancedDialog, ExpandingACategoryKeepsTheIncludeOrExcludeRule) {
  struct Case {
    bool include;
    const char* other;
  };
  for (const Case& c : {Case{true, "Exclude"}, Case{false, "Include"}}) {
    auto definition = CampingProducts();
    // CampingProducts includes CAMP, so the exclude case takes that condition away before it
    // excludes the same category.
    if (!c.include) {
      definition->RemoveParentageCondition(Category("PROD", "CAMP"));
      definition->Exclude(Category("PROD", "CAMP"));
    }
    const std::string click = std::string("click ") + c.other;
    // Hiking carries no mark of its own. With Camping included, Exclude must be disabled there,
    // and with Camping excluded, Include must be.
    ui::ScriptDriver driver(
        "[Advanced Subset] select 1165 \"All products/Hiking\"\n"
        "expand 1165 \"All products/Hiking\"\n" +
        click + "\n");
    ui::InputSourceScope scope(driver);
    DAdvanced dialog(&settings_, &sheet_, cube_.get(), definition.get(), nullptr);
    dialog.DoModal();
    EXPECT_THAT(driver.Failures(),
                ElementsAre("line 3: " + click + ": control \"" + c.other + "\" is disabled"));
  }
}

// Camping is lost together with the last level, and checking "Product" again does not bring it
// back: the accepted definition has level T2 and no included category.
TEST_F(AdvancedDialog, UncheckingTheLastLevelDropsEveryRestriction) {
  auto definition = CampingProducts();
  Run(*definition, R"([Advanced Subset] check 1137 "Product" off
expect "Selected restrictions:" ""
check 1137 "Product" on
expect "Selected restrictions:" ""
ok
)");
  EXPECT_THAT(definition->GetLevelCats(), ElementsAre(Category("PROD", "T2")));
  EXPECT_TRUE(definition->GetIncludeCats().empty());
}

// A definition without levels would place nothing: it is neither saved nor accepted. Enter finds
// Save Subset or OK disabled, and an OK command sent all the same (`ok`, as a queued answer sends
// it) leaves the dialog open, until Escape ends it.
TEST_F(AdvancedDialog, ADefinitionWithoutLevelsIsNeitherSavedNorAccepted) {
  // The create script tries Enter and `ok` on the starting dimension and again after a switch to
  // the products, which also begins without a level. The edit script reaches the same state by
  // unchecking its one level.
  const struct {
    const char* mode;
    bool edit;
    const char* script;
  } cases[] = {
      {"create", false,
       "[Advanced Subset] key Enter\nok\nselect Dimension: \"All products\"\nkey Enter\nok\n"},
      {"edit", true, "[Advanced Subset] check 1137 \"Product\" off\nkey Enter\nok\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    auto definition = c.edit ? CampingProducts()
                             : std::make_unique<CAdvSetDefinition>(&sheet_.GetSetDefinitions());
    const CAdvSetDefinition before(*definition);
    // IDCANCEL shows that none of the `ok` steps closed the dialog.
    EXPECT_EQ(Run(*definition, c.script), ui::IDCANCEL);
    EXPECT_TRUE(*definition == before);
    EXPECT_TRUE(sheet_.GetSetDefinitions().empty());
  }
}

TEST_F(AdvancedDialog, FindSubsetsAreUsedByTheirCheck) {
  CFindSetDefinition boots(1, {Category("PROD", "PROD")}, "Boot", "Boot finder", nullptr);
  // Searches the regions, a different dimension from the subset's products, and is saved ahead of
  // the finder that the script uses.
  CFindSetDefinition regions(1, {Category("REG", "WORLD")}, "a", "Region finder", nullptr);
  sheet_.SaveSubset(&regions);
  sheet_.SaveSubset(&boots);
  auto definition = CampingProducts();
  Run(*definition, R"([Advanced Subset] page Find
check 1155 "Boot finder" on
expect "Selected restrictions:" ""
page Parent
page Find
check 1155 "Boot finder" off
check 1155 "Boot finder" on
ok
)");
  const auto used = definition->GetUsedFindRestrictions();
  ASSERT_EQ(used.size(), 1u);
  EXPECT_EQ(used.front()->GetUserAlias(), "Boot finder");
  // Camping stands at 0 and the finder at 1. Checking it, switching pages, then unchecking and
  // checking it again has left a single entry.
  ASSERT_EQ(definition->GetRestrictOrder().size(), 2u);
  EXPECT_EQ(definition->GetRestrictionTitle(1), "Boot finder");
}

// The find dialog opens on the restriction to edit; what it accepts is the sheet's find subset.
TEST_F(AdvancedDialog, AFindRestrictionIsEditedInTheFindDialog) {
  auto definition = CampingProducts();
  CFindSetDefinition boots(2, {Category("PROD", "PROD")}, "Boot", "Boot finder", nullptr);
  sheet_.SaveSubset(&boots);
  // Marks the find subset at index 0 as used, so that the edited search can be read back from the
  // used restrictions.
  definition->SetFindSelState(0, true);
  Run(*definition, R"([Advanced Subset] page Find
select 1155 "Boot finder"
click Edit...
[Find in Cube] expect "Find what:" "Boot"
expect "Simple patterns:" "Begins with"
type "Find what:" "Trek"
ok
[Advanced Subset] ok
)");
  const auto used = definition->GetUsedFindRestrictions();
  ASSERT_EQ(used.size(), 1u);
  EXPECT_EQ(used.front()->GetFindString(), "Trek");
}

// Editing changes what a find restriction searches, not whether the subset uses it.
TEST_F(AdvancedDialog, EditingAnUnusedFindRestrictionLeavesItUnused) {
  auto definition = CampingProducts();
  CFindSetDefinition boots(2, {Category("PROD", "PROD")}, "Boot", "Boot finder", nullptr);
  sheet_.SaveSubset(&boots);
  Run(*definition, R"([Advanced Subset] page Find
select 1155 "Boot finder"
click Edit...
[Find in Cube] type "Find what:" "Trek"
ok
[Advanced Subset] ok
)");
  // The finder is neither among the used restrictions nor in the restriction order, yet its search
  // has become "Trek".
  EXPECT_THAT(definition->GetUsedFindRestrictions(), IsEmpty());
  ASSERT_EQ(definition->GetRestrictOrder().size(), 1u);
  EXPECT_EQ(definition->GetRestrictionTitle(0), "Camping");
  const auto finds = definition->GetAllFindRestrictions();
  ASSERT_EQ(finds.size(), 1u);
  EXPECT_EQ(finds.front()->GetFindString(), "Trek");
}

TEST_F(AdvancedDialog, ValueRestrictionsAreMadeChosenAndRemoved) {
  auto definition = CampingProducts();
  // New adds the restriction and chooses it at once. Control 1162 asks before removing: "no"
  // leaves it chosen, and "yes" takes it away and shows "None".
  Run(*definition, R"([Advanced Subset] page Value
expect 1159 "None"
click New...
[Restrict By Value] select 1185 "Revenue"
type 1176 "3"
ok
[Advanced Subset] expect 1159 "3 Largest values of Revenue"
click 1162
[Zorvane for Excel] no
[Advanced Subset] expect 1159 "3 Largest values of Revenue"
click 1162
[Zorvane for Excel] yes
[Advanced Subset] expect 1159 "None"
ok
)");
  // With no value restriction chosen the index is -1.
  EXPECT_EQ(definition->GetCurValRestrict(), -1);
  EXPECT_TRUE(definition->GetValueRestrictions().empty());
}

// Removing a value restriction takes it out of the sheet's list at once; Undo puts it back in
// its place, chosen as before, so that the restriction kept is the one the person chose.
TEST_F(AdvancedDialog, UndoAfterRemovingAValueRestrictionBringsBackThatOne) {
  auto definition = CampingProducts();
  // The range restriction is made first and the "3 Largest" one second, so removing and restoring
  // the first tells its old place from the end of the list.
  Run(*definition, R"([Advanced Subset] page Value
click New...
[Restrict By Value] click Values
select 1180 "between"
type 1181 "1000"
type 1186 "2000"
ok
[Advanced Subset] click New...
[Restrict By Value] type 1176 "3"
ok
[Advanced Subset] select 1159 "Revenue between 1000 and 2000"
click 1162
[Zorvane for Excel] yes
[Advanced Subset] expect 1159 "None"
click Undo
expect 1159 "Revenue between 1000 and 2000"
ok
)");
  EXPECT_EQ(definition->GetSelectedValueRestriction().GetName(), "Revenue between 1000 and 2000");
  std::vector<std::string> names;
  for (const CValueSetDefinition* value : definition->GetValueRestrictions())
    names.push_back(value->GetName());
  // Undo has put the range back at the front instead of appending it.
  EXPECT_THAT(names, ElementsAre("Revenue between 1000 and 2000", "3 Largest values of Revenue"));
  // The sheet offers two value restrictions, but just the chosen one stands in the restriction
  // order, after Camping.
  ASSERT_EQ(definition->GetRestrictOrder().size(), 2u);
  EXPECT_EQ(definition->GetRestrictionTitle(1), "Revenue between 1000 and 2000");
}

// An edit changes the sheet's value restriction in place; each Undo gives it back what it held
// before that edit.
TEST_F(AdvancedDialog, UndoAfterEditingAValueRestrictionBringsBackItsOldValues) {
  auto definition = CampingProducts();
  // The restriction passes from "3 Largest" to 1000–2000 and then to 1500–2500; the first Undo
  // returns to 1000–2000 and the second to "3 Largest". Selecting it by title after each Undo
  // checks that the restrictions list follows the restored name, and reopening the editor checks
  // the restored number.
  Run(*definition, R"([Advanced Subset] page Value
click New...
[Restrict By Value] type 1176 "3"
ok
[Advanced Subset] click Edit...
[Restrict By Value] expect 1176 "3"
click Values
select 1180 "between"
type 1181 "1000"
type 1186 "2000"
ok
[Advanced Subset] click Edit...
[Restrict By Value] type 1181 "1500"
type 1186 "2500"
ok
[Advanced Subset] expect 1159 "Revenue between 1500 and 2500"
click Undo
expect 1159 "Revenue between 1000 and 2000"
select "Selected restrictions:" "Revenue between 1000 and 2000"
click Undo
expect 1159 "3 Largest values of Revenue"
select "Selected restrictions:" "3 Largest values of Revenue"
click Edit...
[Restrict By Value] expect 1176 "3"
cancel
[Advanced Subset] ok
)");
  const CValueSetDefinition kept = definition->GetSelectedValueRestriction();
  EXPECT_EQ(kept.GetName(), "3 Largest values of Revenue");
  // The type must come back along with the numbers, since the first edit turned a largest-values
  // restriction into a range.
  EXPECT_EQ(kept.GetRestrictionType(), CSetDefinition::LARGEST);
  // Editing and undoing work on the same entry, so the list still holds one.
  ASSERT_EQ(definition->GetValueRestrictions().size(), 1u);
  ASSERT_EQ(definition->GetRestrictOrder().size(), 2u);
  EXPECT_EQ(definition->GetRestrictionTitle(1), "3 Largest values of Revenue");
}

// New adds a value restriction to the sheet's list; its Undo takes it out again.
TEST_F(AdvancedDialog, UndoAfterANewValueRestrictionTakesItOutOfTheList) {
  auto definition = CampingProducts();
  // Two restrictions are made and one change is undone: the "5 Largest" entry leaves the list and
  // "3 Largest" is the chosen one again.
  Run(*definition, R"([Advanced Subset] page Value
click New...
[Restrict By Value] type 1176 "3"
ok
[Advanced Subset] click New...
[Restrict By Value] type 1176 "5"
ok
[Advanced Subset] expect 1159 "5 Largest values of Revenue"
click Undo
expect 1159 "3 Largest values of Revenue"
ok
)");
  EXPECT_EQ(definition->GetSelectedValueRestriction().GetName(), "3 Largest values of Revenue");
  ASSERT_EQ(definition->GetValueRestrictions().size(), 1u);
  EXPECT_EQ(definition->GetValueRestrictions().front()->GetName(), "3 Largest values of Revenue");
}

// The same for a find restriction: Undo gives the sheet's find subset back its search.
TEST_F(AdvancedDialog, UndoAfterEditingAFindRestrictionBringsBackItsSearch) {
  auto definition = CampingProducts();
  // The flag value 2 appears in the find dialog as "Begins with". The first edit changes the
  // pattern to "Contains", so Undo has to restore the flags as well as the text.
  CFindSetDefinition boots(2, {Category("PROD", "PROD")}, "Boot", "Boot finder", nullptr);
  sheet_.SaveSubset(&boots);
  definition->SetFindSelState(0, true);
  // The raw string needs its own delimiter because the titles in the script contain a closing
  // parenthesis followed by a quote, which would end a plain one. Inside the script a doubled
  // quote stands for one quote in the title.
  Run(*definition, R"script([Advanced Subset] page Find
select 1155 "Boot finder"
click Edit...
[Find in Cube] type "Find what:" "Trek"
select "Simple patterns:" "Contains"
ok
[Advanced Subset] select 1155 "Contains ""Trek"" (Long name in All products)"
click Edit...
[Find in Cube] type "Find what:" "Tent"
ok
[Advanced Subset] select "Selected restrictions:" "Contains ""Tent"" (Long name in All products)"
click Undo
select "Selected restrictions:" "Contains ""Trek"" (Long name in All products)"
select 1155 "Contains ""Trek"" (Long name in All products)"
click Edit...
[Find in Cube] expect "Find what:" "Trek"
cancel
[Advanced Subset] click Undo
select "Selected restrictions:" "Boot finder"
select 1155 "Boot finder"
click Edit...
[Find in Cube] expect "Find what:" "Boot"
expect "Simple patterns:" "Begins with"
cancel
[Advanced Subset] ok
)script");
  const auto used = definition->GetUsedFindRestrictions();
  ASSERT_EQ(used.size(), 1u);
  EXPECT_EQ(used.front()->GetFindString(), "Boot");
  EXPECT_EQ(used.front()->GetFlags(), 2u);
  // An edited finder is listed under a title made from its search, so the second Undo must bring
  // back its name too.
  EXPECT_EQ(used.front()->GetUserAlias(), "Boot finder");
}

TEST_F(AdvancedDialog, AValueRestrictionAnotherSubsetUsesIsNotRemoved) {
  auto other = CampingProducts();
  CValueSetDefinition value;
  // Puts the restriction to use in the other subset, which is then saved, so that the sheet holds
  // a subset depending on it.
  other->RestrictByValue(value, false);
  sheet_.SaveSubset(other.get());
  auto definition = CampingProducts();
  // The value restriction made through the other subset is available here as index 0, because both
  // definitions work on the same sheet.
  definition->SetSelectedValueRestriction(0);
  // The "yes" answers the question whether to remove it, and the refusal follows in a second box.
  // The first `ok` closes that box and the second one the dialog.
  Run(*definition, R"([Advanced Subset] page Value
click 1162
[Zorvane for Excel] yes
[Zorvane for Excel] expect 65535 "The Value Restriction is used by one or more other Advanced Subsets. It cannot be removed."
ok
ok
)");
  EXPECT_EQ(definition->GetValueRestrictions().size(), 1u);
}

// An automation error inside a handler is told in a box, as the class library tells it, and the
// dialog goes on.
TEST_F(AdvancedDialog, AnInvalidCategoryIsToldAndTheDialogGoesOn) {
  // An input source that sends the dialog one category message whose pointer is no category, then
  // leaves the input to the script.
  class SendBadCategory : public ui::InputSource {
  public:
    bool Step(const ui::ModalRun& run) override {
      // Declining lets the next source act. The text check keeps the message away from the error
      // box, which runs a modal loop of its own.
      if (sent_ || run.request.text != "DAdvanced") return false;
      // Set before sending, because SendMessage does not return until the message is handled, and
      // the error box asks the input sources again in the meantime.
      sent_ = true;
      ui::SendMessage(run.window, DAdvanced::ADVN_CATEGORY, 2, 0x7FFFFFF0);
      return true;
    }

  private:
    bool sent_ = false;
  } bad;
  ui::ScriptDriver driver(
      R"([Zorvane for Excel] expect 65535 "Invalid Category pointer (DAdvanced::OnCategoryRestrict)."
ok
[Advanced Subset] expect Name: "Camping gear"
ok
)");
  ui::InputSourceScope script(driver);
  // The source scoped last is asked first, so the message goes out before the script's first step,
  // which expects the error box.
  ui::InputSourceScope send(bad);
  auto definition = CampingProducts();
  DAdvanced dialog(&settings_, &sheet_, cube_.get(), definition.get(), nullptr);
  EXPECT_EQ(dialog.DoModal(), ui::IDOK);
  EXPECT_THAT(driver.Failures(), IsEmpty());
  // The refused message left the working definition as it was, so OK writes back the same single
  // condition.
  EXPECT_THAT(definition->GetIncludeCats(), ElementsAre(Category("PROD", "CAMP")));
}

// What the dialog hands out while it runs is its own working definition, copied: a caller that
// changes it changes nothing the dialog shows or writes.
TEST_F(AdvancedDialog, HandsOutACopyOfTheWorkingDefinitionAndTheChosenPath) {
  auto definition = CampingProducts();
  DAdvanced dialog(&settings_, &sheet_, cube_.get(), definition.get(), nullptr);
  // Reads the dialog's working definition from inside the modal loop and keeps the results in
  // public fields for the checks after DoModal.
  class Look : public ui::InputSource {
  public:
    Look(DAdvanced& dialog, ZVDSCategory* other) : dialog_(dialog), other_(other) {}
    bool Step(const ui::ModalRun&) override {
      if (looked_) return false;
      looked_ = true;
      // The copy is changed by including Hiking and the dialog is then asked a second time. If the
      // copy shared its data with the dialog, HIKE would turn up in the second list.
      CAdvSetDefinition copy = dialog_.GetRestrictions();
      includes = copy.GetIncludeCats();
      copy.Include(other_);
      includes_after_change = dialog_.GetRestrictions().GetIncludeCats();
      root = copy.GetRootCatPtr();
      drill_root = dialog_.GetDrillRoot();
      // Looking is no input, so it reports no step; with the script used up as well, the dialog
      // ends with IDCANCEL.
      return false;
    }
    std::vector<ZVDSCategory*> includes, includes_after_change;
    ZVDSCategory* root = nullptr;
    ZVDSCategory* drill_root = nullptr;

  private:
    DAdvanced& dialog_;
    ZVDSCategory* other_;
    bool looked_ = false;
  } look(dialog, Category("PROD", "HIKE"));
  // Scoped before the script and so asked after it: by the time it looks, Tents has been included
  // and TENT is what it must see.
  ui::InputSourceScope looking(look);
  ui::ScriptDriver driver(R"([Advanced Subset] expand 1165 "All products/Camping"
select 1165 "All products/Camping/Tents"
click Include
)");
  ui::InputSourceScope script(driver);
  EXPECT_EQ(dialog.DoModal(), ui::IDCANCEL);
  EXPECT_THAT(driver.Failures(), IsEmpty());
  EXPECT_THAT(look.includes, ElementsAre(Category("PROD", "TENT")));
  EXPECT_THAT(look.includes_after_change, ElementsAre(Category("PROD", "TENT")));
  EXPECT_EQ(look.root, Category("PROD", "PROD"));
  EXPECT_EQ(look.drill_root, Category("PROD", "PROD"));
  // The dialog was cancelled, so the caller's definition still has Camping although the working
  // one had moved on to Tents.
  EXPECT_THAT(definition->GetIncludeCats(), ElementsAre(Category("PROD", "CAMP")));
}

// A cube whose only dimension is the measures dimension offers nothing to take members from.
TEST(AdvancedDialogWithoutDimensions, OpensWithTheControlsDisabledAndRefusesOk) {
  nodes_test::TestCube cube("Measures only");
  ZVDS_CATEGORY record{};
  // The same record, flagged as a measure, serves the dimension and its one member, so the cube
  // has no other dimension to offer.
  record.flags = ZVDS_CAT_MEASURE;
  auto* measures = new ZVDSCategory("Measures", &cube, record, "MEAS", "MEAS");
  new ZVDSCategory("Amount", measures, record, "AMT", "MEAS");
  nodes_test::GridSheet sheet(&cube);
  TestSettings settings;
  CAdvSetDefinition definition(&sheet.GetSetDefinitions());
  // The second step is meant to fail: the dimension list is empty and disabled, and the exact
  // failure is checked below.
  ui::ScriptDriver driver(R"([Advanced Subset] expect Dimension: ""
select Dimension: "Measures"
)");
  ui::InputSourceScope scope(driver);
  // Sends an OK command without a click on the button. The dialog must refuse it, which is why
  // DoModal still returns IDCANCEL.
  win::QueueModalAnswer(win::IDOK);
  DAdvanced dialog(&settings, &sheet, &cube, &definition, nullptr);
  EXPECT_EQ(dialog.DoModal(), ui::IDCANCEL);
  EXPECT_THAT(
      driver.Failures(),
      ElementsAre("line 2: select Dimension: \"Measures\": control \"Dimension:\" is disabled"));
  EXPECT_TRUE(sheet.GetSetDefinitions().empty());
}

TEST(CustomList, ClearingTheSelectionMarksNoItem) {
  // Registers a small dialog template with a single list control, 1142; the id 9701 has to match
  // the one that ListDialog passes to its base class.
  ui::AddDialogTemplate({9701,
                         "DList",
                         "List",
                         ui::WS_CAPTION,
                         0,
                         {0, 0, 100, 80},
                         {{"SysListView32", 1142, "", ui::WS_VISIBLE | 0x000F, {0, 0, 100, 80}}}});
  // Does its work in OnInitDialog, when the list window exists, and keeps the results for the
  // checks after DoModal.
  struct ListDialog : ui::CDialog {
    ListDialog() : CDialog(9701) {}
    ui::BOOL OnInitDialog() override {
      // Ties the list object to the control from the template; the calls that follow need that
      // window.
      list.SubclassDlgItem(1142, this);
      list.InsertItem(0, "Camping");
      list.InsertItem(1, "Hiking");
      list.SetCurSel(1);
      selected_before = list.GetNextItem(-1, ui::LVNI_SELECTED);
      // Index -1 means no item: it has to clear the selected state of item 1 as well as the
      // current index, and both are read back.
      list.SetCurSel(-1);
      selected_after = list.GetNextItem(-1, ui::LVNI_SELECTED);
      current = list.GetCurSel();
      return ui::TRUE;
    }
    CCustomList list;
    // Each starting value differs from the one expected, so the checks would fail if OnInitDialog
    // had not run.
    int selected_before = -1, selected_after = 0, current = 0;
  } dialog;
  dialog.DoModal();
  EXPECT_EQ(dialog.selected_before, 1);
  EXPECT_EQ(dialog.selected_after, -1);
  EXPECT_EQ(dialog.current, -1);
}

}  // namespace
