#include "win/locale.h"

#include <gtest/gtest.h>

#include <string>

#include "win/error_codes.h"
#include "win/last_error.h"

namespace win {
namespace {

std::string Info(LCID locale, LCTYPE type) {
  char buffer[80] = {};
  return GetLocaleInfo(locale, type, buffer, sizeof buffer) > 0 ? buffer : "<failed>";
}

const LocaleData kGerman = {.lcid = 0x0407,
                            .country = "Germany",
                            .abbreviated_country = "DEU",
                            .list_separator = ";",
                            .decimal_separator = ",",
                            .thousands_separator = ".",
                            .grouping = "3;0",
                            .digits = 2,
                            .leading_zero = 1,
                            .negative_number = 1,
                            .currency_symbol = "DM",
                            .currency_decimal_separator = ",",
                            .currency_thousands_separator = ".",
                            .currency_grouping = "3;0",
                            .currency_digits = 2,
                            .positive_currency = 3,
                            .negative_currency = 8,
                            .date_separator = ".",
                            .time_separator = ":",
                            .short_date = "dd.MM.yyyy"};

struct TypeCase {
  LCTYPE type;
  const char* english;
  const char* german;
};

const TypeCase kTypes[] = {
    {LOCALE_SCOUNTRY, "United States", "Germany"},
    {LOCALE_SABBREVCTRYNAME, "USA", "DEU"},
    {LOCALE_SLIST, ",", ";"},
    {LOCALE_SDECIMAL, ".", ","},
    {LOCALE_STHOUSAND, ",", "."},
    {LOCALE_SGROUPING, "3;0", "3;0"},
    {LOCALE_IDIGITS, "2", "2"},
    {LOCALE_ILZERO, "1", "1"},
    {LOCALE_INEGNUMBER, "1", "1"},
    {LOCALE_SCURRENCY, "$", "DM"},
    {LOCALE_SMONDECIMALSEP, ".", ","},
    {LOCALE_SMONTHOUSANDSEP, ",", "."},
    {LOCALE_SMONGROUPING, "3;0", "3;0"},
    {LOCALE_ICURRDIGITS, "2", "2"},
    {LOCALE_ICURRENCY, "0", "3"},
    {LOCALE_INEGCURR, "0", "8"},
    {LOCALE_SDATE, "/", "."},
    {LOCALE_STIME, ":", ":"},
    {LOCALE_SSHORTDATE, "M/d/yyyy", "dd.MM.yyyy"},
};

TEST(Locale, EnglishUnitedStatesUntilAnotherLocaleIsSet) {
  EXPECT_EQ(GetThreadLocale(), 0x0409u);
  for (const TypeCase& c : kTypes) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(Info(LOCALE_USER_DEFAULT, c.type), c.english);
  }
}

TEST(Locale, SetLocaleAnswersForBothDefaultsAndItsOwnId) {
  SetLocaleData(kGerman);
  EXPECT_EQ(GetThreadLocale(), 0x0407u);
  for (const TypeCase& c : kTypes) {
    SCOPED_TRACE(c.type);
    for (LCID locale : {LOCALE_USER_DEFAULT, LOCALE_SYSTEM_DEFAULT, LCID{0x0407}})
      EXPECT_EQ(Info(locale, c.type), c.german);
  }
  EXPECT_EQ(Info(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL | LOCALE_NOUSEROVERRIDE), ",");
}

TEST(Locale, BufferSizesFollowThePlatform) {
  SetLocaleData(kGerman);
  EXPECT_EQ(GetLocaleInfo(LOCALE_USER_DEFAULT, LOCALE_SCOUNTRY, nullptr, 0), 8);

  char exact[8];
  EXPECT_EQ(GetLocaleInfo(LOCALE_USER_DEFAULT, LOCALE_SCOUNTRY, exact, 8), 8);
  EXPECT_STREQ(exact, "Germany");

  char short_buffer[7] = "xxxxxx";
  SetLastError(0);
  EXPECT_EQ(GetLocaleInfo(LOCALE_USER_DEFAULT, LOCALE_SCOUNTRY, short_buffer, 7), 0);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_STREQ(short_buffer, "xxxxxx");
}

TEST(Locale, RefusedRequests) {
  char buffer[16];
  struct Case {
    const char* name;
    LCID locale;
    LCTYPE type;
    char* buffer;
    std::int32_t size;
    std::uint32_t error;
  };
  const Case cases[] = {
      {"another locale", 0x040C, LOCALE_SDECIMAL, buffer, 16, ERROR_INVALID_PARAMETER},
      {"unknown type", LOCALE_USER_DEFAULT, 0x7777, buffer, 16, ERROR_INVALID_FLAGS},
      {"negative size", LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, buffer, -1, ERROR_INVALID_PARAMETER},
      {"no buffer", LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, nullptr, 16, ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetLastError(0);
    EXPECT_EQ(GetLocaleInfo(c.locale, c.type, c.buffer, c.size), 0);
    EXPECT_EQ(GetLastError(), c.error);
  }
}

}  // namespace
}  // namespace win
