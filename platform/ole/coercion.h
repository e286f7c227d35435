// Conversion of an automation value to another type, as the platform's VariantChangeType does it
// for the types this system passes:
// - I2, I4, R8 and BOOL among each other; DISP_E_OVERFLOW out of range; R8 to an integer rounds
//   half to even; nonzero is true and true is -1.
// - Strings to numbers: a decimal number, blanks around it allowed; to BOOL also "True"/"False"
//   in any case. Anything else DISP_E_TYPEMISMATCH.
// - Numbers to strings: integers in decimal, R8 as its shortest exact text, BOOL as
//   "True"/"False".
// - EMPTY to numbers is 0, to BOOL false, to a string "".
// - Every other change (a dispatch reference, NULL, an error code or an array to anything but its
//   own type, anything to one of those) is DISP_E_TYPEMISMATCH; a type this system does not pass
//   (VT_VARIANT and by-reference types included) is DISP_E_BADVARTYPE.
// By-reference sources are read through; the result is a value of type vt.
#pragma once

#include "ole/hresult.h"
#include "ole/vartype.h"

namespace ole {

class Variant;

// result is written only on success.
HRESULT Coerce(const Variant& value, VARTYPE vt, Variant& result);

}  // namespace ole
