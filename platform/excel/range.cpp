/*
 * Answers automation calls on one or more rectangles of a worksheet by reading and writing the
 * sheet's cell store. Constructing a range binds member names and dispatch ids to handlers, and
 * differences between Excel versions are settled there. Readers must allow for cells the store
 * does not hold: Find gives them a null pointer, or they compare the number of cells met with the
 * area's size. Writers that touch cells directly call BeginChange first, while values and formulas
 * go through Worksheet::Enter.
 */
#include "excel/arguments.h"
#include "excel/range.h"

#include <algorithm>

#include "excel/application.h"
#include "excel/dispids.h"
#include "excel/excel_error.h"
#include "excel/range_formats.h"
#include "excel/window.h"
#include "excel/workbook.h"
#include "win/ascii_case.h"

namespace excel {

using namespace ole;

namespace {

// The store keeps this format as an empty text; NumberFormat and SetNumberFormat translate between
// the two.
constexpr std::string_view kGeneral = "General";

}  // namespace

// Checks the areas before the object exists, so a bad one raises with nothing made. The list must
// hold at least one area, because TopLeft and PerCell take the front one unasked.
Ref<Range> MakeRange(Worksheet& sheet, std::vector<Rect> areas) {
  for (const Rect& area : areas) sheet.CheckInside(area);
  return MakeRef<Range>(sheet, std::move(areas));
}

Range::Range(Worksheet& sheet, std::vector<Rect> areas)
    : ExcelObject("Range", sheet.GetVersion()), sheet_(&sheet), areas_(std::move(areas)) {
  // Ranges are made by the thousand (several for each label the server writes): their members
  // are listed once for each version.
  static SharedMembers members_of_version[3];
  const auto version =
      static_cast<std::size_t>(GetVersion()) - static_cast<std::size_t>(Version::kExcel95);
  // The list built by the first range of a version serves later ones, so handlers take the range
  // as an argument; a captured pointer would lead back to the first range.
  ShareMembers(members_of_version[version], [this] { ListMembers(); });
}

Range::~Range() = default;

void Range::ListMembers() {
  using V = const Variant&;
  Property("Value", dispid::kValue, OfType<VT_VARIANT>, &Range::Value, &Range::SetValue);
  Property("Formula", dispid::kFormula, OfType<VT_VARIANT>, &Range::Formula, &Range::SetFormula);
  Property("FormulaArray", dispid::kFormulaArray, OfType<VT_VARIANT>, &Range::FormulaArray,
           &Range::SetFormulaArray);
  Property("NumberFormat", dispid::kNumberFormat, OfType<VT_VARIANT>, &Range::NumberFormat,
           &Range::SetNumberFormat);
  if (GetVersion() == Version::kExcel95) {
    Method("Address", dispid::kAddress, Returns<VT_BSTR>,
           Params<VT_VARIANT, VT_VARIANT, VT_VARIANT, VT_VARIANT>, &Range::Address);
    Optional(dispid::kAddress, 4);
  } else {
    Method("Address", dispid::kAddress, Returns<VT_BSTR>,
           Params<VT_VARIANT, VT_VARIANT, VT_VARIANT, VT_VARIANT, VT_VARIANT>,
           OnSelf<Range>([](Range& self, V row, V column, V style, V external, V) {
             return self.Address(row, column, style, external);
           }));
    Optional(dispid::kAddress, 5);
  }
  ActionMethod("Clear", dispid::kClear, &Range::Clear);
  ObjectProperty("EntireColumn", dispid::kEntireColumn, &Range::EntireColumn);
  ActionMethod("AutoFit", dispid::kAutoFit, &Range::AutoFit);
  ObjectProperty("Font", dispid::kFont,
                 OnSelf<Range>([](Range& self) { return DispatchPtr(MakeRef<Font>(self)); }));
  // Excel 95 has Borders as a method whose index may be omitted. Later versions read a property
  // and get the collection, which is what a missing index makes Range::Borders answer.
  if (GetVersion() == Version::kExcel95) {
    ObjectMethod("Borders", dispid::kBorders, Params<VT_VARIANT>, &Range::Borders);
    Optional(dispid::kBorders, 1);
    Method("NoteText", dispid::kNoteText, Returns<VT_BSTR>,
           Params<VT_VARIANT, VT_VARIANT, VT_VARIANT>, &Range::NoteText);
    Optional(dispid::kNoteText, 3);
  } else {
    ObjectProperty("Borders", dispid::kBorders,
                   OnSelf<Range>([](Range& self) { return self.Borders(Variant::Missing()); }));
    ObjectMethod("AddComment", dispid::kAddComment, Params<VT_VARIANT>, &Range::AddComment);
    Optional(dispid::kAddComment, 1);
    Method("ClearComments", dispid::kClearComments, Returns<VT_EMPTY>, Params<>,
           &Range::ClearComments);
  }
  Method("BorderAround", dispid::kBorderAround, Returns<VT_VARIANT>,
         Params<VT_VARIANT, VT_VARIANT, VT_VARIANT, VT_VARIANT>,
         OnSelf<Range>([](Range& self, V style, V, V, V) {
           self.BorderAround(style);
           return Variant::Bool(true);
         }));
  Optional(dispid::kBorderAround, 4);
  AddSearchMembers();
}

template <class Action>
void Range::ActionMethod(std::string name, DISPID dispid, Action action) {
  if (GetVersion() == Version::kExcel97) {
    Method(std::move(name), dispid, Returns<VT_EMPTY>, Params<>, action);
  } else {
    // The action returns nothing, so the wrapper runs it on the object of the call and answers
    // True in its place.
    Method(std::move(name), dispid, Returns<VT_VARIANT>, Params<>,
           OnSelf<DispatchObject>([action](DispatchObject& self) mutable {
             RunHandler(self, action);
             return Variant::Bool(true);
           }));
  }
}

// Goes through the areas in order, each row by row. A cell shared by overlapping areas is visited
// once for each of them, so a visit must bear repeating.
void Range::ForEachCell(const std::function<void(CellPos)>& visit) const {
  for (const Rect& area : areas_) {
    for (std::int32_t row = area.first.row; row <= area.last.row; ++row) {
      for (std::int32_t column = area.first.column; column <= area.last.column; ++column) {
        visit({row, column});
      }
    }
  }
}

// Reads the first area only, whatever others follow. For B2:C4 the array has 3 rows and 2 columns,
// and its element (3, 1) comes from i = 2, j = 0, which is B4. The reader gets null for a cell the
// store does not hold and must answer for it.
Variant Range::PerCell(const std::function<Variant(const Cell*)>& read) const {
  const Rect& area = areas_.front();
  if (area.first == area.last) return read(sheet_->Cells().Find(area.first));
  SafeArray values(VT_VARIANT, {1, static_cast<std::uint32_t>(area.Rows())},
                   {1, static_cast<std::uint32_t>(area.Columns())});
  for (std::int32_t i = 0; i < area.Rows(); ++i) {
    for (std::int32_t j = 0; j < area.Columns(); ++j) {
      const CellPos pos{area.first.row + i, area.first.column + j};
      values.Put({i + 1, j + 1}, read(sheet_->Cells().Find(pos)));
    }
  }
  return Variant(std::move(values));
}

Variant Range::Value() const {
  return PerCell([](const Cell* cell) { return cell ? cell->value.ToVariant() : Variant(); });
}

Variant Range::Formula() const {
  return PerCell([](const Cell* cell) {
    if (!cell) return Variant("");
    return Variant(cell->formula.empty() ? ShownText(cell->value) : cell->formula.str());
  });
}

Variant Range::FormulaArray() const {
  const Cell* cell = sheet_->Cells().Find(TopLeft());
  return Variant(cell ? cell->formula.str() : std::string());
}

// A 2-D array fills the first area element by element and must have its shape; a single value
// goes into every cell.
void Range::SetValue(const Variant& value) {
  if ((value.Vt() & VT_ARRAY) == 0) {
    ForEachCell([&](CellPos pos) { sheet_->Enter(pos, value); });
    return;
  }
  const SafeArray& array = value.AsArray();
  const Rect& area = areas_.front();
  // The starting bounds describe an empty dimension. Only the extents are compared, so an array
  // counted 0 to 2 fits three rows as well as one counted 1 to 3; the loop adds the lower bounds
  // back.
  std::int32_t lower1 = 0, upper1 = -1, lower2 = 0, upper2 = -1;
  if (array.GetDim() != 2 || array.GetLBound(1, lower1) != S_OK ||
      array.GetUBound(1, upper1) != S_OK || array.GetLBound(2, lower2) != S_OK ||
      array.GetUBound(2, upper2) != S_OK || upper1 - lower1 + 1 != area.Rows() ||
      upper2 - lower2 + 1 != area.Columns()) {
    Raise("The array does not have the shape of the range.");
  }
  sheet_->CheckWritable();
  Variant element;
  for (std::int32_t i = 0; i < area.Rows(); ++i) {
    for (std::int32_t j = 0; j < area.Columns(); ++j) {
      array.Get({lower1 + i, lower2 + j}, element);
      sheet_->Enter({area.first.row + i, area.first.column + j}, element);
    }
  }
}

void Range::SetFormula(const Variant& value) { SetValue(value); }

void Range::SetFormulaArray(const Variant& value) { SetValue(value); }

Variant Range::NumberFormat() const {
  std::optional<std::string> agreed;
  bool mixed = false;
  const auto agree = [&](const std::string& format) {
    mixed = mixed || (agreed && *agreed != format);
    agreed = format;
  };
  for (const Rect& area : areas_) {
    std::int64_t stored = 0;
    sheet_->Cells().ForEach(area, [&](CellPos, const Cell& cell) {
      ++stored;
      agree(cell.number_format);
    });
    // Cells not stored count as General. With 4 of 10 cells stored, each as 0.00, the empty format
    // joins in and the answer is Null.
    if (stored < area.CellCount()) agree("");
  }
  if (mixed) return Variant::Null();
  return Variant(agreed->empty() ? std::string(kGeneral) : *agreed);
}

void Range::SetNumberFormat(const Variant& value) {
  std::string text = RequiredText(value);
  if (win::SameName(text, kGeneral)) text.clear();
  sheet_->BeginChange();
  const CellText format(std::move(text));  // one text for every cell of the range
  ForEachCell([&](CellPos pos) {
    sheet_->Cells().At(pos).number_format = format;
    // Only the return to General can leave a cell with nothing worth storing.
    if (format.empty()) sheet_->Cells().Tidy(pos);
  });
}

BStr Range::Address(const Variant& row_absolute, const Variant& column_absolute,
                    const Variant& style, const Variant& external) const {
  // Left out, the flags give absolute rows and columns and the style is A1. Two areas then read
  // $A$1:$B$2,$D$4; with external set, [Book1]Sheet1! goes in front once, not before each area.
  const AddressStyle address_style{FlagArg(row_absolute, true), FlagArg(column_absolute, true),
                                   NumberArg(style, xlA1) == xlR1C1};
  std::string text;
  if (FlagArg(external, false)) text = "[" + sheet_->Book()->Name() + "]" + sheet_->Name() + "!";
  for (std::size_t i = 0; i < areas_.size(); ++i) {
    text += (i ? "," : "") + FormatAddress(areas_[i], address_style, sheet_->MaxRows());
  }
  return BStr(text);
}

void Range::Clear() {
  sheet_->BeginChange();
  for (const Rect& area : areas_) sheet_->Cells().Erase(area);
}

// Keeps the column span and stretches the rows from 1 to MaxRows, the shape AutoFit insists on.
// Areas are not merged, so B1 and B5 give column B twice.
DispatchPtr Range::EntireColumn() {
  std::vector<Rect> columns;
  for (const Rect& area : areas_) {
    columns.push_back({{1, area.first.column}, {sheet_->MaxRows(), area.last.column}});
  }
  return DispatchPtr(MakeRange(*sheet_, std::move(columns)));
}

void Range::AutoFit() {
  for (const Rect& area : areas_) {
    if (area.first.row != 1 || area.last.row != sheet_->MaxRows()) {
      Raise("AutoFit needs whole columns.");
    }
    sheet_->AutoFitColumns(area.first.column, area.last.column);
  }
}

// Draws the outline of each area and leaves the edges inside it alone. A corner cell gets two of
// the edges, an area of one cell gets all four.
void Range::BorderAround(const Variant& line_style) {
  const std::int32_t style = NumberArg(line_style, xlContinuous);
  for (const Edge edge : {Edge::kLeft, Edge::kTop, Edge::kBottom, Edge::kRight}) {
    SetEdge(*this, edge, style);
  }
}

DispatchPtr Range::AddComment(const Variant& text) {
  sheet_->BeginChange();
  Cell& cell = sheet_->Cells().At(TopLeft());
  // An empty comment counts as one too: after a call without a text, a second call raises here.
  if (cell.comment) Raise("The cell already has a comment.");
  cell.comment = text.IsMissing() ? "" : RequiredText(text);
  return DispatchPtr(MakeRef<Comment>(*sheet_));
}

void Range::ClearComments() {
  sheet_->BeginChange();
  for (const Rect& area : areas_) {
    std::vector<CellPos> touched;
    sheet_->Cells().ForEach(area, [&](CellPos pos, Cell& cell) {
      cell.comment.reset();
      touched.push_back(pos);
    });
    // Waits until the walk is over, so the store does not change under ForEach.
    for (CellPos pos : touched) sheet_->Cells().Tidy(pos);
  }
}

// With a text the note becomes its first start - 1 characters followed by the text; without one
// it is only read. Answers length characters of the note from start.
BStr Range::NoteText(const Variant& text, const Variant& start, const Variant& length) {
  const std::int32_t from = std::max(NumberArg(start, 1), 1) - 1;
  std::string note;
  if (const Cell* cell = sheet_->Cells().Find(TopLeft()); cell && cell->comment) {
    note = *cell->comment;
  }
  if (!text.IsMissing()) {
    sheet_->BeginChange();
    // With the note Hello world, the text there and start 7, from is 6, so the first 6 characters
    // stay and the note becomes Hello there. A start past the end appends the text to the whole
    // note.
    note = note.substr(0, std::min<std::size_t>(from, note.size())) + RequiredText(text);
    sheet_->Cells().At(TopLeft()).comment = note;
  }
  const std::int32_t count = NumberArg(length, static_cast<std::int32_t>(note.size()));
  // Must precede substr, which throws when the offset lies past the end. A count reaching beyond
  // the end needs no check, as substr stops there.
  if (static_cast<std::size_t>(from) >= note.size() || count <= 0) return BStr("");
  return BStr(note.substr(from, static_cast<std::size_t>(count)));
}

DispatchPtr Range::Borders(const Variant& index) {
  if (index.IsMissing()) return DispatchPtr(MakeRef<excel::Borders>(*this));
  return DispatchPtr(MakeRef<Border>(*this, EdgeOfIndex(GetVersion(), NumberArg(index, 0))));
}

}  // namespace excel
