// Value restrictions: what their comparison looks at, how a report's node becomes one, and the
// context bound from its codes.
#include "nodes/sets/value_set_definition.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "nodes/support/sheet_fixture.h"
#include "xmltr/meta/meta_category_nodes.h"
#include "xmltr/meta/meta_set_nodes.h"

namespace {

using namespace nodes_test;

// Builds value restrictions, either directly from constants or from a report node filled by hand,
// and checks what they then hold. Reading a report takes two steps: ExtractMetadata takes the
// kind, name, bounds and category codes from the node, and UpdateDefinition afterwards turns the
// codes into categories of the cube. The context categories are therefore checked only after the
// second step. Constant wraps a plain number in the record type the bounds are passed as.
ZVDS_RESULT Constant(double value) {
  CZVDSResult result;
  result = value;
  return result.GetData();
}

class ValueRestrictions : public SalesCubeTest {
protected:
  ZVDSCategory* Category(std::uint32_t id) { return cube_->GetCategoryNodeFromID(id); }
  // A report's value-restriction node with categories (dimension code, category code, ID).
  struct MetaCategory {
    const char* dimension;
    const char* code;
    std::uint32_t id;
  };
  // The type must be one for which AddChild creates a CMetaCatNode, because the result is cast
  // without a check. Children are added in list order, which the order of the codes read later
  // depends on.
  void AddCategories(CMetaNode& parent, std::uint64_t type,
                     const std::vector<MetaCategory>& categories) {
    for (const MetaCategory& category : categories) {
      auto* node = static_cast<CMetaCatNode*>(parent.AddChild(type));
      node->m_strDimCode = category.dimension;
      node->m_strCatCode = category.code;
      node->m_nCatID = category.id;
    }
  }
};

TEST_F(ValueRestrictions, EqualityLooksAtTheConditionAndItsCategories) {
  const std::vector<ZVDSCategory*> context{Category(kRevenue), Category(kProducts)};
  const CValueSetDefinition between(CSetDefinition::BETWEEN, context, Constant(10), Constant(20),
                                    "Between");
  CValueSetDefinition same(between);
  same.SetUserAlias("another alias");  // the base part is not compared
  EXPECT_TRUE(same == between);
  // Only the upper bound differs, 30 against 20, which is enough to make the two unequal.
  const CValueSetDefinition wider(CSetDefinition::BETWEEN, context, Constant(10), Constant(30),
                                  "Between");
  EXPECT_TRUE(wider != between);
  const CValueSetDefinition other_measure(CSetDefinition::BETWEEN,
                                          {Category(kCost), Category(kProducts)}, Constant(10),
                                          Constant(20), "Between");
  EXPECT_TRUE(other_measure != between);
  // Not evaluated by itself: it has no root.
  EXPECT_EQ(same.EvaluateSet(cube_.get()), CSetDefinition::SET_NO_ROOT);
}

TEST_F(ValueRestrictions, ReadFromAReport) {
  const struct {
    std::int32_t filter_type;
    CSetDefinition::VALUE_RESTRICTION_TYPE kind;
  } cases[] = {
      {1, CSetDefinition::LARGEST},      {2, CSetDefinition::SMALLEST},
      {16, CSetDefinition::BETWEEN},     {128, CSetDefinition::EQUAL_TO},
      {3, CSetDefinition::GREATER_THAN},  // not one bit: the kind read before stays
  };
  for (const auto& test : cases) {
    CMetaValRestrictNode node;
    node.m_nFilterType = test.filter_type;
    node.m_strSetName = "Top";
    // Starts as GREATER_THAN with zero bounds and no name, so whatever differs afterwards came
    // from the node. For filter type 3, which is 1 and 2 together, the kind stays but the name and
    // the first bound are still read.
    CValueSetDefinition value(CSetDefinition::GREATER_THAN, {}, Constant(0), Constant(0), "");
    if (test.kind == CSetDefinition::LARGEST || test.kind == CSetDefinition::SMALLEST) {
      // The two ranking kinds take their first bound from the count, as an integer; the others
      // take it from the value, as a floating-point number.
      node.m_nCount = 7;
    } else {
      node.m_dValue = 2.5;
      node.m_dUpperValue = 9.5;
    }
    value.ExtractMetadata(&node, cube_.get());
    EXPECT_EQ(value.GetRestrictionType(), test.kind) << test.filter_type;
    EXPECT_EQ(value.GetName(), "Top");
    if (test.kind == CSetDefinition::LARGEST || test.kind == CSetDefinition::SMALLEST) {
      EXPECT_EQ(value.GetFirstBound().GetInt32(), 7);
    } else {
      EXPECT_EQ(value.GetFirstBound().GetFloat(), 2.5);
    }
    // The upper value 9.5 is also set for EQUAL_TO and GREATER_THAN, but only BETWEEN takes it
    // over; elsewhere the second bound is 0.
    EXPECT_EQ(value.GetSecondBound().GetFloat(), test.kind == CSetDefinition::BETWEEN ? 9.5 : 0);
  }
}

TEST_F(ValueRestrictions, TheContextIsBoundFromItsCodes) {
  // The context has one place per dimension, in this order, whatever order the codes come in.
  const std::vector<ZVDSCategory*> roots{Category(kTime), Category(kProducts), Category(kWorld),
                                         Category(kChannels), Category(kMeasures)};
  // One category: no codes, and the context is the dimension roots.
  CMetaValRestrictNode single;
  AddCategories(single, kMetaCategory, {{"MEAS", "REV", kRevenue}});
  CValueSetDefinition value;
  value.ExtractMetadata(&single, cube_.get());
  EXPECT_TRUE(value.GetContextCodes().empty());
  value.UpdateDefinition(cube_.get());
  EXPECT_EQ(value.GetContextCats(), roots);

  // The measure first (exchanged when the report wrote it second), the selected categories, the
  // other category last; a code outside the cube leaves its dimension's root.
  CMetaValRestrictNode node;
  node.m_nMeasureCatID = kRevenue;
  node.m_nDimCatID = kProducts;
  // CAMP is written with the ID of the products root, yet the context below ends up with Camping:
  // the code decides, not the ID.
  AddCategories(node, kMetaCategory, {{"MEAS", "REV", kRevenue}, {"PROD", "CAMP", kProducts}});
  AddCategories(*node.AddChild(kMetaSelectedCats), kMetaSelectedCat,
                {{"REG", "EU", kEurope}, {"GONE", "X", 0}});
  value.ExtractMetadata(&node, cube_.get());
  const std::vector<std::string> codes = [&] {
    std::vector<std::string> read;
    for (const auto& code : value.GetContextCodes()) read.push_back(code.category_code);
    return read;
  }();
  // REV was added to the node first but is read last, after the selected categories. X keeps its
  // place in the codes although the cube cannot resolve it.
  EXPECT_EQ(codes, (std::vector<std::string>{"CAMP", "EU", "X", "REV"}));
  value.UpdateDefinition(cube_.get());
  // PROD, REG and MEAS are narrowed to Camping, Europe and Revenue. Time and channels are named by
  // no code and keep their roots, and the unknown X adds no entry, so there are still five.
  EXPECT_EQ(value.GetContextCats(),
            (std::vector<ZVDSCategory*>{Category(kTime), Category(kCamping), Category(kEurope),
                                        Category(kChannels), Category(kRevenue)}));
}

}  // namespace
