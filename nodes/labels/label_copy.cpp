// Making labels, copying sub-trees and the sub-tree primitives.
#include <algorithm>
#include <memory>

#include "nodes/cube/zvds_category.h"
#include "nodes/labels/label_node.h"

namespace {

// The source's children in the order that keeps the source's order: inserted one by one right
// after a sibling that is a child of `receiver` they must come last first; appended (no sibling,
// or one that is not a child) first first.
std::vector<CLabelNode*> ChildrenToCopy(const CLabelNode* source, const CLabelNode& receiver,
                                        const BaseTypeNode* sibling) {
  if (!source) return {};
  std::vector<CLabelNode*> children = source->GetChildLabels();
  if (receiver.GetChildIndex(sibling) >= 0) std::ranges::reverse(children);
  return children;
}

bool KeepsOwnKind(const CLabelNode& label) {
  return label.IsOfType(BaseTypeNode::kDummy | BaseTypeNode::kSetNode |
                        BaseTypeNode::kSetLabel | BaseTypeNode::kRankNode);
}

// Every leaf of a new sub-tree, hidden and out-of-rank ones too: each must reach the axis depth,
// or the axis would not stay square.
std::vector<CLabelNode*> AllLeaves(CLabelNode& label) {
  NodeArray leaves;
  label.GetLeaves(leaves, false, true, true);
  std::vector<CLabelNode*> labels;
  for (BaseTypeNode* leaf : leaves) {
    if (auto* as_label = ToLabel(leaf)) labels.push_back(as_label);
  }
  return labels;
}

void HangDummies(CLabelNode& leaf, std::int32_t count) {
  CLabelNode* last = &leaf;
  for (std::int32_t i = 0; i < count; ++i) {
    last = last->InsertNode(last, BaseTypeNode::kDummy, nullptr);
  }
}

}  // namespace

CLabelNode* CLabelNode::MakeNode(BaseTypeNode* parent, bool before, BaseTypeNode* sibling) {
  CLabelNode* copy = new CLabelNode(*this, common_, GetType(), parent, before, sibling,
                                    &rank_data_, percentile_);
  copy->Suppress(suppressed_);
  return copy;
}

CLabelNode* CLabelNode::MakeNode(BaseTypeNode* parent, Type kind, bool before,
                                 BaseTypeNode* sibling) {
  CLabelNode* copy =
      new CLabelNode(*this, common_, kind, parent, before, sibling, nullptr, percentile_);
  copy->Suppress(suppressed_);
  return copy;
}

CLabelNode* CLabelNode::InsertNode(CLabelNode* source, BaseTypeNode* sibling) {
  CLabelNode* label = InsertNode(source, source->GetType(), sibling);
  label->Suppress(source->IsSuppressed());
  return label;
}

CLabelNode* CLabelNode::InsertNode(CLabelNode* source, Type kind, BaseTypeNode* sibling) {
  return new CLabelNode(*source, source->IsCommon(), kind, this, false, sibling, nullptr, false);
}

CLabelNode* CLabelNode::InsertDummyNode(CLabelNode* source, bool common, BaseTypeNode* sibling) {
  return new CLabelNode(*source, common, kDummy, this, false, sibling, nullptr, false);
}

CLabelNode* CLabelNode::InsertNode(bool common, Type kind, BaseTypeNode* category, bool before,
                                   BaseTypeNode* sibling) {
  auto* as_category = category && category->GetType() == kCategory
                          ? dynamic_cast<ZVDSCategory*>(category)
                          : nullptr;
  if (!as_category) return nullptr;
  return new CLabelNode(common, false, true, as_category, kind, this, before, sibling, nullptr);
}

void CLabelNode::InsertChildNode(BaseTypeNode* node) { InsertChild(node, false, nullptr); }

void CLabelNode::CopyTree(CLabelNode* source, BaseTypeNode* sibling) {
  for (CLabelNode* child : ChildrenToCopy(source, *this, sibling)) {
    CLabelNode* copy = child->MakeNode(this, false, sibling);
    copy->CopyTree(child, nullptr);
  }
}

// Dummies, subset and rank labels keep their kind, so they copy as themselves.
void CLabelNode::CopyTree(CLabelNode* source, Type kind, BaseTypeNode* sibling) {
  for (CLabelNode* child : ChildrenToCopy(source, *this, sibling)) {
    CLabelNode* copy = KeepsOwnKind(*child) ? child->MakeNode(this, false, sibling)
                                            : child->MakeNode(this, kind, false, sibling);
    copy->CopyTree(child, kind, nullptr);
  }
}

void CLabelNode::CopyTreeAsLabels(CLabelNode* source, Type kind, BaseTypeNode* sibling) {
  for (CLabelNode* child : ChildrenToCopy(source, *this, sibling)) {
    CLabelNode* copy = InsertNode(child, child->GetType() == kDummy ? kDummy : kind, sibling);
    copy->CopyTreeAsLabels(child, kind, nullptr);
  }
}

CLabelNode* CLabelNode::AddSubTree(CLabelNode* label, BaseTypeNode* sibling, bool copy_children,
                                   bool before) {
  return PlaceSubTree(label, before, sibling, copy_children, ToLabel(sibling));
}

CLabelNode* CLabelNode::AppendSubTree(CLabelNode* label, bool copy_children, CLabelNode* model) {
  return PlaceSubTree(label, false, nullptr, copy_children, model);
}

CLabelNode* CLabelNode::PlaceSubTree(CLabelNode* label, bool before, BaseTypeNode* sibling,
                                     bool copy_children, CLabelNode* model) {
  // The levels a leaf of the copy lacks to reach the depth of its new siblings.
  const std::int32_t missing = GetNumLevels() - label->GetNumLevels() - (GetParent() ? 1 : 0);
  CLabelNode* copy = label->MakeNode(this, before, sibling);
  copy->CopyTree(label, nullptr);
  for (CLabelNode* leaf : AllLeaves(*copy)) {
    if (copy_children) {
      leaf->CopyTree(model, nullptr);
    } else {
      HangDummies(*leaf, missing);
    }
  }
  return copy;
}

void CLabelNode::InsertSubTree(const NodeArray& labels) {
  CLabelNode former;
  former.CopyChildren(this, true);
  CLabelNode* previous = nullptr;
  for (BaseTypeNode* node : labels) {
    auto* label = ToLabel(node);
    if (!label) continue;
    CLabelNode* copy = label->MakeNode(this, false, previous);
    copy->CopyTree(label, nullptr);
    for (CLabelNode* leaf : AllLeaves(*copy)) leaf->CopyTree(&former, nullptr);
    previous = copy;
  }
}

void CLabelNode::RemoveChildFromTree(CLabelNode* child, CLabelNode* scratch) {
  if (GetChildIndex(child) < 0) return;
  CopyTree(child, child);
  // Parked labels are destroyed where no rank node can reach its axis root any more.
  if (CLabelRoot* root = GetLabelRoot()) root->CheckDeletedNodeForGoverningRank(child);
  scratch->InsertChildNode(child);
}
