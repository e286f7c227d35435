/*
 * Checks what the locale calls answer, in two groups. The Locale tests query GetLocaleInfo and
 * GetThreadLocale for the user's locale, compare each answer with a table of expected strings and
 * try requests that must be refused. The SystemLocales tests cover the enumerated locales, their
 * country and currency answers, and the bit layout of a locale id. SetLocaleData replaces state
 * that outlives the call, so the SystemLocales tests that use it first create a UserLocaleGuard to
 * put the earlier data back.
 */
#include "win/locale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "win/error_codes.h"
#include "win/last_error.h"

namespace win {
namespace {

// A result of 0 becomes "<failed>", so a refused request shows up as a plain string mismatch. The
// size passed includes the terminating NUL, which leaves room for 79 characters.
std::string Info(LCID locale, LCTYPE type) {
  char buffer[80] = {};
  return GetLocaleInfo(locale, type, buffer, sizeof buffer) > 0 ? buffer : "<failed>";
}

// The currency symbol "DM" differs from the "\x80" that the system's own 0x0407 entry answers,
// which lets a test tell the user's data from the built-in data under the same id.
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

// Numeric fields come back as decimal text: positive_currency = 3 is expected as "3". Rows whose
// two columns agree, such as LOCALE_STIME, only prove that the type is answered, not which locale
// answered it.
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
  // Nothing in this test sets a locale first, so both the id and the strings below depend on the
  // starting state still being in place.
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
    // The braces around 0x0407 give it the type LCID; a bare int literal would leave the list
    // without one common element type and it would not compile.
    for (LCID locale : {LOCALE_USER_DEFAULT, LOCALE_SYSTEM_DEFAULT, LCID{0x0407}})
      EXPECT_EQ(Info(locale, c.type), c.german);
  }
  // The flag is a bit ORed into the type, so the lookup has to recognise LOCALE_SDECIMAL with that
  // bit set.
  EXPECT_EQ(Info(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL | LOCALE_NOUSEROVERRIDE), ",");
}

TEST(Locale, BufferSizesFollowThePlatform) {
  SetLocaleData(kGerman);
  // Size 0 asks for the length needed, NUL included: 7 letters of "Germany" plus 1 is 8. A null
  // buffer is accepted here, but refused with size 16 in RefusedRequests below.
  EXPECT_EQ(GetLocaleInfo(LOCALE_USER_DEFAULT, LOCALE_SCOUNTRY, nullptr, 0), 8);

  char exact[8];
  EXPECT_EQ(GetLocaleInfo(LOCALE_USER_DEFAULT, LOCALE_SCOUNTRY, exact, 8), 8);
  EXPECT_STREQ(exact, "Germany");

  // One byte too few: the letters would fit but not the NUL. The x's reveal a partial copy, since
  // a refused call must leave the buffer as it was.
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
  // The error tells which argument was refused. 0x0419 fails as a locale, whereas 0x040C is a
  // known system locale that merely has no answer for a number type, so the flags are blamed.
  const Case cases[] = {
      {"not a system locale", 0x0419, LOCALE_SDECIMAL, buffer, 16, ERROR_INVALID_PARAMETER},
      {"a system locale's number type", 0x040C, LOCALE_SDECIMAL, buffer, 16, ERROR_INVALID_FLAGS},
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

// Restores the user's locale that the test found.
class UserLocaleGuard {
public:
  // Construct the guard before the test's first SetLocaleData, or it saves the changed locale. The
  // destructor also runs when a failed ASSERT leaves the test early.
  UserLocaleGuard() : saved_(CurrentLocaleData()) {}
  ~UserLocaleGuard() { SetLocaleData(saved_); }

private:
  // Held by value, so later SetLocaleData calls cannot alter what will be restored.
  LocaleData saved_;
};

// The callbacks receive nothing but the name, so they have to collect into a global. Clear it
// before each enumeration.
std::vector<std::string> g_enumerated;

bool Record(const char* locale) {
  g_enumerated.emplace_back(locale);
  return true;
}

// Returning false ends the enumeration: the size is 1 after the first name, which continues, and 2
// after the second, which stops.
bool RecordTwo(const char* locale) {
  g_enumerated.emplace_back(locale);
  return g_enumerated.size() < 2;
}

TEST(SystemLocales, EnumeratedInAscendingOrderAsHexadecimalNames) {
  g_enumerated.clear();
  ASSERT_TRUE(EnumSystemLocales(Record, LCID_SUPPORTED));
  ASSERT_FALSE(g_enumerated.empty());
  // Comparing text gives numeric order here because the names have a fixed width and the digits
  // sort before the capital letters.
  EXPECT_TRUE(std::ranges::is_sorted(g_enumerated));
  // In a sorted list equal names stand side by side, so finding no equal neighbours rules out
  // duplicates.
  EXPECT_EQ(std::ranges::adjacent_find(g_enumerated), g_enumerated.end());
  for (const std::string& name : g_enumerated) {
    SCOPED_TRACE(name);
    ASSERT_EQ(name.size(), 8u);
    EXPECT_EQ(name.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    const auto lcid = static_cast<LCID>(std::stoul(name, nullptr, 16));
    EXPECT_TRUE(IsValidLocale(lcid, LCID_SUPPORTED));
    EXPECT_TRUE(IsValidLocale(lcid, LCID_INSTALLED));
    // A failed query cannot pass by accident, as "<failed>" has 8 characters.
    EXPECT_EQ(Info(lcid, LOCALE_SABBREVCTRYNAME).size(), 3u);
  }

  // RecordTwo counts what is already in the list, so leftovers would stop it at the first name.
  // Stopping early still counts as success.
  g_enumerated.clear();
  EXPECT_TRUE(EnumSystemLocales(RecordTwo, LCID_INSTALLED));
  EXPECT_EQ(g_enumerated.size(), 2u);
}

TEST(SystemLocales, AnswerTheirCountryAndCurrency) {
  UserLocaleGuard guard;
  SetLocaleData(LocaleData::EnglishUnitedStates());
  struct Case {
    LCID lcid;
    const char* abbreviated;
    const char* country;
    const char* symbol;
  };
  // The symbols are single Windows-1252 bytes: \x80 is the euro, \xA3 the pound and \xA5 the yen.
  // Rows sharing a language, such as 0x040C, 0x0C0C and 0x100C, show that the whole id picks the
  // country.
  const Case cases[] = {
      {0x0409, "USA", "United States", "$"},  {0x0809, "GBR", "United Kingdom", "\xA3"},
      {0x1009, "CAN", "Canada", "$"},         {0x0C09, "AUS", "Australia", "$"},
      {0x0407, "DEU", "Germany", "\x80"},     {0x0C07, "AUT", "Austria", "\x80"},
      {0x0807, "CHE", "Switzerland", "SFr."}, {0x040C, "FRA", "France", "\x80"},
      {0x0C0C, "CAN", "Canada", "$"},         {0x100C, "CHE", "Switzerland", "SFr."},
      {0x0414, "NOR", "Norway", "kr"},        {0x0411, "JPN", "Japan", "\xA5"},
      {0x0410, "ITA", "Italy", "\x80"},       {0x0C0A, "ESP", "Spain", "\x80"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lcid);
    EXPECT_EQ(Info(c.lcid, LOCALE_SABBREVCTRYNAME), c.abbreviated);
    EXPECT_EQ(Info(c.lcid, LOCALE_SCOUNTRY), c.country);
    EXPECT_EQ(Info(c.lcid, LOCALE_SCURRENCY | LOCALE_NOUSEROVERRIDE), c.symbol);
  }
}

TEST(SystemLocales, TheUsersLocaleKeepsItsOwnValues) {
  UserLocaleGuard guard;
  SetLocaleData(kGerman);
  EXPECT_EQ(Info(0x0407, LOCALE_SCURRENCY), "DM");
  EXPECT_EQ(Info(0x0407, LOCALE_SDECIMAL), ",");
  // Austria is not the user's locale, so its built-in symbol is answered even while the German
  // data is set.
  EXPECT_EQ(Info(0x0C07, LOCALE_SCURRENCY), "\x80");

  LocaleData own = kGerman;
  // 0x0419 is no system locale, yet it becomes valid as soon as the user's data carries it, and it
  // then answers with that data.
  own.lcid = 0x0419;
  SetLocaleData(own);
  EXPECT_TRUE(IsValidLocale(0x0419, LCID_SUPPORTED));
  EXPECT_EQ(Info(0x0419, LOCALE_SCOUNTRY), "Germany");
}

TEST(SystemLocales, RefusedRequests) {
  UserLocaleGuard guard;
  SetLocaleData(LocaleData::EnglishUnitedStates());
  EXPECT_FALSE(IsValidLocale(0x0419, LCID_SUPPORTED));
  EXPECT_FALSE(IsValidLocale(0x10407, LCID_SUPPORTED));  // an alternate sort is not offered
  EXPECT_FALSE(IsValidLocale(0x0409, 0x4));

  SetLastError(0);
  EXPECT_FALSE(EnumSystemLocales(nullptr, LCID_SUPPORTED));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  // Cleared so that an empty list afterwards proves the callback was never called.
  g_enumerated.clear();
  EXPECT_FALSE(EnumSystemLocales(Record, 0x4));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_FLAGS);
  EXPECT_TRUE(g_enumerated.empty());
}

TEST(SystemLocales, LocaleIdLayout) {
  struct Case {
    LCID lcid;
    std::uint16_t primary, sublanguage, sort;
  };
  // The low 10 bits are the primary language, the next 6 the sublanguage, and the sort id starts
  // at bit 16. So 0x0C07 splits into 0x07 and 0x0C07 >> 10 = 3, and 0x10407 has sort 1 above
  // language 0x0407.
  const Case cases[] = {
      {0x0409, 0x09, 1, 0}, {0x0C07, 0x07, 3, 0}, {0x100C, 0x0C, 4, 0}, {0x10407, 0x07, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lcid);
    const LANGID language = LANGIDFROMLCID(c.lcid);
    EXPECT_EQ(PRIMARYLANGID(language), c.primary);
    EXPECT_EQ(SUBLANGID(language), c.sublanguage);
    EXPECT_EQ(SORTIDFROMLCID(c.lcid), c.sort);
    EXPECT_EQ(MAKELCID(MAKELANGID(c.primary, c.sublanguage), c.sort), c.lcid);
  }
}

}  // namespace
}  // namespace win
