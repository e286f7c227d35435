#include "zvds/currencies.h"

namespace zvds {
namespace {

double RateOf(const CubeModel& model, std::uint32_t currency_id) {
  if (currency_id == 0) currency_id = model.default_currency_id;
  const auto it = model.ids.find(currency_id);
  return model.currencies[it->second.index].record.rate;
}

}  // namespace

std::uint32_t DisplayCurrency(const CubeModel& model, const DisplayCurrencies& chosen,
                              std::uint32_t measure) {
  const auto it = chosen.find(measure);
  return it != chosen.end() ? it->second : model.measures[measure].record.currency_id;
}

double CurrencyFactor(const CubeModel& model, const DisplayCurrencies& chosen,
                      std::uint32_t measure) {
  if (model.currencies.empty() ||
      (model.measures[measure].record.flags & ZVDS_MEASURE_NO_CURRENCY))
    return 1.0;
  return RateOf(model, DisplayCurrency(model, chosen, measure)) /
         RateOf(model, model.default_currency_id);
}

}  // namespace zvds
