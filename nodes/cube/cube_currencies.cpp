// The cube's currencies. (Being built: the locale table and the symbols come next.)
#include "nodes/cube/zvds_cube.h"

std::uint16_t ZVDSCube::FillCurrencyArray(std::uint16_t) { return kStatusOk; }
bool ZVDSCube::InitLocaleSettings(CCurrencyHolder&) { return false; }
const ZVDSCube::CCurrencyHolder* ZVDSCube::FindCurrency(std::string_view) const { return nullptr; }
std::string ZVDSCube::GetCurrencyCode(std::uint32_t) const { return {}; }
std::string ZVDSCube::GetCurrencySymbol(std::string_view) const { return {}; }
std::string ZVDSCube::GetCurrencyCountry(std::string_view) const { return {}; }
std::uint32_t ZVDSCube::GetCurrencyID(std::string_view) const { return 0; }
std::uint16_t ZVDSCube::GetDisplayCurrency(std::uint32_t measure_id, std::uint32_t& currency_id) {
  return zvdsGetDisplayCurrency(connection_, measure_id, &currency_id);
}
std::uint16_t ZVDSCube::SetDisplayCurrency(std::uint32_t measure_id, std::uint32_t currency_id) {
  return zvdsSetDisplayCurrency(connection_, measure_id, currency_id);
}
