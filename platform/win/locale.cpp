#include "win/locale.h"

#include <cstring>

#include "win/error_codes.h"
#include "win/last_error.h"

namespace win {

namespace {

LocaleData& Current() {
  static LocaleData data = LocaleData::EnglishUnitedStates();
  return data;
}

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

void SetLocaleData(LocaleData data) { Current() = std::move(data); }

const LocaleData& CurrentLocaleData() { return Current(); }

LCID GetThreadLocale() { return Current().lcid; }

std::optional<std::string> LocaleInfo(LCID locale, LCTYPE type) {
  const LocaleData& data = Current();
  if (locale != LOCALE_USER_DEFAULT && locale != LOCALE_SYSTEM_DEFAULT && locale != data.lcid) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return std::nullopt;
  }
  auto value = Value(data, type & ~LOCALE_NOUSEROVERRIDE);
  if (!value) SetLastError(ERROR_INVALID_FLAGS);
  return value;
}

std::int32_t GetLocaleInfo(LCID locale, LCTYPE type, char* buffer, std::int32_t size) {
  if (size < 0 || (size > 0 && !buffer)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto value = LocaleInfo(locale, type);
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

}  // namespace win
