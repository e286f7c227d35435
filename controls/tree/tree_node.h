// One node of the tree control: the client's id, text, flags and image, its place in the tree
// and its state in the view (expanded, selected, hidden).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

enum class NodeKind { Root = 1, Child = 2, Placeholder = 4 };

// The one node flag the control reads: the node has children that are not loaded yet.
inline constexpr std::int32_t kNodeUnloadedChildren = 0x40;

struct CTreeNodeData {
  CTreeNodeData* parent = nullptr;
  std::vector<std::unique_ptr<CTreeNodeData>> children;
  std::string text;  // as shown: the client's text and one blank
  NodeKind kind = NodeKind::Child;
  std::int32_t node_id = 0;
  std::int32_t flags = 0;
  std::int32_t image = 0;
  bool children_requested = false;
  bool expanded = false;
  bool selected = false;
  bool hidden = false;

  bool IsPlaceholder() const { return kind == NodeKind::Placeholder; }
};
