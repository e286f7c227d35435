/*
 * Converts between automation Variants, the five kinds of value a cell can hold, and the text it
 * shows. What comes in is narrowed first: integers become doubles, and numbers or error codes that
 * no cell can hold become error values. The accessors then read exactly the kind that is held and
 * throw for another, so callers look at Vt first.
 */
#include "excel/cell_value.h"

#include <cmath>

#include "excel/excel_error.h"
#include "ole/number_text.h"
#include "ole/ole_exception.h"

namespace excel {

CellValue::CellValue(double number) {
  if (std::isfinite(number))
    value_ = number;
  else
    value_ = ErrorCode{ErrorValue(kErrNum).AsError()};
}

CellValue::CellValue(const ole::Variant& value) {
  // Masking the by-reference bit lets a reference take the same case as a plain value of its type.
  switch (value.Vt() & ~ole::VT_BYREF) {
    case ole::VT_EMPTY: case ole::VT_NULL: return;
    case ole::VT_R8: *this = CellValue(value.AsR8()); return;
    case ole::VT_I2: value_ = static_cast<double>(value.AsI2()); return;
    case ole::VT_I4: value_ = static_cast<double>(value.AsI4()); return;
    // An empty text still gives VT_BSTR, so a cell holding it has content, unlike one holding an
    // empty Variant.
    case ole::VT_BSTR: value_ = CellText(value.AsBStr().Text()); return;
    case ole::VT_BOOL: value_ = Flag{value.AsBool()}; return;
    case ole::VT_ERROR:
      // A left-out argument also arrives as VT_ERROR; it leaves the value empty instead of
      // becoming #VALUE!.
      if (!value.IsMissing()) *this = Error(value.AsError());
      return;
    default: throw ole::OleException(ole::DISP_E_TYPEMISMATCH);
  }
}

CellValue CellValue::Bool(bool value) {
  CellValue made;
  made.value_ = Flag{value};
  return made;
}

CellValue CellValue::Error(ole::SCODE code) {
  CellValue made;
  // A code counts as known when ErrorText has a name for it.
  const bool known = ErrorText(ole::Variant::Error(code)).has_value();
  made.value_ = ErrorCode{known ? code : ErrorValue(kErrValue).AsError()};
  return made;
}

ole::VARTYPE CellValue::Vt() const noexcept {
  // The order must match the alternatives of value_, as must the case numbers in ToVariant.
  static constexpr ole::VARTYPE kTypes[] = {ole::VT_EMPTY, ole::VT_R8, ole::VT_BSTR, ole::VT_BOOL,
                                            ole::VT_ERROR};
  return kTypes[value_.index()];
}

template <class T>
const T& CellValue::Read() const {
  const T* held = std::get_if<T>(&value_);
  if (!held) throw ole::OleException(ole::DISP_E_TYPEMISMATCH);
  return *held;
}

double CellValue::AsR8() const { return Read<double>(); }
// The reference points into the shared text and lasts only while this value or another copy holds
// it.
const std::string& CellValue::Text() const { return Read<CellText>().str(); }
bool CellValue::AsBool() const { return Read<Flag>().value; }
ole::SCODE CellValue::AsError() const { return Read<ErrorCode>().code; }

ole::Variant CellValue::ToVariant() const {
  switch (value_.index()) {
    case 1: return ole::Variant(AsR8());
    case 2: return ole::Variant(Text());
    case 3: return ole::Variant::Bool(AsBool());
    case 4: return ole::Variant::Error(AsError());
    default: return ole::Variant();
  }
}

std::string ShownText(const CellValue& value) {
  switch (value.Vt()) {
    case ole::VT_R8: return ole::FormatDouble(value.AsR8());
    case ole::VT_BSTR: return value.Text();
    case ole::VT_BOOL: return value.AsBool() ? "TRUE" : "FALSE";
    case ole::VT_ERROR: return ErrorText(value.ToVariant()).value_or("#VALUE!");
    default: return "";
  }
}

std::string ShownText(const ole::Variant& value) {
  const ole::VARTYPE vt = value.Vt();
  if (vt == ole::VT_ERROR) return ErrorText(value).value_or("#VALUE!");
  return vt == ole::VT_R8 || vt == ole::VT_BSTR || vt == ole::VT_BOOL ? ShownText(CellValue(value))
                                                                       : "";
}

}  // namespace excel
