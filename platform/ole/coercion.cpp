/*
 * Converts a variant by first copying it to a plain value, then passing numbers through a double:
 * a source that can be a number becomes one, and the target type decides rounding and range. Text
 * targets are formatted straight from the source type. Coerce fills a local variant and assigns
 * the result at the end, so a failure leaves the caller's variant as it was.
 */
#include "ole/coercion.h"

#include <cmath>
#include <limits>
#include <string>

#include "ole/number_text.h"
#include "ole/variant.h"
#include "win/ascii_case.h"

namespace ole {

namespace {

bool IsTargetType(VARTYPE vt) {
  // Holds for an array type with no other flag; with VT_BYREF also set the comparison fails, and
  // the switch below has no such case.
  if ((vt & ~VT_TYPEMASK) == VT_ARRAY) return SafeArray::IsElementType(vt & VT_TYPEMASK);
  switch (vt) {
    case VT_EMPTY: case VT_NULL: case VT_I2: case VT_I4: case VT_R8: case VT_BOOL:
    case VT_ERROR: case VT_BSTR: case VT_DISPATCH:
      return true;
    default:
      return false;
  }
}

bool IsNumberType(VARTYPE vt) {
  return vt == VT_I2 || vt == VT_I4 || vt == VT_R8 || vt == VT_BOOL;
}

// The words count only for a BOOL target; for I2, I4 or R8, "True" goes to ParseDouble like other
// text.
HRESULT TextToNumber(const BStr& text, VARTYPE vt, double& number) {
  if (vt == VT_BOOL) {
    const std::string_view word = TrimBlanks(text.Text());
    if (win::SameName(word, "True")) {
      number = VARIANT_TRUE;
      return S_OK;
    }
    if (win::SameName(word, "False")) {
      number = VARIANT_FALSE;
      return S_OK;
    }
  }
  return ParseDouble(text.Text(), number);
}

// Every I2, I4 and BOOL value is exact as a double, so numbers meet there.
HRESULT ToNumber(const Variant& value, VARTYPE vt, double& number) {
  switch (value.Vt()) {
    case VT_EMPTY: number = 0; return S_OK;
    case VT_I2: number = value.AsI2(); return S_OK;
    case VT_I4: number = value.AsI4(); return S_OK;
    case VT_R8: number = value.AsR8(); return S_OK;
    case VT_BOOL: number = value.AsBool() ? VARIANT_TRUE : VARIANT_FALSE; return S_OK;
    case VT_BSTR: return TextToNumber(value.AsBStr(), vt, number);
    default: return DISP_E_TYPEMISMATCH;
  }
}

// 2.5 has floor 2, which is even, and gives 2; 3.5 has floor 3, odd, and gives 4; -2.5 has floor
// -3, odd, and gives -2.
double RoundHalfToEven(double number) {
  const double below = std::floor(number);
  const double fraction = number - below;  // exact for every double
  if (fraction != 0.5) return fraction < 0.5 ? below : below + 1;
  return std::fmod(below, 2.0) == 0 ? below : below + 1;
}

template <class Integer>
HRESULT ToInteger(double number, Variant& result) {
  // NaN would pass both range comparisons below, so it is turned away here.
  if (!std::isfinite(number)) return DISP_E_OVERFLOW;
  const double rounded = RoundHalfToEven(number);
  // The range is tested after rounding: for I2, 32767.4 becomes 32767 and fits, while 32767.5
  // becomes 32768 and overflows.
  if (rounded < std::numeric_limits<Integer>::min() ||
      rounded > std::numeric_limits<Integer>::max()) {
    return DISP_E_OVERFLOW;
  }
  result = Variant(static_cast<Integer>(rounded));
  return S_OK;
}

HRESULT FromNumber(double number, VARTYPE vt, Variant& result) {
  switch (vt) {
    case VT_I2: return ToInteger<std::int16_t>(number, result);
    case VT_I4: return ToInteger<std::int32_t>(number, result);
    // No rounding comes first: 0.4 is true, though as I2 it would be 0.
    case VT_BOOL: result = Variant::Bool(number != 0); return S_OK;
    default: result = Variant(number); return S_OK;
  }
}

HRESULT ToText(const Variant& value, std::string& text) {
  switch (value.Vt()) {
    case VT_EMPTY: text.clear(); return S_OK;
    case VT_I2: text = std::to_string(value.AsI2()); return S_OK;
    case VT_I4: text = std::to_string(value.AsI4()); return S_OK;
    case VT_BOOL: text = value.AsBool() ? "True" : "False"; return S_OK;
    case VT_R8:
      if (!std::isfinite(value.AsR8())) return DISP_E_OVERFLOW;
      text = FormatDouble(value.AsR8());
      return S_OK;
    default: return DISP_E_TYPEMISMATCH;
  }
}

HRESULT Convert(const Variant& source, VARTYPE vt, Variant& result) {
  if (IsNumberType(vt)) {
    double number = 0;
    const HRESULT hr = ToNumber(source, vt, number);
    return FAILED(hr) ? hr : FromNumber(number, vt, result);
  }
  if (vt == VT_BSTR) {
    std::string text;
    const HRESULT hr = ToText(source, text);
    if (SUCCEEDED(hr)) result = Variant(BStr(std::move(text)));
    return hr;
  }
  return DISP_E_TYPEMISMATCH;
}

}  // namespace

HRESULT Coerce(const Variant& value, VARTYPE vt, Variant& result) {
  if (!IsTargetType(vt)) return DISP_E_BADVARTYPE;
  Variant source;
  if (const HRESULT hr = value.CopyInd(source); FAILED(hr)) return hr;
  // Convert refuses dispatch references, NULL, errors and arrays, so those succeed only through
  // this equal-type path; a null string also stays null here.
  if (source.Vt() == vt) {
    result = std::move(source);
    return S_OK;
  }
  Variant converted;
  const HRESULT hr = Convert(source, vt, converted);
  if (SUCCEEDED(hr)) result = std::move(converted);
  return hr;
}

}  // namespace ole
