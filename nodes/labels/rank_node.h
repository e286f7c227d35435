// The label of a rank row or column. (Being built: the definition it shares, its flags and the
// other axis come next.)
#pragma once

#include <cstdint>

#include "nodes/labels/label_node.h"

class CRankNode : public CLabelNode {
public:
  CRankNode();
  ~CRankNode() override;

  // A number of this node's own, never given to another node; labels key their ordinals by it.
  std::uint64_t GetSerial() const { return serial_; }
  // The live rank node of that serial; null once it is gone.
  static CRankNode* FromSerial(std::uint64_t serial);

private:
  std::uint64_t serial_;
};
