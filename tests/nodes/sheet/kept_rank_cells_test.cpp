// The rank cells a sheet keeps between updates: answered only whole, and only under the filter
// context they were asked in.
#include "nodes/sheet/kept_rank_cells.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "nodes/sheet/cell_expression.h"

namespace {

// The expressions of cells, each the categories of its members.
std::vector<std::uint8_t> Expressions(const std::vector<std::vector<std::uint32_t>>& cells) {
  std::vector<std::uint8_t> bytes;
  for (const auto& members : cells) {
    for (const std::uint32_t id : members) cell_expression::AppendId(bytes, id);
    cell_expression::AppendEnd(bytes);
  }
  return bytes;
}

// A record told apart from the others by its first value byte.
ZVDS_RESULT Value(std::uint8_t mark) {
  ZVDS_RESULT result{};
  result.status = 1;
  result.value[0] = mark;
  return result;
}

TEST(KeptRankCells, AnswersOnlyWholeAndUnderTheSameContext) {
  KeptRankCells kept;
  // Members whose IDs hold the bytes that end an expression (27, then 1).
  kept.Keep("2023", Expressions({{219, 303}, {219, 0x011B}, {219, 27}}),
            {Value(1), Value(2), Value(3)});
  ASSERT_EQ(kept.size(), 3u);
  const struct {
    const char* context;
    std::vector<std::vector<std::uint32_t>> cells;
    bool answered;
    std::vector<std::uint8_t> values;
  } cases[] = {
      {"2023", {{219, 27}, {219, 303}}, true, {3, 1}},
      {"2023", {{219, 0x011B}}, true, {2}},
      {"2023", {{219, 303}, {219, 304}}, false, {}},  // one cell never asked
      {"2023", {{303, 219}}, false, {}},              // the same members in another order
      {"2024", {{219, 303}}, false, {}},              // another filter
  };
  for (const auto& c : cases) {
    std::vector<ZVDS_RESULT> records(c.cells.size());
    ASSERT_EQ(kept.Answer(c.context, Expressions(c.cells), records), c.answered) << c.context;
    if (!c.answered) continue;
    for (std::size_t i = 0; i < records.size(); ++i) EXPECT_EQ(records[i].value[0], c.values[i]);
  }
  // Cells asked under another filter replace those of the first; a clear forgets everything.
  kept.Keep("2024", Expressions({{219, 304}}), {Value(4)});
  std::vector<ZVDS_RESULT> one(1);
  EXPECT_FALSE(kept.Answer("2023", Expressions({{219, 303}}), one));
  EXPECT_TRUE(kept.Answer("2024", Expressions({{219, 304}}), one));
  EXPECT_EQ(one[0].value[0], 4);
  kept.Clear();
  EXPECT_FALSE(kept.Answer("2024", Expressions({{219, 304}}), one));
}

}  // namespace
