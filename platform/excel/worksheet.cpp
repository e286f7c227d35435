/*
 * Carries out a sheet's work both for C++ callers and for automation, whose members the
 * constructor registers with lambdas over the same state. Cell input runs from Enter, EnterText or
 * EnterNumber through BeginChange, which checks protection and marks the workbook unsaved, to
 * SetContent, which stores a value or hands a formula on to the application. Bounds are a separate
 * check, CheckInside, which these entry methods do not call. The link to the workbook is a plain
 * pointer that Detach sets to null.
 */
#include "excel/worksheet.h"

#include <algorithm>

#include "excel/application.h"
#include "excel/arguments.h"
#include "excel/dispids.h"
#include "excel/excel_error.h"
#include "excel/number_format.h"
#include "excel/range.h"
#include "excel/workbook.h"
#include "ole/coercion.h"
#include "ole/number_text.h"
#include "win/ascii_case.h"

namespace excel {

using namespace ole;

namespace {

constexpr std::size_t kMaxSheetName = 31;
constexpr std::string_view kForbiddenInSheetName = ":\\/?*[]";

bool HasSheetNameCharacters(std::string_view name) {
  return !name.empty() && name.size() <= kMaxSheetName &&
         name.find_first_of(kForbiddenInSheetName) == std::string_view::npos;
}

// As the spreadsheet names a worksheet: besides the characters above, no apostrophe at either end
// (it quotes names with one in references) and not the name of the sheet it keeps for its change
// history; so a workbook can be copied to other programs too.
bool IsValidSheetName(std::string_view name) {
  // The character test must stay first: it refuses an empty name, on which front() and back()
  // would be undefined.
  return HasSheetNameCharacters(name) && name.front() != '\'' && name.back() != '\'' &&
         !win::SameName(name, "History");
}

}  // namespace

Worksheet::Worksheet(Workbook& book, std::string name)
    : ExcelObject("Worksheet", book.GetVersion()), book_(&book), name_(std::move(name)) {
  ObjectProperty("Application", dispid::kApplication, [this] { return DispatchPtr(App()); });
  ObjectProperty("Parent", dispid::kParent, [this] { return DispatchPtr(book_); });
  Property("Name", dispid::kName, OfType<VT_BSTR>, [this] { return BStr(name_); },
           [this](const BStr& name) { SetName(name.Text()); });
  Property("Index", dispid::kIndex, OfType<VT_I4>, [this] { return book_->IndexOf(*this); });
  // Excel 95 declares both arguments as strings, so they are wrapped as variants for the Range
  // method that both forms share.
  if (GetVersion() == Version::kExcel95) {
    ObjectMethod("Range", dispid::kRange, Params<VT_BSTR, VT_BSTR>,
                 [this](const BStr& cell1, const BStr& cell2) {
                   return Range(Variant(cell1), Variant(cell2));
                 });
  } else {
    ObjectMethod("Range", dispid::kRange, Params<VT_VARIANT, VT_VARIANT>,
                 [this](const Variant& cell1, const Variant& cell2) {
                   return Range(cell1, cell2);
                 });
    Optional(dispid::kRange, 2);
  }
  ObjectProperty("UsedRange", dispid::kUsedRange, [this] { return UsedRange(); });
  Method("Activate", dispid::kActivate, Returns<VT_EMPTY>, Params<>,
         [this] { App()->Activate(*this); });
  Method("Delete", dispid::kDelete, Returns<VT_EMPTY>, Params<>, [this] { Delete(); });
  // Only the password and the contents flag have an effect; the other three arguments are accepted
  // so that a call in Excel's form works, and are ignored.
  Method("Protect", dispid::kProtect, Returns<VT_EMPTY>,
         Params<VT_VARIANT, VT_VARIANT, VT_VARIANT, VT_VARIANT, VT_VARIANT>,
         [this](const Variant& password, const Variant&, const Variant& contents, const Variant&,
                const Variant&) { ProtectMember(password, contents); });
  Optional(dispid::kProtect, 5);
  Method("Unprotect", dispid::kUnprotect, Returns<VT_EMPTY>, Params<VT_VARIANT>,
         [this](const Variant& password) { Unprotect(TextArg(password, "")); });
  Optional(dispid::kUnprotect, 1);
  Property("ProtectContents", dispid::kProtectContents, OfType<VT_BOOL>,
           [this] { return protect_contents_; });
  HandlerProperty("OnDoubleClick", dispid::kOnDoubleClick);
  HandlerProperty("OnSheetActivate", dispid::kOnSheetActivate);
  HandlerProperty("OnSheetDeactivate", dispid::kOnSheetDeactivate);
}

Worksheet::~Worksheet() = default;

Application* Worksheet::App() const { return book_ ? book_->App() : nullptr; }

// The three handler properties share one map keyed by dispid. Reading uses find, so a handler
// never set answers an empty text without adding an entry to Handlers().
void Worksheet::HandlerProperty(std::string name, DISPID dispid) {
  Property(std::move(name), dispid, OfType<VT_BSTR>,
           [this, dispid] {
             const auto it = handlers_.find(dispid);
             return BStr(it == handlers_.end() ? std::string() : it->second);
           },
           [this, dispid](const BStr& procedure) { handlers_[dispid] = procedure.Text(); });
}

void Worksheet::SetName(const std::string& name) {
  if (!IsValidSheetName(name)) Raise("\"" + name + "\" is not a valid sheet name.");
  Rename(name);
}

void Worksheet::SetStoredName(const std::string& name) {
  if (!HasSheetNameCharacters(name)) Raise("\"" + name + "\" is not a valid sheet name.");
  Rename(name);
}

// Finding this very sheet under the name is no clash, so giving a sheet the name it already has
// passes.
void Worksheet::Rename(const std::string& name) {
  if (auto other = book_->SheetNamed(name); other && other.Get() != this) {
    Raise("Another sheet is already named \"" + name + "\".");
  }
  name_ = name;
  Changed();
}

void Worksheet::Delete() {
  if (book_->Sheets().size() < 2) Raise("A workbook must keep at least one worksheet.");
  book_->DeleteSheet(*this);
}

// Rows and columns count from 1. Only `first` is tested against the low edge and only `last`
// against the high one, which covers the whole rectangle as long as `first` is its top left
// corner.
void Worksheet::CheckInside(const Rect& rect) const {
  if (rect.first.row < 1 || rect.first.column < 1 || rect.last.row > MaxRows() ||
      rect.last.column > kMaxColumns) {
    Raise("The reference lies outside the sheet.");
  }
}

void Worksheet::CheckWritable() const {
  if (protect_contents_) Raise("The cell is on a protected sheet and cannot be changed.");
}

// Protection is checked first, so a refused write leaves the workbook's Saved state as it was.
void Worksheet::BeginChange() {
  CheckWritable();
  Changed();
}

void Worksheet::Changed() {
  if (book_) book_->SetSaved(false);
}

// A formula keeps the cell's last value until it is evaluated.
void Worksheet::SetContent(CellPos pos, CellValue value, std::string formula) {
  Cell& cell = cells_.At(pos);
  // Both paths below replace what the cell held, so a mark left from its earlier content must not
  // survive.
  cell.dirty = false;
  if (formula.empty()) {
    cell.value = std::move(value);
    cell.formula.clear();
    // Tidy comes last because `cell` is a reference into the store and is not used after it.
    if (cell.value.Vt() == VT_EMPTY) cells_.Tidy(pos);
    return;
  }
  // The `value` argument goes unused on this path. The formula is stored before the application is
  // told, so that the application finds it in the cell.
  cell.formula = std::move(formula);
  App()->FormulaEntered(*this, pos);
}

// Sorts the input by its variant type first, and only a string is then read for its meaning.
// BeginChange precedes both, so a protected sheet raises whatever the value is.
void Worksheet::Enter(CellPos pos, const Variant& value) {
  BeginChange();
  // Dropping the VT_BYREF bit lets a value passed by reference take the same case as a plain one.
  switch (value.Vt() & ~VT_BYREF) {
    case VT_EMPTY: case VT_NULL: SetContent(pos, {}, ""); return;
    case VT_BOOL: SetContent(pos, CellValue::Bool(value.AsBool()), ""); return;
    case VT_ERROR:
      // An argument left out also arrives as VT_ERROR, so it is told apart here and empties the
      // cell instead of showing as an error.
      SetContent(pos, value.IsMissing() ? CellValue() : CellValue::Error(value.AsError()), "");
      return;
    case VT_BSTR: break;
    // Other types are stored as a double, so an integer 7 becomes 7.0; one that cannot be coerced
    // raises.
    default: {
      Variant number;
      if (Coerce(value, VT_R8, number) != S_OK) Raise("A cell cannot hold this value.");
      SetContent(pos, std::move(number), "");
      return;
    }
  }
  // The order of the tests matters: the empty text must go before front() is called, and plain
  // text is what remains when nothing else matched. So "=A1" is stored as a formula, "12" as the
  // number 12, "#N/A" as an error value and "abc" as text.
  const std::string& text = value.AsBStr().Text();
  double number = 0;
  if (text.empty()) {
    SetContent(pos, {}, "");
  } else if (text.front() == '=') {
    SetContent(pos, {}, text);
  } else if (ParseDouble(text, number) == S_OK) {
    SetContent(pos, number, "");
  } else if (auto error = ErrorFromText(text)) {
    SetContent(pos, std::move(*error), "");
  } else {
    SetContent(pos, CellText(text), "");
  }
}

void Worksheet::EnterText(CellPos pos, CellText text) {
  BeginChange();
  // The empty formula argument sends SetContent down its value path, so "=A1" stays a text here
  // and any formula the cell had is cleared.
  SetContent(pos, std::move(text), "");
}

void Worksheet::EnterNumber(CellPos pos, double number) {
  BeginChange();
  SetContent(pos, number, "");
}

// With both arguments left out, the contents are protected with an empty password.
void Worksheet::ProtectMember(const Variant& password, const Variant& contents) {
  Protect(TextArg(password, ""), FlagArg(contents, true));
}

void Worksheet::Protect(const std::string& password, bool contents) {
  protect_contents_ = contents;
  password_ = password;
}

// On an unprotected sheet the password is not compared, so a second call does nothing. The
// comparison is exact, case included.
void Worksheet::Unprotect(const std::string& password) {
  if (!protect_contents_) return;
  if (password != password_) Raise("The password is not correct.");
  protect_contents_ = false;
  password_.clear();
}

// The map holds only columns that were given a width; looking up another one adds nothing to it.
double Worksheet::ColumnWidth(std::int32_t column) const {
  const auto it = widths_.find(column);
  return it == widths_.end() ? kStandardWidth : it->second;
}

void Worksheet::SetColumnWidth(std::int32_t column, double width) {
  widths_[column] = width;
  Changed();
}

void Worksheet::SetDisplayGridlines(bool on) {
  gridlines_ = on;
  Changed();
}

// Takes one unit of width per character of the longest shown text, up to kMaxWidth: 12 characters
// give 12, 300 give 255. A column without shown text never enters `longest` and keeps its width.
void Worksheet::AutoFitColumns(std::int32_t first, std::int32_t last) {
  BeginChange();
  std::map<std::int32_t, std::size_t> longest;
  cells_.ForEach(Rect{{1, first}, {MaxRows(), last}}, [&](CellPos pos, const Cell& cell) {
    // The text the cell shows, "83.1%" and not the 0.831 it holds.
    const std::size_t length = DisplayedText(cell).size();
    if (length > 0) longest[pos.column] = std::max(longest[pos.column], length);
  });
  for (const auto& [column, length] : longest)
    widths_[column] = std::min(static_cast<double>(length), kMaxWidth);
}

// Everything is checked before anything is assigned, so a raise leaves the old selection whole.
// Without areas the active cell becomes the selection, which keeps SelectionAreas from being
// empty.
void Worksheet::Select(std::vector<Rect> areas, CellPos active_cell) {
  for (const Rect& area : areas) CheckInside(area);
  CheckInside(Rect{active_cell, active_cell});
  if (areas.empty()) areas.push_back(Rect{active_cell, active_cell});
  selection_ = std::move(areas);
  active_cell_ = active_cell;
}

DispatchPtr Worksheet::Range(const Variant& cell1, const Variant& cell2) {
  // With this fault switched on in the application, the answer is an empty pointer whatever the
  // arguments are.
  if (App()->GetFaults().range_without_dispatch) return DispatchPtr();
  const auto rect_of = [](const Variant& name) {
    auto rect = ParseRangeName(RequiredText(name));
    if (!rect) Raise("Range takes cell names such as \"A1\" or \"A1:C5\".");
    return *rect;
  };
  Rect rect = rect_of(cell1);
  if (!cell2.IsMissing()) {
    // The result is the smallest rectangle around both references, in whichever order they come:
    // "B5" and "D2" give rows 2 to 5 and columns 2 to 4, which is B2:D5.
    const Rect other = rect_of(cell2);
    rect = Rect{{std::min(rect.first.row, other.first.row),
                 std::min(rect.first.column, other.first.column)},
                {std::max(rect.last.row, other.last.row),
                 std::max(rect.last.column, other.last.column)}};
  }
  return DispatchPtr(MakeRange(*this, {rect}));
}

DispatchPtr Worksheet::UsedRange() {
  // A sheet with no used rectangle answers a range over the default Rect, not an empty pointer.
  return DispatchPtr(MakeRange(*this, {cells_.UsedRect().value_or(Rect{})}));
}

}  // namespace excel
