// The categories of a cube's tree in the order the data server walks them: depth first through
// primary and step children, each category once, where it is first met. The independent answers
// of the subset tests are computed over it.
#pragma once

#include <algorithm>
#include <vector>

#include "nodes/cube/zvds_category.h"

namespace nodes_test {

inline void Walk(ZVDSCategory& category, std::vector<ZVDSCategory*>& order) {
  NodeArray children;
  category.CountChildren(BaseTypeNode::kCategory, &children);
  for (BaseTypeNode* node : children) {
    auto* child = static_cast<ZVDSCategory*>(node);
    // A category two paths reach stands in the tree twice, as two nodes of one ID.
    const auto same = [child](const ZVDSCategory* met) {
      return met->GetCategoryID() == child->GetCategoryID();
    };
    if (std::ranges::any_of(order, same)) continue;
    order.push_back(child);
    Walk(*child, order);
  }
}

// The category and everything below it, in tree order.
inline std::vector<ZVDSCategory*> AtOrBelow(ZVDSCategory& category) {
  std::vector<ZVDSCategory*> order{&category};
  Walk(category, order);
  return order;
}

}  // namespace nodes_test
