// A rank label in a saved report: its definition, the ordinals it gave the other axis's leaves
// and its sort state, written beside the label fields and read back into a shared definition.
#include <string>

#include "nodes/cube/zvds_category.h"
#include "nodes/cube/zvds_cube.h"
#include "nodes/labels/rank_node.h"
#include "xmltr/meta/meta_category_nodes.h"
#include "xmltr/meta/meta_rank_nodes.h"

namespace {

bool HasRankLabelBits(const CMetaNode* node) {
  return node && (node->Type() & kMetaRankLabel) == kMetaRankLabel;
}

// A leaf is shown by the ranks only when no label above it was left out either: a level added
// under labels a rank had left out keeps them out.
bool ShownByRanks(CLabelNode& leaf) {
  for (CLabelNode* label = &leaf; label; label = label->GetParentLabel())
    if (!label->IsInRankRange()) return false;
  return true;
}

// Only ascending and descending travel; anything else is stored as unsorted.
std::int32_t SavedSortOrder(std::int32_t order) { return order == 1 || order == 2 ? order : 0; }

CMetaNode* ExactChild(const CMetaNode* node, std::uint64_t code) {
  return node ? node->GetChildOfType(code, true) : nullptr;
}

// The rank's settings from its RankInfo node.
void ReadRankInfo(const CMetaRankInfoNode& info, CRankDefinition& definition) {
  definition.SetTitle(info.m_strLabel);
  definition.SetSortOrder(static_cast<std::int16_t>(SavedSortOrder(info.m_nSortOrder)));
  definition.SetAutoReRank(info.m_bReRank);
  definition.SetOrdinalOneHighest(info.m_bHighestIsOne);
  definition.SetShowOrdinalsValue(info.m_nTopBottom == 1   ? info.m_nCount
                                  : info.m_nTopBottom == 2 ? -info.m_nCount
                                                           : 0);
}

// The rank's context from the Category nodes of its RankCache, in order up to the first node of
// another kind: bound to the categories of an open cube, else kept as encoded items.
void ReadRankContext(const CMetaNode& cache, ZVDSCube* cube, CQueryContext& context) {
  context = CQueryContext(cube);
  std::string encoded;
  for (const CMetaNode* child = cache.m_pFirstChild; child && child->Type() == kMetaCategory;
       child = child->m_pNext) {
    const auto* category = dynamic_cast<const CMetaCatNode*>(child);
    if (!category || !cube) continue;
    if (cube->IsOpen()) {
      std::uint32_t id = 0;
      if (cube->GetCatID(category->m_strDimCode, category->m_strCatCode, id) != 0) continue;
      if (ZVDSCategory* found = cube->GetCategoryNodeFromID(id)) {
        context.SetInQueryContext(found, cube);
      }
    } else {
      std::string item;
      if (cube->EncodeQuery(category->m_strDimCode, category->m_strCatCode, item) != 0) continue;
      encoded += (encoded.empty() ? "" : " ") + item;
    }
  }
  if (cube && !cube->IsOpen()) context.Set(encoded, cube);
}

}  // namespace

void CRankNode::ConstructMetadata(CMetaNode* node) {
  if (!HasRankLabelBits(node)) return;
  CLabelNode::ConstructMetadata(node);
  auto* label = dynamic_cast<CMetaRankLabelNode*>(node);
  CRankDefinition* definition = GetRankDataPtr();
  if (!label || !opposite_axis_ || !definition) return;
  label->m_strLabel = GetTitle();
  label->m_strExpression = definition->GetXMLLabel();

  auto* info = static_cast<CMetaRankInfoNode*>(label->AddChild(kMetaRankInfo));
  info->m_strLabel = GetTitle();
  info->m_nSortOrder = SavedSortOrder(definition->GetSortOrder());
  info->m_nInitialSortOrder = info->m_nSortOrder;
  info->m_bReRank = definition->AutoReRank();
  info->m_bGoverning = governing_;
  info->m_bHighestIsOne = definition->HighestIsOne();
  const std::int32_t shown = definition->GetShowOrdinalsValue();
  info->m_nTopBottom = shown > 0 ? 1 : shown < 0 ? 2 : 0;
  info->m_nCount = shown < 0 ? -shown : shown;
  WriteRankCache(info);

  auto* controller = static_cast<CMetaSortControllerNode*>(label->AddChild(kMetaSortController));
  controller->m_nSortBy = 1;
  controller->m_bAutoSort = true;
  controller->m_strCatID = definition->GetXMLLabel();
  controller->m_nSortOrder = info->m_nSortOrder;
  controller->m_bActive = governing_;
}

void CRankNode::WriteRankCache(CMetaNode* info) {
  auto* cache = static_cast<CMetaRankCacheNode*>(info->AddChild(kMetaRankCache));
  cache->m_nLayer = 0;
  cache->m_bInRankKept = true;
  const std::vector<ZVDSCategory*>& slots = GetRankDataPtr()->GetQueryContext().GetCategories();
  for (std::size_t i = 0; i < slots.size(); ++i) {
    auto* category = static_cast<CMetaCatNode*>(cache->AddChild(kMetaCategory));
    category->m_strDimIdx = std::to_string(i);
    if (!slots[i]) continue;
    category->m_nCatID = slots[i]->GetCategoryID();
    category->m_strCatCode = slots[i]->GetCatCode();
    category->m_strDimCode = slots[i]->GetDimCode();
  }
  NodeArray leaves;
  opposite_axis_->GetLeaves(leaves, false, true, true);
  for (BaseTypeNode* node : leaves) {
    auto* leaf = static_cast<CLabelNode*>(node);
    auto* ordinal = static_cast<CMetaRankOrdinalNode*>(cache->AddChild(kMetaRankOrdinal));
    leaf->LoadMetaCategoryInfo(ordinal);
    CLabelNode* label = leaf->FindAncestor(nullptr);
    std::int32_t value = -1;
    if (!label || !label->LookUpRankOrdinal(this, value)) {
      value = -1;
      leaf->AddRankData(-1, this);
    }
    ordinal->m_nOrdinal = value;
    ordinal->m_bInRank = ShownByRanks(*leaf);
  }
}

bool CRankNode::ExtractMetaData(CMetaNode* node) {
  if (!HasRankLabelBits(node)) return false;
  if (!CLabelNode::ExtractMetaData(node)) return false;
  // A rank by a label whose category the open cube lost says so, as after a refresh.
  if (ZVDSCube* cube = GetCube(); cube && cube->IsOpen() && GetStoredCatID() == 0) {
    SetTitle("Rank(n/a)");
  } else if (const auto* label = dynamic_cast<const CMetaRankLabelNode*>(node)) {
    SetTitle(label->m_strLabel);
  }
  bool governing = false;
  RankDefinitionRef definition = GetRankDefFromMetaData(node, &governing);
  if (!definition) return false;
  SetRankDataPtr(definition.Get());
  opposite_axis_ = nullptr;
  SetType(kRankNode);
  force_ = false;
  StoreTempOrdinalList(node);
  governing_ = governing;
  return true;
}

RankDefinitionRef CRankNode::GetRankDefFromMetaData(CMetaNode* node, bool* governing) {
  auto* label =
      node && node->Type() == kMetaRankLabel ? dynamic_cast<CMetaRankLabelNode*>(node) : nullptr;
  if (!label) return {};
  const auto* info = dynamic_cast<const CMetaRankInfoNode*>(label->m_pFirstChild);
  if (info && info->Type() != kMetaRankInfo) info = nullptr;
  // Each copy of a rank was saved with its own governing flag; it comes back with the copy even
  // when the definition is shared.
  if (info && governing) *governing = info->m_bGoverning;
  // Copies of one rank on the axis were saved under one expression: they share one definition.
  if (CLabelRoot* root = GetLabelRoot(); root && !label->m_strExpression.empty()) {
    NodeArray ranks;
    root->GetRankLeaves(false, true, &ranks, false, -1);
    for (BaseTypeNode* rank_node : ranks) {
      auto* rank = dynamic_cast<CRankNode*>(rank_node);
      CRankDefinition* shared = rank && rank != this ? rank->GetRankDataPtr() : nullptr;
      if (shared && shared->GetXMLLabel() == label->m_strExpression) {
        return RankDefinitionRef(shared);
      }
    }
  }
  if (!info) return {};
  RankDefinitionRef definition(new CRankDefinition());
  ReadRankInfo(*info, *definition);
  definition->SetXMLLabel(label->m_strExpression);
  const CMetaNode* first = info->m_pFirstChild;
  if (first && first->Type() != kMetaRankCache) return {};
  if (first) ReadRankContext(*first, GetCube(), definition->GetQueryContext());
  return definition;
}

void CRankNode::StoreTempOrdinalList(CMetaNode* node) {
  if (!node || node->Type() != kMetaRankLabel) return;
  const auto* cache = dynamic_cast<const CMetaRankCacheNode*>(
      ExactChild(ExactChild(node, kMetaRankInfo), kMetaRankCache));
  if (!cache) return;
  temp_in_rank_kept_ = cache->m_bInRankKept;
  for (const CMetaNode* child = cache->m_pFirstChild; child; child = child->m_pNext) {
    if (child->Type() != kMetaRankOrdinal) continue;
    const auto* ordinal = static_cast<const CMetaRankOrdinalNode*>(child);
    temp_ordinals_.push_back({ordinal->m_nOrdinal, ordinal->m_strDimCode, ordinal->m_strCatCode,
                              ordinal->m_bInRank});
  }
}
