// Whatever the order of writes, tidying and erasing, the cell store must hold exactly the cells a
// plain map of the same operations holds, and a cell stays where it is while others come and go.
#include "excel/cell_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <utility>

namespace excel {
namespace {

using Model = std::map<std::pair<std::int32_t, std::int32_t>, std::int32_t>;

void ExpectSame(const CellStore& store, const Model& model) {
  ASSERT_EQ(store.Size(), model.size());
  for (const auto& [pos, style] : model) {
    const Cell* cell = store.Find({pos.first, pos.second});
    ASSERT_NE(cell, nullptr) << pos.first << "," << pos.second;
    EXPECT_EQ(cell->borders[0], style);
  }
  // Walks go in sheet order.
  auto expected = model.begin();
  store.ForEach({{1, 1}, {64, 256}}, [&](CellPos pos, const Cell&) {
    ASSERT_NE(expected, model.end());
    EXPECT_EQ(pos.row, expected->first.first);
    EXPECT_EQ(pos.column, expected->first.second);
    ++expected;
  });
  EXPECT_EQ(expected, model.end());
}

TEST(CellStore, AnyOrderOfWritesTidiesAndErasesKeepsTheRightCells) {
  CellStore store;
  Model model;
  std::uint32_t seed = 12345;
  auto next = [&seed](std::uint32_t range) {
    seed = seed * 1103515245 + 12345;
    return static_cast<std::int32_t>((seed >> 16) % range);
  };
  CellPos pos{1, 1};
  for (int step = 0; step < 20000; ++step) {
    // Mostly along a row, as writers go; sometimes down a column, as a label's borders go;
    // sometimes a jump anywhere, back or forth.
    const std::int32_t move = next(8);
    if (move == 0) {
      pos = {1 + next(64), 1 + next(256)};
    } else if (move == 1) {
      pos.row = pos.row % 64 + 1;
    } else if (++pos.column > 256) {
      pos = {pos.row % 64 + 1, 1};
    }
    switch (next(10)) {
      case 0: {  // a cleared border empties the cell
        store.At(pos).borders[0] = 0;
        store.Tidy(pos);
        model.erase({pos.row, pos.column});
        break;
      }
      case 1: {
        const Rect rect{pos, {pos.row + next(3), std::min(256, pos.column + next(20))}};
        store.Erase(rect);
        std::erase_if(model, [&](const auto& entry) {
          return rect.Contains({entry.first.first, entry.first.second});
        });
        break;
      }
      default: {
        const std::int32_t style = 1 + next(5);
        store.At(pos).borders[0] = style;
        store.Tidy(pos);
        model[{pos.row, pos.column}] = style;
      }
    }
  }
  ExpectSame(store, model);

  // Copies and moves carry the cells.
  CellStore copy = store;
  copy.At({1, 1}).borders[0] = 9;
  ExpectSame(store, model);
  CellStore moved = std::move(copy);
  moved.At({64, 256}).borders[0] = 7;
  model[{1, 1}] = 9;
  model[{64, 256}] = 7;
  ExpectSame(moved, model);
}

TEST(CellStore, ACellStaysWhereItIsWhileItsRowGrowsAroundIt) {
  CellStore store;
  Cell& cell = store.At({7, 128});
  cell.bold = true;
  for (std::int32_t column = 1; column <= 256; ++column) store.At({7, column});
  store.Erase({{7, 1}, {7, 127}});
  EXPECT_EQ(&store.At({7, 128}), &cell);
  EXPECT_TRUE(cell.bold);
  EXPECT_EQ(store.Size(), 129u);
  EXPECT_THROW(store.At({0, 1}), std::out_of_range);
}

// Copies share a text until one of them is given another: the copy must never see the change.
TEST(CellText, CopiesShareATextButNotItsChanges) {
  Cell cell;
  cell.formula = "=A1";
  cell.number_format = "0.00";
  cell.comment = "";
  Cell copy = cell;
  cell.formula = "=B2";
  cell.number_format.clear();
  cell.comment.reset();
  EXPECT_EQ(copy.formula, "=A1");
  EXPECT_EQ(copy.number_format, "0.00");
  ASSERT_TRUE(copy.comment);  // an empty comment is still a comment
  EXPECT_TRUE(copy.comment->empty());
  EXPECT_EQ(cell.formula, "=B2");
  EXPECT_TRUE(cell.number_format.empty());
  cell.formula = std::string();
  EXPECT_TRUE(cell.IsBlank());
}

}  // namespace
}  // namespace excel
