/*
 * Checks the filter query, which tells for each member of a row and a column axis whether its
 * cells all fall in chosen classes (zeros, missing), and the data query that then reads the
 * members that remain. FilterBlock and Axis build the raw input of the calls: parameter blocks,
 * member lists and expression bytes. The fixture opens the sales cube for each test, and its
 * Filter helper turns an answer into a plain list of flags, rows first. Expected results come from
 * SQL sums over the same file, from XQuery or from fixed members. A data query names no context,
 * so it has to follow a filter query on the same connection.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cell_fixture.h"
#include "zvds/zvds.h"
#include "zvds_fixture.h"

namespace {

using namespace zvds_test;

constexpr std::uint32_t kKettle = 213, kSnowshoes = 218, kDec2024 = 134, kUS = 306,
                        kRevenue = 501;

// A closed parameter block of type 1, version 2 with the four class flags (or none).
std::vector<std::uint8_t> FilterBlock(std::vector<std::pair<std::uint8_t, bool>> flags) {
  // Four length bytes come first, then the type at offset 5 and the version at offset 7; the
  // refusal test overwrites these offsets directly.
  std::vector<std::uint8_t> block = {0, 0, 0, 0, 200, 1, 210, 2};
  for (const auto& [mark, flag] : flags) {
    block.push_back(mark);
    block.push_back(202);
    block.push_back(flag ? 1 : 0);
  }
  block.push_back(201);
  // The length counts its own four bytes and the end mark: 9 with no flags, 8 + 4 * 3 + 1 = 21
  // with four. Only the lowest length byte is written, so a block must stay within 255 bytes.
  block[3] = static_cast<std::uint8_t>(block.size());
  return block;
}

std::vector<std::uint8_t> Classes(bool zeros, bool missing) {
  return FilterBlock({{ZVDS_FQ_MARK_ZEROS, zeros},
                      {ZVDS_FQ_MARK_MISSING, missing},
                      {ZVDS_FQ_MARK_DIVIDE_BY_ZERO, false},
                      {ZVDS_FQ_MARK_OVERFLOW, false}});
}

// One axis as the retrieval with suppression describes it: one-level members, numbered by
// `first_id` upwards.
struct Axis {
  // The spec holds raw pointers into this object's own vectors, so it is filled last, once they
  // have stopped growing. The Axis must outlive each call that uses its spec, and whoever changes
  // a vector later must set the pointer and length again.
  Axis(const std::vector<std::uint32_t>& categories, std::uint32_t first_id, bool suppress)
      : empty(FilterBlock({})) {
    for (std::size_t i = 0; i < categories.size(); ++i) {
      members.push_back({first_id + static_cast<std::uint32_t>(i), 0});
      const auto bytes = CellExpression({categories[i]});
      expressions.insert(expressions.end(), bytes.begin(), bytes.end());
    }
    spec = {static_cast<std::uint32_t>(members.size()), suppress ? 1 : 0,
            static_cast<std::uint32_t>(expressions.size()), members.data(), expressions.data(),
            empty.data()};
  }
  std::vector<std::uint8_t> empty;
  std::vector<ZVDS_AXIS_MEMBER> members;
  std::vector<std::uint8_t> expressions;
  ZVDS_AXIS_SPEC spec{};
};

// Both ends are included: Range(210, 219) gives ten ids.
std::vector<std::uint32_t> Range(std::uint32_t first, std::uint32_t last) {
  std::vector<std::uint32_t> ids;
  for (std::uint32_t id = first; id <= last; ++id) ids.push_back(id);
  return ids;
}

class Suppression : public ::testing::Test {
protected:
  Suppression() : cube_(session_, SamplePath("sales.mdc")) {}
  // The check stands here because a fatal assertion cannot be used in a constructor; when it
  // fails, the test body is not run.
  void SetUp() override { ASSERT_NE(cube_.connection, 0) << Explanation(0); }

  // The filter query's flags, rows then columns.
  std::vector<bool> Filter(const std::vector<std::uint32_t>& context, const Axis& rows,
                           const Axis& columns, const std::vector<std::uint8_t>& classes) {
    std::vector<std::uint32_t> list = context;
    // The context has no count of its own; a zero ends the list.
    list.push_back(0);
    ZVDS_FQ answer{};
    EXPECT_EQ(zvdsFilterQuery(cube_.connection, 0, 0, classes.data(), list.data(), 0, 0,
                              &rows.spec, &columns.spec, &answer),
              ZVDS_OK)
        << Explanation(cube_.connection);
    EXPECT_EQ(answer.row_count, rows.spec.member_count);
    EXPECT_EQ(answer.column_count, columns.spec.member_count);
    std::vector<bool> flags;
    // The flags are copied out before the answer is destroyed. Column c ends up at index row count
    // + c, which the tests rely on.
    for (std::uint32_t i = 0; i < answer.row_count; ++i) flags.push_back(answer.rows[i].flags & 1);
    for (std::uint32_t i = 0; i < answer.column_count; ++i)
      flags.push_back(answer.columns[i].flags & 1);
    EXPECT_EQ(zvdsDestroyAllocatedObject(cube_.connection, ZVDS_OBJECT_FILTER_ANSWER, &answer),
              ZVDS_OK);
    EXPECT_EQ(zvdsDestroyAllocatedObject(cube_.connection, ZVDS_OBJECT_FILTER_ANSWER, &answer),
              ZVDS_OK);  // twice is harmless
    return flags;
  }

  // Declared before the cube, which is constructed with it, so the session is also destroyed after
  // the cube.
  Session session_;
  OpenCube cube_;
};

TEST_F(Suppression, MembersWhoseCellsAllFallInTheChosenClassesAgreeWithSql) {
  const auto items = Range(210, 219);
  const auto months = Range(123, 134);  // 2024
  const Axis rows(items, 1, true);
  const Axis columns(months, 100, true);
  const auto flags = Filter({kUS, kRevenue}, rows, columns, Classes(true, true));
  // Independently: a member is suppressible when every cell's SQL sum is zero or missing.
  auto empty = [&](std::uint32_t item, std::uint32_t month) {
    // The channel is left open, so the sum runs over all channels, as in the filter query, whose
    // context names none either.
    const SqlSum sum = SumBySql(SamplePath("sales.mdc"), "revenue_cents",
                                {{"product_id", item}, {"time_id", month}, {"region_id", kUS}});
    return sum.count == 0 || sum.sum == 0;
  };
  for (std::size_t r = 0; r < items.size(); ++r) {
    bool all = true;
    for (std::uint32_t month : months) all = all && empty(items[r], month);
    EXPECT_EQ(flags[r], all) << items[r];
  }
  for (std::size_t c = 0; c < months.size(); ++c) {
    bool all = true;
    for (std::uint32_t item : items) all = all && empty(item, months[c]);
    EXPECT_EQ(flags[items.size() + c], all) << months[c];
  }
  // Fixed members keep the comparison from passing on data where nothing is suppressible. With ten
  // rows, December 2024 is at 10 + 134 - 123 = 21, the last of the 22 flags.
  EXPECT_TRUE(flags[kKettle - 210]);
  EXPECT_TRUE(flags[kSnowshoes - 210]);
  EXPECT_TRUE(flags[items.size() + kDec2024 - 123]);
}

TEST_F(Suppression, OnlyTheChosenClassesAndAxesAreSuppressed) {
  const auto items = Range(210, 219);
  const Axis rows(items, 1, true);
  const Axis months(Range(123, 134), 100, false);
  struct Case {
    bool zeros;
    bool missing;
    bool kettle;      // all zeros in the United States
    bool snowshoes;   // all missing there
  };
  // Each class is chosen alone, so a member of the other class has to stay; with no class chosen,
  // neither row may be suppressed.
  for (const Case c : {Case{true, false, true, false}, Case{false, true, false, true},
                       Case{false, false, false, false}}) {
    const auto flags = Filter({kUS, kRevenue}, rows, months, Classes(c.zeros, c.missing));
    EXPECT_EQ(flags[kKettle - 210], c.kettle);
    EXPECT_EQ(flags[kSnowshoes - 210], c.snowshoes);
    // December's column is all zeros, but its axis does not ask for suppression.
    EXPECT_FALSE(flags[items.size() + kDec2024 - 123]);
  }
}

TEST_F(Suppression, DataQueryAnswersTheRemainingMembersUnderTheFilterContext) {
  const Axis rows(Range(210, 219), 1, true);
  const Axis columns(Range(123, 134), 100, true);
  // The flags are dropped: the call is made so that the connection knows the context and the
  // member ids the data query refers to.
  Filter({kUS, kRevenue}, rows, columns, Classes(true, true));
  // Ids count up from each axis's first id, so rows 1, 2 and 10 are categories 210, 211 and 219,
  // and columns 100 and 105 are 123 and 128.
  const std::vector<std::uint32_t> row_ids = {1, 2, 10};       // T2, T4, AX
  const std::vector<std::uint32_t> column_ids = {100, 105};    // Jan and Jun 2024
  const auto empty = FilterBlock({});
  std::vector<ZVDS_RESULT> results(6);
  ASSERT_EQ(zvdsFilterDataQuery(cube_.connection, empty.data(), 3, row_ids.data(), 2,
                                column_ids.data(), results.data()),
            ZVDS_OK)
      << Explanation(cube_.connection);
  // The same six cells asked for one by one, row by row with the column changing fastest, which is
  // the order of the data query's results.
  const auto expected = XQuery(cube_.connection, {kUS, kRevenue},
                               {{210, 123}, {210, 128}, {211, 123}, {211, 128}, {219, 123},
                                {219, 128}});
  for (std::size_t i = 0; i < results.size(); ++i) {
    EXPECT_EQ(results[i].status, ZVDS_CELL_VALUE);
    // Whole records are compared, not just their values, so both queries must fill every byte
    // alike.
    EXPECT_EQ(std::memcmp(&results[i], &expected[i], sizeof(ZVDS_RESULT)), 0) << i;
  }
  EXPECT_EQ(zvdsFilterDataQuery(cube_.connection, empty.data(), 1, row_ids.data(), 1,
                                row_ids.data(), results.data()),
            ZVDS_E_NOT_FOUND);  // 1 is a row member, not a column member
  EXPECT_NE(Explanation(cube_.connection).find("Column member 1"), std::string::npos);
  EXPECT_EQ(zvdsFilterDataQuery(cube_.connection, empty.data(), 0, nullptr, 2,
                                column_ids.data(), nullptr),
            ZVDS_OK);  // all rows suppressed: nothing to answer
}

TEST_F(Suppression, MemberOfAnUnknownCategoryIsMissing) {
  // A label that outlived its category: its cells are missing, the other members answer.
  const std::uint32_t context[] = {kRevenue, 0};
  Axis rows({210, 77777}, 1, true);
  // The column's id 1 is also a row's id; members are numbered separately on each axis.
  Axis columns({123}, 1, false);
  ZVDS_FQ answer{};
  ASSERT_EQ(zvdsFilterQuery(cube_.connection, 0, 0, Classes(false, true).data(), context, 0, 0,
                            &rows.spec, &columns.spec, &answer),
            ZVDS_OK)
      << Explanation(cube_.connection);
  EXPECT_EQ(answer.rows[0].flags & ZVDS_FQ_SUPPRESSED, 0);
  EXPECT_EQ(answer.rows[1].flags & ZVDS_FQ_SUPPRESSED, ZVDS_FQ_SUPPRESSED);
  zvdsDestroyAllocatedObject(cube_.connection, ZVDS_OBJECT_FILTER_ANSWER, &answer);
}

TEST_F(Suppression, MalformedAxesAndBlocksAreRefused) {
  const auto classes = Classes(true, true);
  const std::uint32_t context[] = {kRevenue, 0};
  ZVDS_FQ answer{};
  Axis good(Range(210, 212), 1, true);
  // Calls the server directly, since the fixture's Filter expects success. The good axis always
  // serves as columns, so a refusal comes from the rows or the class block.
  auto filter = [&](const Axis& rows, const std::vector<std::uint8_t>& block) {
    return zvdsFilterQuery(cube_.connection, 0, 0, block.data(), context, 0, 0, &rows.spec,
                           &good.spec, &answer);
  };
  Axis cut(Range(210, 212), 1, true);
  cut.spec.expression_length -= 3;  // the last expression loses its "27 1" and a byte more
  EXPECT_EQ(filter(cut, classes), ZVDS_E_BAD_EXPRESSION);
  Axis longer(Range(210, 212), 1, true);
  longer.expressions.push_back(0);
  // Appending may have moved the buffer, so the pointer is taken again. The stated length covers
  // the extra byte, which belongs to none of the three members' expressions.
  longer.spec.expressions = longer.expressions.data();
  longer.spec.expression_length += 1;
  EXPECT_EQ(filter(longer, classes), ZVDS_E_BAD_EXPRESSION);
  auto wrong_type = classes;
  wrong_type[5] = 4;
  EXPECT_EQ(filter(good, wrong_type), ZVDS_E_BAD_PARAMETERS);
  // Length, type, version and end mark are in order here; only the mark 9 is wrong.
  EXPECT_EQ(filter(good, FilterBlock({{9, true}})), ZVDS_E_BAD_PARAMETERS);
  auto broken_length = classes;
  // The block is padded with zeros to 200 bytes, so the stated length stays inside the buffer
  // while the end mark remains at offset 20 instead of 199.
  broken_length.resize(200, 0);
  broken_length[3] = 200;  // the end mark is not where the length says
  EXPECT_EQ(filter(good, broken_length), ZVDS_E_BAD_PARAMETERS);
  Axis no_block(Range(210, 212), 1, true);
  // The class block is valid here; an axis without a parameter block of its own is refused all the
  // same.
  no_block.spec.parameters = nullptr;
  EXPECT_EQ(filter(no_block, classes), ZVDS_E_BAD_PARAMETERS);
  EXPECT_EQ(answer.allocation, nullptr);  // nothing was answered
}

}  // namespace
