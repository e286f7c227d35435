#include "nodes/labels/rank_node.h"

#include <algorithm>
#include <unordered_map>

namespace {

// The live rank nodes by serial. The trees are used from one thread only.
std::unordered_map<std::uint64_t, CRankNode*>& LiveRankNodes() {
  static std::unordered_map<std::uint64_t, CRankNode*> nodes;
  return nodes;
}

std::uint64_t NextSerial() {
  static std::uint64_t next = 0;
  return ++next;
}

// The label a rank takes its category from; a rank made beside nothing carries none.
const CLabelNode& FieldsOf(const CLabelNode* label) {
  static const CLabelNode none;
  return label ? *label : none;
}

}  // namespace

CRankNode::Registration::Registration(CRankNode* node) : serial(NextSerial()) {
  LiveRankNodes().emplace(serial, node);
}

CRankNode::Registration::~Registration() { LiveRankNodes().erase(serial); }

CRankNode* CRankNode::FromSerial(std::uint64_t serial) {
  const auto found = LiveRankNodes().find(serial);
  return found == LiveRankNodes().end() ? nullptr : found->second;
}

CRankNode::CRankNode() { SetType(kRankNode); }

CRankNode::CRankNode(bool common, bool hidden, std::string_view dimension_code,
                     std::string_view category_code, std::uint32_t category_id,
                     std::string_view title, CLabelNode* parent)
    : CLabelNode(common, hidden, true, dimension_code, category_code, category_id, title,
                 kRankNode, parent, false, nullptr, nullptr, false) {}

CRankNode::CRankNode(CRankDefinition* definition) : definition_(definition) {
  SetType(kRankNode);
}

CRankNode::CRankNode(const CLabelNode& fields, std::string_view title, Type kind,
                     BaseTypeNode* parent, bool before, BaseTypeNode* sibling,
                     CRankDefinition* definition)
    : CLabelNode(fields.IsCommon(), fields.IsHidden(), fields.IsInRankRange(),
                 fields.GetDimCode(false), fields.GetCatCode(false), fields.GetCatID(), title, kind,
                 parent, before, sibling, nullptr, false),
      definition_(definition) {}

CRankNode::CRankNode(CRankNode& source, Type kind, BaseTypeNode* parent, bool before,
                     BaseTypeNode* sibling)
    : CRankNode(source, source.GetTitle(), kind, parent, before, sibling,
                source.GetRankDataPtr()) {
  governing_ = source.governing_;
  // A rank saved once under a repeated level is copied under each parent as it is read; every
  // copy keeps what was saved, so any of them can show the other axis as saved.
  temp_ordinals_ = source.temp_ordinals_;
  temp_in_rank_kept_ = source.temp_in_rank_kept_;
}

CRankNode::CRankNode(CRankNode& source, BaseTypeNode* parent, bool before, BaseTypeNode* sibling)
    : CRankNode(source, source.GetType(), parent, before, sibling) {
  CLabelRoot* root = GetLabelRoot();
  if (governing_ && root) root->SetRootGoverningRank(this);
}

CRankNode::CRankNode(Type kind, CLabelNode* label, BaseTypeNode* parent,
                     CRankDefinition* definition)
    : CRankNode(FieldsOf(label), definition ? definition->GetTitle() : std::string(), kind,
                parent, false, label, definition) {}

// The root is found by its class, so a node destroyed with its whole axis (the root already
// reduced to a plain node) finds none. A root left pointing at a node that no longer governs is
// cleared too: the pointer must never outlive the node.
CRankNode::~CRankNode() {
  CLabelRoot* root = GetLabelRoot();
  if (root && (governing_ || root->GetRootGoverningRank() == this)) {
    root->SetRootGoverningRank(nullptr);
  }
}

bool CRankNode::operator==(CRankNode& other) {
  if (!CLabelNode::operator==(other)) return false;
  const CRankDefinition* mine = GetRankDataPtr();
  const CRankDefinition* theirs = other.GetRankDataPtr();
  return mine && theirs ? *mine == *theirs : mine == theirs;
}

CLabelNode* CRankNode::MakeNode(BaseTypeNode* parent, bool before, BaseTypeNode* sibling) {
  return new CRankNode(*this, parent, before, sibling);
}

CLabelNode* CRankNode::MakeNode(BaseTypeNode* parent, Type kind, bool, BaseTypeNode* sibling) {
  return new CRankNode(kind, ToLabel(sibling), parent, GetRankDataPtr());
}

CRankNode* CRankNode::InsertNode(Type kind, CLabelNode* label, CRankDefinition* definition) {
  return new CRankNode(kind, label, this, definition);
}

// One chain of dummies as deep as the deepest label given goes between this node and what hung
// below it, so the rank stays one leaf and its branch as deep as its neighbours'.
void CRankNode::InsertSubTree(const NodeArray& labels) {
  std::int32_t depth = 0;
  for (BaseTypeNode* node : labels) {
    auto* label = ToLabel(node);
    if (label) depth = std::max(depth, label->GetNumLevels());
  }
  if (depth == 0) return;
  NodeArray former;
  CountChildren(kAnyType, &former);
  CLabelNode* bottom = this;
  for (std::int32_t level = 0; level < depth; ++level) {
    bottom = bottom->InsertDummyNode(this, false, nullptr);
  }
  for (BaseTypeNode* child : former) bottom->InsertChild(child, false, nullptr);
}

std::int16_t CRankNode::UpdateLabels(ZVDSCube* cube) {
  const std::int16_t context = definition_ ? definition_->UpdateFromCube(cube) : 0;
  const std::int16_t label = CLabelNode::UpdateLabels(cube);
  // A rank by a label the cube lost still says it is a rank: "Rank(n/a)".
  SetTitle("Rank(" + GetTitle() + ")");
  return context != 0 ? context : label;
}

std::string CRankNode::GetExtendedCatTitle() {
  // Stopped at the first ancestor, the base gives a rank's own part: the text in parentheses.
  const std::string inner = BaseTypeNode::GetExtendedCatTitle(kAnyType);
  auto* parent = ToLabel(GetParent());
  const std::string above = parent ? parent->GetExtendedCatTitle() : std::string();
  return above.empty() ? inner : above + "." + inner;
}

std::int16_t CRankNode::DrillDown(std::int32_t, std::int32_t, std::int32_t, CLabelNode*,
                                  const NodeArray&) {
  return 0;
}

std::int16_t CRankNode::DrillUp(std::int32_t, std::int32_t, std::int32_t, CLabelNode*,
                                ZVDSCategory*) {
  return 0;
}
