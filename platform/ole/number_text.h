// Numbers as text the way automation conversions write and read them: "." as the decimal point
// whatever the process locale.
#pragma once

#include <string>
#include <string_view>

#include "ole/hresult.h"

namespace ole {

// The shortest text that reads back as the same number ("0.1", "1E+300"); 0 for both zeros.
// The value must be finite.
std::string FormatDouble(double value);

// A decimal number with optional sign, decimal point and exponent, blanks around it allowed.
// DISP_E_TYPEMISMATCH for anything else, DISP_E_OVERFLOW beyond the range of a double; value is
// unchanged on failure.
HRESULT ParseDouble(std::string_view text, double& value);

// The text without the spaces and tabs around it.
std::string_view TrimBlanks(std::string_view text) noexcept;

}  // namespace ole
