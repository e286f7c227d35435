// Refreshing labels from the cube, passing subset changes on, rank data and the governing rank.
// (Being built.)
#include "nodes/labels/label_node.h"

std::int16_t CLabelNode::UpdateLabels(ZVDSCube*) { return 0; }
std::int16_t CLabelNode::AutoUpdateCats(ZVDSCube*) { return 0; }
std::int16_t CLabelNode::UpdateCats(NodeArray) { return 0; }
void CLabelNode::UpdateSets(std::string, CSetDefinition*, ZVDSCube*) {}
void CLabelNode::DeleteSubset(CSetDefinition*, ZVDSCube*, bool) {}
void CLabelNode::AddRankData(std::int32_t, const CRankNode*) {}
bool CLabelNode::LookUpRankOrdinal(const CRankNode*, std::int32_t&) const { return false; }
void CLabelNode::RemoveRankDataValue(const CRankNode*) {}
void CLabelNode::SetRankDataMap(std::unique_ptr<RankDataMap>) {}
std::vector<std::pair<CRankNode*, std::int32_t>> CLabelNode::GetRankDataEntries() const {
  return {};
}
CRankNode* CLabelNode::GetGoverningRank() { return nullptr; }
void CLabelRoot::SetRootGoverningRank(CLabelNode*) {}
CRankNode* CLabelRoot::GetRootGoverningRank() const { return nullptr; }
bool CLabelRoot::UpdateRootGoverningRank() { return false; }
void CLabelRoot::CheckDeletedNodeForGoverningRank(const CLabelNode*) {}
