/*
 * Checks which currencies a cube opened from a sample file lists, with their symbols, countries
 * and locales, and how lookups, measures and query formulas use them. The fixture sets a user
 * locale for the length of a test and clears injected faults before and after it; both are
 * process-wide state, so a test that changes either does so before it opens the cube. The listing
 * tests flatten the cube's currencies into plain rows or codes and compare them as one vector, so
 * order counts as well as content. The last tests add a folder of measures to a copy of the sales
 * cube and check that a folder stands for its first measure.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "nodes/cube/query_context.h"
#include "nodes/cube/zvds_result.h"
#include "nodes/support/test_cube.h"
#include "win/locale.h"
#include "zvds/zvds_testing.h"

namespace {

using namespace nodes_test;

// Makes a system locale the user's until the end of the test.
class UserLocale {
public:
  // The member initializer saves the current locale data before Set replaces it, so the destructor
  // can put it back.
  explicit UserLocale(win::LCID lcid) : saved_(win::CurrentLocaleData()) { Set(lcid); }
  ~UserLocale() { win::SetLocaleData(saved_); }
  // A copy would restore the saved locale a second time, at the end of its own life.
  UserLocale(const UserLocale&) = delete;
  UserLocale& operator=(const UserLocale&) = delete;

  // Can be called repeatedly within a test, as saved_ is left alone. Fields not assigned here keep
  // their English (United States) values whatever the lcid, and a text the locale lacks becomes
  // empty.
  void Set(win::LCID lcid) {
    win::LocaleData data = win::LocaleData::EnglishUnitedStates();
    data.lcid = lcid;
    data.country = win::LocaleInfo(lcid, win::LOCALE_SCOUNTRY).value_or("");
    data.abbreviated_country = win::LocaleInfo(lcid, win::LOCALE_SABBREVCTRYNAME).value_or("");
    data.currency_symbol = win::LocaleInfo(lcid, win::LOCALE_SCURRENCY).value_or("");
    win::SetLocaleData(data);
  }

private:
  win::LocaleData saved_;
};

struct Shown {
  std::string code;
  std::string symbol;
  std::string country;
  win::LCID locale;
  bool is_default;

  // Memberwise comparison, which EXPECT_EQ on vectors of Shown relies on.
  bool operator==(const Shown&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Shown.
// Locales print in hex, to match the constants in the expectations.
void PrintTo(const Shown& s, std::ostream* out) {
  *out << s.code << " '" << s.symbol << "' " << s.country << " 0x" << std::hex << s.locale
       << (s.is_default ? " default" : "");
}

// Rows follow the cube's index order, so a row's position is the index GetDefaultCurrencyIndex
// speaks of.
std::vector<Shown> Currencies(const ZVDSCube& cube) {
  std::vector<Shown> shown;
  for (std::int32_t i = 0; i < cube.GetNumCurrencies(); ++i) {
    const ZVDSCube::CCurrencyHolder& c = cube.GetCurrency(i);
    shown.push_back({c.record.code, c.symbol, c.country, c.locale_id, c.is_default});
  }
  return shown;
}

class CubeCurrencies : public CubeTest {
protected:
  void SetUp() override { zvds::testing::ResetFaults(); }
  // Runs even when a failed ASSERT has left the test body early, so a refused text can't reach the
  // next test.
  void TearDown() override { zvds::testing::ResetFaults(); }

  // The sales cube with a folder of measures (520) after the sales measures, its first measure
  // (521) kept in Canadian dollars.
  std::unique_ptr<TestCube> OpenWithFolder() {
    const auto path = std::filesystem::path(std::getenv("ZVXL_HOME")) / "folders.mdc";
    // Each call starts from a fresh copy. The insert below uses fixed ids, which would clash with
    // the rows of an earlier call if the old file were kept.
    std::filesystem::copy_file(SamplePath("sales.mdc"), path,
                               std::filesystem::copy_options::overwrite_existing);
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // Category 520 hangs under the measures root 500 and gets no measure row, which makes it a
    // folder. Its children 521 and 522 do get one, both in currency 603, CAD, unlike measure 501
    // directly under the root.
    EXPECT_EQ(sqlite3_exec(db,
                           "INSERT INTO level VALUES (46, 5, 2, 'MM', 'Detail');"
                           "INSERT INTO category (id, dimension_id, parent_id, position, level_id, "
                           "code, label) VALUES (520, 5, 500, 7, 45, 'CANADA', 'In Canada'), "
                           "(521, 5, 520, 1, 46, 'CREV', 'Revenue'), (522, 5, 520, 2, 46, 'CCOST', "
                           "'Cost');"
                           "INSERT INTO measure (category_id, value_kind, scale, currency_id, "
                           "fact_column) VALUES (521, 1, 2, 603, 'revenue_cents'), "
                           "(522, 1, 2, 603, 'cost_cents');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db);
    // Closed before the cube opens the file, so that this connection holds nothing on it.
    sqlite3_close(db);
    return Open(path.string());
  }

  // GoogleTest builds a new fixture for each test, so a locale chosen with user_.Set ends with
  // that test.
  UserLocale user_{0x0409};
};

constexpr win::LCID kEnglish = 0x0409;

TEST_F(CubeCurrencies, SalesCubeTakesItsSymbolsAndCountriesFromTheDataServer) {
  // No code of the sales cube names a country, so every currency keeps the data server's texts
  // under the user's locale.
  auto cube = OpenSample("sales.mdc");
  EXPECT_EQ(Currencies(*cube), (std::vector<Shown>{
                                   {"EUR", "\x80", "Austria", kEnglish, true},
                                   {"USD", "$", "United States", kEnglish, false},
                                   {"NOK", "kr", "Norway", kEnglish, false},
                                   {"CAD", "$", "Canada", kEnglish, false},
                               }));
  EXPECT_EQ(cube->GetDefaultCurrencyID(), 600u);
  EXPECT_EQ(cube->GetDefaultCurrencyIndex(), 0);
}

TEST_F(CubeCurrencies, CodesNamingACountryTakeThatCountrysLocale) {
  auto cube = OpenSample("currencies.mdc");
  // "can" finds its country despite the lower case and is still listed as written. EUR names no
  // country and so gets the user's locale.
  EXPECT_EQ(Currencies(*cube), (std::vector<Shown>{
                                   {"EUR", "\x80", "Europe", kEnglish, false},
                                   {"CHE", "SFr.", "Switzerland", 0x0807, true},
                                   {"can", "$", "Canada", 0x0C0C, false},
                                   // Its own symbol and country, though Norway's locale is kept.
                                   {"NOR", "NKr", "Norge", 0x0414, false},
                               }));
  EXPECT_EQ(cube->GetDefaultCurrencyID(), 11u);
  EXPECT_EQ(cube->GetDefaultCurrencyIndex(), 1);
}

TEST_F(CubeCurrencies, TheUsersLanguageIsTakenWhereTheCountryHasALocaleInIt) {
  // The first locales of the codes' countries are German (Switzerland), French (Canada) and
  // Norwegian; the user's language replaces the language of each when the locale so formed names
  // the same country. Sublanguages are numbered per language: German's third is Austria, not
  // Canada.
  struct Case {
    const char* user;
    win::LCID lcid;
    // Expected locales in the cube's currency order. The one for EUR equals lcid, since that code
    // names no country.
    win::LCID eur, che, can, nor;
  };
  // An LCID holds the language in its low ten bits and the sublanguage above them. For CHE, 0x0807
  // is sublanguage 2 of German (0x07). An Italian user (0x10) gives 0x0810, Italian in
  // Switzerland, which is taken. A French user (0x0C) gives 0x080C, which is Belgium, so 0x0807
  // stays, even though that user's own locale, 0x100C, is Swiss.
  const Case cases[] = {
      {"English", kEnglish, kEnglish, 0x0807, 0x0C0C, 0x0414},
      {"German", 0x0407, 0x0407, 0x0807, 0x0C0C, 0x0414},
      {"Italian", 0x0410, 0x0410, 0x0810, 0x0C0C, 0x0414},
      {"French (Switzerland)", 0x100C, 0x100C, 0x0807, 0x0C0C, 0x0414},
      {"Norwegian (Nynorsk)", 0x0814, 0x0814, 0x0807, 0x0C0C, 0x0414},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.user);
    user_.Set(c.lcid);
    auto cube = OpenSample("currencies.mdc");
    ASSERT_EQ(cube->GetNumCurrencies(), 4);
    std::vector<win::LCID> locales;
    for (const Shown& shown : Currencies(*cube)) locales.push_back(shown.locale);
    EXPECT_EQ(locales, (std::vector<win::LCID>{c.eur, c.che, c.can, c.nor}));
    // Symbol and country don't vary with the language chosen: they are the same under 0x0807 and
    // 0x0810.
    EXPECT_EQ(cube->GetCurrencySymbol("CHE"), "SFr.");
    EXPECT_EQ(cube->GetCurrencyCountry("CHE"), "Switzerland");
  }
}

TEST_F(CubeCurrencies, ACurrencyWithoutASymbolIsLeftOutAndTheDefaultIndexFollows) {
  struct Case {
    const char* sample;
    std::uint32_t refused;
    std::vector<std::string> codes;
    // Position of the default among the currencies left, or -1 when the default itself is left
    // out.
    std::int32_t default_index;
  };
  // In currencies.mdc the default CHE has index 1. Without EUR (10), which stands before it, it
  // moves to 0; without NOR (13), which stands after it, it stays at 1. In sales.mdc, 600 is the
  // default itself.
  const Case cases[] = {
      {"currencies.mdc", 10, {"CHE", "can", "NOR"}, 0},
      // Its locale is known, but it shows the data server's symbol.
      {"currencies.mdc", 13, {"EUR", "CHE", "can"}, 1},
      {"sales.mdc", 600, {"USD", "NOK", "CAD"}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.sample) + " " + std::to_string(c.refused));
    zvds::testing::RefuseText(c.refused, ZVDS_TEXT_SYMBOL, ZVDS_E_NOT_FOUND);
    auto cube = OpenSample(c.sample);
    std::vector<std::string> codes;
    for (const Shown& shown : Currencies(*cube)) codes.push_back(shown.code);
    EXPECT_EQ(codes, c.codes);
    EXPECT_EQ(cube->GetDefaultCurrencyIndex(), c.default_index);
    if (c.default_index >= 0) {
      EXPECT_TRUE(cube->GetCurrency(c.default_index).is_default);
    }
    // Were the refusal of 10 still in force, EUR would be missing from the second case too.
    zvds::testing::ResetFaults();
  }
}

TEST_F(CubeCurrencies, LookupsFallBackToTheDefaultCurrency) {
  auto cube = OpenSample("sales.mdc");
  EXPECT_EQ(cube->GetCurrencyCode(603), "CAD");
  // 0 is also what GetDisplayCurrency answers for a measure in the cube's default currency, so it
  // has to lead to the default's code.
  EXPECT_EQ(cube->GetCurrencyCode(0), "EUR");
  EXPECT_EQ(cube->GetCurrencyCode(999), "EUR");

  struct Case {
    const char* code;
    const char* symbol;
    const char* country;
    // 0 for a code that isn't found: unlike symbol and country, the id does not fall back to the
    // default's 600.
    std::uint32_t id;
  };
  const Case cases[] = {
      {"NOK", "kr", "Norway", 602},
      {"USD", "$", "United States", 601},
      {"", "\x80", "Austria", 0},
      {"nok", "\x80", "Austria", 0},  // codes compare exactly
      {"XYZ", "\x80", "Austria", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(cube->GetCurrencySymbol(c.code), c.symbol);
    EXPECT_EQ(cube->GetCurrencyCountry(c.code), c.country);
    EXPECT_EQ(cube->GetCurrencyID(c.code), c.id);
  }
}

TEST_F(CubeCurrencies, WithoutADefaultOnlyExactLookupsFindACurrency) {
  zvds::testing::RefuseText(600, ZVDS_TEXT_SYMBOL, ZVDS_E_NOT_FOUND);
  auto cube = OpenSample("sales.mdc");
  // The default's id is still reported although currency 600 is not listed, so the fallback has
  // nothing to find and the lookups below answer empty texts or 0.
  EXPECT_EQ(cube->GetDefaultCurrencyID(), 600u);
  EXPECT_EQ(cube->GetCurrencyCode(601), "USD");
  EXPECT_EQ(cube->GetCurrencyCode(600), "");
  EXPECT_EQ(cube->GetCurrencySymbol("EUR"), "");
  EXPECT_EQ(cube->GetCurrencyCountry(""), "");
  EXPECT_EQ(cube->GetCurrencyID("EUR"), 0u);
}

TEST_F(CubeCurrencies, DisplayCurrencyOfAMeasure) {
  auto cube = OpenSample("sales.mdc");
  const CQueryContext context(cube.get());
  ASSERT_EQ(context.GetMeasureID(), 501u);
  // Starts at a value other than the expected 0, so the check shows that the call wrote it.
  std::uint32_t currency = 1;
  ASSERT_EQ(cube->GetDisplayCurrency(501, currency), 0);
  EXPECT_EQ(currency, 0u);  // the cube's default
  EXPECT_EQ(context.GetMeasureCurrency(cube.get()), "EUR");
  ASSERT_EQ(cube->GetDisplayCurrency(504, currency), 0);
  EXPECT_EQ(currency, 601u);

  ASSERT_EQ(cube->SetDisplayCurrency(501, 602), 0);
  ASSERT_EQ(cube->GetDisplayCurrency(501, currency), 0);
  EXPECT_EQ(currency, 602u);
  // The context was built before the change and still answers the new currency: it is looked up in
  // the cube at each call, not kept from construction.
  EXPECT_EQ(context.GetMeasureCurrency(cube.get()), "NOK");

  // The data server's refusals come back unchanged, and change nothing.
  EXPECT_EQ(cube->SetDisplayCurrency(501, 999), ZVDS_E_NOT_FOUND);
  EXPECT_EQ(cube->GetDisplayCurrency(300, currency), ZVDS_E_NOT_A_MEASURE);
  ASSERT_EQ(cube->GetDisplayCurrency(501, currency), 0);
  EXPECT_EQ(currency, 602u);
}

// A cell of the folder, or of the measures root, shows the first measure below it, and so does a
// context that holds it.
TEST_F(CubeCurrencies, AFolderOrTheMeasuresRootStandsForItsFirstMeasure) {
  auto cube = OpenWithFolder();
  const struct {
    // The measure is 0 and the currency empty for a category that neither is a measure nor has one
    // below it.
    std::uint32_t category;
    std::uint32_t measure;
    const char* currency;
  } cases[] = {
      {500, 501, "EUR"},  // the measures root
      {520, 521, "CAD"},  // the folder
      {522, 522, "CAD"},
      {504, 504, "USD"},
      {303, 0, ""},  // Norway: no measure
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.category);
    ZVDSCategory* category = cube->GetCategoryNodeFromID(c.category);
    EXPECT_EQ(cube->MeasureShownBy(category), c.measure);
    const CQueryContext context(std::vector<ZVDSCategory*>{category}, cube.get());
    EXPECT_EQ(context.GetMeasureCurrency(cube.get()), c.currency);
  }
}

// A query formula in another currency whose cell or context names the folder or the measures
// root converts the measure that stands for, not the context's measure, and answers what the
// formula naming that measure answers.
TEST_F(CubeCurrencies, AFormulaOfAFolderOrTheMeasuresRootConvertsItsFirstMeasure) {
  auto cube = OpenWithFolder();
  // Uses EXPECT because an ASSERT can't return from a lambda that yields a value.
  const auto item = [&cube](const char* dimension, const char* category) {
    std::string encoded;
    EXPECT_EQ(cube->EncodeQuery(dimension, category, encoded), 0);
    return encoded;
  };
  // The context's measure differs from the one the cell stands for in the first two cases, so
  // converting the wrong one would show. Each currency asked for differs from that measure's own:
  // REV is in EUR, CREV in CAD.
  const struct {
    const char* context_measure;
    const char* cell_measure;  // none: the context's
    const char* currency;
    const char* stands_for;
  } cases[] = {
      {"COST", "MEAS", "USD", "REV"},
      {"COST", "CANADA", "EUR", "CREV"},
      {"MEAS", nullptr, "USD", "REV"},
      {"CANADA", nullptr, "EUR", "CREV"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.context_measure) + " " + (c.cell_measure ? c.cell_measure : "-"));
    const std::string norway = item("REG", "NO"), year = item("TIME", "2024");
    CResult named, result;
    ASSERT_EQ(cube->ZVQ(norway, year + " " + item("MEAS", c.stands_for), c.currency, &named), 0);
    // Without this, two failed formulas with equal values could pass for agreement.
    ASSERT_EQ(named.status, CELL_VALUE);
    // Without a cell measure the key still holds the year, because a key without items is an
    // error; the measure then comes from the context alone.
    const std::string key = c.cell_measure ? year + " " + item("MEAS", c.cell_measure) : year;
    ASSERT_EQ(cube->ZVQ(norway + " " + item("MEAS", c.context_measure), key, c.currency, &result),
              0);
    EXPECT_EQ(result.status, CELL_VALUE);
    EXPECT_DOUBLE_EQ(result.value, named.value);
  }
}

}  // namespace
