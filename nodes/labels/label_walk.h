// Small helpers shared by the label operations that walk a label tree.
#pragma once

#include <vector>

#include "nodes/labels/label_node.h"

namespace label_walk {

// The children as labels, in order, gathered before the walk goes on: a walk that adds or parks
// siblings on the way still visits exactly the children that were there.
inline std::vector<CLabelNode*> Children(BaseTypeNode& node) {
  NodeArray nodes;
  node.CountChildren(BaseTypeNode::kAnyType, &nodes);
  std::vector<CLabelNode*> labels;
  labels.reserve(nodes.size());
  for (BaseTypeNode* child : nodes) {
    if (auto* label = dynamic_cast<CLabelNode*>(child)) labels.push_back(label);
  }
  return labels;
}

inline CLabelNode* Parent(const BaseTypeNode& node) {
  return dynamic_cast<CLabelNode*>(node.GetParent());
}

inline CLabelNode* Child(const BaseTypeNode& node, std::int32_t index) {
  BaseTypeNode* child = nullptr;
  if (node.GetChild(index, child) != kStatusOk) return nullptr;
  return dynamic_cast<CLabelNode*>(child);
}

// A position walk's level for `node`: one below its parent's, the root staying at `current`.
inline std::int32_t LevelOf(const BaseTypeNode& node, std::int32_t current) {
  return node.GetParent() ? current + 1 : current;
}

}  // namespace label_walk
