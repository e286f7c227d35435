// Formulas and number formats in the user's locale: its list separator, decimal symbol and
// thousands separator in place of the neutral "," and ".".
#pragma once

#include <string>
#include <string_view>

#include "win/locale.h"

// The first character of that setting of the user's default locale (LOCALE_SLIST,
// LOCALE_SDECIMAL, LOCALE_STHOUSAND); '\0' when the locale has none.
char GetLocalSymbol(win::LCTYPE type);

// Every "," replaced by the list separator, except inside quoted texts, whose commas are data.
std::string LocaliseFormulaString(std::string_view formula);

// Every "." replaced by the decimal symbol and every "," by the thousands separator (outside
// quoted texts), then RemoveCurrencySymbol.
std::string LocaliseFormatString(std::string_view format);

// Removes a "$" at the start of the text; one elsewhere stays.
void RemoveCurrencySymbol(std::string& text);
