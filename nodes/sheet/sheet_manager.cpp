// The sheet engine object: construction, copying, comparison, the result map and the crosstab's
// size.
#include "nodes/sheet/sheet_manager.h"

#include <algorithm>

#include "nodes/cube/node_status.h"
#include "nodes/cube/zvds_cube.h"
#include "nodes/labels/rank_node.h"
#include "nodes/sets/adv_set_definition.h"

CSheetManager::CSheetManager(ZVDSCube* cube) : CLabelManager(cube), context_(cube) {
  SetSuppressRows(false);
  SetSuppressColumns(false);
}

CSheetManager::~CSheetManager() { ClearSetList(); }

// The caller must pair the bit with its own axis, rows with 0 and columns with 1. Switching
// suppression on touches no label, since the marks come from a later retrieval.
std::int16_t CSheetManager::SetSuppression(PROPERTY bit, int axis, bool suppress) {
  SetProperty(bit, suppress);
  if (!suppress) GetRootNode(axis)->SuppressAll(false);
  return kStatusOk;
}

void CSheetManager::CopySettings(const CSheetManager& other) {
  x_num_columns_ = other.x_num_columns_;
  x_num_rows_ = other.x_num_rows_;
  y_num_columns_ = other.y_num_columns_;
  y_num_rows_ = other.y_num_rows_;
  // Saved before the whole property word is overwritten and put back afterwards, because this bit
  // belongs to the receiving sheet.
  const bool queries = GetQueriesProperty();
  properties_ = other.properties_;
  SetQueriesProperty(queries);
  context_ = other.context_;
  if (other.deployment_) {
    if (!deployment_) deployment_ = std::make_unique<CDeployment>();
    *deployment_ = *other.deployment_;
  }
  news_item_id_ = other.news_item_id_;
}

CSheetManager& CSheetManager::operator=(CSheetManager& other) {
  if (this == &other) return *this;
  // A kept layout points at this sheet's labels, which the next step replaces, so it has to go
  // first.
  ForgetLayout();
  CLabelManager::operator=(other);
  CopySettings(other);
  CopySetArray(other);
  subset_counter_ = other.subset_counter_;
  return *this;
}

bool CSheetManager::operator==(CSheetManager& other) {
  if (GetSuppressRows() != other.GetSuppressRows() ||
      GetSuppressColumns() != other.GetSuppressColumns())
    return false;
  if (!(context_ == other.context_)) return false;
  // The kinds are compared first, so contents are compared only between definitions of one kind.
  // Order counts: the same two subsets listed the other way round make the sheets unequal.
  const auto same = [](const std::unique_ptr<CSetDefinition>& a,
                       const std::unique_ptr<CSetDefinition>& b) {
    return a->GetType() == b->GetType() && *a == *b;
  };
  if (!std::ranges::equal(set_list_, other.set_list_, same)) return false;
  return CLabelManager::operator==(other);
}

void CSheetManager::TakeSheet(CSheetManager* other) {
  if (!other || other == this) return;
  ForgetLayout();
  // The labels leave the other sheet as well, so a layout kept there would point at labels it no
  // longer owns.
  other->ForgetLayout();
  TakeLabels(other);
  CopySettings(*other);
  results_ = std::move(other->results_);
  // A moved-from map is valid but its contents are unspecified; clearing it makes sure the other
  // sheet is left with no results.
  other->results_.clear();
  kept_rank_cells_.Clear();
  // The definitions move here whole (their handles and the advanced subsets' IDs with them), and
  // the advanced subsets now work in this list.
  ClearSetList();
  set_list_ = std::move(other->set_list_);
  other->set_list_.clear();
  // Each advanced subset still refers to the list it came from, so it must be pointed at this one.
  for (const std::unique_ptr<CSetDefinition>& definition : set_list_) {
    if (auto* advanced = dynamic_cast<CAdvSetDefinition*>(definition.get()))
      advanced->SetArrayPtr(&set_list_);
  }
  subset_counter_ = other->subset_counter_;
}

void CSheetManager::CopyResultMap(const ResultMap& from) { results_ = from; }

void CSheetManager::ClearResultMap() { results_.clear(); }

std::int16_t CSheetManager::Init(ZVDSCube* cube, bool build) {
  if (!build) return kStatusOk;
  return CLabelManager::Init(cube);
}

std::int32_t CSheetManager::AxisLeafCountUpTo(int axis, bool suppress, std::int32_t limit) const {
  if (laid_out_) {
    const AxisLeaves& leaves = axis == kColumnAxis ? laid_out_->columns : laid_out_->rows;
    // A kept layout answers with its full count and ignores the limit. If 3 of 10 leaves were left
    // out as suppressed, Count() is 7 and with_suppressed is 10, so the answer is 7 with
    // suppression and 10 without.
    return suppress || !leaves.suppress ? leaves.Count() : leaves.with_suppressed;
  }
  CLabelRoot* root = GetRootNode(axis);
  return root->GetNumLevels() > 0 ? root->CountLeavesUpTo(suppress, false, limit) : 0;
}

// With 12 column leaves on 2 levels and 30 row leaves on 1 level, the column block becomes 12 wide
// and 2 high, the row block 1 wide and 30 high.
void CSheetManager::SetCrossTabParams() {
  x_num_columns_ = AxisLeafCount(kColumnAxis, GetSuppressColumns());
  x_num_rows_ = GetRootNode(kColumnAxis)->GetNumLevels();
  y_num_columns_ = GetRootNode(kRowAxis)->GetNumLevels();
  y_num_rows_ = AxisLeafCount(kRowAxis, GetSuppressRows());
}

std::int32_t CSheetManager::GetCrosstabCols() {
  return AxisLeafCount(kColumnAxis, GetSuppressColumns()) + GetRootNode(kRowAxis)->GetNumLevels();
}

std::int32_t CSheetManager::CrosstabRowsUpTo(std::int32_t limit) {
  const std::int32_t column_levels = GetRootNode(kColumnAxis)->GetNumLevels();
  // The heading rows use up part of the limit: with a limit of 100 and 2 column levels, leaves
  // need counting only to 98.
  return AxisLeafCountUpTo(kRowAxis, GetSuppressRows(), limit - column_levels) + column_levels;
}

std::int16_t CSheetManager::AutoUpdateCats(ZVDSCube* cube) {
  if (!GetAutoUpdateCats()) return kStatusOk;
  // Both results are taken before they are combined, so a failure on the columns does not keep the
  // rows from being refreshed.
  const bool columns_failed = GetRootNode(kColumnAxis)->AutoUpdateCats(cube) == kStatusFailure;
  const bool rows_failed = GetRootNode(kRowAxis)->AutoUpdateCats(cube) == kStatusFailure;
  return columns_failed || rows_failed ? kStatusFailure : kStatusOk;
}

std::int16_t CSheetManager::SetInQueryContext(ZVDSCategory* category, ZVDSCube* cube) {
  // Result keys hold only label key and currency, not the filter, so old entries would otherwise
  // be found under the new context. They go even if the change then fails.
  ClearResultMap();
  kept_rank_cells_.Clear();
  return static_cast<std::int16_t>(context_.SetInQueryContext(category, cube));
}

std::int16_t CSheetManager::UpdateQueryContext(ZVDSCube* cube) {
  return static_cast<std::int16_t>(context_.Update(cube));
}

std::int16_t CSheetManager::ZVQ(const std::string& context, const std::string& label_key,
                                const std::string& currency, CResult* result) const {
  if (context != context_.GetEncodedQueryContext()) return kStatusFailure;
  // The key must be joined exactly as it was when the result was stored, label key first. On a
  // miss the caller's result stays untouched.
  const auto found = results_.find(label_key + currency);
  if (found == results_.end()) return kStatusFailure;
  *result = found->second;
  return kStatusOk;
}

void CSheetManager::ReleaseCategories() {
  ForgetLayout();
  kept_rank_cells_.Clear();
  for (const std::unique_ptr<CSetDefinition>& definition : set_list_)
    definition->ReleaseCategories();
  context_.ReleaseCategories();
  NodeArray ranks;
  GetLabelsOfType(BaseTypeNode::kRankNode, ranks, true, true);
  for (BaseTypeNode* node : ranks) {
    // A rank label may have no definition; it is then passed over.
    if (CRankDefinition* definition = static_cast<CRankNode*>(node)->GetRankDataPtr())
      definition->ReleaseCategories();
  }
}

std::int16_t CSheetManager::UpdateFromCube(ZVDSCube* cube) {
  // The results were the former connection's: a cube opened again may answer other numbers.
  ClearResultMap();
  kept_rank_cells_.Clear();
  // Both caches are already empty by now, so a failed update leaves no former results behind.
  if (!cube || !cube->IsOpen()) return kStatusFailure;
  UpdateSets(cube);
  // A failure here returns before the filter context is rebound to the cube.
  if (const std::int16_t status = UpdateLabelTrees(cube)) return status;
  return UpdateQueryContext(cube);
}
