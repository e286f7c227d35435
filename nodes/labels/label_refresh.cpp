// Refreshing labels from the cube, passing subset changes on, rank data and the governing rank.
#include <algorithm>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "common/zvds_wrappers.h"
#include "nodes/cube/zvds_category.h"
#include "nodes/cube/zvds_cube.h"
#include "nodes/labels/label_node.h"
#include "nodes/labels/rank_node.h"

namespace {

// The children of the label's category, fetched on first use; null when the cube lacks it.
ZVDSCategory* CategoryOf(CLabelNode& label, ZVDSCube& cube, NodeArray& children) {
  ZVDSCategory* category = cube.GetCategoryNodeFromID(label.GetCatID());
  if (category) category->CountChildren(BaseTypeNode::kAnyType, &children);
  return category;
}

// Takes the entry of `categories` that stands for `label`; false when there is none.
bool TakeCategoryOf(const CLabelNode& label, NodeArray& categories) {
  for (auto entry = categories.begin(); entry != categories.end(); ++entry) {
    const auto* category = dynamic_cast<const ZVDSCategory*>(*entry);
    if (category && category->GetCategoryID() == label.GetCatID()) {
      categories.erase(entry);
      return true;
    }
  }
  return false;
}

// A rank node by class and by kind; const when the label is.
template <class Label>
auto* AsRankNode(Label* label) {
  using Rank = std::conditional_t<std::is_const_v<Label>, const CRankNode, CRankNode>;
  return label && label->GetType() == BaseTypeNode::kRankNode ? dynamic_cast<Rank*>(label)
                                                              : nullptr;
}

}  // namespace

std::int16_t CLabelNode::UpdateLabels(ZVDSCube* cube) {
  if (!cube) return kStatusFailure;
  std::int16_t status = kStatusOk;
  if (GetParent()) {
    // A label whose codes the cube no longer finds is lost, whatever its former ID names now: a
    // rebuilt file may have given that ID to another category.
    std::uint32_t id = 0;
    category_id_ = cube->GetCatID(dimension_code_, category_code_, id) == kStatusOk ? id : 0;
    std::string title;
    status = static_cast<std::int16_t>(
        GetCategoryText(cube->GetConnection(), GetCatID(), ZVDS_TEXT_LABEL, title));
    SetTitle(status == kStatusOk ? title : "n/a");
  }
  for (CLabelNode* child : GetChildLabels()) child->UpdateLabels(cube);
  return status;
}

std::int16_t CLabelNode::AutoUpdateCats(ZVDSCube* cube) {
  if (!cube) return kStatusFailure;
  std::int16_t status = kStatusOk;
  if (GetParent()) {
    NodeArray children;
    if (!CategoryOf(*this, *cube, children)) return kStatusFailure;
    status = UpdateCats(children);
  }
  for (CLabelNode* child : GetChildLabels()) {
    if (status != kStatusOk) break;
    NodeArray categories;
    if (!CategoryOf(*child, *cube, categories)) return kStatusFailure;
    status = child->UpdateCats(categories);
  }
  return status;
}

std::int16_t CLabelNode::UpdateCats(NodeArray categories) {
  // Only a label followed by nothing but its children was drilled down in place.
  CLabelNode* last = nullptr;
  std::int32_t following = 0;
  for (CLabelNode* next = GetNextSibling(false); next; next = next->GetNextSibling(false)) {
    if (!TakeCategoryOf(*next, categories)) return kStatusOk;
    last = next;
    ++following;
  }
  CLabelNode* parent = GetParentLabel();
  if (!parent) return kStatusFailure;
  if (following < 2) return kStatusOk;
  for (BaseTypeNode* category : categories) {
    if (category->IsNonRollup()) continue;
    CLabelNode* label = parent->InsertNode(common_, GetType(), category, false, last);
    if (!label) continue;
    label->CopyTree(this, nullptr);
    last = label;
  }
  return kStatusOk;
}

void CLabelNode::UpdateSets(std::string title, CSetDefinition* subset, ZVDSCube* cube) {
  for (CLabelNode* child : GetChildLabels()) child->UpdateSets(title, subset, cube);
}

void CLabelNode::DeleteSubset(CSetDefinition* subset, ZVDSCube* cube, bool flag) {
  for (CLabelNode* child : GetChildLabels()) child->DeleteSubset(subset, cube, flag);
}

// Rank data: keyed by the rank node's serial, so an entry outliving its rank node names nobody.

void CLabelNode::AddRankData(std::int32_t ordinal, const CRankNode* rank) {
  if (rank) rank_data_[rank->GetSerial()] = ordinal;
}

bool CLabelNode::LookUpRankOrdinal(const CRankNode* rank, std::int32_t& ordinal) const {
  if (!rank) return false;
  const auto entry = rank_data_.find(rank->GetSerial());
  if (entry == rank_data_.end()) return false;
  ordinal = entry->ordinal;
  return true;
}

void CLabelNode::RemoveRankDataValue(const CRankNode* rank) {
  // The last entry gone, the map holds nothing on the heap.
  if (rank) rank_data_.erase(rank->GetSerial());
}

void CLabelNode::SetRankDataMap(RankDataMap map) { rank_data_ = std::move(map); }

void CLabelNode::RekeyRankData(const std::unordered_map<std::uint64_t, std::uint64_t>& partners) {
  rank_data_.Rekey(partners);
}

std::vector<std::pair<CRankNode*, std::int32_t>> CLabelNode::GetRankDataEntries() const {
  std::vector<std::pair<CRankNode*, std::int32_t>> entries;
  for (const auto& [serial, ordinal] : rank_data_) {
    if (CRankNode* rank = CRankNode::FromSerial(serial)) entries.emplace_back(rank, ordinal);
  }
  return entries;
}

CRankNode* CLabelNode::GetGoverningRank() {
  CRankNode* rank = AsRankNode(this);
  if (rank && rank->IsGoverningRank()) return rank;
  for (CLabelNode* child : GetChildLabels()) {
    if (CRankNode* found = child->GetGoverningRank()) return found;
  }
  return nullptr;
}

void CLabelRoot::SetRootGoverningRank(CLabelNode* label) {
  CRankNode* rank = AsRankNode(label);
  governing_rank_ = rank;
  if (rank) governing_flag_ = true;
}

CRankNode* CLabelRoot::GetRootGoverningRank() const {
  return governing_flag_ ? governing_rank_ : nullptr;
}

bool CLabelRoot::UpdateRootGoverningRank() {
  if (!governing_flag_) {
    governing_rank_ = nullptr;
    return false;
  }
  if (governing_rank_) return false;
  // A hidden rank that governs still does: flagging another would leave two governing ranks
  // once it is shown again.
  NodeArray every;
  GetRankLeaves(false, true, &every, true, -1);
  const auto flagged = std::ranges::find_if(
      every, [](BaseTypeNode* node) { return static_cast<CRankNode*>(node)->IsGoverningRank(); });
  if (flagged != every.end()) {
    governing_rank_ = static_cast<CRankNode*>(*flagged);
    return false;
  }
  NodeArray ranks;
  if (GetRankLeaves(false, true, &ranks, false, -1) == 0) {
    governing_flag_ = false;
    return true;
  }
  governing_rank_ = static_cast<CRankNode*>(ranks.front());
  governing_rank_->SetGoverningRank(true);
  return false;
}

// A removed sub-tree may hold the governing rank below its top label; it is parked or destroyed
// where the rank node can no longer find this root, so it stops governing here.
void CLabelRoot::CheckDeletedNodeForGoverningRank(const CLabelNode* label) {
  if (!governing_rank_ || !label) return;
  const CRankNode* rank = AsRankNode(label);
  if ((rank && rank->IsGoverningRank()) || label == governing_rank_ ||
      label->HasChild(governing_rank_, true)) {
    governing_rank_ = nullptr;
  }
}
