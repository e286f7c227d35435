// A rank definition that counts its destruction, for the tests of who lets it go and when.
#pragma once

#include "nodes/labels/rank_definition.h"

namespace nodes_test {

class WatchedDefinition : public CRankDefinition {
public:
  explicit WatchedDefinition(int& destroyed) : destroyed_(destroyed) {}
  ~WatchedDefinition() override { ++destroyed_; }

private:
  int& destroyed_;
};

}  // namespace nodes_test
