/*
 * Checks the calls that describe a cube's structure: dimensions, levels, categories, measures,
 * texts and context strings. One test walks the sample cubes from their roots and compares each
 * browsing answer with the single-item calls for the same facts, so a disagreement between two
 * calls shows up without listing expected values. The tests on the sales cube then pin down exact
 * IDs, codes and error statuses, and the last test uses a wide cube whose lists exceed the room
 * given. Query and TextOf do the reading for these tests and copy results out, so nothing refers
 * to server memory afterwards.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "zvds/zvds.h"
#include "zvds_fixture.h"

namespace {

using zvds_test::ChildrenProgram;
using zvds_test::Explanation;
using zvds_test::OpenCube;
using zvds_test::ParentsProgram;
using zvds_test::SamplePath;
using zvds_test::Session;

// The members of a browsing program, checked against the calls that answer the same facts.
struct Members {
  // The three lists run in step: entry i of each belongs to the same category.
  std::vector<ZVDS_CATEGORY> records;
  std::vector<std::string> codes;
  std::vector<std::string> labels;
};

Members Query(std::uint16_t connection, const std::vector<std::uint8_t>& program) {
  ZVDS_QX answer{};
  Members members;
  EXPECT_EQ(zvdsQueryEx(connection, nullptr, program.data(), 0x58000, nullptr, &answer), ZVDS_OK)
      << Explanation(connection);
  for (std::uint32_t i = 0; i < answer.count; ++i) {
    // The answer carries each ID twice, in its own list and inside the record, and both must
    // agree.
    EXPECT_EQ(answer.category_ids[i], answer.block->categories[i].category_id);
    members.records.push_back(answer.block->categories[i]);
    // Texts come in pairs, code then label, so category 3 has its code at 6 and its label at 7.
    members.codes.push_back(answer.texts[2 * i].text);
    members.labels.push_back(answer.texts[2 * i + 1].text);
  }
  // Must follow the loop above, which reads from the allocation released here. The release also
  // clears the pointer in the answer.
  EXPECT_EQ(zvdsDestroyAllocatedObject(connection, ZVDS_OBJECT_QUERY_ANSWER, &answer), ZVDS_OK);
  EXPECT_EQ(answer.allocation, nullptr);
  return members;
}

std::string TextOf(std::uint16_t connection, std::uint32_t id, std::uint16_t kind) {
  std::uint16_t length = 0;
  if (zvdsGetTextLength(connection, id, kind, &length) != ZVDS_OK) return "<none>";
  // The extra character is room for the terminating null, which the length passed to zvdsGetText
  // leaves out; the resize below drops it again.
  std::string text(length + 1u, '\0');
  EXPECT_EQ(zvdsGetText(connection, id, kind, text.data(), length), ZVDS_OK);
  text.resize(length);
  return text;
}

// Walks one dimension from its root through the children program, checking each category
// against zvdsGetCategory, zvdsFindCategory, the texts and the parents program; answers how many
// categories it met.
std::size_t WalkDimension(std::uint16_t connection, const ZVDS_CATEGORY& root) {
  // The root is counted from the start, because the walk only adds children and the result is
  // compared with a category count that includes the root.
  std::set<std::uint32_t> seen{root.category_id};
  std::vector<ZVDS_CATEGORY> pending{root};
  while (!pending.empty()) {
    const ZVDS_CATEGORY parent = pending.back();
    pending.pop_back();
    const Members children = Query(connection, ChildrenProgram(parent.category_id));
    // The children program lists primary and step children together, so the expected size is the
    // sum of both counts.
    EXPECT_EQ(children.records.size(), parent.child_count + parent.step_child_count);
    for (std::size_t i = 0; i < children.records.size(); ++i) {
      const ZVDS_CATEGORY& child = children.records[i];
      ZVDS_CATEGORY fetched{};
      EXPECT_EQ(zvdsGetCategory(connection, child.category_id, &fetched), ZVDS_OK);
      EXPECT_EQ(std::memcmp(&fetched, &child, sizeof child), 0);
      EXPECT_EQ(child.dimension_id, root.dimension_id);
      EXPECT_EQ(children.codes[i], TextOf(connection, child.category_id, ZVDS_TEXT_CODE));
      EXPECT_EQ(children.labels[i], TextOf(connection, child.category_id, ZVDS_TEXT_LABEL));
      ZVDS_CATEGORY found{};
      // Looking the code up must lead back to the same category, which holds only if codes are
      // unique within a dimension.
      EXPECT_EQ(zvdsFindCategory(connection, root.dimension_id, children.codes[i].c_str(), &found),
                ZVDS_OK);
      EXPECT_EQ(found.category_id, child.category_id);
      // The parent the walk came from must be among the parents listed, whether it was reached by
      // a primary or a step link.
      const Members parents = Query(connection, ParentsProgram(child.category_id));
      EXPECT_EQ(parents.records.size(), child.parent_count);
      bool parent_listed = false;
      for (const ZVDS_CATEGORY& p : parents.records) parent_listed |= p.category_id == parent.category_id;
      EXPECT_TRUE(parent_listed) << child.category_id;
      // A category with two parents, such as a month under its quarter and under an alternate
      // root, is checked once per parent but expanded and counted once. Without the set, its
      // subtree would be walked again for each path.
      if (seen.insert(child.category_id).second) pending.push_back(child);
    }
  }
  return seen.size();
}

TEST(Catalogue, EverySampleCubeWalksWholeThroughTheCalls) {
  Session session;
  for (const std::string& file : zvds_test::SampleCubes()) {
    SCOPED_TRACE(file);
    OpenCube cube(session, SamplePath(file));
    ASSERT_NE(cube.connection, 0) << Explanation(0);
    std::size_t categories = 0;
    for (std::uint16_t d = 0; d < cube.info.dimension_count; ++d) {
      const std::size_t met = WalkDimension(cube.connection, cube.answer.roots[d]);
      EXPECT_EQ(met, cube.answer.dimensions[d].category_count);
      categories += met;
    }
    // Together with the check per dimension, this shows that the walks from the roots account for
    // the cube's whole category count.
    EXPECT_EQ(categories, cube.info.category_count);
  }
}

class SalesCube : public ::testing::Test {
protected:
  // Declared before the cube because the cube is opened with it; members are destroyed in reverse,
  // so the cube goes first.
  Session session_;
  OpenCube cube_{session_, SamplePath("sales.mdc")};
  std::uint16_t c() const { return cube_.connection; }
};

TEST_F(SalesCube, AlternateDrillPathListsMonthsAsStepChildren) {
  ZVDS_CATEGORY all_months{};
  ASSERT_EQ(zvdsFindCategory(c(), 1, "MONTHS", &all_months), ZVDS_OK);
  EXPECT_NE(all_months.non_rollup, 0);
  EXPECT_EQ(all_months.child_count, 0);
  EXPECT_EQ(all_months.step_child_count, 24);
  const Members months = Query(c(), ChildrenProgram(all_months.category_id));
  ASSERT_EQ(months.codes.size(), 24u);
  EXPECT_EQ(months.codes.front(), "2023-01");
  EXPECT_EQ(months.labels.back(), "Dec 2024");
  // A month has its quarter as primary parent and the alternate root as step parent.
  std::uint32_t parents[2];
  std::uint16_t count = 0;
  // With the flag before the count at 0 the call lists direct parents, primary before step; with
  // 1, as below, it climbs the chain of primary ancestors up to the root.
  ASSERT_EQ(zvdsGetParents(c(), months.records[0].category_id, parents, 2, 0, &count), ZVDS_OK);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(TextOf(c(), parents[0], ZVDS_TEXT_CODE), "2023Q1");
  EXPECT_EQ(parents[1], all_months.category_id);
  // Its primary ancestors, nearest first.
  std::uint32_t ancestors[8] = {9, 9, 9, 9, 9, 9, 9, 9};
  ASSERT_EQ(zvdsGetParents(c(), months.records[0].category_id, ancestors, 8, 1, &count), ZVDS_OK);
  ASSERT_EQ(count, 3);
  EXPECT_EQ(TextOf(c(), ancestors[2], ZVDS_TEXT_CODE), "TIME");
  // The array was filled with nines, so this 0 was written by the call: it ends the list when
  // there is room left.
  EXPECT_EQ(ancestors[3], 0u);
}

TEST_F(SalesCube, MeasuresCarryTheirKindsFormatsAndCalculations) {
  const struct {
    const char* code;
    std::uint16_t kind;
    std::uint32_t flags;
    const char* format;
  } cases[] = {
      {"REV", ZVDS_VALUE_INT32, 0, "#,##0~2"},
      {"UNITS", ZVDS_VALUE_INT64, ZVDS_MEASURE_NO_CURRENCY, "#,##0~0"},
      {"MARGIN", ZVDS_VALUE_INT32, ZVDS_MEASURE_CALCULATED, "#,##0~2"},
      {"MPCT", ZVDS_VALUE_DOUBLE, ZVDS_MEASURE_CALCULATED | ZVDS_MEASURE_NO_CURRENCY, "0%~1"},
      {"DISC", ZVDS_VALUE_DOUBLE, ZVDS_MEASURE_NO_CURRENCY, "0%~2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    ZVDS_CATEGORY category{};
    ASSERT_EQ(zvdsFindCategory(this->c(), 5, c.code, &category), ZVDS_OK);
    EXPECT_EQ(category.flags & ZVDS_CAT_MEASURE, ZVDS_CAT_MEASURE);
    // Whether a measure is calculated is held in the category's flags and in the measure's own,
    // and the two must agree.
    EXPECT_EQ((category.flags & ZVDS_CAT_CALCULATED) != 0,
              (c.flags & ZVDS_MEASURE_CALCULATED) != 0);
    ZVDS_MEASURE measure{};
    ASSERT_EQ(zvdsGetMeasure(this->c(), category.category_id, &measure), ZVDS_OK);
    EXPECT_EQ(measure.value_kind, c.kind);
    EXPECT_EQ(measure.flags, c.flags);
    EXPECT_EQ(TextOf(this->c(), category.category_id, ZVDS_TEXT_FORMAT), c.format);
  }
  ZVDS_MEASURE measure{};
  EXPECT_EQ(zvdsGetMeasure(c(), 500, &measure), ZVDS_E_NOT_A_MEASURE);  // the dimension root
  EXPECT_EQ(zvdsGetMeasure(c(), 999999, &measure), ZVDS_E_NOT_FOUND);
}

TEST_F(SalesCube, TextsOfEveryKindInWindows1252) {
  // One text call serves several kinds of ID: 304 is a category, 600 and 602 are currencies, 13 is
  // a level and 3 is a dimension. Texts come as single Windows-1252 bytes, so the euro sign is
  // 0x80.
  EXPECT_EQ(TextOf(c(), 304, ZVDS_TEXT_LABEL), "\xD6sterreich");
  EXPECT_EQ(TextOf(c(), 600, ZVDS_TEXT_SYMBOL), "\x80");
  EXPECT_EQ(TextOf(c(), 602, ZVDS_TEXT_CODE), "NOK");
  EXPECT_EQ(TextOf(c(), 13, ZVDS_TEXT_LABEL), "Month");
  EXPECT_EQ(TextOf(c(), 3, ZVDS_TEXT_CODE), "REG");
  EXPECT_EQ(TextOf(c(), 304, ZVDS_TEXT_SYMBOL), "<none>");
  EXPECT_EQ(zvdsGetError(c()), ZVDS_E_NOT_FOUND);
  char cut[4];
  // A text longer than the room is cut without an error. The room of 3 does not count the
  // terminating null, so the buffer needs 4.
  ASSERT_EQ(zvdsGetText(c(), 304, ZVDS_TEXT_LABEL, cut, 3), ZVDS_OK);
  EXPECT_STREQ(cut, "\xD6st");
}

TEST_F(SalesCube, DimensionsAndLevelsByCodeAndOrder) {
  std::uint32_t id = 0;
  ASSERT_EQ(zvdsFindDimension(c(), "CHAN", &id), ZVDS_OK);
  EXPECT_EQ(id, 4u);
  // Codes are matched with regard to case.
  EXPECT_EQ(zvdsFindDimension(c(), "chan", &id), ZVDS_E_NOT_FOUND);
  std::uint32_t levels[10] = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
  std::uint16_t count = 0;
  const std::uint32_t time_root = 100;
  // All levels below the category are listed, not just the next one: 11, 12 and 13 under the time
  // root, but only 13 under a quarter.
  ASSERT_EQ(zvdsGetChildLevels(c(), &time_root, 1, levels, 10, &count), ZVDS_OK);
  ASSERT_EQ(count, 3);
  // Callers read the levels up to the first 0.
  EXPECT_EQ(std::vector<std::uint32_t>(levels, levels + 4),
            (std::vector<std::uint32_t>{11, 12, 13, 0}));
  const std::uint32_t quarter = 103;
  ASSERT_EQ(zvdsGetChildLevels(c(), &quarter, 1, levels, 10, &count), ZVDS_OK);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(levels[0], 13u);
}

TEST_F(SalesCube, ContextTextsDecodeByCodes) {
  std::uint32_t ids[3] = {9, 9, 9};
  std::uint16_t count = 0;
  // A well-formed term that names nothing is skipped and leaves no gap: the middle term drops out,
  // 125 moves into the second place and a 0 follows.
  ASSERT_EQ(zvdsDecodeContext(c(), "[REG].[AT] [NOPE].[X] [TIME].[2024-03]", 3, ids, &count),
            ZVDS_OK);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(ids[0], 304u);
  EXPECT_EQ(ids[1], 125u);
  EXPECT_EQ(ids[2], 0u);
  // Faults of form refuse the whole text, unlike unknown codes: missing brackets, two spaces
  // between terms, an unclosed bracket and an empty code.
  for (const char* bad : {"REG.AT", "[REG].[AT]  [TIME].[2024-03]", "[REG].[AT", "[].[AT]"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(zvdsDecodeContext(c(), bad, 3, ids, &count), ZVDS_E_BAD_CONTEXT);
  }
  ASSERT_EQ(zvdsDecodeContext(c(), "", 3, ids, &count), ZVDS_OK);
  EXPECT_EQ(count, 0);
}

TEST_F(SalesCube, MalformedProgramsAreRefused) {
  ZVDS_QX answer{};
  const std::uint8_t unknown[] = {200, 100, 0, 0, 0, 0, 0, 0, 0, 1, 0};
  EXPECT_EQ(zvdsQueryEx(c(), nullptr, unknown, 0x58000, nullptr, &answer), ZVDS_E_BAD_EXPRESSION);
  const std::uint8_t two_terms[] = {100, 100, 0, 0, 0, 150, 100, 0, 0, 0, 1, 0};
  EXPECT_EQ(zvdsQueryEx(c(), nullptr, two_terms, 0x58000, nullptr, &answer),
            ZVDS_E_BAD_EXPRESSION);
  // The ID is stored lowest byte first: 3F 42 0F 00 is 999999, which the cube does not hold. The
  // program itself is well formed, hence a different status from the two above.
  const std::uint8_t missing[] = {100, 0x3F, 0x42, 0x0F, 0, 1, 0};
  EXPECT_EQ(zvdsQueryEx(c(), nullptr, missing, 0x58000, nullptr, &answer), ZVDS_E_NOT_FOUND);
  EXPECT_EQ(answer.allocation, nullptr);
  int forged = 0;
  // A pointer the server did not hand out must be refused, not freed; this one points at a local
  // variable.
  answer.allocation = &forged;
  EXPECT_EQ(zvdsDestroyAllocatedObject(c(), ZVDS_OBJECT_QUERY_ANSWER, &answer),
            ZVDS_E_INVALID_ARGUMENT);
}

TEST(Catalogue, CountsAboveTheCapacityAskForMoreRoom) {
  Session session;
  OpenCube cube(session, SamplePath("wide.mdc"));
  ASSERT_NE(cube.connection, 0) << Explanation(0);
  std::uint32_t ids[10] = {};
  std::uint16_t count = 0;
  // Too little room is not an error: the first ten IDs are filled in and the count answers the
  // full twelve, which sizes the second call.
  ASSERT_EQ(zvdsGetDimensionList(cube.connection, ids, 10, &count), ZVDS_OK);
  EXPECT_EQ(count, 12);
  EXPECT_EQ(ids[9], 10u);
  std::vector<std::uint32_t> all(count);
  ASSERT_EQ(zvdsGetDimensionList(cube.connection, all.data(), count, &count), ZVDS_OK);
  EXPECT_EQ(all.back(), 12u);

  const std::uint32_t deep_root = 1001;
  ASSERT_EQ(zvdsGetChildLevels(cube.connection, &deep_root, 1, ids, 10, &count), ZVDS_OK);
  EXPECT_EQ(count, 12);
  std::uint32_t parents[4];
  ASSERT_EQ(zvdsGetParents(cube.connection, 2012, parents, 4, 1, &count), ZVDS_OK);
  EXPECT_EQ(count, 12);
  EXPECT_EQ(parents[0], 2011u);
  ZVDS_CATEGORY wide{};
  ASSERT_EQ(zvdsGetCategory(cube.connection, 1002, &wide), ZVDS_OK);
  // More than one byte could count, so a child count narrowed to 8 bits would show here as 44.
  EXPECT_EQ(wide.child_count, 300);
}

}  // namespace
