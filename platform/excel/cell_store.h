// The cells of one worksheet: only cells that hold something are stored, ordered row by row so
// that searches and the used range walk them in sheet order.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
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
  // A copy or move starts without a last cell: the iterator belongs to the map it came from.
  CellStore(const CellStore& other) : cells_(other.cells_) {}
  CellStore& operator=(const CellStore& other);
  CellStore(CellStore&& other) noexcept : cells_(std::move(other.cells_)) { other.Forget(); }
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
  std::size_t Size() const { return cells_.size(); }

private:
  using Key = std::uint32_t;
  static Key KeyOf(CellPos pos) {
    return (static_cast<Key>(pos.row) << 9) | static_cast<Key>(pos.column);
  }
  static CellPos PosOf(Key key) {
    return {static_cast<std::int32_t>(key >> 9), static_cast<std::int32_t>(key & 0x1FF)};
  }
  using Cells = std::map<Key, Cell>;
  template <class Map, class Visit>
  static void Walk(Map& cells, const Rect& rect, const Visit& visit);
  // The cell of `key` when it is the last cell reached or the one after it, else end.
  Cells::iterator Near(Key key);
  void Forget() { last_ = cells_.end(); }

  Cells cells_;
  // The last cell reached: writers go along rows, so the next cell is found from it without a
  // search of the whole sheet.
  Cells::iterator last_ = cells_.end();
};

}  // namespace excel
