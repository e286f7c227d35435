#include "excel/cell_store.h"

#include <algorithm>

#include "excel/excel_error.h"
#include "ole/number_text.h"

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

CellStore& CellStore::operator=(const CellStore& other) {
  cells_ = other.cells_;
  Forget();
  return *this;
}

CellStore& CellStore::operator=(CellStore&& other) noexcept {
  cells_ = std::move(other.cells_);
  Forget();
  other.Forget();
  return *this;
}

CellStore::Cells::iterator CellStore::Near(Key key) {
  if (last_ == cells_.end() || last_->first > key) return cells_.end();
  if (last_->first == key) return last_;
  const auto next = std::next(last_);
  return next != cells_.end() && next->first == key ? next : cells_.end();
}

const Cell* CellStore::Find(CellPos pos) const {
  const auto it = cells_.find(KeyOf(pos));
  return it == cells_.end() ? nullptr : &it->second;
}

Cell& CellStore::At(CellPos pos) {
  const Key key = KeyOf(pos);
  auto it = Near(key);
  if (it == cells_.end()) {
    // A cell right after the last one goes in without a search.
    const bool after = last_ != cells_.end() && last_->first < key &&
                       (std::next(last_) == cells_.end() || std::next(last_)->first > key);
    it = after ? cells_.emplace_hint(std::next(last_), key, Cell{}) : cells_.try_emplace(key).first;
  }
  last_ = it;
  return it->second;
}

void CellStore::Tidy(CellPos pos) {
  const Key key = KeyOf(pos);
  auto it = Near(key);
  if (it == cells_.end()) it = cells_.find(key);
  if (it == cells_.end() || !it->second.IsBlank()) return;
  if (it == last_) Forget();
  cells_.erase(it);
}

void CellStore::Erase(const Rect& rect) {
  Forget();
  for (std::int32_t row = rect.first.row; row <= rect.last.row; ++row) {
    const auto from = cells_.lower_bound(KeyOf({row, rect.first.column}));
    const auto to = cells_.upper_bound(KeyOf({row, rect.last.column}));
    cells_.erase(from, to);
    const auto next = cells_.lower_bound(KeyOf({row + 1, 0}));
    if (next == cells_.end()) break;
    row = std::max(row, PosOf(next->first).row - 1);
  }
}

template <class Map, class Visit>
void CellStore::Walk(Map& cells, const Rect& rect, const Visit& visit) {
  auto it = cells.lower_bound(KeyOf(rect.first));
  const auto end = cells.upper_bound(KeyOf(rect.last));
  for (; it != end; ++it) {
    const CellPos pos = PosOf(it->first);
    if (rect.Contains(pos)) visit(pos, it->second);
  }
}

void CellStore::ForEach(const Rect& rect, const std::function<void(CellPos, Cell&)>& visit) {
  Walk(cells_, rect, visit);
}

void CellStore::ForEach(const Rect& rect,
                        const std::function<void(CellPos, const Cell&)>& visit) const {
  Walk(cells_, rect, visit);
}

std::optional<Rect> CellStore::UsedRect() const {
  if (cells_.empty()) return std::nullopt;
  Rect used{PosOf(cells_.begin()->first), PosOf(cells_.rbegin()->first)};
  used.first.column = used.last.column = PosOf(cells_.begin()->first).column;
  for (const auto& [key, cell] : cells_) {
    const std::int32_t column = PosOf(key).column;
    used.first.column = std::min(used.first.column, column);
    used.last.column = std::max(used.last.column, column);
  }
  return used;
}

}  // namespace excel
