// Drilling, hiding and deleting labels. (Being built.)
#include "nodes/labels/label_node.h"

std::int16_t CLabelNode::DrillDown(std::int32_t, std::int32_t, std::int32_t, CLabelNode*,
                                   const NodeArray&) { return 0; }
std::int16_t CLabelNode::DrillUp(std::int32_t, std::int32_t, std::int32_t, CLabelNode*,
                                 ZVDSCategory*) { return 0; }
std::int16_t CLabelNode::DrillToLeaf(std::int32_t, std::int32_t, std::int32_t, CLabelNode*,
                                     const NodeArray&) { return 0; }
std::int16_t CLabelNode::ExpandChildren() { return 0; }
std::int16_t CLabelNode::SetHiddenSel(std::int32_t, std::int32_t, std::int32_t, CLabelNode*,
                                      bool) { return 0; }
std::int16_t CLabelNode::SetHiddenUnSel(std::int32_t, std::int32_t, std::int32_t, CLabelNode*) {
  return 0;
}
void CLabelNode::SetHidden(bool) {}
void CLabelNode::SetParentVisible() {}
void CLabelNode::SetChildrenVisible() {}
void CLabelNode::SetHiddenAll(bool) {}
std::int16_t CLabelNode::HideLevelAt(std::int32_t, std::int32_t, bool) { return 0; }
std::int16_t CLabelNode::DeleteLevelAt(std::int32_t, std::int32_t, CLabelNode*, CLabelNode*) {
  return 0;
}
std::int16_t CLabelNode::DeleteCategoryAt(std::int32_t, std::int32_t, std::int32_t, CLabelNode*,
                                          CLabelNode*, CLabelNode*) { return 0; }
std::int16_t CLabelNode::InsertDummyNodeEx(CLabelNode*) { return 0; }
