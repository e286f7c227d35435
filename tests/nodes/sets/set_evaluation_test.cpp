// Parentage subsets evaluated by the data server, checked against a walk of the cube's category
// tree, on the sales cube and on the ragged staff cube, and placed as label trees.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "nodes/cube/zvds_category.h"
#include "nodes/sets/adv_set_definition.h"
#include "nodes/sets/find_set_definition.h"
#include "nodes/sets/set_definition.h"
#include "nodes/sets/set_node.h"
#include "nodes/support/category_walk.h"
#include "nodes/support/label_tree.h"
#include "nodes/support/subsets.h"
#include "nodes/support/test_cube.h"

namespace {

using namespace nodes_test;

// The members a parentage subset should have: per level in order, the categories below the root
// on that level (level 0: those without children), each level in tree order.
std::vector<std::string> Expected(ZVDSCategory& root, const std::vector<std::uint32_t>& levels) {
  std::vector<ZVDSCategory*> order;
  Walk(root, order);
  std::vector<std::string> codes;
  for (std::uint32_t level : levels) {
    for (ZVDSCategory* category : order) {
      const bool leaf = category->CountChildren(BaseTypeNode::kCategory) == 0;
      const bool on_level = level == 0 ? leaf : category->GetLevelID() == level;
      if (on_level && std::ranges::find(codes, category->GetCatCode()) == codes.end()) {
        codes.push_back(category->GetCatCode());
      }
    }
  }
  return codes;
}

class SetEvaluation : public CubeTest {
protected:
  // A parentage subset of `root` over the levels of the given first categories (none: the
  // lowest level), evaluated.
  std::unique_ptr<CSetDefinition> Evaluate(ZVDSCube& cube, const char* dimension, const char* root,
                                           std::vector<const char*> levels) {
    auto subset = std::make_unique<CSetDefinition>(CSetDefinition::PARENTAGE_SUBSET);
    subset->SetTitle("Subset");
    subset->SetRootCat(cube.GetCategoryNodeFromCode(dimension, root));
    for (const char* level : levels) {
      subset->AddLevel(cube.GetCategoryNodeFromCode(dimension, level));
    }
    EXPECT_EQ(subset->EvaluateSet(&cube), CSetDefinition::SET_OK);
    EXPECT_FALSE(subset->IsDirty());
    return subset;
  }
};

TEST_F(SetEvaluation, ParentageSubsetsAnswerTheMembersOfTheirLevels) {
  auto sales = OpenSample("sales.mdc");
  auto staff = OpenSample("staff.mdc");
  const struct {
    TestCube* cube;
    const char* dimension;
    const char* root;
    std::vector<const char*> levels;
  } cases[] = {
      {sales.get(), "PROD", "PROD", {"CAMP"}}, {sales.get(), "PROD", "PROD", {"CAMP", "TENT"}},
      {sales.get(), "PROD", "HIKE", {}},       {sales.get(), "TIME", "2024", {"2024Q1", "2024-01"}},
      {staff.get(), "ORG", "FIRM", {}},        {staff.get(), "ORG", "FIRM", {"SALES", "NORTH"}},
      {staff.get(), "ORG", "RES", {"LAB"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.root) + " " + std::to_string(c.levels.size()));
    const auto subset = Evaluate(*c.cube, c.dimension, c.root, c.levels);
    std::vector<std::uint32_t> level_ids;
    for (const char* level : c.levels) {
      level_ids.push_back(c.cube->GetCategoryNodeFromCode(c.dimension, level)->GetLevelID());
    }
    if (level_ids.empty()) level_ids.push_back(0);
    EXPECT_EQ(Codes(*subset),
              Expected(*c.cube->GetCategoryNodeFromCode(c.dimension, c.root), level_ids));
  }
}

TEST_F(SetEvaluation, AMemberCarriesItsNamesCodesAndRecord) {
  auto sales = OpenSample("sales.mdc");
  const auto subset = Evaluate(*sales, "REG", "EU", {"NO"});
  ASSERT_EQ(subset->GetSet().size(), 2u);
  const CSetDefinition::CSetResult& austria = subset->GetSet()[1];
  const ZVDSCategory* category = sales->GetCategoryNodeFromCode("REG", "AT");
  EXPECT_EQ(austria.category_id, category->GetCategoryID());
  EXPECT_EQ(austria.index, -1);
  EXPECT_EQ(austria.title, "\xD6sterreich");
  EXPECT_EQ(austria.dimension_code, "REG");
  EXPECT_EQ(austria.category_code, "AT");
  EXPECT_EQ(austria.record.level_id, category->GetLevelID());
  EXPECT_EQ(austria.record.parent_id, 301u);
}

TEST_F(SetEvaluation, EvaluatedMembersBecomeNestedLabels) {
  auto sales = OpenSample("sales.mdc");
  const auto two_levels = Evaluate(*sales, "PROD", "PROD", {"CAMP", "TENT"});
  const std::unique_ptr<CSetNode> node(
      two_levels->GetSetNodePtr(sales.get(), nullptr, false, nullptr, false));
  EXPECT_EQ(PrintLabels(*node),
            "s CAMP\n  s TENT\n  s STOVE\ns HIKE\n  s BOOT\n  s PACK\ns WINT\n  s SNOW\n");
  EXPECT_EQ(node->GetChildLabels()[0]->GetTitle(), "Camping");

  // On the ragged cube the lowest level spans several levels: the first level met takes the
  // members of its level, and the others, with no parent among them, follow under the node.
  auto staff = OpenSample("staff.mdc");
  const auto lowest = Evaluate(*staff, "ORG", "FIRM", {});
  const std::unique_ptr<CSetNode> ragged(
      lowest->GetSetNodePtr(staff.get(), nullptr, false, nullptr, false));
  EXPECT_EQ(PrintLabels(*ragged),
            "s ASA\ns EMILE\ns OLA\ns ZOE\ns IAN\ns LUND\ns STAR\ns TEMPS\ns BOARD\n");
}

// Each kind of definition, let go of before the cube drops its tree and bound again once the cube
// has opened anew, points into the new tree and answers the members it answered before.
TEST_F(SetEvaluation, ADefinitionLetGoBeforeTheCubeOpensAgainIsBoundToTheNewTree) {
  auto sales = OpenSample("sales.mdc");
  const auto category = [&](const char* dimension, const char* code) {
    return sales->GetCategoryNodeFromCode(dimension, code);
  };
  std::vector<std::unique_ptr<CSetDefinition>> definitions;
  definitions.push_back(Evaluate(*sales, "PROD", "HIKE", {}));
  definitions.push_back(Evaluate(*sales, "TIME", "2024", {"2024Q1"}));
  ZVDSCategory* products = category("PROD", "PROD");
  definitions.push_back(std::make_unique<CFindSetDefinition>(
      find_flag::kContains, std::vector<ZVDSCategory*>{products}, "Tent", "Tent", nullptr));
  auto advanced = std::make_unique<CAdvSetDefinition>();
  advanced->SetRootCat(category("TIME", "TIME"));
  advanced->AddLevel(category("TIME", "2023-01"));
  advanced->Include(category("TIME", "2023Q1"));
  advanced->Exclude(category("TIME", "2023-02"));
  definitions.push_back(std::move(advanced));

  std::vector<std::vector<std::string>> before;
  for (const auto& definition : definitions) {
    ASSERT_EQ(definition->EvaluateSet(sales.get()), CSetDefinition::SET_OK);
    before.push_back(Codes(*definition));
    EXPECT_FALSE(before.back().empty());
    definition->ReleaseCategories();
    EXPECT_FALSE(definition->IsDefinitionComplete());
    EXPECT_TRUE(definition->IsDirty());
  }
  std::uint16_t connection = 0;
  ASSERT_EQ(sales->Open(session_.handle(), connection, "", ""), 0);
  for (std::size_t i = 0; i < definitions.size(); ++i) {
    SCOPED_TRACE(i);
    CSetDefinition& definition = *definitions[i];
    definition.UpdateDefinition(sales.get());
    EXPECT_TRUE(definition.IsDefinitionComplete());
    if (ZVDSCategory* root = definition.GetRootCatPtr())
      EXPECT_EQ(root, sales->GetCategoryNodeFromID(root->GetCategoryID()));
    ASSERT_EQ(definition.EvaluateSet(sales.get()), CSetDefinition::SET_OK);
    EXPECT_EQ(Codes(definition), before[i]);
  }
}

}  // namespace
