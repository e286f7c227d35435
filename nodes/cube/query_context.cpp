#include "nodes/cube/query_context.h"

#include <algorithm>

#include "common/zvds_wrappers.h"
#include "nodes/cube/nodes_module.h"
#include "nodes/cube/zvds_cube.h"

namespace {

// A measure's number format: its text of kind 5, empty when it has none.
std::string MeasureFormat(ZVDSCube* cube, std::uint32_t measure_id) {
  std::string format;
  GetCategoryText(cube->GetConnection(), measure_id, ZVDS_TEXT_FORMAT, format);
  return format;
}

bool IsMeasuresRoot(ZVDSCategory* category) {
  return category->GetParent() && category->GetParent()->GetType() == BaseTypeNode::kCube &&
         category->IsMeasure(false);
}

// The first measure below the measures dimension's root; null when it has none.
ZVDSCategory* FirstMeasure(ZVDSCategory* root) {
  NodeArray children;
  root->CountChildren(BaseTypeNode::kCategory, &children);
  return children.empty() ? nullptr : static_cast<ZVDSCategory*>(children.front());
}

}  // namespace

CQueryContext::CQueryContext(std::string_view encoded, ZVDSCube* cube) {
  win::ModuleStateSwitch module(kNodesModule);
  Set(encoded, cube);
}

CQueryContext::CQueryContext(const std::uint32_t* ids, std::int32_t count, ZVDSCube* cube) {
  win::ModuleStateSwitch module(kNodesModule);
  Set(ids, count, cube);
}

CQueryContext::CQueryContext(const std::vector<ZVDSCategory*>& categories, ZVDSCube* cube) {
  win::ModuleStateSwitch module(kNodesModule);
  Set(categories, cube);
}

CQueryContext::CQueryContext(ZVDSCube* cube) {
  win::ModuleStateSwitch module(kNodesModule);
  if (!cube || !cube->IsOpen()) return;
  std::vector<ZVDSCategory*> categories;
  if (SetDefaultQueryContext(cube, categories) == kStatusOk) {
    SetFromCategories(categories, cube);
  }
}

ZVDSCategory* CQueryContext::operator[](std::int32_t index) const {
  if (index < 0 || index >= static_cast<std::int32_t>(categories_.size())) return nullptr;
  return categories_[static_cast<std::size_t>(index)];
}

void CQueryContext::Clear() {
  categories_.clear();
  ids_.clear();
  encoded_.clear();
  missing_.clear();
}

std::uint16_t CQueryContext::SetDefaultQueryContext(ZVDSCube* cube,
                                                    std::vector<ZVDSCategory*>& categories) {
  NodeArray roots;
  cube->BaseTypeNode::CountChildren(BaseTypeNode::kCategory, &roots);
  if (roots.empty()) return kStatusFailure;
  for (BaseTypeNode* node : roots) {
    auto* root = static_cast<ZVDSCategory*>(node);
    if (root->IsMeasure(false)) {
      if (ZVDSCategory* measure = FirstMeasure(root)) root = measure;
    }
    categories.push_back(root);
  }
  return kStatusOk;
}

// The categories as they stand, their IDs, the encoded text made from them and the format of
// the measure they show. However the context was made (chosen, read from a saved report, read
// again after the tree changed), its cells take that measure's format.
std::uint16_t CQueryContext::SetFromCategories(const std::vector<ZVDSCategory*>& categories,
                                               ZVDSCube* cube) {
  categories_ = categories;
  ids_.clear();
  for (ZVDSCategory* category : categories) {
    ZVDSCategory* measure = category && IsMeasuresRoot(category) ? FirstMeasure(category) : nullptr;
    ids_.push_back(measure ? measure->GetCategoryID() : category ? category->GetCategoryID() : 0);
  }
  ids_.push_back(0);
  if (const std::uint32_t measure = GetMeasureShown(cube)) format_ = MeasureFormat(cube, measure);
  return cube->EncodeQuery(ids_.data(), encoded_);
}

std::uint16_t CQueryContext::Set(std::string_view encoded, ZVDSCube* cube) {
  Clear();
  if (!cube) return kStatusFailure;
  encoded_ = encoded;
  if (!cube->IsOpen()) return kStatusOk;

  std::vector<ZVDSCategory*> categories;
  if (const std::uint16_t status = SetDefaultQueryContext(cube, categories)) return status;
  // An item naming a category the cube lacks decodes to 0 (and fails the decoding when it is the
  // last): it leaves its dimension's place missing, not the whole context unread.
  std::vector<std::uint32_t> decoded;
  std::vector<ZVDSCube::ItemCodes> items;
  cube->DecodeQuery(encoded, decoded, items);

  // The first item of a dimension takes its place.
  std::vector<bool> taken(categories.size());
  std::vector<LostPlace> missing;
  for (std::size_t i = 0; i + 1 < decoded.size(); ++i) {
    ZVDSCategory* named = decoded[i] ? cube->GetCategoryNodeFromID(decoded[i]) : nullptr;
    if (decoded[i] && !named) continue;
    const std::uint32_t dimension = named ? named->GetDimensionID() : items[i].dimension_id;
    const auto place = std::ranges::find_if(categories, [dimension](const ZVDSCategory* c) {
      return c->GetDimensionID() == dimension;
    });
    const auto slot = static_cast<std::size_t>(place - categories.begin());
    if (dimension == 0 || place == categories.end() || taken[slot]) continue;
    taken[slot] = true;
    if (named) {
      *place = named;
    } else {
      missing.push_back({slot, items[i].dimension_code, items[i].category_code});
    }
  }
  const std::string given(encoded);
  const std::uint16_t status = SetFromCategories(categories, cube);
  if (!missing.empty()) {
    // The text goes on naming the lost category, so that its query formulas answer as it does.
    missing_ = std::move(missing);
    encoded_ = given;
  }
  return status;
}

std::uint16_t CQueryContext::Set(const std::vector<ZVDSCategory*>& categories, ZVDSCube* cube) {
  if (!cube || categories.empty()) return kStatusFailure;
  Clear();
  return SetFromCategories(categories, cube);
}

std::uint16_t CQueryContext::Set(const std::uint32_t* ids, std::int32_t count, ZVDSCube* cube) {
  if (!cube || !ids || count <= 0) return kStatusFailure;
  Clear();
  for (std::int32_t i = 0; i < count; ++i) {
    ids_.push_back(ids[i]);
    categories_.push_back(ids[i] ? cube->GetCategoryNodeFromID(ids[i]) : nullptr);
  }
  ids_.push_back(0);
  return cube->EncodeQuery(ids_.data(), encoded_);
}

std::uint16_t CQueryContext::SetInQueryContext(ZVDSCategory* category, ZVDSCube* cube) {
  if (!category) return kStatusFailure;
  std::vector<ZVDSCategory*> categories = categories_;
  for (ZVDSCategory*& entry : categories) {
    if (entry && entry->GetDimensionID() == category->GetDimensionID()) entry = category;
  }
  return Set(categories, cube);
}

std::uint16_t CQueryContext::Update(ZVDSCube* cube) {
  const std::string encoded = encoded_;
  return Set(encoded, cube);
}

void CQueryContext::ReleaseCategories() {
  categories_.clear();
  ids_.clear();
}

const CQueryContext::LostPlace* CQueryContext::GetLostPlace(std::size_t slot) const {
  const auto found = std::ranges::find(missing_, slot, &LostPlace::slot);
  return found == missing_.end() ? nullptr : &*found;
}

std::uint32_t CQueryContext::GetMeasureID() const {
  for (ZVDSCategory* category : categories_) {
    if (category && category->IsMeasure(false)) return category->GetCategoryID();
  }
  return 0;
}

std::uint32_t CQueryContext::GetMeasureShown(ZVDSCube* cube) const {
  if (!cube) return 0;
  for (ZVDSCategory* category : categories_) {
    // A folder or the measures root shows the values of the first measure below it.
    if (const std::uint32_t measure = cube->MeasureShownBy(category)) return measure;
  }
  return 0;
}

std::string CQueryContext::GetMeasureCurrency(ZVDSCube* cube) const {
  const std::uint32_t measure = GetMeasureShown(cube);
  std::uint32_t currency_id = 0;
  if (measure == 0 || cube->GetDisplayCurrency(measure, currency_id) != kStatusOk) return {};
  return cube->GetCurrencyCode(currency_id);
}
