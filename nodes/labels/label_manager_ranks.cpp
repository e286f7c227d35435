// The label manager's bookkeeping of rank nodes: inserting them, their definitions after a copy,
// the other axis they rank, the ordinals a saved report carries and each axis's governing rank.
#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "nodes/labels/label_manager.h"
#include "nodes/labels/rank_node.h"
#include "nodes/sets/set_node.h"

namespace {

CRankNode* AsRank(BaseTypeNode* node) { return dynamic_cast<CRankNode*>(node); }

}  // namespace

std::int16_t CLabelManager::InsertRankLabelAt(CLabelNode*& label, bool suppress,
                                              CRankDefinition* definition) {
  CLabelRoot* root = label ? label->GetLabelRoot() : nullptr;
  if (!root || !label->GetParent()) return 3;
  if (dynamic_cast<CSetLabel*>(label)) {
    // The label's place on its axis, to find it again once the subset is broken.
    std::int32_t index = 0;
    root->GetPos(label, index);
    if (!BreakForEdit(label, label->GetLevel() - 1, index, root, suppress)) return 3;
    if (!label || !label->GetParent()) return 3;
  }
  // The template holds its own reference, so the copies placed in the tree keep the definition
  // alive whatever becomes of the template, and the caller's hold is never taken.
  CRankNode rank(definition);
  root->InsertCategoryAt(-1, label->GetLevel() - 1, label->GetParent()->GetChildIndex(label),
                         label, {&rank}, &rank);
  return 0;
}

bool CLabelManager::HasOnlyDummyDescendents(CLabelNode* label) {
  CLabelRoot* root = label->GetLabelRoot();
  if (root && label->GetLevel() == root->GetNumLevels()) return true;
  for (BaseTypeNode* node = label; node->GetChild(0, node) == 0;) {
    if (node->GetType() != BaseTypeNode::kDummy) return false;
  }
  return true;
}

CLabelNode* CLabelManager::GetFirstValidRankableNode(CLabelNode* node, bool suppress) {
  CLabelRoot* root = node ? node->GetLabelRoot() : nullptr;
  if (!root) return nullptr;
  const std::int32_t deepest = root->GetNumLevels() - 1;
  const std::int32_t leaves = root->CountLeaves(suppress, true);
  for (std::int32_t index = 0; index < leaves; ++index) {
    CLabelNode* label = root->GetNode(deepest, index, suppress, -1, -1, false);
    while (label && label->GetType() == BaseTypeNode::kDummy) {
      label = ToLabel(label->GetParent());
    }
    if (label && label != root && label->GetType() != BaseTypeNode::kRankNode) return label;
  }
  return nullptr;
}

CRankNode* CLabelManager::GetFirstRankNode(CLabelNode* node) {
  CLabelRoot* root = node ? node->GetLabelRoot() : nullptr;
  if (!root) return nullptr;
  NodeArray leaves;
  root->GetLeaves(leaves, true, false, false);
  for (BaseTypeNode* leaf : leaves) {
    if (CRankNode* rank = AsRank(static_cast<CLabelNode*>(leaf)->FindAncestor(nullptr))) {
      return rank;
    }
  }
  return nullptr;
}

void CLabelManager::BranchRankData() {
  // One copy per definition, shared again by every node of either axis that shared the source.
  std::map<CRankDefinition*, RankDefinitionRef> copies;
  for (CLabelRoot* root : {column_root_.get(), row_root_.get()}) {
    NodeArray ranks;
    GetRankNodes(ranks, root, -1, true);
    for (BaseTypeNode* node : ranks) {
      CRankNode* rank = AsRank(node);
      CRankDefinition* source = rank->GetRankDataPtr();
      if (!source) continue;
      auto& copy = copies[source];
      if (!copy) copy = RankDefinitionRef(new CRankDefinition(*source));
      rank->SetRankDataPtr(copy.Get());
    }
  }
}

void CLabelManager::AssignOppositeAxesToRankNodes() {
  std::map<CRankDefinition*, int> labelled;
  for (auto [root, opposite] : {std::pair{column_root_.get(), row_root_.get()},
                                std::pair{row_root_.get(), column_root_.get()}}) {
    // A hidden rank is saved with its definition as well, to come back hidden as it was.
    NodeArray ranks;
    GetRankNodes(ranks, root, -1, true);
    for (BaseTypeNode* node : ranks) {
      CRankNode* rank = AsRank(node);
      rank->SetOppositeAxis(opposite);
      CRankDefinition* definition = rank->GetRankDataPtr();
      if (!definition || labelled.contains(definition)) continue;
      const int number = static_cast<int>(labelled.size()) + 1;
      labelled.emplace(definition, number);
      definition->SetXMLLabel("T" + std::to_string(number));
    }
  }
}

NodeArray CLabelManager::OrdinalLeaves(CLabelNode* axis) {
  NodeArray leaves;
  axis->GetLeaves(leaves, false, true, true);
  return leaves;
}

void CLabelManager::SetRankOrdinalMap() {
  for (auto [root, opposite] : {std::pair{column_root_.get(), row_root_.get()},
                                std::pair{row_root_.get(), column_root_.get()}}) {
    // Hidden ranks as well: a hidden governing rank still holds the other axis to its top or
    // bottom N and its order.
    NodeArray ranks;
    GetRankNodes(ranks, root, -1, true);
    UpdateRankOrdinal(ranks, OrdinalLeaves(opposite));
    CRankNode* governing = GetGoverningRankFromRankList(ranks);
    // A rank repeated under a common level is saved once and copied, with its governing flag,
    // under every parent as the report is read; were each copy to govern, each would sort the
    // other axis in turn and the last would win. The first governs, as it did when saved.
    for (BaseTypeNode* node : ranks) {
      if (CRankNode* rank = AsRank(node); rank && rank != governing) rank->SetGoverningRank(false);
    }
    root->SetRootGoverningRank(governing);
  }
}

std::vector<std::size_t> CLabelManager::MatchKeptOrdinals(
    const std::vector<CRankNode::KeptOrdinal>& kept, const NodeArray& leaves) {
  // The ordinals were saved in the leaves' order, but a subset's members come back in their
  // own: a leaf takes the first ordinal kept for its category, else the one at its place.
  std::map<std::pair<std::string, std::string>, std::deque<std::size_t>> by_category;
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (!kept[i].category_code.empty())
      by_category[{kept[i].dimension_code, kept[i].category_code}].push_back(i);
  }
  std::vector<std::size_t> matched(leaves.size(), kNoKeptOrdinal);
  for (std::size_t j = 0; j < leaves.size(); ++j) {
    const auto* leaf = static_cast<CLabelNode*>(leaves[j]);
    const auto same = by_category.find({leaf->GetDimCode(false), leaf->GetCatCode(false)});
    if (same != by_category.end() && !same->second.empty()) {
      matched[j] = same->second.front();
      same->second.pop_front();
    } else if (j < kept.size()) {
      matched[j] = j;
    }
  }
  return matched;
}

void CLabelManager::UpdateRankOrdinal(const NodeArray& ranks, const NodeArray& leaves) {
  for (BaseTypeNode* node : ranks) {
    CRankNode* rank = AsRank(node);
    const std::vector<CRankNode::KeptOrdinal>& kept = rank->GetTempOrdinalList();
    const std::vector<std::size_t> matched = MatchKeptOrdinals(kept, leaves);
    for (std::size_t j = 0; j < leaves.size(); ++j) {
      CLabelNode* label = static_cast<CLabelNode*>(leaves[j])->FindAncestor(nullptr);
      if (label && matched[j] != kNoKeptOrdinal) label->AddRankData(kept[matched[j]].ordinal, rank);
    }
  }
}

bool CLabelManager::UpdateGoverningRankNode(CLabelNode* axis) {
  CLabelRoot* root = dynamic_cast<CLabelRoot*>(axis);
  return root && root->UpdateRootGoverningRank();
}

CRankNode* CLabelManager::GetGoverningRankFromRankList(const NodeArray& ranks) {
  for (BaseTypeNode* node : ranks) {
    CRankNode* rank = AsRank(node);
    if (rank && rank->IsGoverningRank()) return rank;
  }
  return nullptr;
}

bool CLabelManager::GetGoverningRankFromTree(CLabelNode* node, CRankNode** rank) {
  CRankNode* governing = node ? node->GetGoverningRank() : nullptr;
  if (rank) *rank = governing;
  return governing != nullptr;
}

void CLabelManager::ResetInRankFlags(CLabelNode* node) {
  NodeArray leaves;
  node->GetLeaves(leaves, false, true, true);
  for (BaseTypeNode* leaf : leaves) static_cast<CLabelNode*>(leaf)->SetInRank(true);
}

std::int32_t CLabelManager::GetNumDistinctRanks(const NodeArray* ranks) {
  if (!ranks) return 0;
  std::set<CRankDefinition*> definitions;
  for (BaseTypeNode* node : *ranks) {
    if (CRankNode* rank = AsRank(node)) definitions.insert(rank->GetRankDataPtr());
  }
  return static_cast<std::int32_t>(definitions.size());
}
