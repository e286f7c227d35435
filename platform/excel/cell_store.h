// The cells of one worksheet: only cells that hold something are stored, ordered row by row so
// that searches and the used range walk them in sheet order.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <memory_resource>
#include <optional>
#include <string>
#include <vector>

#include "excel/cell_ref.h"
#include "excel/cell_text.h"
#include "excel/cell_value.h"
#include "excel/excel_version.h"
#include "ole/vartype.h"
#include "win/huge_pages.h"

namespace excel {

struct Cell {
  CellValue value;
  CellText formula;                 // "" for a constant
  CellText number_format;           // "" is General
  std::optional<CellText> comment;  // may be empty
  std::array<std::int32_t, kEdgeCount> borders{};  // line style per Edge, 0 for none
  bool dirty = false;  // a formula not evaluated since it was written (manual mode)
  bool bold = false;

  bool HasContent() const { return value.Vt() != ole::VT_EMPTY || !formula.empty(); }
  bool IsBlank() const;
};

class CellStore {
public:
  CellStore() = default;
  // A copy's cells lie in its own pool. A move takes the cells with their pool and leaves an empty
  // store.
  CellStore(const CellStore& other);
  CellStore& operator=(const CellStore& other);
  CellStore(CellStore&& other) noexcept;
  CellStore& operator=(CellStore&& other) noexcept;
  ~CellStore();

  const Cell* Find(CellPos pos) const;
  // The cell, created blank when missing. A cell stays where it is until it is dropped.
  Cell& At(CellPos pos);
  // Drops the cell when it holds nothing any more.
  void Tidy(CellPos pos);
  void Erase(const Rect& rect);

  // Every stored cell inside the rectangle, row by row. The visitor may change the cells it is
  // given, but must not add or drop cells.
  void ForEach(const Rect& rect, const std::function<void(CellPos, Cell&)>& visit);
  void ForEach(const Rect& rect, const std::function<void(CellPos, const Cell&)>& visit) const;

  // The smallest rectangle holding every stored cell; nothing for an empty sheet.
  std::optional<Rect> UsedRect() const;
  std::size_t Size() const { return nodes_->size; }

private:
  // A row's cells in column order. A row holds at most a sheet's width of cells, so a search
  // reads a few cache lines of one array, and a writer going along a row adds at its end.
  struct Slot {
    std::int32_t column;
    Cell* cell;
  };
  using Row = std::pmr::vector<Slot>;
  // The rows by number: a sheet's rows are few enough to be reached directly, so a writer going
  // down a column (a label's borders) finds each row without a search. The cells and the rows'
  // arrays come from a pool of the store's own: a sheet gets its cells by the hundred thousand,
  // and allocating each alone cost more than the rest of writing it.
  struct Nodes {
    Nodes();
    ~Nodes();
    static constexpr std::size_t kSmallSheetBytes = 256 << 10;
    win::HugePageRegions chunks{kSmallSheetBytes};
    std::pmr::unsynchronized_pool_resource pool;
    std::pmr::vector<Row> rows{&pool};
    std::size_t size = 0;
  };
  template <class Rows, class Visit>
  static void Walk(Rows& rows, const Rect& rect, const Visit& visit);
  // The row's slot for the column, or the slot before which it would go.
  template <class RowRef>
  static auto Place(RowRef& row, std::int32_t column);
  Row* RowOf(std::int32_t row);
  const Row* RowOf(std::int32_t row) const;
  void Drop(Row& row, Row::iterator from, Row::iterator to);
  void CopyCells(const CellStore& other);

  std::unique_ptr<Nodes> nodes_ = std::make_unique<Nodes>();
};

}  // namespace excel
