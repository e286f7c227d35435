// Locale information: the separators, formats and currency of the user's locale, and the system's
// locales with their countries and currencies. The user's values come from a settable table,
// English (United States) until a caller or a test sets another locale; the system's locales are a
// fixed table.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace win {

using LCID = std::uint32_t;
using LCTYPE = std::uint32_t;
using LANGID = std::uint16_t;

inline constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
inline constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;

inline constexpr LCTYPE LOCALE_SCOUNTRY = 0x06;
inline constexpr LCTYPE LOCALE_SABBREVCTRYNAME = 0x07;
inline constexpr LCTYPE LOCALE_SLIST = 0x0C;
inline constexpr LCTYPE LOCALE_SDECIMAL = 0x0E;
inline constexpr LCTYPE LOCALE_STHOUSAND = 0x0F;
inline constexpr LCTYPE LOCALE_SGROUPING = 0x10;
inline constexpr LCTYPE LOCALE_IDIGITS = 0x11;
inline constexpr LCTYPE LOCALE_ILZERO = 0x12;
inline constexpr LCTYPE LOCALE_SCURRENCY = 0x14;
inline constexpr LCTYPE LOCALE_SMONDECIMALSEP = 0x16;
inline constexpr LCTYPE LOCALE_SMONTHOUSANDSEP = 0x17;
inline constexpr LCTYPE LOCALE_SMONGROUPING = 0x18;
inline constexpr LCTYPE LOCALE_ICURRDIGITS = 0x19;
inline constexpr LCTYPE LOCALE_ICURRENCY = 0x1B;
inline constexpr LCTYPE LOCALE_INEGCURR = 0x1C;
inline constexpr LCTYPE LOCALE_SDATE = 0x1D;
inline constexpr LCTYPE LOCALE_STIME = 0x1E;
inline constexpr LCTYPE LOCALE_SSHORTDATE = 0x1F;
inline constexpr LCTYPE LOCALE_INEGNUMBER = 0x1010;
// Accepted with any type; the values have no user overrides to skip.
inline constexpr LCTYPE LOCALE_NOUSEROVERRIDE = 0x80000000;

// Flags of EnumSystemLocales and IsValidLocale.
inline constexpr std::uint32_t LCID_INSTALLED = 0x1;
inline constexpr std::uint32_t LCID_SUPPORTED = 0x2;

// The platform's layout of a locale ID: the language ID in the low word (primary language in bits
// 0-9, sublanguage in bits 10-15), the sort order in bits 16-19.
constexpr LANGID MAKELANGID(std::uint16_t primary, std::uint16_t sublanguage) {
  return static_cast<LANGID>((sublanguage << 10) | primary);
}
constexpr std::uint16_t PRIMARYLANGID(LANGID language) { return language & 0x3FF; }
constexpr std::uint16_t SUBLANGID(LANGID language) { return language >> 10; }
constexpr LCID MAKELCID(LANGID language, std::uint16_t sort) {
  return (LCID{sort} << 16) | language;
}
constexpr LANGID LANGIDFROMLCID(LCID locale) { return static_cast<LANGID>(locale); }
constexpr std::uint16_t SORTIDFROMLCID(LCID locale) { return (locale >> 16) & 0xF; }

// One locale's values. Texts are Windows-1252; the I-values are the platform's numbers.
struct LocaleData {
  LCID lcid = 0;
  std::string country;               // LOCALE_SCOUNTRY
  std::string abbreviated_country;   // LOCALE_SABBREVCTRYNAME
  std::string list_separator;        // LOCALE_SLIST
  std::string decimal_separator;     // LOCALE_SDECIMAL
  std::string thousands_separator;   // LOCALE_STHOUSAND
  std::string grouping;              // LOCALE_SGROUPING, e.g. "3;0"
  std::int32_t digits = 0;           // LOCALE_IDIGITS
  std::int32_t leading_zero = 0;     // LOCALE_ILZERO
  std::int32_t negative_number = 0;  // LOCALE_INEGNUMBER
  std::string currency_symbol;       // LOCALE_SCURRENCY
  std::string currency_decimal_separator;    // LOCALE_SMONDECIMALSEP
  std::string currency_thousands_separator;  // LOCALE_SMONTHOUSANDSEP
  std::string currency_grouping;             // LOCALE_SMONGROUPING
  std::int32_t currency_digits = 0;          // LOCALE_ICURRDIGITS
  std::int32_t positive_currency = 0;        // LOCALE_ICURRENCY
  std::int32_t negative_currency = 0;        // LOCALE_INEGCURR
  std::string date_separator;        // LOCALE_SDATE
  std::string time_separator;        // LOCALE_STIME
  std::string short_date;            // LOCALE_SSHORTDATE

  static LocaleData EnglishUnitedStates();
};

// The locale that both default locales and its own LCID answer from, for the whole process.
void SetLocaleData(LocaleData data);
const LocaleData& CurrentLocaleData();
LCID GetThreadLocale();

// The value as text, or nothing. The defaults and the current locale's LCID answer from the
// current locale; another system locale answers LOCALE_SCOUNTRY, LOCALE_SABBREVCTRYNAME and
// LOCALE_SCURRENCY. ERROR_INVALID_PARAMETER for any other locale, ERROR_INVALID_FLAGS for a type
// the locale does not answer.
std::optional<std::string> LocaleInfo(LCID locale, LCTYPE type);

// The platform's call over LocaleInfo: answers the count of bytes copied, terminating NUL
// included; with size 0 the count needed, the buffer untouched. A buffer too small answers 0 and
// ERROR_INSUFFICIENT_BUFFER, the buffer untouched.
std::int32_t GetLocaleInfo(LCID locale, LCTYPE type, char* buffer, std::int32_t size);

// Called with each locale's ID as 8 upper-case hexadecimal digits; false ends the enumeration.
using LOCALE_ENUMPROC = bool (*)(const char* locale);

// Offers every system locale to `proc`, in ascending order of LCID, until it answers false; every
// system locale is both installed and supported. False without `proc` (ERROR_INVALID_PARAMETER)
// and for flags other than LCID_INSTALLED or LCID_SUPPORTED (ERROR_INVALID_FLAGS).
bool EnumSystemLocales(LOCALE_ENUMPROC proc, std::uint32_t flags);

// Whether the locale is a system locale or the current one, with LCID_INSTALLED or LCID_SUPPORTED.
bool IsValidLocale(LCID locale, std::uint32_t flags);

}  // namespace win
