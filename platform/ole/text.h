// Helpers for single-byte Windows-1252 text, as automation names and values are matched and read.
#pragma once

#include <string_view>

namespace ole {

// Lower case of a letter, accented capitals included; other bytes unchanged.
char FoldCase(char c) noexcept;
bool EqualsNoCase(std::string_view a, std::string_view b) noexcept;

// The text without the spaces and tabs around it.
std::string_view TrimBlanks(std::string_view text) noexcept;

}  // namespace ole
