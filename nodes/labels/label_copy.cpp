// Making labels, copying sub-trees and the sub-tree primitives. (Being built.)
#include "nodes/labels/label_node.h"

CLabelNode* CLabelNode::MakeNode(BaseTypeNode*, bool, BaseTypeNode*) { return nullptr; }
CLabelNode* CLabelNode::MakeNode(BaseTypeNode*, Type, bool, BaseTypeNode*) { return nullptr; }
CLabelNode* CLabelNode::InsertNode(CLabelNode*, BaseTypeNode*) { return nullptr; }
CLabelNode* CLabelNode::InsertNode(CLabelNode*, Type, BaseTypeNode*) { return nullptr; }
CLabelNode* CLabelNode::InsertDummyNode(CLabelNode*, bool, BaseTypeNode*) { return nullptr; }
CLabelNode* CLabelNode::InsertNode(bool, Type, BaseTypeNode*, bool, BaseTypeNode*) {
  return nullptr;
}
void CLabelNode::InsertChildNode(BaseTypeNode*) {}
void CLabelNode::CopyTree(CLabelNode*, BaseTypeNode*) {}
void CLabelNode::CopyTree(CLabelNode*, Type, BaseTypeNode*) {}
void CLabelNode::CopyTreeAsLabels(CLabelNode*, Type, BaseTypeNode*) {}
CLabelNode* CLabelNode::AddSubTree(CLabelNode*, BaseTypeNode*, bool, bool) { return nullptr; }
void CLabelNode::InsertSubTree(const NodeArray&) {}
void CLabelNode::RemoveChildFromTree(CLabelNode*, CLabelNode*) {}
