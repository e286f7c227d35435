// The currencies of a crosstab's cells: each data label is shown in the display currency of its
// measure, or in the sheet's currency when it has no measure of its own.
#include <unordered_map>

#include "nodes/cube/node_status.h"
#include "nodes/cube/zvds_cube.h"
#include "nodes/sheet/sheet_manager.h"

std::int16_t CSheetManager::GetCurrencyCodes(ZVDSCube* cube, const NodeArray& labels,
                                             std::vector<std::string>& codes,
                                             std::string* sheet_code) {
  std::string sheet = context_.GetMeasureCurrency(cube);
  if (sheet.empty() && cube && cube->GetDefaultCurrencyIndex() >= 0)
    sheet = cube->GetCurrencyCode(cube->GetDefaultCurrencyID());
  if (sheet_code) *sheet_code = sheet;

  const std::uint32_t sheet_measure = context_.GetMeasureID();
  // Labels share few measures: each measure's currency is asked once.
  std::unordered_map<std::uint32_t, std::string> by_measure;
  codes.clear();
  codes.reserve(labels.size());
  for (BaseTypeNode* node : labels) {
    const std::uint32_t measure = cube ? static_cast<CLabelNode*>(node)->GetMeasure(cube) : 0;
    if (measure == 0 || measure == sheet_measure) {
      codes.push_back(sheet);
      continue;
    }
    auto [entry, added] = by_measure.try_emplace(measure);
    if (added) {
      std::uint32_t currency_id = 0;
      if (cube->GetDisplayCurrency(measure, currency_id) == kStatusOk)
        entry->second = cube->GetCurrencyCode(currency_id);
      if (entry->second.empty()) entry->second = sheet;
    }
    codes.push_back(entry->second);
  }
  return kStatusOk;
}
