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

const Cell* CellStore::Find(CellPos pos) const {
  const auto it = cells_.find(KeyOf(pos));
  return it == cells_.end() ? nullptr : &it->second;
}

Cell& CellStore::At(CellPos pos) { return cells_[KeyOf(pos)]; }

void CellStore::Tidy(CellPos pos) {
  const auto it = cells_.find(KeyOf(pos));
  if (it != cells_.end() && it->second.IsBlank()) cells_.erase(it);
}

void CellStore::Erase(const Rect& rect) {
  for (std::int32_t row = rect.first.row; row <= rect.last.row; ++row) {
    const auto from = cells_.lower_bound(KeyOf({row, rect.first.column}));
    const auto to = cells_.upper_bound(KeyOf({row, rect.last.column}));
    cells_.erase(from, to);
    const auto next = cells_.lower_bound(KeyOf({row + 1, 0}));
    if (next == cells_.end()) break;
    row = std::max(row, PosOf(next->first).row - 1);
  }
}

template <class Cells, class Visit>
void CellStore::Walk(Cells& cells, const Rect& rect, const Visit& visit) {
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
