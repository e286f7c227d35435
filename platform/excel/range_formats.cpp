/*
 * Gives a range's bold flag and border lines as objects with properties of their own. Each object
 * holds a reference to its range and keeps no formatting itself, so reads and writes go to the
 * sheet's cells. Reads pass through Agreed, which reduces many cells to one answer; writes call
 * BeginChange, change cell after cell and tidy those whose look was cleared. SetEdge also serves
 * callers that have a range but no Border object.
 */
#include "excel/arguments.h"
#include "excel/range_formats.h"

#include "excel/dispids.h"
#include "excel/excel_error.h"

namespace excel {

using namespace ole;

namespace {

// The cells along one side of an area.
Rect SideOf(const Rect& area, Edge edge) {
  // For B2:D5 the right side is D2:D5 and the top is B2:D2. In an area of one row the top and
  // bottom sides are the same cells.
  switch (edge) {
    case Edge::kLeft: return {area.first, {area.last.row, area.first.column}};
    case Edge::kRight: return {{area.first.row, area.last.column}, area.last};
    case Edge::kTop: return {area.first, {area.first.row, area.last.column}};
    case Edge::kBottom: return {{area.last.row, area.first.column}, area.last};
  }
  return area;
}

// What every cell of the rectangles answers, when they agree; Null otherwise.
template <class Read>
Variant Agreed(const Range& range, const std::vector<Rect>& rects, Read read) {
  std::optional<std::int32_t> agreed;
  bool mixed = false;
  for (const Rect& rect : rects) {
    std::int64_t stored = 0;
    range.Sheet().Cells().ForEach(rect, [&](CellPos, const Cell& cell) {
      ++stored;
      const std::int32_t value = read(cell);
      mixed = mixed || (agreed && *agreed != value);
      agreed = value;
    });
    // Cells not stored answer as a default Cell, and one read stands for them all: 3 bold cells
    // stored out of 10 bring in a 0 beside the 1 and give Null.
    if (stored < rect.CellCount()) {
      mixed = mixed || (agreed && *agreed != read(Cell{}));
      agreed = read(Cell{});
    }
  }
  return mixed ? Variant::Null() : Variant(agreed.value_or(0));
}

}  // namespace

Font::Font(Range& range) : ExcelObject("Font", range.GetVersion()), range_(&range) {
  Property("Bold", dispid::kBold, OfType<VT_VARIANT>, &Font::Bold,
           [this](const Variant& bold) { SetBold(FlagArg(bold, false)); });
}

Variant Font::Bold() const {
  const Variant agreed =
      Agreed(*range_, range_->Areas(), [](const Cell& cell) { return cell.bold ? 1 : 0; });
  return agreed.Vt() == VT_NULL ? agreed : Variant::Bool(agreed.AsI4() != 0);
}

void Font::SetBold(bool bold) {
  Worksheet& sheet = range_->Sheet();
  sheet.BeginChange();
  range_->ForEachCell([&](CellPos pos) {
    sheet.Cells().At(pos).bold = bold;
    if (!bold) sheet.Cells().Tidy(pos);  // only a cleared look can leave the cell blank
  });
}

Edge EdgeOfIndex(Version version, std::int32_t index) {
  if (version == Version::kExcel95) {
    switch (index) {
      case 1: return Edge::kLeft;
      case 2: return Edge::kRight;
      case 3: return Edge::kTop;
      case 4: return Edge::kBottom;
    }
  } else if (index >= 7 && index <= 10) {
    // Relies on the order of Edge, which is left, top, bottom, right counted from 0: index 9
    // becomes 2, the bottom edge.
    return static_cast<Edge>(index - 7);
  }
  Raise("There is no border edge " + std::to_string(index) + ".");
}

Border::Border(Range& range, Edge edge)
    : ExcelObject("Border", range.GetVersion()), range_(&range), edge_(edge) {
  Property("LineStyle", dispid::kLineStyle, OfType<VT_VARIANT>, &Border::LineStyle,
           [this](const Variant& style) { SetLineStyle(NumberArg(style, xlLineStyleNone)); });
}

Variant Border::LineStyle() const {
  std::vector<Rect> sides;
  for (const Rect& area : range_->Areas()) sides.push_back(SideOf(area, edge_));
  const Variant style = Agreed(*range_, sides, [this](const Cell& cell) {
    return cell.borders[static_cast<int>(edge_)];
  });
  // A side without a line is stored as 0, so 0 is turned back into the constant callers use; Null
  // for mixed sides passes through.
  return style.Vt() == VT_I4 && style.AsI4() == 0 ? Variant(xlLineStyleNone) : style;
}

void Border::SetLineStyle(std::int32_t style) { SetEdge(*range_, edge_, style); }

Borders::Borders(Range& range) : ExcelObject("Borders", range.GetVersion()), range_(&range) {
  ObjectMethod("Item", dispid::kItem, Params<VT_I4>, [this](std::int32_t index) {
    return DispatchPtr(MakeRef<Border>(*range_, EdgeOfIndex(GetVersion(), index)));
  });
}

void SetEdge(Range& range, Edge edge, std::int32_t style) {
  Worksheet& sheet = range.Sheet();
  sheet.BeginChange();
  const std::int32_t stored = style == xlLineStyleNone ? 0 : style;
  for (const Rect& area : range.Areas()) {
    // One row or one column of the area. The facing edge of the cells next door is not set.
    const Rect side = SideOf(area, edge);
    for (std::int32_t row = side.first.row; row <= side.last.row; ++row) {
      for (std::int32_t column = side.first.column; column <= side.last.column; ++column) {
        sheet.Cells().At({row, column}).borders[static_cast<int>(edge)] = stored;
        if (stored == 0) sheet.Cells().Tidy({row, column});
      }
    }
  }
}

}  // namespace excel
