// A node of a cube's tree (the cube root and its categories): a typed node that also remembers
// the item that shows it in a host tree view and whether it is shown expanded.
#pragma once

#include <cstdint>
#include <string_view>

#include "nodes/cube/base_type_node.h"

class ZVDSNode : public BaseTypeNode {
public:
  ZVDSNode() = default;
  ZVDSNode(std::string_view title, Type type, BaseTypeNode* parent = nullptr, bool before = false,
           BaseTypeNode* sibling = nullptr)
      : BaseTypeNode(title, type, parent, before, sibling) {}
  // Copies the tree item and the expanded flag with the node.
  ZVDSNode(ZVDSNode& source, BaseTypeNode* parent, bool deep)
      : BaseTypeNode(source, parent, deep),
        tree_item_(source.tree_item_),
        expanded_(source.expanded_) {}

  // Copies the title and the expanded flag only.
  ZVDSNode& operator=(const ZVDSNode& other) {
    SetTitle(other.GetTitle());
    expanded_ = other.expanded_;
    return *this;
  }

  std::int32_t GetTreeItem() const { return tree_item_; }
  void SetTreeItem(std::int32_t item) { tree_item_ = item; }
  bool GetExpanded() const { return expanded_; }
  void SetExpanded(bool expanded) { expanded_ = expanded; }

private:
  std::int32_t tree_item_ = 0;  // 0: not shown in a tree view
  bool expanded_ = true;
};

// The one child of a category whose children have not been fetched yet, so that a tree view
// offers to expand it; the category replaces it by its real children on first use.
class ZVDSDummyChild : public ZVDSNode {
public:
  static constexpr std::string_view kTitle = "Expand";

  // Appended as the last child of `parent`, which owns it.
  explicit ZVDSDummyChild(ZVDSNode* parent) : ZVDSNode(kTitle, kDummy, parent) {}
};
