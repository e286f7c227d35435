// Advanced subsets on the sales cube: value restrictions of every kind and a subset combining
// levels, included and excluded categories, two find subsets and a value restriction, each
// checked against SQL sums over the cube file; the order of restrictions, the find subsets and
// value restrictions of the subset list, copies and binding from a report.
#include "nodes/sets/adv_set_definition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "nodes/sets/find_set_definition.h"
#include "nodes/sets/value_set_definition.h"
#include "nodes/support/category_walk.h"
#include "nodes/support/fact_sums.h"
#include "nodes/support/sheet_fixture.h"
#include "nodes/support/subsets.h"
#include "xmltr/meta/meta_category_nodes.h"
#include "xmltr/meta/meta_set_nodes.h"

namespace {

using namespace nodes_test;

constexpr std::uint32_t kUnits = 503, kRidgeTent = 210, kProductLevel = 23;

using Kind = CSetDefinition::VALUE_RESTRICTION_TYPE;

ZVDS_RESULT Constant(double value) {
  CZVDSResult result;
  result = value;
  return result.GetData();
}

ZVDS_RESULT Count(std::int32_t value) {
  CZVDSResult result;
  result = value;
  return result.GetData();
}

// The name matches a program holds: 121 with its reserved word.
std::size_t NameMatches(const CQueryByteArray& expression) {
  const std::uint8_t opening[] = {set_op::kNameMatch, 0, 0, 0, 0};
  const std::vector<std::uint8_t>& bytes = expression.GetBytes();
  std::size_t count = 0;
  for (auto at = bytes.begin();
       (at = std::search(at, bytes.end(), std::begin(opening), std::end(opening))) != bytes.end();
       ++at) {
    ++count;
  }
  return count;
}

class AdvancedSubsets : public SalesCubeTest {
protected:
  // Each definition leaves the list before it goes, as the sheet's list is emptied.
  ~AdvancedSubsets() override {
    while (!list_.empty()) {
      std::unique_ptr<CSetDefinition> last = std::move(list_.back());
      list_.pop_back();
    }
  }

  ZVDSCategory* Category(std::uint32_t id) { return cube_->GetCategoryNodeFromID(id); }

  // An advanced subset of the products at the product level, working in `list_`.
  std::unique_ptr<CAdvSetDefinition> ProductSubset() {
    auto subset = std::make_unique<CAdvSetDefinition>(&list_);
    subset->SetRootCat(Category(kProducts));
    subset->AddLevel(Category(kRidgeTent));
    return subset;
  }
  // A value restriction of units sold over all time, regions and channels.
  CValueSetDefinition Units(Kind kind, const ZVDS_RESULT& first, const ZVDS_RESULT& second) {
    return CValueSetDefinition(kind,
                               {Category(kTime), Category(kProducts), Category(kWorld),
                                Category(kChannels), Category(kUnits)},
                               first, second, "Units");
  }
  CFindSetDefinition* AddFind(const std::string& text) {
    list_.push_back(std::make_unique<CFindSetDefinition>(
        find_flag::kContains, std::vector<ZVDSCategory*>{Category(kProducts)}, text, text,
        nullptr));
    return static_cast<CFindSetDefinition*>(list_.back().get());
  }
  // The products in tree order with the units SQL sums for each.
  std::vector<std::pair<ZVDSCategory*, double>> ProductUnits() {
    std::vector<std::pair<ZVDSCategory*, double>> units;
    for (ZVDSCategory* category : AtOrBelow(*Category(kProducts))) {
      if (category->GetLevelID() != kProductLevel) continue;
      units.emplace_back(category,
                         sums_.Sum("units", kTime, category->GetCategoryID(), kWorld, kChannels));
    }
    return units;
  }
  // The N-th largest (or smallest) of the values; ties at the edge are kept by comparing with it.
  static double Edge(std::vector<double> values, std::size_t n, bool largest) {
    std::ranges::sort(values);
    if (largest) std::ranges::reverse(values);
    return values[n - 1];
  }

  CSetArray list_;
  FactSums sums_;
};

TEST_F(AdvancedSubsets, EveryValueConditionKeepsTheProductsWhoseUnitsMeetIt) {
  const auto units = ProductUnits();
  std::vector<double> values;
  for (const auto& entry : units) values.push_back(entry.second);
  std::vector<double> sorted = values;
  std::ranges::sort(sorted);
  const double v1 = sorted[3], v2 = sorted[7];
  const struct {
    Kind kind;
    ZVDS_RESULT first;
    std::function<bool(double)> keeps;
  } cases[] = {
      {CSetDefinition::LARGEST, Count(3), [&](double v) { return v >= Edge(values, 3, true); }},
      {CSetDefinition::SMALLEST, Count(2), [&](double v) { return v <= Edge(values, 2, false); }},
      {CSetDefinition::GREATER_THAN, Constant(v1), [&](double v) { return v > v1; }},
      {CSetDefinition::LESS_THAN, Constant(v1), [&](double v) { return v < v1; }},
      {CSetDefinition::BETWEEN, Constant(v1), [&](double v) { return v >= v1 && v <= v2; }},
      {CSetDefinition::GREATER_OR_EQUAL, Constant(v1), [&](double v) { return v >= v1; }},
      {CSetDefinition::LESS_OR_EQUAL, Constant(v1), [&](double v) { return v <= v1; }},
      {CSetDefinition::EQUAL_TO, Constant(v1), [&](double v) { return v == v1; }},
  };
  for (const auto& test : cases) {
    auto subset = ProductSubset();
    ASSERT_EQ(subset->RestrictByValue(Units(test.kind, test.first, Constant(v2)), false), 0);
    ASSERT_EQ(subset->EvaluateSet(cube_.get()), CSetDefinition::SET_OK);
    std::vector<std::string> expected;
    for (const auto& [category, value] : units) {
      if (test.keeps(value)) expected.push_back(category->GetCatCode());
    }
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(Codes(*subset), expected) << "kind " << test.kind;
  }
}

TEST_F(AdvancedSubsets, EveryConditionCombined) {
  auto subset = ProductSubset();
  subset->GetLevelCats().insert(subset->GetLevelCats().begin(), Category(kCamping));
  subset->Include(Category(kCamping));
  subset->Include(Category(kHiking));
  subset->Exclude(Category(kStoves));
  AddFind("t");
  AddFind("e");
  subset->SetFindSelState(0, true);
  subset->SetFindSelState(1, true);
  const ZVDS_RESULT two = Count(2);
  ASSERT_EQ(subset->RestrictByValue(Units(CSetDefinition::LARGEST, two, two), false), 0);
  ASSERT_EQ(subset->EvaluateSet(cube_.get()), CSetDefinition::SET_OK);

  // Products of Camping and Hiking but not Stoves whose names hold a t and an e: both tents,
  // Alpine Boot, Trail Runner and Trek Pack; then the two that sold most.
  std::vector<std::pair<ZVDSCategory*, double>> candidates;
  for (const auto& entry : ProductUnits()) {
    const std::string& code = entry.first->GetCatCode();
    if (code == "T2" || code == "T4" || code == "B1" || code == "B2" || code == "P60")
      candidates.push_back(entry);
  }
  std::vector<double> values;
  for (const auto& entry : candidates) values.push_back(entry.second);
  const double edge = Edge(values, 2, true);
  std::vector<std::string> lines, products;
  for (const auto& [category, value] : candidates) {
    if (value < edge) continue;
    products.push_back(category->GetCatCode());
    const std::string line =
        static_cast<ZVDSCategory*>(category->GetParent()->GetParent())->GetCatCode();
    if (std::ranges::find(lines, line) == lines.end()) lines.push_back(line);
  }
  std::vector<std::string> expected = lines;
  expected.insert(expected.end(), products.begin(), products.end());
  EXPECT_EQ(Codes(*subset), expected);
  EXPECT_FALSE(subset->NoRestrictions());
}

TEST_F(AdvancedSubsets, TheOrderOfRestrictions) {
  auto subset = ProductSubset();
  subset->Include(Category(kCamping));
  subset->Include(Category(kHiking));
  subset->Exclude(Category(kStoves));
  using Order = CAdvSetDefinition::CSubsetOrder;
  EXPECT_EQ(subset->GetRestrictOrder(),
            (std::vector<Order>{{CSetDefinition::INCLUDE_RESTRICTION, 0},
                                {CSetDefinition::INCLUDE_RESTRICTION, 1},
                                {CSetDefinition::EXCLUDE_RESTRICTION, 0}}));
  EXPECT_EQ(subset->GetRestrictionTitle(1), "Hiking");
  subset->RemoveParentageCondition(Category(kCamping));
  EXPECT_EQ(subset->GetRestrictOrder(),
            (std::vector<Order>{{CSetDefinition::INCLUDE_RESTRICTION, 0},
                                {CSetDefinition::EXCLUDE_RESTRICTION, 0}}));
  EXPECT_EQ(subset->GetIncludeCats(), std::vector<ZVDSCategory*>{Category(kHiking)});
  EXPECT_EQ(subset->GetPosition(CSetDefinition::EXCLUDE_RESTRICTION, 0), 1);
  subset->RemoveRestriction(1);
  EXPECT_TRUE(subset->GetExcludeCats().empty());

  // Selecting value restriction 0 twice keeps one entry; -1 removes it.
  subset->RestrictByValue(Units(CSetDefinition::LARGEST, Count(1), Count(0)), false);
  subset->RestrictByValue(Units(CSetDefinition::SMALLEST, Count(1), Count(0)), false);
  subset->SetSelectedValueRestriction(0);
  subset->SetSelectedValueRestriction(0);
  EXPECT_EQ(
      std::ranges::count(subset->GetRestrictOrder(), Order{CSetDefinition::VALUE_RESTRICTION, 0}),
      1);
  EXPECT_EQ(subset->GetSelectedValueRestriction().GetRestrictionType(), CSetDefinition::LARGEST);
  subset->SetSelectedValueRestriction(-1);
  EXPECT_EQ(subset->GetPosition(CSetDefinition::VALUE_RESTRICTION, 0), -1);
  EXPECT_EQ(subset->GetSelectedValueRestriction().GetRestrictionType(),
            CSetDefinition::NO_VALUE_RESTRICTION);
}

TEST_F(AdvancedSubsets, AnIndexThatNamesNothingIsRefused) {
  auto subset = ProductSubset();
  AddFind("t");
  subset->SetFindSelState(-1, true);
  subset->SetFindSelState(5, true);
  subset->RemoveFindRestriction(-1);
  EXPECT_TRUE(subset->GetUsedFindRestrictions().empty());
  EXPECT_EQ(subset->RestrictByFind(static_cast<CFindSetDefinition*>(list_[0].get()), -2),
            CSetDefinition::SET_NOTHING_FOUND);
  subset->SetSelectedValueRestriction(-5);
  subset->RemoveValueRestriction(-1);
  EXPECT_EQ(subset->GetCurValRestrict(), -1);
  subset->RemoveRestriction(-1);
  subset->RemoveRestriction(0);
  EXPECT_EQ(subset->GetRestrictionTitle(0), "");
  // An order entry whose find has left the dimension names nothing either.
  subset->SetFindSelState(0, true);
  static_cast<CFindSetDefinition*>(list_[0].get())->GetSearchDimensions().clear();
  EXPECT_EQ(subset->GetRestrictionTitle(0), "");
  subset->RemoveRestriction(0);
  EXPECT_EQ(subset->GetRestrictOrder().size(), 1u);
}

TEST_F(AdvancedSubsets, FindSubsetsOfTheList) {
  auto subset = ProductSubset();
  CFindSetDefinition* tents = AddFind("tent");
  // A find over every dimension, and one over another dimension, never apply.
  list_.push_back(std::make_unique<CFindSetDefinition>(
      find_flag::kContains, std::vector<ZVDSCategory*>{Category(kProducts), Category(kWorld)}, "e",
      "all", nullptr));
  list_.push_back(std::make_unique<CFindSetDefinition>(
      find_flag::kContains, std::vector<ZVDSCategory*>{Category(kWorld)}, "e", "regions", nullptr));
  EXPECT_EQ(subset->GetAllFindRestrictions(), CAdvSetDefinition::CFindArray{tents});
  EXPECT_EQ(subset->RestrictByFind(tents, 1), CSetDefinition::SET_NOTHING_FOUND);

  // Position -1: a copy joins the list; the given find gains no user.
  CFindSetDefinition boots(find_flag::kEndsWith, {Category(kProducts)}, "boot", "Boots", nullptr);
  ASSERT_EQ(subset->RestrictByFind(&boots, -1), CSetDefinition::SET_OK);
  EXPECT_EQ(list_.size(), 4u);
  EXPECT_FALSE(boots.IsUsedBy(subset.get()));
  EXPECT_EQ(subset->GetUsedFindRestrictions().size(), 1u);
  EXPECT_EQ(subset->GetRestrictionTitle(0), "Boots");

  // A position: that find takes the search given and is used.
  ASSERT_EQ(subset->RestrictByFind(&boots, 0), CSetDefinition::SET_OK);
  EXPECT_EQ(tents->GetFindString(), "boot");
  EXPECT_EQ(tents->GetUserAlias(), "Boots");
  EXPECT_TRUE(tents->IsUsedBy(subset.get()));

  // A copy uses the same finds; a safe copy none, and its program holds no name match.
  auto copy = subset->MakeCopy();
  EXPECT_TRUE(tents->IsUsedBy(static_cast<CAdvSetDefinition*>(copy.get())));
  auto safe = subset->MakeSafeCopy();
  EXPECT_TRUE(static_cast<CAdvSetDefinition*>(safe.get())->GetUsedFindRestrictions().empty());
  safe->GetSetExprPtr();
  subset->GetSetExprPtr();
  EXPECT_EQ(NameMatches(safe->GetExpression()), 0);
  EXPECT_EQ(NameMatches(subset->GetExpression()), 2);  // the copy of Boots and the one it changed

  // Gone, a subset leaves no user behind.
  const std::int32_t id = static_cast<CAdvSetDefinition*>(copy.get())->GetID();
  copy.reset();
  EXPECT_EQ(std::ranges::count(tents->GetUsers(), id), 0);
  subset->ResetFindRestrict();
  EXPECT_FALSE(tents->IsUsedByAny());
}

TEST_F(AdvancedSubsets, ValueRestrictionsOfTheList) {
  auto first = ProductSubset();
  auto second = ProductSubset();
  first->RestrictByValue(Units(CSetDefinition::LARGEST, Count(1), Count(0)), false);
  second->RestrictByValue(Units(CSetDefinition::SMALLEST, Count(1), Count(0)), false);
  first->RestrictByValue(Units(CSetDefinition::EQUAL_TO, Constant(3), Count(0)), false);
  list_.push_back(std::move(first));
  list_.push_back(std::move(second));
  auto* a = static_cast<CAdvSetDefinition*>(list_[3].get());
  auto* b = static_cast<CAdvSetDefinition*>(list_[4].get());
  EXPECT_EQ(a->GetCurValRestrict(), 2);
  EXPECT_EQ(b->GetCurValRestrict(), 1);
  EXPECT_FALSE(a->CanRemoveValue(1));
  EXPECT_TRUE(a->CanRemoveValue(2));
  EXPECT_TRUE(b->CanRemoveValue(1));
  // Replacing changes the selected one in place.
  b->RestrictByValue(Units(CSetDefinition::SMALLEST, Count(4), Count(0)), true);
  EXPECT_EQ(a->GetValueRestrictions().size(), 3u);
  EXPECT_EQ(b->GetSelectedValueRestriction().GetFirstBound().GetInt32(), 4);
  // Removing the first keeps both choices.
  a->SetSelectedValueRestriction(0);
  CAdvSetDefinition::CRemovedValue removed = a->RemoveValueRestriction(0);
  EXPECT_EQ(a->GetCurValRestrict(), -1);
  EXPECT_EQ(b->GetCurValRestrict(), 0);
  EXPECT_EQ(b->GetSelectedValueRestriction().GetRestrictionType(), CSetDefinition::SMALLEST);
  EXPECT_EQ(b->GetPosition(CSetDefinition::VALUE_RESTRICTION, 0), 0);
  // Put back, it stands where it stood and both subsets choose as before.
  a->RestoreValueRestriction(std::move(removed));
  ASSERT_EQ(a->GetValueRestrictions().size(), 3u);
  EXPECT_EQ(a->GetValueRestrictions()[0]->GetRestrictionType(), CSetDefinition::LARGEST);
  EXPECT_EQ(a->GetCurValRestrict(), 0);
  EXPECT_EQ(a->GetPosition(CSetDefinition::VALUE_RESTRICTION, 0), 0);
  EXPECT_EQ(b->GetCurValRestrict(), 1);
  EXPECT_EQ(b->GetPosition(CSetDefinition::VALUE_RESTRICTION, 1), 0);
  // Nothing is taken for a restriction that is not there.
  EXPECT_EQ(a->RemoveValueRestriction(3).value, nullptr);
  EXPECT_EQ(a->GetValueRestrictions().size(), 3u);
  // Without a list nothing is added.
  CAdvSetDefinition detached;
  EXPECT_EQ(detached.RestrictByValue(Units(CSetDefinition::LARGEST, Count(1), Count(0)), false),
            CSetDefinition::SET_NOTHING_FOUND);
  EXPECT_TRUE(detached.NoRestrictions());
}

TEST_F(AdvancedSubsets, ReadFromAReportAndBound) {
  CMetaAdvancedSetNode node;
  node.m_strSetName = "Advanced";
  node.m_strAlias = "My products";
  node.m_strDimCode = "PROD";
  const auto add_codes = [&](std::uint64_t list_type, std::vector<const char*> codes) {
    CMetaNode* list = node.AddChild(list_type);
    for (const char* code : codes) {
      auto* category = static_cast<CMetaCatNode*>(list->AddChild(kMetaCategory));
      category->m_strDimCode = "PROD";
      category->m_strCatCode = code;
    }
  };
  auto* level = static_cast<CMetaLevelNode*>(node.AddChild(kMetaLevels)->AddChild(kMetaLevel));
  level->m_strLevelCode = "ITEM";
  add_codes(kMetaSetIncludeDrillPaths, {"PROD"});
  add_codes(kMetaSetIncludeCats, {"TENT", "BOOT"});  // two codes, one drill path
  add_codes(kMetaSetExcludeDrillPaths, {"PROD"});
  add_codes(kMetaSetExcludeCats, {"T4"});
  CAdvSetDefinition subset(&list_);
  subset.ExtractMetadata(&node, cube_.get());
  EXPECT_EQ(subset.GetTitle(), "Advanced");
  EXPECT_FALSE(subset.IsDefinitionComplete());
  CValueSetDefinition* value = nullptr;
  list_.push_back(std::make_unique<CValueSetDefinition>());
  value = static_cast<CValueSetDefinition*>(list_.back().get());
  subset.UpdateDefinition(cube_.get());
  EXPECT_EQ(subset.GetRootCatPtr(), Category(kProducts));
  EXPECT_EQ(subset.GetLevelCats().size(), 1u);
  EXPECT_TRUE(subset.GetIncludeCats().empty());
  EXPECT_TRUE(subset.GetExcludeCats().empty());
  EXPECT_TRUE(value->GetContextCats().empty());  // not bound by a subset that failed

  subset.GetIncludeCodes().pop_back();
  subset.UpdateDefinition(cube_.get());
  EXPECT_EQ(subset.GetLevelCats().size(), 1u);
  EXPECT_EQ(subset.GetIncludeCats(), std::vector<ZVDSCategory*>{Category(kTents)});
  EXPECT_EQ(subset.GetExcludeCats(), std::vector<ZVDSCategory*>{Category(211)});
  EXPECT_EQ(value->GetContextCats().size(), 5u);
  ASSERT_EQ(subset.EvaluateSet(cube_.get()), CSetDefinition::SET_OK);
  EXPECT_TRUE(subset.IsDefinitionComplete());
  EXPECT_EQ(Codes(subset), std::vector<std::string>{"T2"});
}

}  // namespace
