// The subset definition's data, copying, comparison, validation, evaluation states, binding to a
// cube and reading from report metadata.
#include "nodes/sets/set_definition.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "nodes/support/subsets.h"
#include "nodes/support/test_cube.h"
#include "win/modal_testing.h"
#include "xmltr/meta/meta_category_nodes.h"
#include "xmltr/meta/meta_set_nodes.h"
#include "zvds/zvds_testing.h"

namespace {

using namespace nodes_test;

// The lookups return the cube's own category objects, so the tests can compare roots and levels by
// pointer.
class SetDefinitionTest : public SalesCubeTest {
protected:
  ZVDSCategory* Category(const char* dimension, const char* code) {
    return cube_->GetCategoryNodeFromCode(dimension, code);
  }
  // A parentage subset of the products' next two levels, evaluated once (its members as an
  // evaluation keeps them).
  std::unique_ptr<CSetDefinition> TwoLevels() {
    auto subset = EvaluatedSubset(*cube_, "Lines", "PROD", {"CAMP", "HIKE"});
    // The alias is set after the evaluation and does not make the subset dirty; the test of a
    // clean definition relies on that.
    subset->SetUserAlias("Product lines");
    return subset;
  }
};

TEST_F(SetDefinitionTest, TitleIsWrittenOnceUntilResetAll) {
  CSetDefinition subset(CSetDefinition::PARENTAGE_SUBSET);
  subset.SetTitle("A");
  subset.SetTitle("B");
  EXPECT_EQ(subset.GetTitle(), "A");
  subset.SetUserAlias("alias");
  // The codes are written through the returned reference, which leaves the resolved root pointer
  // out of this test.
  subset.GetRootCatCode() = {"PROD", "CAMP"};
  // Resetting drops the type, marks the definition dirty and lets the title be written again, but
  // the alias and the root's codes survive.
  subset.ResetAll();
  EXPECT_EQ(subset.GetType(), CSetDefinition::NO_SUBSET_TYPE);
  EXPECT_EQ(subset.GetUserAlias(), "alias");
  EXPECT_EQ(subset.GetRootCatCode().category_code, "CAMP");
  EXPECT_TRUE(subset.IsDirty());
  subset.SetTitle("B");
  EXPECT_EQ(subset.GetTitle(), "B");
}

// The copy constructor keeps what it copied; assignment and copying leave the copy dirty and
// without results.
TEST_F(SetDefinitionTest, CopiesKeepTheDefinitionButNotTheResults) {
  const auto owned = TwoLevels();
  CSetDefinition& source = *owned;
  source.SetRootCat(Category("PROD", "PROD"));
  // Setting a root empties the level list, so the level has to be added after it and is then the
  // only one.
  source.AddLevel(Category("PROD", "CAMP"));
  // A member is put in by hand after the change of root, so the source surely has results for the
  // copies to leave behind.
  source.GetSet().push_back(ResultFor(*Category("PROD", "CAMP")));
  ASSERT_TRUE(source.ContainsResults());

  const std::unique_ptr<CSetDefinition> made = source.MakeCopy();
  CSetDefinition constructed(source);
  CSetDefinition assigned;
  assigned = source;
  for (CSetDefinition* copy : {made.get(), &constructed, &assigned}) {
    // The copies equal the source although they hold no results and it does, since equality does
    // not look at members.
    EXPECT_EQ(*copy, source);
    EXPECT_EQ(copy->GetTitle(), "Lines");
    EXPECT_EQ(copy->GetRootCatPtr(), Category("PROD", "PROD"));
    EXPECT_EQ(copy->GetLevelCats().size(), 1u);
    EXPECT_FALSE(copy->ContainsResults());
    EXPECT_TRUE(copy->IsDirty());
  }
}

TEST_F(SetDefinitionTest, EqualityComparesNamesTypeRootAndLevelsOnly) {
  const auto owned_a = TwoLevels();
  const auto owned_b = TwoLevels();
  CSetDefinition& a = *owned_a;
  CSetDefinition& b = *owned_b;
  b.GetSet().clear();  // results are not compared
  EXPECT_TRUE(a == b);
  b.SetUserAlias("other");
  EXPECT_TRUE(a != b);
  // The alias is put back first, so that the next inequality can come only from the added level.
  b.SetUserAlias(a.GetUserAlias());
  b.AddLevel(Category("PROD", "CAMP"));
  EXPECT_TRUE(a != b);
}

TEST_F(SetDefinitionTest, RestrictionsRootAndDiff) {
  CSetDefinition subset(CSetDefinition::PARENTAGE_SUBSET);
  ZVDSCategory* camp = Category("PROD", "CAMP");
  ZVDSCategory* tent = Category("PROD", "TENT");
  ZVDSCategory* t2 = Category("PROD", "T2");
  EXPECT_EQ(subset.AddLevel(camp), CSetDefinition::SET_OK);
  EXPECT_FALSE(subset.IsDirty());  // adding a level does not mark
  EXPECT_FALSE(subset.NoRestrictions());
  // A new root drops the levels chosen before and marks the definition dirty. Code that sets both
  // must therefore set the root first.
  subset.SetRootCat(Category("PROD", "PROD"));
  EXPECT_TRUE(subset.GetLevelCats().empty());
  EXPECT_TRUE(subset.IsDirty());
  EXPECT_TRUE(subset.IsEmpty());

  CSetDefinition a, b;
  for (ZVDSCategory* level : {camp, tent, camp}) a.AddLevel(level);
  for (ZVDSCategory* level : {camp, t2}) b.AddLevel(level);
  // Levels are cancelled one for one, not by value: the single CAMP of b removes only the first of
  // the two in a. What is left of a comes first, TENT and CAMP, then what is left of b, T2, each
  // in its own order.
  subset.diff(a, b);
  EXPECT_EQ(subset.GetLevelCats(), (std::vector<ZVDSCategory*>{tent, camp, t2}));
}

// A missing type is reported even when a root is set. A parentage subset needs a root, while a
// find subset is valid without one.
TEST_F(SetDefinitionTest, ValidateByTypeAndRoot) {
  const struct {
    CSetDefinition::SUBSET_TYPE type;
    bool root;
    CSetDefinition::SET_STATUS status;
  } cases[] = {
      {CSetDefinition::PARENTAGE_SUBSET, false, CSetDefinition::SET_NO_ROOT},
      {CSetDefinition::NO_SUBSET_TYPE, true, CSetDefinition::SET_NO_TYPE},
      {CSetDefinition::FIND_SUBSET, false, CSetDefinition::SET_OK},
      {CSetDefinition::PARENTAGE_SUBSET, true, CSetDefinition::SET_OK},
  };
  for (const auto& c : cases) {
    CSetDefinition subset(c.type);
    if (c.root) subset.SetRootCat(Category("PROD", "PROD"));
    EXPECT_EQ(subset.Validate(), c.status) << c.type;
  }
}

TEST_F(SetDefinitionTest, ACleanDefinitionIsNotQueriedAgainAndKeepsItsResults) {
  const auto owned = TwoLevels();
  CSetDefinition& subset = *owned;
  // The next engine call is set to fail, so a query would show up as status 3 and a message to the
  // user. SET_OK, the two kept members and the empty list of modals together show that none was
  // made.
  zvds::testing::FailNextCall(3, "must not be asked");
  EXPECT_EQ(subset.EvaluateSet(cube_.get()), CSetDefinition::SET_OK);
  EXPECT_EQ(subset.GetSet().size(), 2u);
  EXPECT_TRUE(win::AskedModals().empty());
}

// A definition that does not validate stays dirty, so that it is evaluated once it does.
TEST_F(SetDefinitionTest, AnInvalidDefinitionStaysDirty) {
  CSetDefinition subset(CSetDefinition::PARENTAGE_SUBSET);
  // A newly made subset is not dirty, and a clean definition is not queried, so the levels are
  // reset before it is evaluated.
  subset.ResetLevelRestrict();
  EXPECT_EQ(subset.EvaluateSet(cube_.get()), CSetDefinition::SET_NO_ROOT);
  EXPECT_TRUE(subset.IsDirty());
  EXPECT_FALSE(subset.ContainsResults());
}

// A failed evaluation is shown and answered, and the definition waits to be evaluated again.
TEST_F(SetDefinitionTest, AFailedEvaluationReachesTheUser) {
  CSetDefinition subset(CSetDefinition::PARENTAGE_SUBSET);
  subset.SetRootCat(Category("PROD", "PROD"));
  zvds::testing::FailNextCall(77, "The subset cannot be evaluated.");
  // The engine's own status comes back unchanged, so callers can receive numbers that SET_STATUS
  // does not name.
  EXPECT_EQ(subset.EvaluateSet(cube_.get()), 77);
  EXPECT_FALSE(subset.ContainsResults());
  EXPECT_TRUE(subset.IsDirty());
  // An assertion that stops the test, because the next line reads the first entry and must not run
  // on an empty list.
  ASSERT_EQ(win::AskedModals().size(), 1u);
  EXPECT_NE(win::AskedModals()[0].text.find("cannot be evaluated"), std::string::npos);
}

// A root without an ID builds no program: no members, and nothing is asked.
TEST_F(SetDefinitionTest, NoProgramMeansNoMembers) {
  CSetDefinition subset(CSetDefinition::PARENTAGE_SUBSET);
  // The zeroed ZVDS_CATEGORY is what leaves this root without an ID. The pointer itself is not
  // null, so validation passes and the evaluation gets as far as building the program.
  ZVDSCategory detached("Detached", nullptr, ZVDS_CATEGORY{}, "X", "PROD");
  subset.SetRootCat(&detached);
  EXPECT_EQ(subset.EvaluateSet(cube_.get()), CSetDefinition::SET_OK);
  EXPECT_FALSE(subset.ContainsResults());
  // Unlike an invalid definition, this one counts as evaluated: the status is SET_OK and the dirty
  // mark is gone.
  EXPECT_FALSE(subset.IsDirty());
}

// Builds the report node as a reader would leave it: names and query type on the set node, and the
// root as a category child holding codes only.
std::unique_ptr<CMetaParentageSetNode> ParentageNode(std::int32_t query_type,
                                                     const char* category_code) {
  auto node = std::make_unique<CMetaParentageSetNode>();
  node->m_strSetName = "Products";
  node->m_strAlias = "All products";
  node->m_nQueryType = query_type;
  // The cast is not checked at run time, so the kind passed to AddChild must be the one that makes
  // a CMetaCatNode.
  auto* root = static_cast<CMetaCatNode*>(node->AddChild(kMetaCategory));
  root->m_strDimCode = "PROD";
  root->m_strCatCode = category_code;
  return node;
}

TEST_F(SetDefinitionTest, ReadFromMetadataAndBoundToTheCube) {
  const struct {
    std::int32_t query_type;
    const char* category_code;
    std::vector<const char*> levels;
  } cases[] = {
      {0, "PROD", {"CAMP"}},
      {1, "PROD", {"CAMP", "TENT"}},
      {5, "PROD", {}},
      {0, "", {"CAMP"}},  // an empty category code names the dimension's root
  };
  for (const auto& c : cases) {
    CSetDefinition subset(CSetDefinition::PARENTAGE_SUBSET);
    auto node = ParentageNode(c.query_type, c.category_code);
    // Reading and binding are two steps. This one takes over names and codes and leaves the
    // definition incomplete with a null root, even though the cube is passed in.
    subset.ExtractMetadata(node.get(), cube_.get());
    EXPECT_EQ(subset.GetTitle(), "Products");
    EXPECT_EQ(subset.GetUserAlias(), "All products");
    EXPECT_FALSE(subset.IsDefinitionComplete());
    EXPECT_EQ(subset.GetRootCatPtr(), nullptr);

    // Binding looks the codes up in the cube, sets the root and derives the levels from the query
    // type: 0 gives the level below the root, 1 the next two, and 5 none. Each level is
    // represented by one category on it, CAMP for the first and TENT for the second.
    subset.UpdateDefinition(cube_.get());
    EXPECT_TRUE(subset.IsDefinitionComplete());
    EXPECT_EQ(subset.GetRootCatPtr(), Category("PROD", "PROD"));
    std::vector<ZVDSCategory*> levels;
    for (const char* level : c.levels) levels.push_back(Category("PROD", level));
    EXPECT_EQ(subset.GetLevelCats(), levels) << c.query_type;
  }
}

TEST_F(SetDefinitionTest, AnUnknownRootLeavesTheDefinitionIncomplete) {
  CSetDefinition subset(CSetDefinition::PARENTAGE_SUBSET);
  // The dimension exists but the category code does not. Binding then leaves the root null instead
  // of falling back to the dimension's root, as it does for an empty code.
  auto node = ParentageNode(0, "GONE");
  subset.ExtractMetadata(node.get(), cube_.get());
  subset.UpdateDefinition(cube_.get());
  EXPECT_FALSE(subset.IsDefinitionComplete());
  EXPECT_EQ(subset.GetRootCatPtr(), nullptr);

  // A node without a category child gives nothing to bind, so the definition stays complete as it
  // was made.
  CSetDefinition untouched(CSetDefinition::PARENTAGE_SUBSET);
  CMetaParentageSetNode without_category;
  untouched.ExtractMetadata(&without_category, cube_.get());
  EXPECT_TRUE(untouched.IsDefinitionComplete());
  EXPECT_EQ(untouched.GetTitle(), "");
}

}  // namespace
