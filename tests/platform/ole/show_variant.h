// A variant as short text ("I4 5", "BSTR \"abc\"", "BOOL true"), so that tests compare and print
// values in one line.
#pragma once

#include <string>

#include "ole/number_text.h"
#include "ole/variant.h"

namespace ole_test {

inline std::string Show(const ole::Variant& v) {
  using namespace ole;
  const VARTYPE vt = v.Vt();
  if (v.IsByRef()) return "BYREF " + std::to_string(vt & ~VT_BYREF);
  if ((vt & VT_ARRAY) != 0) return "ARRAY " + std::to_string(vt & VT_TYPEMASK);
  switch (vt) {
    case VT_EMPTY: return "EMPTY";
    case VT_NULL: return "NULL";
    case VT_I2: return "I2 " + std::to_string(v.AsI2());
    case VT_I4: return "I4 " + std::to_string(v.AsI4());
    case VT_R8: return "R8 " + FormatDouble(v.AsR8());
    case VT_BOOL: return v.AsBool() ? "BOOL true" : "BOOL false";
    case VT_ERROR: return "ERROR " + std::to_string(v.AsError());
    case VT_BSTR: return v.AsBStr().IsNull() ? "BSTR null" : "BSTR \"" + v.AsBStr().Text() + "\"";
    case VT_DISPATCH: return v.AsDispatch() ? "DISPATCH" : "DISPATCH null";
    default: return "VT " + std::to_string(vt);
  }
}

}  // namespace ole_test

namespace ole {

// Lets GoogleTest print variants in failure messages.
inline void PrintTo(const Variant& v, std::ostream* out) { *out << ole_test::Show(v); }

}  // namespace ole
