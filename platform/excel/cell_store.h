// The cells of one worksheet: only cells that hold something are stored, ordered row by row so
// that searches and the used range walk them in sheet order.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <memory_resource>
#include <optional>
#include <string>

#include "excel/cell_ref.h"
#include "excel/excel_version.h"
#include "ole/variant.h"

namespace excel {

struct Cell {
  ole::Variant value;            // empty, a number (R8), a text, a BOOL or an error value
  std::string formula;           // "" for a constant
  bool dirty = false;            // a formula not evaluated since it was written (manual mode)
  std::string number_format;     // "" is General
  bool bold = false;
  std::array<std::int32_t, kEdgeCount> borders{};  // line style per Edge, 0 for none
  std::optional<std::string> comment;

  bool HasContent() const { return value.Vt() != ole::VT_EMPTY || !formula.empty(); }
  bool IsBlank() const;
};

// The text a cell shows: numbers in their shortest form, TRUE/FALSE, error values by name.
std::string ShownText(const ole::Variant& value);

class CellStore {
public:
  CellStore() = default;
  // A copy starts without a last cell: the iterators belong to the maps it came from. A move takes
  // the cells with their pool and leaves an empty store.
  CellStore(const CellStore& other);
  CellStore& operator=(const CellStore& other);
  CellStore(CellStore&& other) noexcept;
  CellStore& operator=(CellStore&& other) noexcept;

  const Cell* Find(CellPos pos) const;
  // The cell, created blank when missing.
  Cell& At(CellPos pos);
  // Drops the cell when it holds nothing any more.
  void Tidy(CellPos pos);
  void Erase(const Rect& rect);

  // Every stored cell inside the rectangle, row by row.
  void ForEach(const Rect& rect, const std::function<void(CellPos, Cell&)>& visit);
  void ForEach(const Rect& rect, const std::function<void(CellPos, const Cell&)>& visit) const;

  // The smallest rectangle holding every stored cell; nothing for an empty sheet.
  std::optional<Rect> UsedRect() const;
  std::size_t Size() const { return nodes_->size; }

private:
  // Rows, each with its cells by column: a cell is found from its row's few cells, and the rows
  // are reached one after the other, so writers going down a column (a label's borders) find
  // each cell as cheaply as writers going along a row.
  using Row = std::pmr::map<std::int32_t, Cell>;
  using Rows = std::pmr::map<std::int32_t, Row>;
  // The map nodes come from a pool of the store's own: a sheet gets its cells by the hundred
  // thousand, and allocating each node alone cost more than the rest of writing it.
  struct Nodes {
    Nodes();
    std::pmr::unsynchronized_pool_resource pool;
    Rows rows{&pool};
    std::size_t size = 0;
  };
  template <class RowMap, class Visit>
  static void Walk(RowMap& rows, const Rect& rect, const Visit& visit);
  Rows& rows() { return nodes_->rows; }
  const Rows& rows() const { return nodes_->rows; }
  // The row `row` when it is the last row reached or the one after it, else end.
  Rows::iterator NearRow(std::int32_t row);
  // The cell of `column` in the last row reached when it is the last cell reached or the one
  // after it, else the row's end.
  Row::iterator NearCell(std::int32_t column);
  void Forget() {
    last_row_ = rows().end();
    last_cell_ = {};
  }

  std::unique_ptr<Nodes> nodes_ = std::make_unique<Nodes>();
  // The last row and cell reached: writers go along rows or down columns, so the next cell is
  // found from them without a search of the whole sheet. `last_cell_` is in `last_row_`.
  Rows::iterator last_row_ = rows().end();
  Row::iterator last_cell_;
};

}  // namespace excel
