// The metadata of subset instances on an axis.
#include "nodes/sets/set_node.h"
#include "xmltr/meta/meta_category_nodes.h"

namespace {

// Moves subset data between labels and metadata nodes. Writing checks the node's type code and
// then its class before filling it, and skips a node that fails either test. Reading restores a
// subset node's title and common flag, and lets a member take in further labels of the same
// subset.
constexpr std::uint64_t kMetaFirstSetLabel = 0x80000032;

// Compares the low 32 bits alone, and the wanted bits must be set together: 0x02 does not pass for
// 0x32.
bool LowWordHas(const CMetaNode* node, std::uint32_t bits) {
  return node && (static_cast<std::uint32_t>(node->Type()) & bits) == bits;
}

}  // namespace

// The subset's name goes with its subset node, not with each member.
void CSetLabel::ConstructMetadata(CMetaNode* node) {
  if (!LowWordHas(node, static_cast<std::uint32_t>(kMetaSetLabel))) return;
  if (auto* label = dynamic_cast<CMetaLabelNode*>(node)) {
    LoadMetaLabelInfo(label);
    LoadMetaCategoryInfo(label);
  }
}

CLabelNode* CSetLabel::AddSetLabelFromMetaData(CMetaSetLabelNode* node) {
  CSetNode* subset = GetSetNode();
  if (!subset || subset->GetTitle() != node->m_strSetName) {
    return CLabelNode::AddSetLabelFromMetaData(node);
  }
  // A matching name makes the label a member nested below this one. Its title is still empty and
  // its category ID unknown.
  return new CSetLabel(false, "", node->m_strDimCode, node->m_strCatCode, this, 0xFFFFFFFF);
}

void CSetNode::ConstructMetadata(CMetaNode* node) {
  if (!LowWordHas(node, static_cast<std::uint32_t>(kMetaSetLoc))) return;
  if (auto* location = dynamic_cast<CMetaSetLocNode*>(node)) {
    location->m_bCommon = IsCommon();
    location->m_strSetName = GetTitle();
  }
}

bool CSetNode::ExtractMetaData(CMetaNode* node) {
  if (const auto* location = dynamic_cast<const CMetaSetLocNode*>(node)) {
    MakeCommon(location->m_bCommon);
  } else if (const auto* label = dynamic_cast<const CMetaLabelNode*>(node)) {
    MakeCommon(label->m_bCommon);
  }
  const std::uint64_t code = node ? node->Type() : 0;
  if (code == kMetaSetLoc) {
    SetTitle(static_cast<const CMetaSetLocNode*>(node)->m_strSetName);
  } else if ((code == kMetaSetLabel || code == kMetaFirstSetLabel) &&
             dynamic_cast<const CMetaSetLabelNode*>(node)) {
    SetTitle(static_cast<const CMetaSetLabelNode*>(node)->m_strSetName);
  } else {
    return false;
  }
  return true;
}
