// Currencies: the list, the default and the display currency of each measure.
#include "zvds/api_support.h"
#include "zvds/currencies.h"
#include "zvds/zvds.h"

using namespace zvds;

namespace {

// The measure index of a measure ID; ZVDS_OK or the recorded failure.
std::uint16_t FindMeasure(std::uint16_t connection, const CubeModel& model, std::uint32_t id,
                          std::uint32_t& measure) {
  // The pointer returned lies inside model.categories, so its offset from the start is the
  // category's index, and that index is the key of measure_by_category. An unknown ID and a
  // category that is no measure get different statuses.
  const Category* category = model.FindCategory(id);
  if (!category)
    return Fail(connection, ZVDS_E_NOT_FOUND, "The cube has no category " + std::to_string(id) + ".");
  const auto it = model.measure_by_category.find(
      static_cast<std::uint32_t>(category - model.categories.data()));
  if (it == model.measure_by_category.end())
    return Fail(connection, ZVDS_E_NOT_A_MEASURE,
                "Category " + std::to_string(id) + " is not a measure.");
  measure = it->second;
  return ZVDS_OK;
}

}  // namespace

std::uint16_t zvdsGetCurrencyList(std::uint16_t connection, ZVDS_CURRENCY* currencies,
                                  std::uint16_t capacity, std::uint16_t* count) try {
  Connection* open = nullptr;
  if (const auto status = BeginCall(connection, open)) return status;
  if (!count) return Fail(connection, ZVDS_E_INVALID_ARGUMENT, "No place for the count was given.");
  // The records are copied out of the model in its own order before being handed over, so the
  // shared model itself is not exposed to the caller.
  std::vector<ZVDS_CURRENCY> records;
  for (const Currency& currency : open->model->currencies) records.push_back(currency.record);
  CopyCounted(records, currencies, capacity, count);
  return ZVDS_OK;
} catch (...) {
  return CaughtAtBoundary(connection);
}

std::uint16_t zvdsGetDefaultCurrency(std::uint16_t connection, std::uint32_t* currency_id) try {
  Connection* open = nullptr;
  if (const auto status = BeginCall(connection, open)) return status;
  if (!currency_id)
    return Fail(connection, ZVDS_E_INVALID_ARGUMENT, "No place for the currency was given.");
  *currency_id = open->model->default_currency_id;
  return ZVDS_OK;
} catch (...) {
  return CaughtAtBoundary(connection);
}

std::uint16_t zvdsGetDisplayCurrency(std::uint16_t connection, std::uint32_t measure_id,
                                     std::uint32_t* currency_id) try {
  Connection* open = nullptr;
  if (const auto status = BeginCall(connection, open)) return status;
  if (!currency_id)
    return Fail(connection, ZVDS_E_INVALID_ARGUMENT, "No place for the currency was given.");
  // Settings are kept by measure index, so the caller's measure ID has to be translated before
  // DisplayCurrency can combine the model with this connection's choices.
  std::uint32_t measure = 0;
  if (const auto status = FindMeasure(connection, *open->model, measure_id, measure)) return status;
  *currency_id = DisplayCurrency(*open->model, open->display_currencies, measure);
  return ZVDS_OK;
} catch (...) {
  return CaughtAtBoundary(connection);
}

std::uint16_t zvdsSetDisplayCurrency(std::uint16_t connection, std::uint32_t measure_id,
                                     std::uint32_t currency_id) try {
  Connection* open = nullptr;
  if (const auto status = BeginCall(connection, open)) return status;
  const CubeModel& model = *open->model;
  std::uint32_t measure = 0;
  if (const auto status = FindMeasure(connection, model, measure_id, measure)) return status;
  const auto it = model.ids.find(currency_id);
  // Currency 0 is accepted without being in the model. The test for 0 comes first, so a failed
  // lookup is not followed for it. Other IDs must exist and be of the currency kind: the ID of a
  // category is refused although the cube knows it.
  if (currency_id != 0 && (it == model.ids.end() || it->second.kind != CubeModel::Kind::Currency))
    return Fail(connection, ZVDS_E_NOT_FOUND,
                "The cube has no currency " + std::to_string(currency_id) + ".");
  // Changes this connection only, not the model that other connections may share. A second call
  // for the same measure replaces the first, and later queries on the connection read the new
  // value.
  open->display_currencies[measure] = currency_id;
  return ZVDS_OK;
} catch (...) {
  return CaughtAtBoundary(connection);
}
