// The spreadsheet's error values (#NAME?, #N/A, ...) as cells hold them, and the automation error
// its members raise.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ole/variant.h"

namespace excel {

// Error values travel as VT_ERROR with the error number in the low word of the code.
inline constexpr std::int32_t kErrNull = 2000;
inline constexpr std::int32_t kErrDiv0 = 2007;
inline constexpr std::int32_t kErrValue = 2015;
inline constexpr std::int32_t kErrRef = 2023;
inline constexpr std::int32_t kErrName = 2029;
inline constexpr std::int32_t kErrNum = 2036;
inline constexpr std::int32_t kErrNA = 2042;

ole::Variant ErrorValue(std::int32_t number);
// "#NAME?" for the error value kErrName; nothing for a value that is no error value.
std::optional<std::string> ErrorText(const ole::Variant& value);
// The error value a text such as "#N/A" names.
std::optional<ole::Variant> ErrorFromText(std::string_view text);

// What every failing member raises: DISP_E_EXCEPTION with this description.
[[noreturn]] void Raise(std::string description);

}  // namespace excel
