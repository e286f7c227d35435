/*
 * Keeps a sheet's cells in a table of rows indexed by row number, each row an array of column and
 * cell pointer sorted by column. Lookups go straight to the row and then search it by halves;
 * Place is the one search that the reading, writing and erasing methods share. Cells and arrays
 * come from the pool in Nodes, so copying builds new nodes while moving hands over the old ones.
 * The size is kept by hand wherever cells are added or dropped.
 */
#include "excel/cell_store.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <utility>

namespace excel {

bool Cell::IsBlank() const {
  // A comment counts even when its text is empty, since it is the optional that is tested. The
  // dirty flag alone does not keep a cell.
  return !HasContent() && number_format.empty() && !bold && !comment &&
         std::all_of(borders.begin(), borders.end(), [](std::int32_t s) { return s == 0; });
}

// Chunks grow to thousands of cells. A sheet's first cells take ordinary memory; all of a large
// sheet's others lie in huge pages, its smaller chunks as well as those of 2 MiB.
CellStore::Nodes::Nodes() : pool(std::pmr::pool_options{1 << 14, 0}, &chunks) {}

// The pool frees the memory as a whole; the cells only need their own parts freed.
CellStore::Nodes::~Nodes() {
  // Only the destructors run here. The members then go in reverse order, so the rows' arrays
  // return to the pool before the pool and its chunks are gone.
  for (Row& row : rows)
    for (Slot& slot : row) std::destroy_at(slot.cell);
}

CellStore::~CellStore() = default;

CellStore::CellStore(const CellStore& other) { CopyCells(other); }

CellStore& CellStore::operator=(const CellStore& other) {
  // Without this test a self-assignment would drop the cells before copying them.
  if (this != &other) {
    nodes_ = std::make_unique<Nodes>();
    CopyCells(other);
  }
  return *this;
}

// The source gets new nodes rather than null, because the other methods use nodes_ without a
// check.
CellStore::CellStore(CellStore&& other) noexcept
    : nodes_(std::exchange(other.nodes_, std::make_unique<Nodes>())) {}

CellStore& CellStore::operator=(CellStore&& other) noexcept {
  nodes_ = std::exchange(other.nodes_, std::make_unique<Nodes>());
  return *this;
}

// Into an empty store.
void CellStore::CopyCells(const CellStore& other) {
  const auto& from = other.nodes_->rows;
  auto& rows = nodes_->rows;
  // The new rows take the pool from the outer vector's allocator, so their arrays lie beside this
  // store's cells and not in the source's pool.
  rows.resize(from.size());
  std::pmr::polymorphic_allocator<Cell> cells(&nodes_->pool);
  for (std::size_t index = 0; index < from.size(); ++index) {
    rows[index].reserve(from[index].size());
    for (const Slot& slot : from[index])
      rows[index].push_back({slot.column, cells.new_object<Cell>(*slot.cell)});
  }
  nodes_->size = other.nodes_->size;
}

template <class RowRef>
auto CellStore::Place(RowRef& row, std::int32_t column) {
  // Relies on the slots being sorted by column. The result may be end() or a slot of a later
  // column, so callers compare the column before they use the cell.
  return std::lower_bound(row.begin(), row.end(), column,
                          [](const Slot& slot, std::int32_t c) { return slot.column < c; });
}

CellStore::Row* CellStore::RowOf(std::int32_t row) {
  auto& rows = nodes_->rows;
  // The row number is the index itself; entry 0 exists but stays empty, as At refuses rows below
  // 1.
  return row >= 0 && static_cast<std::size_t>(row) < rows.size() ? &rows[row] : nullptr;
}

const CellStore::Row* CellStore::RowOf(std::int32_t row) const {
  const auto& rows = nodes_->rows;
  return row >= 0 && static_cast<std::size_t>(row) < rows.size() ? &rows[row] : nullptr;
}

const Cell* CellStore::Find(CellPos pos) const {
  const Row* row = RowOf(pos.row);
  if (!row) return nullptr;
  const auto it = Place(*row, pos.column);
  return it != row->end() && it->column == pos.column ? it->cell : nullptr;
}

Cell& CellStore::At(CellPos pos) {
  // The row is checked before the table grows to reach it, which bounds the table's size. The
  // column is not checked here.
  if (pos.row < 1 || pos.row > MaxRows(Version::kExcel2000))
    throw std::out_of_range("A cell outside the sheet's rows.");
  auto& rows = nodes_->rows;
  // Growing may move the Row objects, but not the cells they point to, so references from earlier
  // calls stay valid.
  if (static_cast<std::size_t>(pos.row) >= rows.size()) rows.resize(pos.row + 1);
  Row& row = rows[pos.row];
  // Writers mostly go along a row: the next cell goes at its end without a search.
  auto it = row.empty() || row.back().column < pos.column ? row.end() : Place(row, pos.column);
  if (it != row.end() && it->column == pos.column) return *it->cell;
  // Default-initialised: every member has its initialiser, and zeroing the whole cell first
  // (value-initialisation) cost a pass over fresh memory.
  Cell* cell = ::new (std::pmr::polymorphic_allocator<Cell>(&nodes_->pool).allocate(1)) Cell;
  // Inserting before it keeps the column order that Place and UsedRect depend on; only slots
  // shift, not cells.
  row.insert(it, {pos.column, cell});
  ++nodes_->size;
  return *cell;
}

// The cells are freed first, while their slots can still be read. References to them end here, and
// a row left without cells stays in the table.
void CellStore::Drop(Row& row, Row::iterator from, Row::iterator to) {
  std::pmr::polymorphic_allocator<Cell> cells(&nodes_->pool);
  for (auto it = from; it != to; ++it) cells.delete_object(it->cell);
  nodes_->size -= static_cast<std::size_t>(to - from);
  row.erase(from, to);
}

// For use after part of a cell was cleared: a reference to the cell must not be used afterwards,
// as the cell may be gone.
void CellStore::Tidy(CellPos pos) {
  Row* row = RowOf(pos.row);
  if (!row) return;
  const auto it = Place(*row, pos.column);
  if (it != row->end() && it->column == pos.column && it->cell->IsBlank()) Drop(*row, it, it + 1);
}

void CellStore::Erase(const Rect& rect) {
  auto& rows = nodes_->rows;
  // The signed size makes this -1 for an empty table, so the loop does not run. For a rectangle of
  // whole columns it stops at the last row in the table instead of the sheet's last.
  const auto last = std::min<std::int64_t>(rect.last.row, std::ssize(rows) - 1);
  for (std::int64_t index = std::max(rect.first.row, 0); index <= last; ++index) {
    Row& row = rows[index];
    const auto from = Place(row, rect.first.column);
    auto to = from;
    while (to != row.end() && to->column <= rect.last.column) ++to;
    Drop(row, from, to);
  }
}

template <class Rows, class Visit>
void CellStore::Walk(Rows& rows, const Rect& rect, const Visit& visit) {
  const auto last = std::min<std::int64_t>(rect.last.row, std::ssize(rows) - 1);
  for (std::int64_t index = std::max(rect.first.row, 0); index <= last; ++index) {
    auto& row = rows[index];
    // The iterator is held across the visit, so adding or dropping a cell in this row would
    // invalidate it.
    for (auto it = Place(row, rect.first.column); it != row.end() && it->column <= rect.last.column;
         ++it)
      visit(CellPos{static_cast<std::int32_t>(index), it->column}, *it->cell);
  }
}

void CellStore::ForEach(const Rect& rect, const std::function<void(CellPos, Cell&)>& visit) {
  Walk(nodes_->rows, rect, visit);
}

void CellStore::ForEach(const Rect& rect,
                        const std::function<void(CellPos, const Cell&)>& visit) const {
  Walk(nodes_->rows, rect, visit);
}

std::optional<Rect> CellStore::UsedRect() const {
  std::optional<Rect> used;
  const auto& rows = nodes_->rows;
  for (std::size_t index = 0; index < rows.size(); ++index) {
    if (rows[index].empty()) continue;
    const auto number = static_cast<std::int32_t>(index);
    // Column 0 is a placeholder that the maximum below replaces in the same pass. With cells at B2
    // and D5 the result grows from B2:B2 to B2:D5.
    if (!used) used = Rect{{number, rows[index].front().column}, {number, 0}};
    used->first.column = std::min(used->first.column, rows[index].front().column);
    used->last.column = std::max(used->last.column, rows[index].back().column);
    // Rows come in rising order, so the latest one with cells is the last.
    used->last.row = number;
  }
  return used;
}

}  // namespace excel
