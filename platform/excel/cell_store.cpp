#include "excel/cell_store.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <utility>

#include "excel/excel_error.h"
#include "ole/number_text.h"
#include "win/huge_pages.h"

namespace excel {

bool Cell::IsBlank() const {
  return !HasContent() && number_format.empty() && !bold && !comment &&
         std::all_of(borders.begin(), borders.end(), [](std::int32_t s) { return s == 0; });
}

std::string ShownText(const ole::Variant& value) {
  switch (value.Vt()) {
    case ole::VT_R8: return ole::FormatDouble(value.AsR8());
    case ole::VT_BSTR: return value.AsBStr().Text();
    case ole::VT_BOOL: return value.AsBool() ? "TRUE" : "FALSE";
    case ole::VT_ERROR: return ErrorText(value).value_or("#VALUE!");
    default: return "";
  }
}

namespace {

// Memory for the pools' chunks: a chunk of 2 MiB or more lies in huge pages where the system
// offers them, so a sheet of a hundred thousand cells faults its memory in a few times instead of
// once per 4 KiB page.
class ChunkMemory final : public std::pmr::memory_resource {
  static constexpr std::size_t kHugePage = std::size_t{2} << 20;

  void* do_allocate(std::size_t bytes, std::size_t alignment) override {
    if (bytes < kHugePage) return std::pmr::new_delete_resource()->allocate(bytes, alignment);
    return win::AllocateInHugePages(bytes);
  }
  void do_deallocate(void* memory, std::size_t bytes, std::size_t alignment) override {
    if (bytes < kHugePage)
      std::pmr::new_delete_resource()->deallocate(memory, bytes, alignment);
    else
      std::free(memory);
  }
  bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override {
    return this == &other;
  }
};

std::pmr::memory_resource* Chunks() {
  static ChunkMemory chunks;
  return &chunks;
}

}  // namespace

// Chunks grow to thousands of cells, so that a large sheet's come from huge pages.
CellStore::Nodes::Nodes() : pool(std::pmr::pool_options{1 << 14, 0}, Chunks()) {}

// Copies go into this store's own pool: pooled maps do not take each other's allocators.
CellStore::CellStore(const CellStore& other) {
  rows() = other.rows();
  nodes_->size = other.nodes_->size;
}

CellStore& CellStore::operator=(const CellStore& other) {
  rows() = other.rows();
  nodes_->size = other.nodes_->size;
  Forget();
  return *this;
}

CellStore::CellStore(CellStore&& other) noexcept
    : nodes_(std::exchange(other.nodes_, std::make_unique<Nodes>())),
      last_row_(other.last_row_),
      last_cell_(other.last_cell_) {
  other.Forget();
}

CellStore& CellStore::operator=(CellStore&& other) noexcept {
  nodes_ = std::exchange(other.nodes_, std::make_unique<Nodes>());
  last_row_ = other.last_row_;
  last_cell_ = other.last_cell_;
  other.Forget();
  return *this;
}

CellStore::Rows::iterator CellStore::NearRow(std::int32_t row) {
  if (last_row_ == rows().end() || last_row_->first > row) return rows().end();
  if (last_row_->first == row) return last_row_;
  const auto next = std::next(last_row_);
  return next != rows().end() && next->first == row ? next : rows().end();
}

CellStore::Row::iterator CellStore::NearCell(std::int32_t column) {
  Row& cells = last_row_->second;
  if (last_cell_ == cells.end() || last_cell_->first > column) return cells.end();
  if (last_cell_->first == column) return last_cell_;
  const auto next = std::next(last_cell_);
  return next != cells.end() && next->first == column ? next : cells.end();
}

const Cell* CellStore::Find(CellPos pos) const {
  const auto row = rows().find(pos.row);
  if (row == rows().end()) return nullptr;
  const auto it = row->second.find(pos.column);
  return it == row->second.end() ? nullptr : &it->second;
}

Cell& CellStore::At(CellPos pos) {
  auto row = NearRow(pos.row);
  if (row == rows().end()) {
    // The place after the last row reached is tried first: a new row there goes in without a
    // search.
    const auto hint = last_row_ == rows().end() ? last_row_ : std::next(last_row_);
    row = rows().try_emplace(hint, pos.row);
  }
  if (row != last_row_) {
    last_row_ = row;
    last_cell_ = row->second.end();
  }
  Row& cells = row->second;
  auto it = NearCell(pos.column);
  if (it == cells.end()) {
    const std::size_t before = cells.size();
    const auto hint = last_cell_ == cells.end() ? last_cell_ : std::next(last_cell_);
    it = cells.try_emplace(hint, pos.column);
    nodes_->size += cells.size() - before;
  }
  last_cell_ = it;
  return it->second;
}

void CellStore::Tidy(CellPos pos) {
  auto row = NearRow(pos.row);
  if (row == rows().end()) row = rows().find(pos.row);
  if (row == rows().end()) return;
  Row& cells = row->second;
  auto it = row == last_row_ ? NearCell(pos.column) : cells.end();
  if (it == cells.end()) it = cells.find(pos.column);
  if (it == cells.end() || !it->second.IsBlank()) return;
  if (row == last_row_) last_cell_ = cells.end();
  cells.erase(it);
  --nodes_->size;
  if (!cells.empty()) return;
  if (row == last_row_) Forget();
  rows().erase(row);
}

void CellStore::Erase(const Rect& rect) {
  Forget();
  auto row = rows().lower_bound(rect.first.row);
  while (row != rows().end() && row->first <= rect.last.row) {
    Row& cells = row->second;
    const auto from = cells.lower_bound(rect.first.column);
    const auto to = cells.upper_bound(rect.last.column);
    nodes_->size -= static_cast<std::size_t>(std::distance(from, to));
    cells.erase(from, to);
    row = cells.empty() ? rows().erase(row) : std::next(row);
  }
}

template <class RowMap, class Visit>
void CellStore::Walk(RowMap& rows, const Rect& rect, const Visit& visit) {
  const auto end = rows.upper_bound(rect.last.row);
  for (auto row = rows.lower_bound(rect.first.row); row != end; ++row) {
    auto& cells = row->second;
    const auto last = cells.upper_bound(rect.last.column);
    for (auto it = cells.lower_bound(rect.first.column); it != last; ++it)
      visit(CellPos{row->first, it->first}, it->second);
  }
}

void CellStore::ForEach(const Rect& rect, const std::function<void(CellPos, Cell&)>& visit) {
  Walk(rows(), rect, visit);
}

void CellStore::ForEach(const Rect& rect,
                        const std::function<void(CellPos, const Cell&)>& visit) const {
  Walk(rows(), rect, visit);
}

// Rows are never kept empty.
std::optional<Rect> CellStore::UsedRect() const {
  if (rows().empty()) return std::nullopt;
  Rect used{{rows().begin()->first, std::numeric_limits<std::int32_t>::max()},
            {rows().rbegin()->first, 0}};
  for (const auto& [row, cells] : rows()) {
    used.first.column = std::min(used.first.column, cells.begin()->first);
    used.last.column = std::max(used.last.column, cells.rbegin()->first);
  }
  return used;
}

}  // namespace excel
