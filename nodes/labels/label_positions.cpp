// Levels, positions, leaves and the insertion of levels and categories. (Being built.)
#include "nodes/labels/label_node.h"

std::int32_t CLabelNode::GetNumLevels() { return 0; }
CLabelNode* CLabelNode::GetNode(std::int32_t, std::int32_t, bool, std::int32_t, std::int32_t,
                                bool) { return nullptr; }
std::int32_t CLabelNode::CountLeaves(bool, bool) { return 0; }
std::int32_t CLabelNode::CountRankLeaves(bool, bool) { return 0; }
std::int32_t CLabelNode::GetLeaves(NodeArray&, bool, bool, bool) { return 0; }
std::int32_t CLabelNode::GetRankLeaves(bool, bool, NodeArray*, bool, std::int32_t) { return 0; }
bool CLabelNode::IsLeafRanked(CRankNode**, bool) { return false; }
bool CLabelNode::AllKidsNotInRankRange() const { return false; }
bool CLabelNode::AllKidsSuppressed() const { return false; }
bool CLabelNode::AllKidsHidden() const { return false; }
bool CLabelNode::AnyHidden() const { return false; }
std::int16_t CLabelNode::GetChildren(NodeArray&, bool, bool, bool) { return 0; }
CLabelNode* CLabelNode::GetNextSibling(bool) { return nullptr; }
CLabelNode* CLabelNode::FindAncestor(CLabelNode**) { return nullptr; }
bool CLabelNode::CompareParentID(const CLabelNode*) const { return false; }
void CLabelNode::UpdateTempIndex(std::int32_t&) {}
CLabelNode* CLabelNode::GetChildByTempIndex(std::int32_t) { return nullptr; }
std::int16_t CLabelNode::InsertLevelAt(std::int32_t, std::int32_t, std::int32_t, CLabelNode*, bool,
                                       const NodeArray&, bool, CLabelNode*) { return 0; }
std::int16_t CLabelNode::InsertCategoryAt(std::int32_t, std::int32_t, std::int32_t, CLabelNode*,
                                          const NodeArray&, CLabelNode*) { return 0; }
std::int16_t CLabelNode::InsertCategoryAt(std::int32_t, std::int32_t, std::int32_t, CLabelNode*,
                                          const NodeArray&, bool) { return 0; }
void CLabelNode::InsertDummyNodes(std::int32_t, CLabelNode*, bool) {}
std::int16_t CLabelRoot::GetCommonNodes(std::int32_t, std::int32_t, CLabelNode*, NodeArray&, bool,
                                        bool, bool, bool) { return 0; }
