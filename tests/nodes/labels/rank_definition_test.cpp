/*
 * Exercises a reference-counted rank definition on its own, without a rank node or sheet. The
 * first two tests separate the settings, which copying and equality follow, from the holder count
 * and XML label, which belong to one object. The third follows the count through handles and then
 * through direct calls, with a watched definition reporting its destruction. The last one needs
 * the sales cube, because it binds a stored query context to real categories.
 */
#include "nodes/labels/rank_definition.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "nodes/cube/zvds_category.h"
#include "nodes/support/test_cube.h"
#include "nodes/support/watched_definition.h"

namespace {

using namespace nodes_test;

// Equality changes one of these values at a time, so each must differ from its counterpart there,
// such as axis 1 against 0 or ordinals -5 against 5.
void SetEverySetting(CRankDefinition& definition) {
  definition.SetTitle("Top (Sales)");
  definition.SetAxis(1);
  definition.SetShowOrdinalsValue(-5);
  definition.SetOrdinalOneHighest(false);
  definition.SetSortOrder(2);
  definition.SetAutoReRank(false);
}

TEST(RankDefinition, CopiesTakeTheSettingsButNeitherCountNorXmlLabel) {
  const RankDefinitionRef source(new CRankDefinition);
  SetEverySetting(*source);
  source->SetXMLLabel("T1");
  TestCube closed("closed.mdc");
  source->SetQueryContext(CQueryContext("1!2", &closed));

  const RankDefinitionRef copy(new CRankDefinition(*source));
  EXPECT_TRUE(*copy == *source);
  EXPECT_EQ(copy->GetRefCount(), 1);
  EXPECT_EQ(copy->GetXMLLabel(), "");
  EXPECT_EQ(copy->GetQueryContext(), source->GetQueryContext());

  const RankDefinitionRef target(new CRankDefinition);
  target->SetXMLLabel("T7");
  // A second holder raises the target's count to 2 while the source has 1, so an assignment that
  // copied the count would show.
  const RankDefinitionRef other_holder = target;
  *target = *source;
  EXPECT_TRUE(*target == *source);
  EXPECT_EQ(target->GetXMLLabel(), "T7");
  EXPECT_EQ(target->GetRefCount(), 2);
  EXPECT_EQ(target->GetQueryContext().GetEncodedQueryContext(), "1!2");
}

TEST(RankDefinition, EqualityWeighsEverySettingAndNothingElse) {
  // Each entry alters a single setting. The title differs only in letter case and the ordinals
  // only in sign, so neither may be ignored when comparing.
  const std::pair<const char*, std::function<void(CRankDefinition&)>> changes[] = {
      {"title", [](CRankDefinition& d) { d.SetTitle("top (sales)"); }},
      {"axis", [](CRankDefinition& d) { d.SetAxis(0); }},
      {"show ordinals", [](CRankDefinition& d) { d.SetShowOrdinalsValue(5); }},
      {"highest is one", [](CRankDefinition& d) { d.SetOrdinalOneHighest(true); }},
      {"sort order", [](CRankDefinition& d) { d.SetSortOrder(1); }},
      {"auto re-rank", [](CRankDefinition& d) { d.SetAutoReRank(true); }},
  };
  const RankDefinitionRef base(new CRankDefinition);
  SetEverySetting(*base);
  for (const auto& [what, change] : changes) {
    const RankDefinitionRef other(new CRankDefinition(*base));
    change(*other);
    EXPECT_FALSE(*other == *base) << what;
  }
  // Differs from base in label, context and holder count, yet must still compare equal.
  const RankDefinitionRef same(new CRankDefinition(*base));
  same->SetXMLLabel("T2");
  TestCube closed("closed.mdc");
  same->SetQueryContext(CQueryContext("1!2", &closed));
  const RankDefinitionRef second_holder = same;
  EXPECT_TRUE(*same == *base);
}

TEST(RankDefinition, TheLastReleaseDestroysItOnce) {
  int destroyed = 0;
  auto* definition = new WatchedDefinition(destroyed);
  EXPECT_EQ(definition->GetRefCount(), 0);
  {
    const RankDefinitionRef maker(definition);
    RankDefinitionRef nodes[3] = {maker, maker, maker};
    EXPECT_EQ(definition->GetRefCount(), 4);
    // Emptying one handle takes the count from 4 to 3. The move then releases what nodes[1] held
    // and takes over the reference of nodes[2], leaving 2: maker and nodes[1].
    nodes[0] = RankDefinitionRef();
    nodes[1] = std::move(nodes[2]);
    EXPECT_EQ(definition->GetRefCount(), 2);
  }
  EXPECT_EQ(destroyed, 1);

  // By hand, as the count's own operations do it.
  auto* counted = new WatchedDefinition(destroyed);
  // The count runs 1, 2, 1, 0, and only the last step destroys the object, moving the shared tally
  // from 1 to 2.
  counted->AddRef();
  counted->AddRef();
  counted->Release();
  EXPECT_EQ(destroyed, 1);
  counted->Release();
  EXPECT_EQ(destroyed, 2);
}

class RankDefinitionOnCube : public CubeTest {};

TEST_F(RankDefinitionOnCube, UpdateFromCubeBindsTheContextToTheCube) {
  auto cube = OpenSample("sales.mdc");
  std::string norway;
  ASSERT_EQ(cube->EncodeQuery("REG", "NO", norway), 0);
  TestCube closed("closed.mdc");
  const RankDefinitionRef definition(new CRankDefinition);
  definition->SetQueryContext(CQueryContext(norway, &closed));
  // Against the closed cube the region slot has no category, so the non-null slot below must come
  // from the update.
  ASSERT_EQ(definition->GetQueryContext()[2], nullptr);

  EXPECT_EQ(definition->UpdateFromCube(cube.get()), 0);
  ASSERT_NE(definition->GetQueryContext()[2], nullptr);
  EXPECT_EQ(definition->GetQueryContext()[2]->GetTitle(), "Norway");
  EXPECT_EQ(definition->UpdateFromCube(nullptr), 3);
}

}  // namespace
