#include <gtest/gtest.h>

#include <memory>

#include "nodes/labels/label_node.h"
#include "nodes/support/label_tree.h"

namespace {

using namespace nodes_test;

CLabelNode* AddTitled(CLabelNode& parent, const char* title, BaseTypeNode::Type kind) {
  return new CLabelNode(false, false, true, "", "", 0, title, kind, &parent, false, nullptr,
                        nullptr, false);
}

TEST(LabelTreePrint, OneLinePerLabelIndentedByLevelWithKindAndFlags) {
  CLabelNode root;
  CLabelNode* europe = AddTitled(root, "Europe", BaseTypeNode::kLabel);
  AddTitled(*europe, "Retail", BaseTypeNode::kLabel)->MakeCommon(true);
  CLabelNode* dummy = AddTitled(root, "Europe", BaseTypeNode::kDummy);
  AddTitled(*dummy, "Top", BaseTypeNode::kRankNode)->Suppress(true);
  EXPECT_EQ(PrintLabels(root), R"(L Europe
  L Retail c
D Europe
  R Top s
)");
}

}  // namespace
