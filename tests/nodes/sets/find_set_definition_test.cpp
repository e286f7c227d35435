// Find subsets on the sales cube: every combination of the search flags checked against a walk of
// the category tree with an independent name matcher; binding and reading from a report; the
// users that advanced subsets register.
#include "nodes/sets/find_set_definition.h"

#include <fnmatch.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "nodes/sets/adv_set_definition.h"
#include "nodes/sets/set_node.h"
#include "nodes/support/category_walk.h"
#include "nodes/support/sheet_fixture.h"
#include "nodes/support/subsets.h"
#include "nodes/support/test_cube.h"
#include "xmltr/meta/meta_set_nodes.h"

namespace {

using namespace nodes_test;

// Whether the label matches the search as a user reads the flags: begins, ends, both (the whole
// label) or contains; plain text or, with 0x20, a pattern of * and ?; case folded unless 8.
bool Matches(const std::string& label, const std::string& text, std::uint32_t flags) {
  std::string pattern;
  for (const char c : text) {
    if (!(flags & find_flag::kWildCards) && (c == '*' || c == '?' || c == '[' || c == '\\'))
      pattern += '\\';
    pattern += c;
  }
  if (!(flags & find_flag::kBeginsWith)) pattern.insert(0, "*");
  if (!(flags & find_flag::kEndsWith)) pattern += '*';
  const int case_rule = (flags & find_flag::kMatchCase) ? 0 : FNM_CASEFOLD;
  return fnmatch(pattern.c_str(), label.c_str(), case_rule) == 0;
}

class FindSubsets : public SalesCubeTest {
protected:
  // The codes of the categories the search finds in the dimensions, in tree order.
  static std::vector<std::string> Expected(const std::vector<ZVDSCategory*>& dimensions,
                                           const std::string& text, std::uint32_t flags) {
    std::vector<std::string> codes;
    for (ZVDSCategory* dimension : dimensions) {
      for (ZVDSCategory* category : AtOrBelow(*dimension)) {
        if (Matches(category->GetTitle(), text, flags)) codes.push_back(category->GetCatCode());
      }
    }
    return codes;
  }
  std::vector<ZVDSCategory*> Dimensions() {
    std::vector<ZVDSCategory*> roots;
    for (const std::uint32_t id : {kTime, kProducts, kWorld, kChannels, kMeasures}) {
      roots.push_back(cube_->GetCategoryNodeFromID(id));
    }
    return roots;
  }
};

TEST_F(FindSubsets, EveryFlagCombinationFindsTheMatchingNames) {
  const std::vector<ZVDSCategory*> dimensions = Dimensions();
  for (ZVDSCategory* dimension : dimensions) ASSERT_NE(dimension, nullptr);
  const char* texts[] = {"tr", "Tr", "ent", "T*t", "?a*", "2023", "a?e"};
  const std::uint32_t places[] = {0, 1, 2, 4, 6};
  std::size_t found = 0;
  for (const char* text : texts) {
    for (const std::uint32_t place : places) {
      for (std::uint32_t options = 0; options < 8; ++options) {
        const std::uint32_t flags = place | (options & 1 ? find_flag::kMatchCase : 0) |
                                    (options & 2 ? find_flag::kLongNames : 0) |
                                    (options & 4 ? find_flag::kWildCards : 0);
        CFindSetDefinition find(flags, dimensions, text, "Find", nullptr);
        ASSERT_EQ(find.EvaluateSet(cube_.get()), CSetDefinition::SET_OK);
        const std::vector<std::string> expected = Expected(dimensions, text, flags);
        EXPECT_EQ(Codes(find), expected) << text << " flags 0x" << std::hex << flags;
        found += expected.size();
      }
    }
  }
  EXPECT_GT(found, 100u);  // the table finds something, not only empty answers
}

TEST_F(FindSubsets, MembersStandFlatUnderTheSubset) {
  CFindSetDefinition find(
      find_flag::kBeginsWith,
      {cube_->GetCategoryNodeFromID(kProducts), cube_->GetCategoryNodeFromID(kWorld)}, "N",
      "Starts with N", nullptr);
  ASSERT_EQ(find.EvaluateSet(cube_.get()), CSetDefinition::SET_OK);
  EXPECT_EQ(Codes(find), (std::vector<std::string>{"NO", "NA"}));  // Norway is below Europe
  std::unique_ptr<CSetNode> node(find.GetSetNodePtr(cube_.get(), nullptr, true, nullptr, false));
  ASSERT_EQ(node->CountChildren(), 2);
  for (CLabelNode* member : node->GetChildLabels()) EXPECT_EQ(member->CountChildren(), 0);
}

TEST_F(FindSubsets, ReadFromAReportAndBound) {
  const struct {
    std::int32_t pattern;
    bool whole, match_case, long_names, wildcards;
    const char* dimension;
    std::uint32_t flags;
    std::size_t dimensions;  // searched after binding; 0 stays unbound
  } cases[] = {
      {0, false, false, false, false, "", 0x01, 5},
      {1, false, true, false, false, "PROD", 0x0A, 1},
      {2, false, false, true, true, "REG", 0x34, 1},
      {0, true, false, false, false, "", 0x06, 5},
      {7, false, false, false, false, "", 0x00, 5},  // an unknown pattern adds no place bit
      {0, false, false, false, false, "NOPE", 0x01, 0},
  };
  for (const auto& test : cases) {
    CMetaFindSetNode node;
    node.m_strSetName = "Found";
    node.m_strAlias = "Found alias";
    node.m_nPatternMatch = test.pattern;
    node.m_bMatchWhole = test.whole;
    node.m_bMatchCase = test.match_case;
    node.m_bLongNames = test.long_names;
    node.m_bWildCards = test.wildcards;
    node.m_strFindString = "e";
    node.m_strDimCode = test.dimension;
    CFindSetDefinition find;
    find.ExtractMetadata(&node, cube_.get());
    EXPECT_EQ(find.GetFlags(), test.flags) << test.pattern << test.dimension;
    EXPECT_EQ(find.GetTitle(), "Found");
    EXPECT_EQ(find.GetUserAlias(), "Found alias");
    EXPECT_FALSE(find.IsDefinitionComplete());
    find.UpdateDefinition(cube_.get());
    EXPECT_EQ(find.IsDefinitionComplete(), test.dimensions != 0) << test.dimension;
    EXPECT_EQ(find.GetSearchDimensions().size(), test.dimensions);
    if (test.dimensions == 1) {
      EXPECT_EQ(find.GetSearchDimensions()[0]->GetDimCode(), test.dimension);
    }
    // Bound, it searches at once.
    if (test.dimensions) {
      ASSERT_EQ(find.EvaluateSet(cube_.get()), CSetDefinition::SET_OK);
      EXPECT_EQ(Codes(find), Expected(find.GetSearchDimensions(), "e", test.flags));
    }
  }
}

TEST_F(FindSubsets, UsersAndComparison) {
  CSetArray list;
  CAdvSetDefinition first(&list), second(&list);
  CFindSetDefinition find(find_flag::kContains, {cube_->GetCategoryNodeFromID(kProducts)}, "t", "T",
                          &first);
  find.AddSet(&first);
  find.AddSet(&second);
  EXPECT_EQ(find.GetUsers(), (std::vector<std::int32_t>{first.GetID(), second.GetID()}));
  EXPECT_NE(first.GetID(), second.GetID());

  CAdvSetDefinition third(&list);
  find.Replace(&first, &third);
  EXPECT_FALSE(find.IsUsedBy(&first));
  EXPECT_TRUE(find.IsUsedBy(&third));
  find.RemoveSet(&second);
  find.RemoveSet(&second);
  EXPECT_EQ(find.GetUsers(), std::vector<std::int32_t>{third.GetID()});

  // Copies keep the users; equality leaves codes and users aside but not the search.
  CFindSetDefinition copy(find);
  EXPECT_TRUE(copy.IsUsedBy(&third));
  copy.GetSearchDimCodes().push_back({"PROD", ""});
  copy.ResetFindRestrict();
  copy.ApplyRestrictions(find.GetFlags(), find.GetSearchDimensions(), "t", "T");
  EXPECT_TRUE(copy == find);
  copy.ApplyRestrictions(find.GetFlags(), find.GetSearchDimensions(), "u", "T");
  EXPECT_TRUE(copy != find);

  // Restricting by another find subset takes its search and users, not its codes.
  CFindSetDefinition restricted;
  restricted.GetSearchDimCodes().push_back({"REG", ""});
  find.GetSearchDimCodes().push_back({"PROD", ""});
  ASSERT_EQ(restricted.RestrictByFind(&find, 0), CSetDefinition::SET_OK);
  EXPECT_EQ(restricted.GetFindString(), "t");
  EXPECT_EQ(restricted.GetSearchDimensions(), find.GetSearchDimensions());
  EXPECT_TRUE(restricted.IsUsedBy(&third));
  ASSERT_EQ(restricted.GetSearchDimCodes().size(), 1u);
  EXPECT_EQ(restricted.GetSearchDimCodes()[0].dimension_code, "REG");

  // An empty search restricts nothing.
  CFindSetDefinition empty(find_flag::kContains, {cube_->GetCategoryNodeFromID(kProducts)}, "",
                           "Empty", nullptr);
  EXPECT_TRUE(empty.NoRestrictions());
  EXPECT_FALSE(find.NoRestrictions());
}

}  // namespace
