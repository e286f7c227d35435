// The parentage subset dialog on the sales cube: saving subsets of a category's children into a
// sheet, editing one, and categories with too few levels below them.
#include "dialogs/parentage.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "../server/support/test_settings.h"
#include "dialogs/person.h"
#include "nodes/sets/set_definition.h"
#include "nodes/support/grid_sheet.h"
#include "nodes/support/sheet_fixture.h"

namespace {

using dialogs_test::Enabled;
using dialogs_test::Person;
using dialogs_test::Visible;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class Parentage : public nodes_test::SalesCubeTest {
protected:
  ZVDSCategory* Category(std::uint32_t id) { return cube_->GetCategoryNodeFromID(id); }
  std::unique_ptr<CSetDefinition> NewDefinition(std::uint32_t root) {
    auto definition = std::make_unique<CSetDefinition>(CSetDefinition::PARENTAGE_SUBSET);
    definition->SetRootCat(Category(root));
    return definition;
  }
  int Run(CSetDefinition& definition, std::vector<Person::Action> actions) {
    Person person(std::move(actions));
    ui::InputSourceScope scope(person);
    DParentage dialog(&settings_, &sheet_, &definition, nullptr);
    const int answer = dialog.DoModal();
    EXPECT_TRUE(person.Done());
    return answer;
  }
  std::vector<std::string> Saved() {
    std::vector<std::string> titles;
    for (const auto& subset : sheet_.GetSetDefinitions())
      titles.push_back(subset->GetTitle() + " / " + std::to_string(subset->GetLevelCats().size()) +
                       " levels");
    return titles;
  }

  TestSettings settings_;
  nodes_test::GridSheet sheet_{cube_.get()};
};

// Each save stores the choice as a new subset under its own title and waits for the next choice.
TEST_F(Parentage, CreatingSavesEachChoiceAsANewSubset) {
  auto definition = NewDefinition(nodes_test::kCamping);
  const int answer =
      Run(*definition, {
                           "[Parentage Subset] expect Category: \"Camping\"",
                           "expect \"Next level children\" on",
                           [](ui::HWND window) { EXPECT_FALSE(Visible(window, "1")); },
                           "click \"Save Subset\"",
                           [](ui::HWND window) { EXPECT_FALSE(Enabled(window, "Save Subset")); },
                           "click \"Next level children\"",
                           "click \"Save Subset\"",
                           "click \"Next two levels' children\"",
                           "click \"Save Subset\"",
                           "click \"Lowest level children\"",
                           "click \"Save Subset\"",
                           "click Close",
                       });
  EXPECT_EQ(answer, ui::IDCANCEL);
  EXPECT_THAT(Saved(), ElementsAre("Next level children of (Camping) / 1 levels",
                                   "Next level children of (Camping) - 1 / 1 levels",
                                   "Next two levels' children of (Camping) / 2 levels",
                                   "Lowest level children of (Camping) / 0 levels"));
  EXPECT_TRUE(definition->GetLevelCats().empty());
}

// Editing opens on the subset's choice with OK waiting for a touch of the choice; OK rewrites the
// definition.
TEST_F(Parentage, EditingRewritesTheDefinitionOnceTheChoiceIsTouched) {
  auto definition = NewDefinition(nodes_test::kCamping);
  definition->AddLevel(Category(nodes_test::kTents));
  definition->AddLevel(Category(210));
  definition->SetTitle("Two levels");
  const int answer = Run(*definition, {
                                          "expect \"Next two levels' children\" on",
                                          [](ui::HWND window) {
                                            EXPECT_FALSE(Visible(window, "Save Subset"));
                                            EXPECT_TRUE(Visible(window, "1"));
                                            EXPECT_FALSE(Enabled(window, "1"));
                                          },
                                          "click \"Next level children\"",
                                          "click OK",
                                      });
  EXPECT_EQ(answer, ui::IDOK);
  EXPECT_THAT(definition->GetLevelCats(), ElementsAre(Category(nodes_test::kTents)));
  EXPECT_EQ(definition->GetUserAlias(), "Next level children of (Camping)");
  EXPECT_THAT(sheet_.GetSetDefinitions(), IsEmpty());

  // An existing subset of the lowest level opens on that choice.
  auto lowest = NewDefinition(nodes_test::kCamping);
  lowest->SetTitle("Lowest");
  EXPECT_EQ(Run(*lowest, {"expect \"Lowest level children\" on", "cancel"}), ui::IDCANCEL);
}

// Below a category whose children have none, two levels cannot be chosen; a category without
// children offers no choice and nothing to save.
TEST_F(Parentage, TooFewLevelsBelowTheCategoryDisableTheChoices) {
  auto tents = NewDefinition(nodes_test::kTents);
  Run(*tents, {[](ui::HWND window) {
                 EXPECT_TRUE(Enabled(window, "Next level children"));
                 EXPECT_FALSE(Enabled(window, "Next two levels' children"));
               },
               "cancel"});
  auto leaf = NewDefinition(210);
  Run(*leaf, {[](ui::HWND window) {
                for (const char* control : {"Next level children", "Next two levels' children",
                                            "Lowest level children", "Save Subset"})
                  EXPECT_FALSE(Enabled(window, control)) << control;
              },
              "cancel"});
  EXPECT_THAT(sheet_.GetSetDefinitions(), IsEmpty());
}

}  // namespace
