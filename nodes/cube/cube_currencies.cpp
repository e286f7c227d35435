// The cube's currencies: the list read when the cube opens, each currency's symbol and country
// (from the locale of the country its code names, or from the data server), the lookups by code
// and ID, and the display currency of a measure.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "common/zvds_wrappers.h"
#include "nodes/cube/zvds_category.h"
#include "nodes/cube/zvds_cube.h"
#include "nodes/sheet/sheet_manager.h"
#include "win/ascii_case.h"

namespace {

// A system locale and its abbreviated country name.
struct LocaleEntry {
  win::LCID lcid;
  std::string abbreviated_country;
};

// One table for the whole process, filled the first time any cube builds its currency list.
std::vector<LocaleEntry>& LocaleTable() {
  static std::vector<LocaleEntry> table;
  return table;
}

// Three characters and a terminator, as the platform gives them; empty when it gives none.
std::string AbbreviatedCountry(win::LCID lcid) {
  char name[4] = {};
  win::GetLocaleInfo(lcid, win::LOCALE_SABBREVCTRYNAME, name, sizeof name);
  return name;
}

bool AddLocale(const char* name) {
  const auto lcid = static_cast<win::LCID>(std::strtoul(name, nullptr, 16));
  if (!win::IsValidLocale(lcid, win::LCID_SUPPORTED)) return false;
  LocaleTable().push_back({lcid, AbbreviatedCountry(lcid)});
  return true;
}

void FillLocaleTable() {
  if (LocaleTable().empty()) win::EnumSystemLocales(AddLocale, win::LCID_SUPPORTED);
}

// The locale whose texts a currency takes: the first locale of the country its code names, or,
// when the user speaks another language, the user's language in that country if the platform has
// such a locale. Nothing when no locale names that country.
std::optional<win::LCID> CountryLocale(std::string_view code) {
  const auto& table = LocaleTable();
  const auto entry = std::ranges::find_if(
      table, [code](const LocaleEntry& e) { return win::SameName(e.abbreviated_country, code); });
  if (entry == table.end()) return std::nullopt;
  const win::LANGID language = win::LANGIDFROMLCID(entry->lcid);
  const std::uint16_t user_language =
      win::PRIMARYLANGID(win::LANGIDFROMLCID(win::GetThreadLocale()));
  if (user_language == win::PRIMARYLANGID(language)) return entry->lcid;
  // Sublanguage numbers differ between languages, so the locale formed this way may name another
  // country: it counts only when its country is the currency's too.
  const win::LCID own = win::MAKELCID(win::MAKELANGID(user_language, win::SUBLANGID(language)),
                                      win::SORTIDFROMLCID(entry->lcid));
  return win::SameName(AbbreviatedCountry(own), code) ? own : entry->lcid;
}

std::string LocaleText(win::LCID lcid, win::LCTYPE type) {
  return win::LocaleInfo(lcid, type).value_or("");
}

// A zero-terminated text of a record, never read past its field.
template <std::size_t N>
std::string RecordText(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

// The data server's list, asked with room for `expected` records and once more with room for all
// when it has more. Only the records the data server wrote into the room given are kept.
std::uint16_t ReadCurrencyList(std::uint16_t connection, std::uint16_t expected,
                               std::vector<ZVDS_CURRENCY>& records) {
  records.assign(expected, ZVDS_CURRENCY{});
  std::uint16_t count = 0;
  std::uint16_t status = zvdsGetCurrencyList(connection, records.data(), expected, &count);
  if (status == ZVDS_OK && count > expected) {
    records.assign(count, ZVDS_CURRENCY{});
    status = zvdsGetCurrencyList(connection, records.data(), count, &count);
  }
  records.resize(std::min<std::size_t>(records.size(), count));
  return status;
}

}  // namespace

std::uint16_t ZVDSCube::FillCurrencyArray(std::uint16_t count) {
  FillLocaleTable();
  std::vector<ZVDS_CURRENCY> records;
  if (const std::uint16_t status = ReadCurrencyList(connection_, count, records)) return status;
  std::uint32_t default_id = 0;
  if (zvdsGetDefaultCurrency(connection_, &default_id) != ZVDS_OK) return kStatusFailure;
  default_currency_id_ = default_id;
  currencies_.clear();
  default_currency_index_ = -1;
  for (const ZVDS_CURRENCY& record : records) {
    CCurrencyHolder holder;
    holder.record = record;
    holder.country = RecordText(record.country);
    if (!InitLocaleSettings(holder)) continue;
    holder.is_default = record.currency_id == default_currency_id_;
    // The position in this list: currencies left out before it do not count.
    if (holder.is_default) default_currency_index_ = GetNumCurrencies();
    currencies_.push_back(std::move(holder));
  }
  return kStatusOk;
}

bool ZVDSCube::InitLocaleSettings(CCurrencyHolder& holder) {
  const ZVDS_CURRENCY& record = holder.record;
  if (record.currency_id == 0) return false;
  const std::optional<win::LCID> locale = CountryLocale(RecordText(record.code));
  if (!locale || (record.flags & ZVDS_CURRENCY_OWN_SYMBOL)) {
    if (GetCategoryText(connection_, record.currency_id, ZVDS_TEXT_SYMBOL, holder.symbol) !=
        ZVDS_OK)
      return false;
  } else {
    holder.country = LocaleText(*locale, win::LOCALE_SCOUNTRY);
    holder.symbol = LocaleText(*locale, win::LOCALE_SCURRENCY);
  }
  holder.locale_id = locale.value_or(win::GetThreadLocale());
  return true;
}

const ZVDSCube::CCurrencyHolder* ZVDSCube::FindCurrency(std::string_view code) const {
  const auto it = std::ranges::find_if(currencies_, [code](const CCurrencyHolder& currency) {
    return RecordText(currency.record.code) == code;
  });
  return it == currencies_.end() ? nullptr : &*it;
}

const ZVDSCube::CCurrencyHolder* ZVDSCube::DefaultCurrency() const {
  if (default_currency_index_ < 0) return nullptr;
  return &currencies_.at(static_cast<std::size_t>(default_currency_index_));
}

const ZVDSCube::CCurrencyHolder* ZVDSCube::CurrencyOrDefault(std::string_view code) const {
  const CCurrencyHolder* found = code.empty() ? nullptr : FindCurrency(code);
  return found ? found : DefaultCurrency();
}

std::string ZVDSCube::GetCurrencyCode(std::uint32_t currency_id) const {
  const auto it = std::ranges::find(currencies_, currency_id,
                                    [](const CCurrencyHolder& c) { return c.record.currency_id; });
  const CCurrencyHolder* currency = it == currencies_.end() ? DefaultCurrency() : &*it;
  return currency ? RecordText(currency->record.code) : std::string();
}

std::string ZVDSCube::GetCurrencySymbol(std::string_view code) const {
  const CCurrencyHolder* currency = CurrencyOrDefault(code);
  return currency ? currency->symbol : std::string();
}

std::string ZVDSCube::GetCurrencyCountry(std::string_view code) const {
  const CCurrencyHolder* currency = CurrencyOrDefault(code);
  return currency ? currency->country : std::string();
}

std::uint32_t ZVDSCube::GetCurrencyID(std::string_view code) const {
  const CCurrencyHolder* currency = open_ ? FindCurrency(code) : nullptr;
  return currency ? currency->record.currency_id : 0;
}

std::uint16_t ZVDSCube::GetDisplayCurrency(std::uint32_t measure_id, std::uint32_t& currency_id) {
  return zvdsGetDisplayCurrency(connection_, measure_id, &currency_id);
}

std::uint16_t ZVDSCube::SetDisplayCurrency(std::uint32_t measure_id, std::uint32_t currency_id) {
  const std::uint16_t status = zvdsSetDisplayCurrency(connection_, measure_id, currency_id);
  // The cells the sheets' ranks kept were answered in the currencies shown before.
  if (status == ZVDS_OK)
    for (CSheetManager* sheet : SheetsOfTree()) sheet->ForgetKeptRankCells();
  return status;
}

std::uint32_t ZVDSCube::MeasureShownBy(ZVDSCategory* category) {
  if (!category || category->GetDimensionID() != info_.measures_dimension_id) return 0;
  // Depth first in child order, as the data server looks.
  std::vector<ZVDSCategory*> pending{category};
  while (!pending.empty()) {
    ZVDSCategory* at = pending.back();
    pending.pop_back();
    if (at->IsMeasure(true)) return at->GetCategoryID();
    NodeArray children;
    at->CountChildren(BaseTypeNode::kCategory, &children);
    for (auto child = children.rbegin(); child != children.rend(); ++child)
      if (auto* below = dynamic_cast<ZVDSCategory*>(*child)) pending.push_back(below);
  }
  return 0;
}
