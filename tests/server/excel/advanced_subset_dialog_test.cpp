// The advanced subset command of a worksheet writer on the sales cube, answered through the
// dialog as a person answers it, nested find, value and dimension-setting dialogs included.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "../../dialogs/person.h"
#include "nodes/sets/adv_set_definition.h"
#include "nodes/sets/find_set_definition.h"
#include "nodes/sets/value_set_definition.h"
#include "server/support/writer_fixture.h"
#include "ui/controls/list_view.h"

namespace {

using namespace server_test;
using dialogs_test::Enabled;
using dialogs_test::Person;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::vector<std::string> Restrictions(ui::HWND dialog) {
  auto* list = static_cast<ui::CListCtrl*>(
      ui::CWnd::FromHandle(ui::FindDriverControl(dialog, "Selected restrictions:")));
  std::vector<std::string> texts;
  for (int item = 0; item < list->GetItemCount(); ++item)
    texts.push_back(list->GetItemText(item, 0));
  return texts;
}

class AdvancedSubsetOnSheet : public WriterTest {};

TEST_F(AdvancedSubsetOnSheet, EveryKindOfRestrictionThenUndoBackToTheStart) {
  Start(excel::Version::kExcel97);
  auto sheet = MakeWriter();
  win::SetApplicationName("Zorvane for Excel");
  std::vector<Person::Action> actions = {
      "[Advanced Subset] expect Dimension: \"All products\"",
      "check 1137 \"Product\" on",
      "select 1165 \"All products/Camping\"",
      "click Include",
      "click Reset",
      "select 1165 \"All products/Winter\"",
      "click Exclude",
      "page Find",
      "click New...",
      "[Find in Cube] type \"Find what:\" \"Boot\"",
      "click 1231",
      "click Close",
      "[Advanced Subset] page Value",
      "click New...",
      "[Restrict By Value] select \"Based on the dimension setting:\" \"World\"",
      "click Edit...",
      "[Modify Dimension Setting] expand \"Select a category:\" \"World/Europe\"",
      "select \"Select a category:\" \"World/Europe/Norway\"",
      "ok",
      "[Restrict By Value] expect \"Based on the dimension setting:\" \"Norway\"",
      "type 1176 \"3\"",
      "ok",
      [](ui::HWND dialog) {
        EXPECT_THAT(Restrictions(dialog),
                    ElementsAre("Winter", "Contains \"Boot\" (Long name in All products)",
                                "3 Largest values of Revenue"));
      },
  };
  // Six changes: the level, the include, its reset, the exclude, the find and the value
  // restriction.
  for (int undo = 0; undo < 6; ++undo) actions.push_back("[Advanced Subset] click Undo");
  actions.push_back([](ui::HWND dialog) {
    EXPECT_THAT(Restrictions(dialog), IsEmpty());
    EXPECT_FALSE(Enabled(dialog, "Undo"));
    EXPECT_FALSE(Enabled(dialog, "Save Subset"));
    EXPECT_EQ(ui::GetWindowText(ui::FindDriverControl(dialog, "Name:")), "Subset 1");
  });
  actions.push_back("[Advanced Subset] click Close");
  Person person(actions);
  ui::InputSourceScope scope(person);

  ZVDSCategory* products = cube_->GetCategoryNodeFromCode("PROD", "PROD");
  EXPECT_EQ(sheet->CreateAdvanced(win::kNoWindow, cube_.get(), products), CSetDefinition::SET_OK);
  EXPECT_TRUE(person.Done());
  // The find subset the find dialog saved stays in the sheet's list, a subset of its own; the
  // value restriction left it with its Undo; no advanced subset was saved.
  std::vector<CSetDefinition::SUBSET_TYPE> kinds;
  for (const auto& subset : sheet->GetSetDefinitions()) kinds.push_back(subset->GetType());
  EXPECT_THAT(kinds, ElementsAre(CSetDefinition::FIND_SUBSET));
}

}  // namespace
