/*
 * Turns typed C++ calls into automation calls by dispid on Excel's objects. Scalars and texts go
 * through GetProperty and SetProperty, while methods and members with arguments go through
 * InvokeHelper. An object in the answer is wrapped together with version_, which passes from
 * wrapper to wrapper because some members are called differently in Excel 95, Excel 97 or both.
 * Cell values and formulas are written by PutInPlace, which calls Invoke itself and turns its
 * failures into exceptions.
 */
#include "excel/wrappers.h"

#include "excel/dispids.h"
#include "ole/ole_exception.h"

namespace excel {

using namespace ole;

namespace {

// The two flags are passed together for members such as Item, Range and Address, so that the
// object may offer them either as a method or as a property with arguments.
constexpr std::uint16_t kGet = DISPATCH_PROPERTYGET;
constexpr std::uint16_t kMethod = DISPATCH_METHOD;

}  // namespace

// An answer that is not an object gives an empty pointer instead of raising, so the wrapper built
// from it may hold no object and its user has to allow for that.
DispatchPtr XlObject::ObjectOf(const Variant& answer) {
  return answer.Vt() == VT_DISPATCH ? answer.AsDispatch() : DispatchPtr();
}

DispatchPtr XlObject::GetObject(DISPID dispid) {
  // Asking for a VARIANT leaves the answer's own type visible, which is what ObjectOf decides by.
  return ObjectOf(InvokeHelper(dispid, kGet, VT_VARIANT));
}

std::string XlObject::GetText(DISPID dispid) {
  return GetProperty(dispid, VT_BSTR).AsBStr().Text();
}

void XlObject::SetText(DISPID dispid, const std::string& text) { SetProperty(dispid, text); }

// Lends the caller's variant to Invoke as its single argument, so `value` has to stay alive and
// unchanged until the call returns. Since the call bypasses SetProperty, the missing object and
// the failure codes are handled here.
void XlObject::PutInPlace(DISPID dispid, const Variant& value) {
  if (!GetDispatch()) throw OleException(E_POINTER);
  ExcepInfo info;
  const HRESULT hr = GetDispatch()->Invoke(dispid, DISPATCH_PROPERTYPUT, std::span(&value, 1),
                                           nullptr, &info, nullptr);
  // DISP_E_EXCEPTION is itself a failure code, so it must be tested before FAILED; otherwise the
  // details the object left in `info` would be lost.
  if (hr == DISP_E_EXCEPTION) throw DispatchException(std::move(info));
  if (FAILED(hr)) throw OleException(hr);
}

XlWorksheet XlApplication::ActiveSheet() {
  return {GetObject(dispid::kActiveSheet), version_};
}
DispatchPtr XlApplication::ActiveWindow() { return GetObject(dispid::kActiveWindow); }
XlRange XlApplication::ActiveCell() { return {GetObject(dispid::kActiveCell), version_}; }
XlRange XlApplication::Selection() { return {GetObject(dispid::kSelection), version_}; }
bool XlApplication::ScreenUpdating() {
  return GetProperty(dispid::kScreenUpdating, VT_BOOL).AsBool();
}
void XlApplication::SetScreenUpdating(bool on) {
  SetProperty(dispid::kScreenUpdating, Variant::Bool(on));
}
// Read as a VARIANT because Excel answers False while it controls the status bar itself, and a
// text otherwise. An answer saved from here can be handed back to SetStatusBar unchanged.
Variant XlApplication::StatusBar() { return GetProperty(dispid::kStatusBar, VT_VARIANT); }
void XlApplication::SetStatusBar(const Variant& text_or_false) {
  SetProperty(dispid::kStatusBar, text_or_false);
}
std::int32_t XlApplication::Calculation() {
  return GetProperty(dispid::kCalculation, VT_I4).AsI4();
}
void XlApplication::SetCalculation(std::int32_t mode) {
  SetProperty(dispid::kCalculation, mode);
}
std::string XlApplication::DefaultFilePath() { return GetText(dispid::kDefaultFilePath); }

std::string XlWorkbook::Name() { return GetText(dispid::kName); }
std::string XlWorkbook::Path() { return GetText(dispid::kPath); }
DispatchPtr XlWorkbook::Worksheets() {
  // Excel 95 is asked for the collection by a method call, the later versions by a property get.
  const std::uint16_t flags = version_ == Version::kExcel95 ? kMethod : kGet;
  return ObjectOf(InvokeHelper(dispid::kWorksheets, flags, VT_VARIANT));
}
void XlWorkbook::SetOnSave(const std::string& procedure) { SetText(dispid::kOnSave, procedure); }

XlWorksheet XlWorksheets::Add() {
  // All the arguments are passed as Missing, so Excel applies its own defaults for the place,
  // number and type of the new sheet.
  return {ObjectOf(InvokeHelper(dispid::kAdd, kMethod, VT_VARIANT, Variant::Missing(),
                                Variant::Missing(), Variant::Missing(), Variant::Missing())),
          version_};
}
std::int32_t XlWorksheets::Count() { return GetProperty(dispid::kCount, VT_I4).AsI4(); }
XlWorksheet XlWorksheets::Item(std::int32_t index) {
  return {ObjectOf(InvokeHelper(dispid::kItem, kMethod | kGet, VT_VARIANT, index)), version_};
}

DispatchPtr XlWorksheet::Application() { return GetObject(dispid::kApplication); }
DispatchPtr XlWorksheet::Parent() { return GetObject(dispid::kParent); }
std::string XlWorksheet::Name() { return GetText(dispid::kName); }
void XlWorksheet::SetName(const std::string& name) { SetText(dispid::kName, name); }
std::int32_t XlWorksheet::Index() { return GetProperty(dispid::kIndex, VT_I4).AsI4(); }
XlRange XlWorksheet::Range(const std::string& cell1, const std::string& cell2) {
  return {ObjectOf(InvokeHelper(dispid::kRange, kMethod | kGet, VT_VARIANT, cell1, cell2)),
          version_};
}
XlRange XlWorksheet::Range(const std::string& range) {
  // The second argument is passed as Missing and not dropped, so both forms of Range make a call
  // with two arguments.
  return {ObjectOf(InvokeHelper(dispid::kRange, kMethod | kGet, VT_VARIANT, range,
                                Variant::Missing())),
          version_};
}
XlRange XlWorksheet::UsedRange() { return {GetObject(dispid::kUsedRange), version_}; }
void XlWorksheet::Activate() { InvokeHelper(dispid::kActivate, kMethod, VT_EMPTY); }
void XlWorksheet::Delete() { InvokeHelper(dispid::kDelete, kMethod, VT_EMPTY); }
void XlWorksheet::Protect(const std::string& password) {
  const Variant yes = Variant::Bool(true);
  // Arguments go by position. The worksheet class in this program reads the password and the third
  // argument, the contents flag, and ignores the rest.
  InvokeHelper(dispid::kProtect, kMethod, VT_EMPTY, password, yes, yes, yes, yes);
}
void XlWorksheet::Unprotect(const std::string& password) {
  InvokeHelper(dispid::kUnprotect, kMethod, VT_EMPTY, password);
}
bool XlWorksheet::ProtectContents() {
  return GetProperty(dispid::kProtectContents, VT_BOOL).AsBool();
}
// The dispid chooses the event, for example kOnDoubleClick or kOnSheetActivate; the procedure is
// stored by name, as a text.
void XlWorksheet::SetHandler(DISPID dispid, const std::string& procedure) {
  SetText(dispid, procedure);
}

Variant XlRange::Value() { return GetProperty(dispid::kValue, VT_VARIANT); }
void XlRange::SetValue(const Variant& value) { PutInPlace(dispid::kValue, value); }
Variant XlRange::Formula() { return GetProperty(dispid::kFormula, VT_VARIANT); }
void XlRange::SetFormula(const Variant& formula) { PutInPlace(dispid::kFormula, formula); }
void XlRange::SetFormulaArray(const Variant& formulas) {
  PutInPlace(dispid::kFormulaArray, formulas);
}
Variant XlRange::NumberFormat() { return GetProperty(dispid::kNumberFormat, VT_VARIANT); }
void XlRange::SetNumberFormat(const std::string& format) {
  SetProperty(dispid::kNumberFormat, format);
}

// Row and column are both absolute and the workbook and sheet are left out: cell B3 gives "$B$3",
// or "R3C2" with r1c1.
std::string XlRange::Address(bool r1c1) {
  const Variant yes = Variant::Bool(true);
  const std::int16_t style = static_cast<std::int16_t>(r1c1 ? xlR1C1 : xlA1);
  return InvokeHelper(dispid::kAddress, kMethod | kGet, VT_BSTR, yes, yes, style,
                      Variant::Bool(false))
      .AsBStr()
      .Text();
}

// The arguments go by position, so their order must stay. Excel remembers search settings such as
// xlFormulas and xlPart from one search to the next, including those a user chose in its dialog,
// so they are given outright on each call. Without `after`, Excel picks the starting cell. When
// nothing matches, the returned range holds no object.
XlRange XlRange::Find(const std::string& what, const XlRange* after, bool match_case) {
  std::vector<Variant> args{what,
                            after ? Variant(DispatchPtr(after->GetDispatch())) : Variant::Missing(),
                            xlFormulas,
                            xlPart,
                            xlByRows,
                            xlNext,
                            Variant::Bool(match_case),
                            Variant::Missing()};
  // The Excel 97 call takes twelve arguments, so the eight above are filled up with four Missing
  // ones.
  if (version_ == Version::kExcel97) args.resize(12, Variant::Missing());
  return {ObjectOf(InvokeHelperV(dispid::kFind, kMethod, VT_VARIANT, std::move(args))), version_};
}

bool XlRange::Replace(const std::string& what, const std::string& replacement, bool match_case) {
  std::vector<Variant> args{what, replacement, xlPart, Variant::Missing(),
                            Variant::Bool(match_case), Variant::Missing()};
  // Here the Excel 97 call takes ten arguments: the six above and four Missing ones.
  if (version_ == Version::kExcel97) args.resize(10, Variant::Missing());
  return InvokeHelperV(dispid::kReplace, kMethod, VT_BOOL, std::move(args)).AsBool();
}

void XlRange::Clear() { InvokeHelper(dispid::kClear, kMethod, VT_EMPTY); }
XlRange XlRange::EntireColumn() { return {GetObject(dispid::kEntireColumn), version_}; }
void XlRange::AutoFit() { InvokeHelper(dispid::kAutoFit, kMethod, VT_EMPTY); }

void XlRange::SetBold(bool bold) {
  // Bold belongs to the range's Font object, so this takes two calls: one fetches the font, the
  // other sets the property on it.
  DispatchDriver(GetObject(dispid::kFont)).SetProperty(dispid::kBold, Variant::Bool(bold));
}
// Answers a VARIANT and not a bool, because Excel gives Null for a range in which only some cells
// are bold.
Variant XlRange::Bold() {
  return DispatchDriver(GetObject(dispid::kFont)).GetProperty(dispid::kBold, VT_VARIANT);
}

namespace {

// Excel 95 answers Borders(edge) itself; the later versions answer the collection's Item.
DispatchPtr BorderOf(DispatchDriver& range, Version version, std::int32_t edge) {
  if (version == Version::kExcel95) {
    return range.InvokeHelper(dispid::kBorders, kMethod | kGet, VT_VARIANT, edge).AsDispatch();
  }
  DispatchDriver borders(range.GetProperty(dispid::kBorders, VT_DISPATCH).AsDispatch());
  return borders.InvokeHelper(dispid::kItem, kMethod | kGet, VT_DISPATCH, edge).AsDispatch();
}

}  // namespace

// The border object is fetched anew on each call, by the path that suits the version, and nothing
// of it is kept.
void XlRange::SetBorderLineStyle(std::int32_t edge, std::int32_t style) {
  DispatchDriver(BorderOf(*this, version_, edge)).SetProperty(dispid::kLineStyle, style);
}
std::int32_t XlRange::BorderLineStyle(std::int32_t edge) {
  return DispatchDriver(BorderOf(*this, version_, edge))
      .GetProperty(dispid::kLineStyle, VT_I4)
      .AsI4();
}

void XlRange::BorderAround(std::int32_t weight, std::int32_t color_index) {
  // The line style and the RGB color are left out, so the weight and the color index alone
  // describe the border.
  InvokeHelper(dispid::kBorderAround, kMethod, VT_EMPTY, Variant::Missing(), weight, color_index,
               Variant::Missing());
}

void XlRange::SetComment(const std::string& text) {
  if (version_ == Version::kExcel95) {
    // The note's text is followed by a start position, counted from 1, and a length: "Total" is
    // sent with 1 and 5.
    InvokeHelper(dispid::kNoteText, kMethod, VT_EMPTY, text, 1,
                 static_cast<std::int32_t>(text.size()));
    return;
  }
  // The old comment has to go first, since AddComment fails on a cell that already has one.
  InvokeHelper(dispid::kClearComments, kMethod, VT_EMPTY);
  InvokeHelper(dispid::kAddComment, kMethod, VT_EMPTY, text);
}

}  // namespace excel
