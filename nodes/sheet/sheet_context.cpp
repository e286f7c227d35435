// The currencies and contexts of a crosstab's cells: each data label is shown in the display
// currency of its measure, or in the sheet's currency when it has no measure of its own; a cell
// is defined by the categories of its labels and, for the dimensions they leave open, by the
// filter context.
#include <algorithm>
#include <unordered_map>

#include "nodes/cube/node_status.h"
#include "nodes/cube/zvds_cube.h"
#include "nodes/sheet/sheet_manager.h"

std::int16_t CSheetManager::GetCurrencyCodes(ZVDSCube* cube, const NodeArray& labels,
                                             std::vector<std::string>& codes,
                                             std::string* sheet_code) {
  // The currency of the context's measure comes first and the cube's default is the fallback. With
  // neither, the sheet's code stays empty, and labels that fall back on it get an empty code.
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
    // Without a cube the measure counts as 0, so each label gets the sheet's currency and `codes`
    // still has one entry per label, in label order.
    const std::uint32_t measure = cube ? static_cast<CLabelNode*>(node)->GetMeasure(cube) : 0;
    if (measure == 0 || measure == sheet_measure) {
      codes.push_back(sheet);
      continue;
    }
    // The entry is created empty on the first meeting with a measure. A failed lookup or an empty
    // code is replaced by the sheet's currency and remembered too, so the cube is not asked again
    // for that measure.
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

// A cell in a label area yields the one label it shows, a data cell the labels of both axes, and a
// cell outside none.
void CSheetManager::CellLabels(std::int32_t column, std::int32_t row, CLabelNode*& column_label,
                               CLabelNode*& row_label) {
  column_label = row_label = nullptr;
  std::int32_t x_row = 0, x_column = 0, y_row = 0, y_column = 0;
  GetXStart(x_row, x_column);
  GetYStart(y_row, y_column);
  switch (GetRegion(column, row)) {
    case kColumnLabels:
      column_label = AxisLabelAt(kColumnAxis, row - x_row, column - x_column);
      break;
    case kRowLabels: row_label = AxisLabelAt(kRowAxis, column - y_column, row - y_row); break;
    case kDataCells:
      // A data cell belongs to the innermost labels, and levels count from 0: on an axis of 3
      // levels, level 2 is asked for.
      column_label =
          AxisLabelAt(kColumnAxis, GetRootNode(kColumnAxis)->GetNumLevels() - 1, column - x_column);
      row_label = AxisLabelAt(kRowAxis, GetRootNode(kRowAxis)->GetNumLevels() - 1, row - y_row);
      break;
    default: break;
  }
}

// Adds to what the caller already gathered, so calls for both axes can share one list; a category
// already in it is not added twice.
std::int32_t CSheetManager::GetLabelIDs(CLabelNode* label, ZVDSCube* cube,
                                        std::vector<ZVDSCategory*>& categories,
                                        ZVDSCategory*& measure) {
  bool measure_found = false;
  // The walk goes from the label outwards and stops before the axis root, the node without a
  // parent. Nodes whose ID gives no category are passed over.
  for (CLabelNode* node = label; node && node->GetParent(); node = node->GetParentLabel()) {
    ZVDSCategory* category = cube ? cube->GetCategoryNodeFromID(node->GetCatID()) : nullptr;
    if (!category) continue;
    if (category->IsMeasure(false)) {
      // The measure nearest the label wins within one path. It replaces a measure from an earlier
      // call, while a path without a measure leaves that one standing.
      if (!measure_found) measure = category;
      measure_found = true;
    } else if (std::ranges::find(categories, category) == categories.end()) {
      categories.push_back(category);
    }
  }
  return kStatusOk;
}

std::int16_t CSheetManager::GetCellContextNodes(std::int32_t column, std::int32_t row,
                                                ZVDSCube* cube,
                                                std::vector<ZVDSCategory*>& categories,
                                                std::uint32_t& measure_id,
                                                std::string& measure_code) {
  // This value remains when neither the labels nor the context supply a measure; measure_code is
  // then left as the caller passed it.
  measure_id = 0xFFFFFFFF;
  CLabelNode* column_label = nullptr;
  CLabelNode* row_label = nullptr;
  CellLabels(column, row, column_label, row_label);
  std::vector<ZVDSCategory*> found;
  ZVDSCategory* measure = nullptr;
  // The row label's path is walked last, so its measure wins.
  for (CLabelNode* label : {column_label, row_label}) {
    if (label) GetLabelIDs(label, cube, found, measure);
  }

  const std::vector<ZVDSCategory*>& slots = context_.GetCategories();
  categories.clear();
  // The last slot is the context's measure and is kept out of the categories. Writing slot + 1
  // avoids the wrap-around that size() - 1 would give on an empty list.
  for (std::size_t slot = 0; slot + 1 < slots.size(); ++slot) {
    ZVDSCategory* dimension = slots[slot] ? slots[slot]->GetDimensionRoot() : nullptr;
    // A slot is open when no label category shares its dimension root. With slots A, B, M and a
    // label category b1 of B's dimension, the result is A, b1, and M serves as the measure if the
    // labels have none.
    const bool open = std::ranges::none_of(found, [dimension](ZVDSCategory* category) {
      return category->GetDimensionRoot() == dimension;
    });
    if (slots[slot] && open) categories.push_back(slots[slot]);
  }
  categories.insert(categories.end(), found.begin(), found.end());

  // The last slot can be null, hence the second check before the measure is read.
  if (!measure && !slots.empty()) measure = slots.back();
  if (measure) {
    measure_id = measure->GetCategoryID();
    measure_code = measure->GetCatCode();
  }
  return kStatusOk;
}

std::int32_t CSheetManager::GetCellContext(std::int32_t column, std::int32_t row, ZVDSCube* cube,
                                           std::vector<std::uint32_t>& ids,
                                           std::uint32_t& measure_id, std::string& measure_code) {
  std::vector<ZVDSCategory*> categories;
  const std::int16_t status =
      GetCellContextNodes(column, row, cube, categories, measure_id, measure_code);
  ids.clear();
  for (const ZVDSCategory* category : categories) ids.push_back(category->GetCategoryID());
  // A 0 closes the list: categories 12 and 15 give 12, 15, 0, and a cell without categories gives
  // a single 0.
  ids.push_back(0);
  return status;
}
