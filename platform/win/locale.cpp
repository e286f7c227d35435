/*
 * Answers locale queries from two sources: a constant table with three texts for each system
 * locale, and one replaceable set of user settings that starts as US English. LocaleInfo chooses
 * the source by locale id, and GetLocaleInfo copies its answer into a caller's buffer. Failed
 * queries leave their cause in the thread's last error. The user settings belong to the whole
 * process, so SetLocaleData changes what later calls on other threads answer too.
 */
#include "win/locale.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "win/error_codes.h"
#include "win/last_error.h"

namespace win {

namespace {

// A system locale with the texts the callers read of it; Windows-1252 ("\x80" is the euro sign).
struct SystemLocale {
  // Unique within the table: the search stops at the first match, so a second row with the same id
  // would never be found.
  LCID lcid;
  const char* abbreviated_country;
  const char* country;
  const char* currency_symbol;
};

// In ascending order of LCID, as the platform enumerates them.
constexpr SystemLocale kSystemLocales[] = {
    {0x0403, "ESP", "Spain", "\x80"},               // Catalan
    {0x0407, "DEU", "Germany", "\x80"},             // German
    {0x0409, "USA", "United States", "$"},          // English
    {0x040A, "ESP", "Spain", "\x80"},               // Spanish, traditional
    {0x040C, "FRA", "France", "\x80"},              // French
    {0x0410, "ITA", "Italy", "\x80"},               // Italian
    {0x0411, "JPN", "Japan", "\xA5"},               // Japanese
    {0x0413, "NLD", "Netherlands", "\x80"},         // Dutch
    {0x0414, "NOR", "Norway", "kr"},                // Norwegian (Bokmal)
    {0x041D, "SWE", "Sweden", "kr"},                // Swedish
    {0x0807, "CHE", "Switzerland", "SFr."},         // German
    {0x0809, "GBR", "United Kingdom", "\xA3"},      // English
    {0x080A, "MEX", "Mexico", "$"},                 // Spanish
    {0x080C, "BEL", "Belgium", "\x80"},             // French
    {0x0810, "CHE", "Switzerland", "SFr."},         // Italian
    {0x0813, "BEL", "Belgium", "\x80"},             // Dutch
    {0x0814, "NOR", "Norway", "kr"},                // Norwegian (Nynorsk)
    {0x0C07, "AUT", "Austria", "\x80"},             // German
    {0x0C09, "AUS", "Australia", "$"},              // English
    {0x0C0A, "ESP", "Spain", "\x80"},               // Spanish, international
    {0x0C0C, "CAN", "Canada", "$"},                 // French
    {0x1007, "LUX", "Luxembourg", "\x80"},          // German
    {0x1009, "CAN", "Canada", "$"},                 // English
    {0x100C, "CHE", "Switzerland", "SFr."},         // French
    {0x1407, "LIE", "Liechtenstein", "CHF"},        // German
    {0x140C, "LUX", "Luxembourg", "\x80"},          // French
};

// Answers null for an id the table lacks. The pointer leads into the constant table, so it stays
// valid and nobody frees it.
const SystemLocale* FindSystemLocale(LCID locale) {
  const auto* found = std::ranges::find(kSystemLocales, locale, &SystemLocale::lcid);
  return found == std::end(kSystemLocales) ? nullptr : found;
}

// A system locale knows only these three types. With the starting settings, asking 0x0407 for
// LOCALE_SDECIMAL gives no value, which LocaleInfo reports as ERROR_INVALID_FLAGS.
std::optional<std::string> SystemValue(const SystemLocale& locale, LCTYPE type) {
  switch (type) {
    case LOCALE_SCOUNTRY: return locale.country;
    case LOCALE_SABBREVCTRYNAME: return locale.abbreviated_country;
    case LOCALE_SCURRENCY: return locale.currency_symbol;
    default: return std::nullopt;
  }
}

// Compares the whole value, so 0 or the two flags combined are refused.
bool KnownFlags(std::uint32_t flags) { return flags == LCID_INSTALLED || flags == LCID_SUPPORTED; }

LocaleData& Current() {
  static LocaleData data = LocaleData::EnglishUnitedStates();
  return data;
}

// Numeric settings are answered as decimal text, so a digits value of 2 becomes "2".
std::optional<std::string> Value(const LocaleData& data, LCTYPE type) {
  switch (type) {
    case LOCALE_SCOUNTRY: return data.country;
    case LOCALE_SABBREVCTRYNAME: return data.abbreviated_country;
    case LOCALE_SLIST: return data.list_separator;
    case LOCALE_SDECIMAL: return data.decimal_separator;
    case LOCALE_STHOUSAND: return data.thousands_separator;
    case LOCALE_SGROUPING: return data.grouping;
    case LOCALE_IDIGITS: return std::to_string(data.digits);
    case LOCALE_ILZERO: return std::to_string(data.leading_zero);
    case LOCALE_INEGNUMBER: return std::to_string(data.negative_number);
    case LOCALE_SCURRENCY: return data.currency_symbol;
    case LOCALE_SMONDECIMALSEP: return data.currency_decimal_separator;
    case LOCALE_SMONTHOUSANDSEP: return data.currency_thousands_separator;
    case LOCALE_SMONGROUPING: return data.currency_grouping;
    case LOCALE_ICURRDIGITS: return std::to_string(data.currency_digits);
    case LOCALE_ICURRENCY: return std::to_string(data.positive_currency);
    case LOCALE_INEGCURR: return std::to_string(data.negative_currency);
    case LOCALE_SDATE: return data.date_separator;
    case LOCALE_STIME: return data.time_separator;
    case LOCALE_SSHORTDATE: return data.short_date;
    default: return std::nullopt;
  }
}

}  // namespace

LocaleData LocaleData::EnglishUnitedStates() {
  return {.lcid = 0x0409,
          .country = "United States",
          .abbreviated_country = "USA",
          .list_separator = ",",
          .decimal_separator = ".",
          .thousands_separator = ",",
          .grouping = "3;0",
          .digits = 2,
          .leading_zero = 1,
          .negative_number = 1,
          .currency_symbol = "$",
          .currency_decimal_separator = ".",
          .currency_thousands_separator = ",",
          .currency_grouping = "3;0",
          .currency_digits = 2,
          .positive_currency = 0,
          .negative_currency = 0,
          .date_separator = "/",
          .time_separator = ":",
          .short_date = "M/d/yyyy"};
}

// Assigns to the same object, so a reference taken earlier from CurrentLocaleData shows the new
// settings.
void SetLocaleData(LocaleData data) { Current() = std::move(data); }

const LocaleData& CurrentLocaleData() { return Current(); }

// Despite the name, the answer is the same on every thread: it is the id in the shared settings.
LCID GetThreadLocale() { return Current().lcid; }

std::optional<std::string> LocaleInfo(LCID locale, LCTYPE type) {
  const LocaleData& data = Current();
  const SystemLocale* system = FindSystemLocale(locale);
  // The user's own id counts as current even when the table lacks it. With the starting settings
  // 0x0409 is answered from the user's data and 0x040C from the table.
  const bool current =
      locale == LOCALE_USER_DEFAULT || locale == LOCALE_SYSTEM_DEFAULT || locale == data.lcid;
  // Past this check system is not null whenever current is false, which the table lookup below
  // relies on when it dereferences it.
  if (!current && !system) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return std::nullopt;
  }
  // The flag is a bit added to the type; left in place, it would keep the type from matching a
  // case.
  type &= ~LOCALE_NOUSEROVERRIDE;
  // The user's own settings win over the system's for the user's locale.
  auto value = current ? Value(data, type) : SystemValue(*system, type);
  // Here the locale was found but the type was not, hence a different code from the one for an
  // unknown locale.
  if (!value) SetLastError(ERROR_INVALID_FLAGS);
  return value;
}

// A size of 0 asks for the length, terminating zero included, and writes nothing. For "USA" that
// answers 4; a size of 3 then fails with ERROR_INSUFFICIENT_BUFFER, and a size of 4 copies the
// text and answers 4. Since the terminator always counts, an answer of 0 can only mean failure.
std::int32_t GetLocaleInfo(LCID locale, LCTYPE type, char* buffer, std::int32_t size) {
  if (size < 0 || (size > 0 && !buffer)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto value = LocaleInfo(locale, type);
  // LocaleInfo has already set the last error.
  if (!value) return 0;
  auto needed = static_cast<std::int32_t>(value->size() + 1);
  if (size == 0) return needed;
  if (size < needed) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(buffer, value->c_str(), value->size() + 1);
  return needed;
}

// Offers the table's ids in order until proc answers false; stopping early still counts as
// success. A user locale that the table lacks is not offered.
bool EnumSystemLocales(LOCALE_ENUMPROC proc, std::uint32_t flags) {
  if (!proc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  if (!KnownFlags(flags)) {
    SetLastError(ERROR_INVALID_FLAGS);
    return false;
  }
  for (const SystemLocale& locale : kSystemLocales) {
    // Room for eight hexadecimal digits and the terminator: 0x0409 becomes "00000409". The buffer
    // lasts for one round only, so proc must copy a name it wants to keep.
    char name[9];
    std::snprintf(name, sizeof name, "%08X", static_cast<unsigned>(locale.lcid));
    if (!proc(name)) break;
  }
  return true;
}

// Accepts the user's own id as well, as LocaleInfo does. Unknown flags simply answer false here
// and leave the last error alone.
bool IsValidLocale(LCID locale, std::uint32_t flags) {
  return KnownFlags(flags) && (FindSystemLocale(locale) || locale == Current().lcid);
}

}  // namespace win
