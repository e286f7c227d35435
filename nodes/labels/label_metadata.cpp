// Writing label trees into a report's metadata tree and rebuilding them from it.
#include <cstdio>
#include <vector>

#include "nodes/cube/zvds_category.h"
#include "nodes/cube/zvds_cube.h"
#include "nodes/labels/label_node.h"
#include "nodes/labels/rank_node.h"
#include "nodes/sets/set_node.h"
#include "xmltr/meta/meta_category_nodes.h"
#include "xmltr/meta/meta_node.h"

namespace {

// The metadata code a label of this kind is written with; 0 for a kind without one.
std::uint64_t MetaCodeOf(BaseTypeNode::Type kind) {
  switch (kind) {
    case BaseTypeNode::kDummy: return kMetaDummyLabel;
    case BaseTypeNode::kLabel: return kMetaLabel;
    case BaseTypeNode::kSetNode: return kMetaSetLoc;
    case BaseTypeNode::kSetLabel: return kMetaSetLabel;
    case BaseTypeNode::kRankNode: return kMetaRankLabel;
    default: return 0;
  }
}

// A member label that starts a subset at its place (the report reader's mark).
constexpr std::uint64_t kMetaFirstSetLabel = 0x80000032;
constexpr std::int32_t kWrittenKinds = BaseTypeNode::kDummy | BaseTypeNode::kLabel |
                                       BaseTypeNode::kSetNode | BaseTypeNode::kSetLabel |
                                       BaseTypeNode::kRankNode;

bool LowWordHas(const CMetaNode* node, std::uint32_t bits) {
  return node && (static_cast<std::uint32_t>(node->Type()) & bits) == bits;
}

bool ShownOnItsPath(const CLabelNode* label) {
  for (; label; label = label->GetParentLabel())
    if (label->IsHidden()) return false;
  return true;
}

// The hidden flag a save writes for the label. A common level is written once, from its first
// branch, and read back under every parent: where a hidden label above the level hid that
// branch's copy with it, the level is written as its first copy under a shown label holds it
// (any copy below a hidden label is hidden with that label whatever it says).
bool HiddenAsWritten(CLabelNode& label) {
  if (!label.IsHidden()) return false;
  // The label whose hide reached this one: its topmost hidden ancestor, or itself.
  CLabelNode* hid = &label;
  while (CLabelNode* parent = hid->GetParentLabel()) {
    if (!parent->IsHidden()) break;
    hid = parent;
  }
  // The top of the common level the label lies in, below that label.
  CLabelNode* top = nullptr;
  for (CLabelNode* above = &label; above && above != hid; above = above->GetParentLabel())
    if (above->IsCommon()) top = above;
  CLabelNode* holder = top ? top->GetParentLabel() : nullptr;
  if (!holder) return true;
  std::vector<std::int32_t> path;
  for (BaseTypeNode* node = &label; node != holder; node = node->GetParent())
    path.push_back(node->GetParent()->GetChildIndex(node));
  NodeArray holders;
  label.GetRootNode()->GetNodesAtLevel(holders, holder->GetLevel(), -1);
  for (BaseTypeNode* node : holders) {
    CLabelNode* copy = ToLabel(node);
    if (!copy || copy == holder || !ShownOnItsPath(copy)) continue;
    for (auto index = path.rbegin(); copy && index != path.rend(); ++index) {
      BaseTypeNode* child = nullptr;
      copy = copy->GetChild(*index, child) == 0 ? ToLabel(child) : nullptr;
    }
    if (copy && copy->IsCommon() == label.IsCommon() &&
        copy->GetCatCode(false) == label.GetCatCode(false) &&
        copy->GetDimCode(false) == label.GetDimCode(false))
      return copy->IsHidden();
  }
  return true;
}

}  // namespace

void CLabelNode::SetAsFirstSerialisationBranch(bool flag, std::int32_t parent_index,
                                               std::int32_t own_index) {
  first_serialisation_branch_ = flag && parent_index == 0;
  const std::vector<CLabelNode*> children = GetChildLabels();
  for (std::size_t i = 0; i < children.size(); ++i) {
    const bool child_flag = first_serialisation_branch_ && (i == 0 || children[i]->IsCommon());
    children[i]->SetAsFirstSerialisationBranch(child_flag, own_index, static_cast<std::int32_t>(i));
  }
}

std::int16_t CLabelNode::operator>>(CMetaNode* node) {
  ConstructMetadata(node);
  NodeArray children;
  CountChildren(kWrittenKinds, &children);
  for (BaseTypeNode* child : children) {
    auto* label = ToLabel(child);
    if (!label) continue;
    // A common level is written once, below the first branch. The rule is the subset node's,
    // never its members': a report read back makes them common, and the rule dropped them (and
    // their hides) from the next save.
    const bool member = label->GetType() == kSetLabel;
    if (!member && label->IsCommon() && !label->IsFirstSerialisationBranch()) break;
    const std::uint64_t code = MetaCodeOf(label->GetType());
    CMetaNode* written = code != 0 ? node->AddChild(code) : nullptr;
    if (!written) return 1;
    *label >> written;
  }
  return 0;
}

std::int16_t CLabelNode::operator<<(CMetaNode* node) {
  // A level nested below a rank pads it with one placeholder, while a report repeats the level's
  // labels below the rank as below every label above it: they come back as that placeholder, or
  // the rank would stand for no leaf and be written again without its definition.
  const bool padded = RankStoodFor() != nullptr;
  for (CMetaNode* child = node ? node->m_pFirstChild : nullptr; child; child = child->m_pNext) {
    if (padded) {
      const auto* category = dynamic_cast<const CMetaCatNode*>(child);
      if (!category || !LowWordHas(child, static_cast<std::uint32_t>(kMetaLabel))) continue;
      *AddPlaceholderFromMetaData(*category) << child;
      break;
    }
    CLabelNode* label = AddLabelFromMetaData(child);
    if (!label) continue;
    label->ExtractMetaData(child);
    *label << child;
  }
  return 0;
}

// A placeholder standing for the label above it, as a padded level has.
CLabelNode* CLabelNode::AddPlaceholderFromMetaData(const CMetaCatNode& category) {
  auto* dummy = new CLabelNode(false, false, true, category.m_strDimCode, category.m_strCatCode, 0,
                               "", kDummy, this, false, nullptr, nullptr, false);
  if (CLabelNode* ancestor = dummy->FindAncestor(nullptr)) *dummy = *ancestor;
  dummy->SetType(kDummy);
  return dummy;
}

CLabelNode* CLabelNode::AddLabelFromMetaData(CMetaNode* node) {
  auto* category = dynamic_cast<CMetaCatNode*>(node);
  switch (category ? node->Type() : 0) {
    case kMetaLabel:
      return new CLabelNode(false, false, true, category->m_strDimCode, category->m_strCatCode, 0,
                            "", GetLabelType(node), this, false, nullptr, nullptr, false);
    case kMetaDummyLabel: return AddPlaceholderFromMetaData(*category);
    case kMetaSetLabel: return AddSetLabelFromMetaData(static_cast<CMetaSetLabelNode*>(node));
    case kMetaFirstSetLabel: return StartSetFromMetaData(static_cast<CMetaSetLabelNode*>(node));
    case kMetaRankLabel: {
      const auto* rank = static_cast<CMetaRankLabelNode*>(node);
      return new CRankNode(false, false, rank->m_strDimCode, rank->m_strCatCode, 0,
                           rank->m_strLabel, this);
    }
    default: return nullptr;
  }
}

CLabelNode::Type CLabelNode::GetLabelType(const CMetaNode* node) {
  return node && node->Type() == kMetaDummyLabel ? kDummy : kLabel;
}

void CLabelNode::ConstructMetadata(CMetaNode* node) {
  if (!LowWordHas(node, static_cast<std::uint32_t>(kMetaLabel))) return;
  if (auto* label = dynamic_cast<CMetaLabelNode*>(node)) {
    LoadMetaLabelInfo(label);
    LoadMetaCategoryInfo(label);
  }
}

void CLabelNode::LoadMetaLabelInfo(CMetaLabelNode* node) {
  node->m_bCommon = common_;
  node->m_bHidden = HiddenAsWritten(*this);
  node->m_bSuppressed = suppressed_;
}

void CLabelNode::LoadMetaCategoryInfo(CMetaCatNode* node) {
  if (!node) return;
  const std::uint32_t id = GetCatID();
  ZVDSCube* cube = GetCube();
  const bool lost = id == 0 && !category_code_.empty();
  node->m_nCatID = !lost  ? id
                   : cube ? cube->LostCategoryID(dimension_code_, category_code_)
                          : CMetaCatNode::LostCategoryID(dimension_code_, category_code_);
  node->m_strCatCode = category_code_;
  node->m_strDimCode = dimension_code_;
  node->m_strDimIdx.clear();
  if (!cube) return;
  NodeArray dimensions;
  cube->CountChildren(kAnyType, &dimensions);
  for (std::size_t i = 0; i < dimensions.size(); ++i) {
    std::string code;
    if (auto* dimension = dynamic_cast<ZVDSCategory*>(dimensions[i])) {
      dimension->GetText(ZVDS_TEXT_CODE, code, true);
    }
    if (code == dimension_code_) {
      node->m_strDimIdx = std::to_string(i);
      return;
    }
  }
}

bool CLabelNode::ExtractMetaData(CMetaNode* node) {
  auto* label = dynamic_cast<CMetaLabelNode*>(node);
  if (!label || !LowWordHas(node, static_cast<std::uint32_t>(kMetaLabel))) return false;
  dimension_code_ = label->m_strDimCode;
  category_code_ = label->m_strCatCode;
  // The XCode follows the codes, as that of a label made with them.
  EncodeXCode();
  if (ZVDSCube* cube = GetCube(); cube && cube->IsOpen()) BindFromCube(*cube);
  common_ = label->m_bCommon;
  suppressed_ = label->m_bSuppressed;
  hidden_ = label->m_bHidden;
  temp_index_ = -1;
  return true;
}

CLabelNode* CLabelNode::AddSetLabelFromMetaData(CMetaSetLabelNode* node) {
  const std::vector<CLabelNode*> children = GetChildLabels();
  for (auto child = children.rbegin(); child != children.rend(); ++child) {
    if ((*child)->GetType() != kSetNode || (*child)->GetTitle() != node->m_strSetName) continue;
    if (auto* subset = dynamic_cast<CSetNode*>(*child)) {
      return new CSetLabel(false, "", node->m_strDimCode, node->m_strCatCode, subset, 0xFFFFFFFF);
    }
  }
  return StartSetFromMetaData(node);
}

CLabelNode* CLabelNode::StartSetFromMetaData(CMetaSetLabelNode* node) {
  auto* subset = new CSetNode(false, "", this);
  static_cast<CLabelNode*>(subset)->ExtractMetaData(node);
  return new CSetLabel(false, "", node->m_strDimCode, node->m_strCatCode, subset, 0xFFFFFFFF);
}
