#include "nodes/cube/query_context.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nodes/support/test_cube.h"

namespace {

using namespace nodes_test;

constexpr std::uint32_t kTime = 100, k2024 = 102, kProducts = 200, kWorld = 300, kEurope = 301,
                        kNorway = 303, kCanada = 305, kChannels = 400, kRevenue = 501,
                        kMarginPercent = 505;

std::vector<std::uint32_t> Ids(const CQueryContext& context) {
  std::vector<std::uint32_t> ids;
  for (const std::uint32_t* id = context.GetQueryContext(); id && *id; ++id) ids.push_back(*id);
  return ids;
}

using XCodes = SalesCubeTest;

TEST(XCodeNumbers, CodesCountInBase206) {
  TestCube cube("closed.mdc");
  const std::pair<std::int32_t, std::string> cases[] = {
      {0, "0"}, {9, "9"}, {10, ":"}, {11, ";"}, {205, "\xFD"}, {206, "10"}, {42436, "100"},
      {206 * 206 * 206 - 1, "\xFD\xFD\xFD"}};
  for (const auto& [number, expected] : cases) {
    cube.SetXCodeCount(number);
    std::string code;
    ASSERT_EQ(cube.GetXCode("key" + std::to_string(number), code), 0);
    EXPECT_EQ(code, expected) << number;
    EXPECT_EQ(cube.GetXCodeCount(), number + 1);
  }
  // The last code is given; after it the cube refuses instead of handing out a code again.
  std::string code = "kept";
  EXPECT_EQ(cube.GetXCode("one more", code), kStatusNoXCodeLeft);
  EXPECT_EQ(code, "kept");
  EXPECT_EQ(cube.GetXCode("", code), 3);
}

TEST(XCodeNumbers, AKeyKeepsItsCode) {
  TestCube cube("closed.mdc");
  std::string first, second;
  cube.GetXCode("REG", first);
  cube.GetXCode("REG", second);
  EXPECT_EQ(first, second);
  EXPECT_EQ(cube.GetXCodeCount(), 1);

  // A restored map answers its codes back to keys.
  cube.AddXMapEntry("NO", CXCode("Q"));
  std::string xcode = "  Q ", key;
  EXPECT_EQ(cube.GetCategoryCodeFromXCode(xcode, key), 0);
  EXPECT_EQ(key, "NO");
  xcode = "R";
  EXPECT_EQ(cube.GetCategoryCodeFromXCode(xcode, key), 3);
  EXPECT_EQ(xcode, "");
}

// Codes of one, two and three characters each answer their own key; text that is no code answers
// none, also where part of it is one.
TEST(XCodeNumbers, EveryCodeAnswersItsKeyAndNoOther) {
  TestCube cube("closed.mdc");
  constexpr int kKeys = 300;  // past the one-character codes
  cube.ReserveXCodes(kKeys);
  std::vector<std::string> codes(kKeys);
  for (int i = 0; i < kKeys; ++i) cube.GetXCode("key " + std::to_string(i), codes[i]);
  for (int i = 0; i < kKeys; ++i) {
    std::string xcode = codes[i], key;
    ASSERT_EQ(cube.GetCategoryCodeFromXCode(xcode, key), 0) << i;
    EXPECT_EQ(key, "key " + std::to_string(i));
  }
  cube.SetXCodeCount(206 * 206);  // the next code has three characters
  std::string third;
  cube.GetXCode("third", third);
  ASSERT_EQ(third.size(), 3u);
  // Text no code has: too long for a code, or holding a zero byte.
  for (const std::string& text : {third + "0", std::string("0\0", 2), std::string("\0", 1)}) {
    std::string xcode = text, key;
    EXPECT_EQ(cube.GetCategoryCodeFromXCode(xcode, key), 3);
  }
  std::string xcode = third, key;
  EXPECT_EQ(cube.GetCategoryCodeFromXCode(xcode, key), 0);
  EXPECT_EQ(key, "third");
}

// A restored code answers the first key that received it; a key given another code leaves its
// old one answering nothing.
TEST(XCodeNumbers, ARestoredCodeAnswersTheFirstKeyGivenIt) {
  TestCube cube("closed.mdc");
  cube.AddXMapEntry("A", CXCode("x"));
  cube.AddXMapEntry("B", CXCode("x"));
  std::string xcode = "x", key;
  EXPECT_EQ(cube.GetCategoryCodeFromXCode(xcode, key), 0);
  EXPECT_EQ(key, "A");
  cube.AddXMapEntry("A", CXCode("y"));
  xcode = "x";
  EXPECT_EQ(cube.GetCategoryCodeFromXCode(xcode, key), 3);
  xcode = "y";
  EXPECT_EQ(cube.GetCategoryCodeFromXCode(xcode, key), 0);
  EXPECT_EQ(key, "A");
}

// A count lowered below the codes a workbook lists (edited by hand) hands out none of them again:
// new keys get the codes no key holds, and every listed code still answers its own key.
TEST(XCodeNumbers, ACountBelowTheListedCodesPassesThemOver) {
  TestCube cube("closed.mdc");
  cube.SetXCodeCount(1);
  cube.AddXMapEntry("Regions", CXCode("0"));
  cube.AddXMapEntry("Norway", CXCode("1"));
  cube.AddXMapEntry("Austria", CXCode("2"));
  cube.AddXMapEntry("Sweden", CXCode("4"));
  const std::pair<std::string, std::string> given[] = {
      {"Denmark", "3"}, {"Finland", "5"}, {"Norway", "1"}};
  for (const auto& [key, expected] : given) {
    std::string code;
    ASSERT_EQ(cube.GetXCode(key, code), 0);
    EXPECT_EQ(code, expected) << key;
  }
  for (const char* key : {"Regions", "Norway", "Austria", "Sweden", "Denmark", "Finland"}) {
    std::string code, back;
    ASSERT_EQ(cube.GetXCode(key, code), 0);
    EXPECT_EQ(cube.GetCategoryCodeFromXCode(code, back), 0);
    EXPECT_EQ(back, key);
  }
}

TEST_F(XCodes, ContextsEncodeAndDecode) {
  const std::vector<std::uint32_t> ids = {kCanada, kRevenue, 0};
  std::string context;
  ASSERT_EQ(cube_->EncodeQuery(ids.data(), context), 0);
  EXPECT_EQ(context, Item("REG", "CA") + " " + Item("MEAS", "REV"));
  std::vector<std::uint32_t> decoded;
  EXPECT_EQ(cube_->DecodeQuery(context, decoded), 0);
  EXPECT_EQ(decoded, ids);
  std::string display;
  EXPECT_EQ(cube_->DecodeQuery(context, display), 0);
  EXPECT_EQ(display, "Canada . Revenue");

  // An ID the data server refuses is left out.
  const std::vector<std::uint32_t> with_unknown = {kCanada, 999999, kRevenue, 0};
  EXPECT_NE(cube_->EncodeQuery(with_unknown.data(), context), 0);
  EXPECT_EQ(context, Item("REG", "CA") + " " + Item("MEAS", "REV"));
}

TEST_F(XCodes, ItemsOutsideTheFormAreNotLookedUp) {
  const std::string canada = Item("REG", "CA");
  const std::pair<std::string, std::pair<std::uint16_t, std::uint32_t>> cases[] = {
      {canada, {0, kCanada}},
      {canada + " tail", {0, kCanada}},
      {"ABCD!1", {0, 0}},      // four characters before the mark
      {"1!ABCD", {0, 0}},      // four after it
      {"nomark", {0, 0}},
      {"~!~", {3, 0}},         // codes the cube never made
  };
  for (const auto& [item, expected] : cases) {
    std::uint32_t id = 77;
    EXPECT_EQ(cube_->GetCatID(item, id), expected.first) << item;
    EXPECT_EQ(id, expected.second) << item;
  }
}

TEST_F(XCodes, AbbreviationsAreMadeOnce) {
  const std::string context = Item("REG", "CA") + " " + Item("TIME", "2024");
  std::string first, second;
  ASSERT_EQ(cube_->AbreviateCIQ(context, first), 0);
  ASSERT_EQ(cube_->AbreviateCIQ(context, second), 0);
  EXPECT_EQ(first, second);
  EXPECT_EQ(first[0], '&');
  std::string code = first.substr(1), abbreviated;
  ASSERT_EQ(cube_->GetCategoryCodeFromXCode(code, abbreviated), 0);
  EXPECT_EQ(abbreviated, context);
  EXPECT_EQ(cube_->AbreviateCIQ("", first), 3);
}

TEST_F(XCodes, ContextIdsOfTwoContexts) {
  const std::string a = Item("REG", "CA") + " " + Item("TIME", "2024") + " " + Item("MEAS", "REV");
  const std::string b = Item("REG", "NO") + " " + Item("MEAS", "MPCT");
  std::vector<std::uint32_t> ids;
  std::uint32_t measure = 0;
  std::string title;
  EXPECT_EQ(cube_->GetContextIDs(a, b, ids, measure, title), 0);
  EXPECT_EQ(ids, (std::vector<std::uint32_t>{kNorway, k2024, 0}));
  EXPECT_EQ(measure, kMarginPercent);
  EXPECT_EQ(title, "Margin %");
}

TEST_F(XCodes, QueryContextDefaultsAndNormalises) {
  CQueryContext defaults(cube_.get());
  EXPECT_EQ(Ids(defaults),
            (std::vector<std::uint32_t>{kTime, kProducts, kWorld, kChannels, kRevenue}));
  EXPECT_EQ(defaults.GetFormat(), "#,##0~2");
  EXPECT_EQ(defaults.GetMeasureID(), kRevenue);

  // Items in another order, and dimensions left out, give one item per dimension in order.
  CQueryContext context(Item("MEAS", "MPCT") + " " + Item("REG", "NO"), cube_.get());
  EXPECT_EQ(Ids(context),
            (std::vector<std::uint32_t>{kTime, kProducts, kNorway, kChannels, kMarginPercent}));
  std::string expected;
  const std::vector<std::uint32_t> list = {kTime, kProducts, kNorway, kChannels, kMarginPercent, 0};
  cube_->EncodeQuery(list.data(), expected);
  EXPECT_EQ(context.GetEncodedQueryContext(), expected);
  EXPECT_EQ(context[2]->GetTitle(), "Norway");
  EXPECT_EQ(context[5], nullptr);

  // A copy keeps every member, the format included.
  ASSERT_EQ(context.SetInQueryContext(cube_->GetCategoryNodeFromID(kEurope), cube_.get()), 0);
  context.SetFormat("0.0%");
  const CQueryContext copy(context);
  EXPECT_EQ(copy.GetFormat(), "0.0%");
  EXPECT_EQ(Ids(copy), Ids(context));
  EXPECT_TRUE(copy == context);
  EXPECT_EQ(copy[2]->GetTitle(), "Europe");
}

// An item naming a category the cube lacks leaves its dimension at the default and that place
// missing, whatever the text's shape: one item per dimension with the measure last, or a saved
// report's filter naming only some dimensions. The text is kept, and read again alike; the place
// keeps the codes that name the lost category, which a report written then needs.
TEST_F(XCodes, QueryContextMarksThePlaceOfALostCategory) {
  const std::string full = Item("TIME", "TIME") + " " + Item("PROD", "PROD") + " " +
                           Item("REG", "WORLD") + " " + Item("CHAN", "CHAN") + " ";
  const struct {
    const char* name;
    std::string text;
    std::size_t missing;    // the place, 5 for none
    const char* dimension;  // the lost category's dimension code
    std::vector<std::uint32_t> ids;
  } cases[] = {
      {"a lost measure", full + Item("MEAS", "GONE"), 4, "MEAS",
       {kTime, kProducts, kWorld, kChannels, kRevenue}},
      {"a lost region in a filter of two", Item("REG", "GONE") + " " + Item("MEAS", "MPCT"), 2,
       "REG", {kTime, kProducts, kWorld, kChannels, kMarginPercent}},
      {"a dimension the cube lacks", Item("NODIM", "GONE") + " " + Item("REG", "NO"), 5, "",
       {kTime, kProducts, kNorway, kChannels, kRevenue}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CQueryContext context(c.text, cube_.get());
    for (int pass = 0; pass < 2; ++pass) {
      EXPECT_EQ(Ids(context), c.ids);
      for (std::size_t slot = 0; slot < 5; ++slot)
        EXPECT_EQ(context.IsMissing(slot), slot == c.missing) << slot;
      EXPECT_EQ(context.NamesMissingCategory(), c.missing < 5);
      if (c.missing < 5) {
        EXPECT_EQ(context.GetEncodedQueryContext(), c.text);
        const CQueryContext::LostPlace* lost = context.GetLostPlace(c.missing);
        ASSERT_NE(lost, nullptr);
        EXPECT_EQ(lost->dimension_code, c.dimension);
        EXPECT_EQ(lost->category_code, "GONE");
      }
      EXPECT_EQ(context.Update(cube_.get()), 0);
    }
  }
}

TEST_F(XCodes, QueryContextFromIdsAndCategories) {
  const std::vector<std::uint32_t> ids = {kNorway, 0, kRevenue};
  CQueryContext context(ids.data(), 3, cube_.get());
  EXPECT_EQ(context[0]->GetTitle(), "Norway");
  EXPECT_EQ(context[1], nullptr);
  EXPECT_EQ(context.GetMeasureID(), kRevenue);

  // The measures root stands for its first measure.
  std::vector<ZVDSCategory*> categories = {cube_->GetCategoryNodeFromID(kCanada),
                                           cube_->GetCategoryNodeFromID(500)};
  CQueryContext from_categories(categories, cube_.get());
  EXPECT_EQ(Ids(from_categories), (std::vector<std::uint32_t>{kCanada, kRevenue}));
  EXPECT_EQ(from_categories.GetMeasureID(), 500u);

  CQueryContext none;
  EXPECT_EQ(none.Set(std::vector<ZVDSCategory*>{}, cube_.get()), 3);
  EXPECT_EQ(none.Set(ids.data(), 0, cube_.get()), 3);
  EXPECT_EQ(none.GetQueryContext(), nullptr);
}

TEST_F(XCodes, QueryContextOnAClosedCubeHoldsItsText) {
  TestCube closed("closed.mdc");
  CQueryContext context("1!2", &closed);
  EXPECT_EQ(context.GetEncodedQueryContext(), "1!2");
  EXPECT_EQ(context.GetQueryContext(), nullptr);
  // Once the cube is open, an update reads the text.
  const std::string item = Item("REG", "NO");
  CQueryContext later(item, &closed);
  EXPECT_EQ(later.Update(cube_.get()), 0);
  EXPECT_EQ(later[2]->GetTitle(), "Norway");
  EXPECT_EQ(later.GetFormat(), "#,##0~2");
}

}  // namespace
