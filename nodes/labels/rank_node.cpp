#include "nodes/labels/rank_node.h"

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

}  // namespace

CRankNode::CRankNode() : serial_(NextSerial()) {
  SetType(kRankNode);
  LiveRankNodes().emplace(serial_, this);
}

CRankNode::~CRankNode() { LiveRankNodes().erase(serial_); }

CRankNode* CRankNode::FromSerial(std::uint64_t serial) {
  const auto found = LiveRankNodes().find(serial);
  return found == LiveRankNodes().end() ? nullptr : found->second;
}
